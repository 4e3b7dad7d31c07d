// Symbolic links in a test's folder trees, and the engine at work on a root whose links lead out of
// it. The links are the host's own, made from inside the test in both builds: the Linux build
// reaches the host folder through the stand-in's mapping; the Windows build under Wine has the
// host's ln make the link, since there QFile::link makes a shortcut (.lnk) and CreateSymbolicLinkW
// reports success without making anything. Wine lists a host's link to a folder with
// FILE_ATTRIBUTE_REPARSE_POINT and the tag 0; a link to a file it shows as the plain file it leads
// to, so only links to folders are links to the Windows build there.
#pragma once

#include "engine/zqSetupConsole.h"
#include "platform/win32.h"
#include "shared/hostPaths.h"
#include "support/fileTree.h"
#include "support/testShare.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>

namespace zqHostLinks {

inline const WCHAR *windowsText(const QString &path)
{
    return reinterpret_cast<const WCHAR *>(path.utf16());
}

#ifdef Q_OS_WIN
// Wine's own conversions between its paths and the host's; absent on Windows itself.
using UnixNameOf = char *(__cdecl *)(const WCHAR *);
using DosNameOf = WCHAR *(__cdecl *)(const char *);

template<typename Function>
Function wineExport(const char *name)
{
    return reinterpret_cast<Function>(
            reinterpret_cast<void *>(GetProcAddress(GetModuleHandleW(L"kernel32"), name)));
}

// The host path of a Windows path under Wine; empty elsewhere or when Wine cannot tell it.
inline QString unixPathOf(const QString &windowsPath)
{
    const auto unixNameOf = wineExport<UnixNameOf>("wine_get_unix_file_name");
    if (!unixNameOf)
        return QString();
    char *name = unixNameOf(windowsText(windowsPath));
    if (!name)
        return QString();
    const QString path = QString::fromLocal8Bit(name);
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

// Starts a host program such as /bin/ln, which Wine runs when given its Windows name; the arguments
// hold no quote or blank. Wine gives no handle to wait for such a program: whoever starts one
// waits for what it does.
inline bool startHostProgram(const char *hostProgram, const QStringList &arguments)
{
    const auto dosNameOf = wineExport<DosNameOf>("wine_get_dos_file_name");
    WCHAR *name = dosNameOf ? dosNameOf(hostProgram) : nullptr;
    if (!name)
        return false;
    const QString program = QString::fromUtf16(reinterpret_cast<const ushort *>(name));
    HeapFree(GetProcessHeap(), 0, name);
    QString commandLine = QLatin1Char('"') + program + QLatin1Char('"');
    for (const QString &argument : arguments)
        commandLine += QLatin1Char(' ') + argument;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(windowsText(program), reinterpret_cast<WCHAR *>(commandLine.data()),
                        nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Whether the name shows, within ten seconds, as there or as gone.
inline bool showsWithin(const QString &windowsPath, bool there)
{
    for (int waited = 0; waited < 10000; waited += 20) {
        const bool exists = GetFileAttributesW(windowsText(windowsPath)) != INVALID_FILE_ATTRIBUTES;
        if (exists == there)
            return true;
        Sleep(20);
    }
    return false;
}

// The target is a folder that exists: Wine shows a link to it as soon as it is made.
inline bool makeHostLink(const QString &windowsTarget, const QString &windowsLink)
{
    const QString target = unixPathOf(windowsTarget);
    const QString link = unixPathOf(windowsLink);
    if (target.isEmpty() || link.isEmpty()) {
        const bool toFolder = QFileInfo(windowsTarget).isDir();
        return CreateSymbolicLinkW(windowsText(windowsLink), windowsText(windowsTarget),
                                   toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
    }
    return startHostProgram("/bin/ln", { QStringLiteral("-s"), target, link }) &&
           showsWithin(windowsLink, true);
}

// Whether the program can tell a link to a file from the file: not under Wine.
inline bool linksToFilesShow()
{
    return !wineExport<UnixNameOf>("wine_get_unix_file_name");
}

// Under Wine only a link to a folder shows as one, a reparse point.
inline bool isHostLink(const QString &windowsPath)
{
    if (unixPathOf(windowsPath).isEmpty())
        return QFileInfo(windowsPath).isSymLink();
    const DWORD attributes = GetFileAttributesW(windowsText(windowsPath));
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The link itself, never what it leads to.
inline bool removeHostLink(const QString &windowsPath)
{
    const QString path = unixPathOf(windowsPath);
    if (path.isEmpty())
        return QFileInfo(windowsPath).isDir() ? RemoveDirectoryW(windowsText(windowsPath))
                                              : DeleteFileW(windowsText(windowsPath));
    return startHostProgram("/bin/rm", { QStringLiteral("-f"), path }) &&
           showsWithin(windowsPath, false);
}
#else
inline bool linksToFilesShow()
{
    return true;
}

inline bool makeHostLink(const QString &windowsTarget, const QString &windowsLink)
{
    return QFile::link(hostPath(windowsTarget), hostPath(windowsLink));
}

inline bool isHostLink(const QString &windowsPath)
{
    return QFileInfo(hostPath(windowsPath)).isSymLink();
}

inline bool removeHostLink(const QString &windowsPath)
{
    return QFile::remove(hostPath(windowsPath));
}
#endif

} // namespace zqHostLinks

// The folders on the way to the link are made.
inline bool makeLink(const FileTree &linkTree, const QString &linkRelative,
                     const FileTree &targetTree, const QString &targetRelative)
{
    const QString link = linkTree.path(linkRelative);
    return QDir().mkpath(QFileInfo(hostPath(link)).absolutePath()) &&
           zqHostLinks::makeHostLink(targetTree.path(targetRelative), link);
}

inline bool isLink(const FileTree &tree, const QString &relative)
{
    return zqHostLinks::isHostLink(tree.path(relative));
}

// The outside folder stands beside the root, not in it, so that whatever the engine does through
// a link can be seen to leave it as it was.
class RootWithOutside
{
public:
    RootWithOutside() { engine.consoleMode = false; }

    // Both folders on share, as the Windows build meets links only on a share under Wine.
    explicit RootWithOutside(const TestShare &share)
        : tree(share.name())
        , outside(share.name())
    {
        engine.consoleMode = false;
    }

    bool isValid() const { return tree.isValid() && outside.isValid(); }

    bool makeLink(const QString &relative, const QString &outsideRelative) const
    {
        return ::makeLink(tree, relative, outside, outsideRelative);
    }

    bool isLink(const QString &relative) const { return ::isLink(tree, relative); }

    FileTree tree;
    FileTree outside;
    zqSetupConsole engine;
};
