// The one road by which a Windows path of the program reaches the file system through Qt
// (QFile, QFileInfo, QDir, QSaveFile): the identity on Windows, the stand-in's mapping elsewhere.
#pragma once

#include <QString>

// An unmappable path (an unknown share or drive) gives a path that does not exist, so the Qt call
// fails as it would on Windows.
QString hostPath(const QString &windowsPath);
