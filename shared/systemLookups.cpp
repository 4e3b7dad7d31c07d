/*
 * Answers a few questions about the running system: the program's folder, environment values,
 * absolute paths, and the network share behind a drive letter. It also offers a plain sleep.
 * programFolder asks Windows for the module's file name. Only when that fails does it rebuild an
 * absolute path from the start path and the current folder, through resolveStartPath and
 * folderPart, which work on narrow fixed-capacity strings. The other functions use the wide
 * Windows calls and return QString, falling back to the given path or to an empty string when a
 * call fails.
 */
#include "systemLookups.h"

#include <vector>

#include <cstdlib>

namespace {

// Empty when Windows cannot give the running module's path, which sends programFolder to its
// fall-back. The call writes straight into the string's buffer, so the length is taken up
// afterwards.
CFixedString250 moduleFileName()
{
    CFixedString250 name;
    if (GetModuleFileNameA(nullptr, name.buffer(), CFixedString250::capacity + 1) == 0) {
        name.clear();
        return name;
    }
    name.updateLength();
    return name;
}

CFixedString250 currentFolder()
{
    // One character short of the capacity, so that a trailing '\' can still be added.
    char folder[CFixedString250::capacity] = {};
    // Success returns the length without the terminator. A buffer that is too small returns the
    // size it would need, terminator included, which is at least sizeof folder. So a failure and a
    // too-long folder both give an empty string.
    const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder)
        return CFixedString250();
    return CFixedString250(folder);
}

bool isParentStep(const CFixedString250 &path, int position)
{
    // True when "..\" starts at position: for "..\bin\zq.exe" it is true at 0 and false at 1.
    return position + 3 <= path.length() && path.at(position) == '.' &&
           path.at(position + 1) == '.' && path.at(position + 2) == '\\';
}

bool equalsAsciiNoCase(const QString &a, const QString &b)
{
    // Only ASCII letters are folded, one UTF-16 unit at a time; every other character must match
    // exactly.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (zqFixedString::upperAscii(a.at(i).unicode()) !=
            zqFixedString::upperAscii(b.at(i).unicode())) {
            return false;
        }
    }
    return true;
}

QString environmentValue(const QString &name)
{
    WCHAR *value = nullptr;
    size_t count = 0;
    // _wdupenv_s allocates the copy. A failed call or a missing variable leaves no value, which
    // gives an empty QString, and freeing a null pointer does nothing.
    if (_wdupenv_s(&value, &count, reinterpret_cast<const WCHAR *>(name.utf16())) != 0)
        value = nullptr;
    const QString text =
            value ? QString::fromUtf16(reinterpret_cast<const ushort *>(value)) : QString();
    std::free(value);
    return text;
}

} // namespace

CFixedString250 zqSystemLookups::folderPart(const CFixedString250 &path)
{
    // Shorter paths come back unchanged, which also keeps at(1) below inside the string.
    // "C:\a\b.exe" gives "C:\a\", "C:\a" gives "C:\", and "C:\" stays "C:\". "\\srv\share\x.exe"
    // gives "\\srv\share\", while "\\srv\share" keeps its share because the '\' before it sits at
    // index 1.
    if (path.length() < 3)
        return path;
    CFixedString250 folder = path;
    if (folder.at(folder.length() - 1) == '\\')
        folder.truncate(folder.length() - 1);
    const int last = folder.lastIndexOf('\\');
    // \\server\share is the root of a network path, as C:\ is of a drive.
    const bool networkPath = folder.at(1) == '\\';
    if (last > 1 && (!networkPath || folder.lastIndexOf('\\', last - 1) > 1))
        folder.truncate(last);
    folder.append('\\');
    return folder;
}

CFixedString250 zqSystemLookups::resolveStartPath(const CFixedString250 &startPath,
                                                  const CFixedString250 &currentFolder)
{
    if (startPath.length() < 4)
        return CFixedString250();
    // Relative means not rooted, with no drive colon and at least one '\'. A bare file name and an
    // absolute path come back unchanged, as does every start path when the current folder is a
    // root such as "C:\" or is unknown.
    const bool relative =
            startPath.at(0) != '\\' && startPath.at(1) != ':' && startPath.indexOf('\\') >= 0;
    if (!relative || currentFolder.length() <= 3)
        return startPath;

    CFixedString250 path = currentFolder;
    if (path.at(path.length() - 1) != '\\')
        path.append('\\');
    int rest = 0;
    // Every "..\" anywhere in startPath climbs one level, and only the text after the last one is
    // appended. For example, "..\bin\zq.exe" against "C:\farm\work" climbs to "C:\farm\" and gives
    // "C:\farm\bin\zq.exe".
    for (int position = 0; position < startPath.length(); ++position) {
        if (isParentStep(startPath, position)) {
            path = folderPart(path);
            rest = position + 3;
        }
    }
    for (int i = rest; i < startPath.length(); ++i)
        path.append(startPath.at(i));
    return path;
}

CFixedString250 programFolder(const char *startPath)
{
    CFixedString250 path = moduleFileName();
    if (path.isEmpty() && startPath)
        path = zqSystemLookups::resolveStartPath(CFixedString250(startPath), currentFolder());
    if (path.isEmpty())
        return path;
    return zqSystemLookups::folderPart(path);
}

// Under WOW64 a 32-bit process sees the x86 folder as ProgramFiles; the program wants the 64-bit
// one wherever it runs.
QString getEnv(const QString &name)
{
    if (equalsAsciiNoCase(name, QStringLiteral("ProgramFiles"))) {
        const QString nativeFolder = environmentValue(QStringLiteral("ProgramW6432"));
        // An empty or unset ProgramW6432 falls back to the variable asked for; the name is matched
        // without regard to ASCII case.
        if (!nativeFolder.isEmpty())
            return nativeFolder;
    }
    return environmentValue(name);
}

void sleepMs(int milliseconds)
{
    // Zero and negative waits are skipped rather than passed to Sleep.
    if (milliseconds > 0)
        Sleep(static_cast<DWORD>(milliseconds));
}

QString fullPathName(const QString &path)
{
    if (path.isEmpty())
        return path;
    const auto *text = reinterpret_cast<const WCHAR *>(path.utf16());
    // The first call returns the size needed, terminator included; the second returns the length
    // written, without it. Any failure, or a result that no longer fits the buffer, returns path
    // unchanged.
    const DWORD needed = GetFullPathNameW(text, 0, nullptr, nullptr);
    if (needed == 0)
        return path;
    std::vector<WCHAR> full(needed);
    const DWORD length = GetFullPathNameW(text, needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return path;
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(full.data()),
                              static_cast<int>(length));
}

QString driveShareName(const QString &path)
{
    constexpr DWORD remoteNameCapacity = 200;
    if (path.isEmpty())
        return QString();
    // A letter that the narrow forms of the network call cannot hold names no drive.
    const ushort letter = path.at(0).unicode();
    const WCHAR localName[] = { static_cast<WCHAR>(letter > 0xFF ? 0 : letter), WCHAR(':'), 0 };
    WCHAR remoteName[remoteNameCapacity] = {};
    DWORD length = remoteNameCapacity;
    // ERROR_CONNECTION_UNAVAIL means a remembered connection that is not connected now, and it
    // still fills the name. Any other error, including a name longer than remoteNameCapacity
    // characters, gives an empty string.
    const DWORD result = WNetGetConnectionW(localName, remoteName, &length);
    if (result != NO_ERROR && result != ERROR_CONNECTION_UNAVAIL)
        return QString();
    // Forces a terminator inside the buffer so the conversion always stops within it.
    remoteName[remoteNameCapacity - 1] = 0;
    return QString::fromUtf16(reinterpret_cast<const ushort *>(remoteName));
}
