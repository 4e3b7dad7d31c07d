// The one road by which a Windows path of the program reaches the file system through Qt
// (QFile, QFileInfo, QDir, QSaveFile), in Qt's own form ('/' separators, no "\\?\" prefix):
// on Windows the same path, elsewhere the stand-in's mapping.
#pragma once

#include <QString>

// An unmappable path (an unknown share or drive) gives a path that does not exist, so the Qt call
// fails as it would on Windows.
QString hostPath(const QString &windowsPath);
