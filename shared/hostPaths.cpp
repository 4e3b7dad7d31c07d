#include "hostPaths.h"

#include "platform/win32.h"

#include <QDir>

QString hostPath(const QString &windowsPath)
{
    if (windowsPath.isEmpty())
        return windowsPath;
    DWORD error = 0;
    const std::u16string mapped =
            zqHostPath(reinterpret_cast<const WCHAR *>(windowsPath.utf16()), &error);
    if (mapped.empty())
        return QStringLiteral("/nonexistent-zqsetup-unmapped-path/") + windowsPath;
    // Qt's own form: its temporary-file names (QSaveFile) and path parsing take a '\\' path for
    // a relative one.
    return QDir::fromNativeSeparators(
            QString::fromUtf16(mapped.data(), static_cast<int>(mapped.size())));
}
