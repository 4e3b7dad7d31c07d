// Whether a folder already holds an installation of the package, as the window sees it.
#pragma once

#include <QString>

// root ends with '\': the marker paths are appended to it as they are, so a root without its
// trailing '\' finds none.
bool isInstallationRoot(const QString &root);
