#include "paths.h"
#include "systemLookups.h"

namespace {

// Below this length every Win32 call takes a path as it is; from it on, the long-path prefix lifts
// the MAX_PATH limit of 260 characters.
constexpr int longPathThreshold = 250;

// Seconds from 1601-01-01, where FILETIME counts from, to 1970-01-01, where the seconds count from.
constexpr quint64 secondsFrom1601To1970 = 11644473600ULL;
constexpr quint64 fileTimeTicksPerSecond = 10000000ULL;

bool isNetworkPathW(const CFixedStringW500 &path)
{
    return path.length() >= 2 && path.at(0) == WCHAR('\\') && path.at(1) == WCHAR('\\');
}

// Behind one of these a path names whatever the system's device namespace holds under that name:
// a drive ("C:"), the network ("UNC"), a volume, a disk. "\??\" is that namespace's own name, which
// the Win32 calls pass on unchanged too.
int devicePrefixLength(const QString &windowsPath)
{
    for (const char *prefix : { "\\\\?\\", "\\\\.\\", "\\??\\" }) {
        if (windowsPath.startsWith(QLatin1String(prefix)))
            return 4;
    }
    return 0;
}

bool beginsWithUnc(const QStringRef &text)
{
    return text.startsWith(QLatin1String("UNC\\"), Qt::CaseInsensitive);
}

bool isDriveRootOrBelow(const QStringRef &text)
{
    return text.size() >= 3 && text.at(1) == QLatin1Char(':') && text.at(2) == QLatin1Char('\\');
}

// Windows reads a run of separators as one, except the two that begin a network path.
QString withSingleSeparators(const QString &path)
{
    const int start = path.startsWith(QLatin1String("\\\\")) ? 2 : 0;
    QString result = path.left(start);
    for (int i = start; i < path.size(); ++i) {
        if (path.at(i) != QLatin1Char('\\') || !result.endsWith(QLatin1Char('\\')) ||
            result.size() == start) {
            result += path.at(i);
        }
    }
    return result;
}

// The share-root rule on the text as it stands.
bool isShareRootText(const QString &path)
{
    if (path.size() <= 3)
        return true;
    if (path.at(1) == QLatin1Char(':'))
        return false;
    const QChar separator = path.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('\\');
    const int serverEnd = path.indexOf(separator, 2);
    if (serverEnd < 0)
        return true;
    const int shareEnd = path.indexOf(separator, serverEnd + 1);
    if (shareEnd < 0)
        return true;
    return shareEnd == path.size() - 1;
}

} // namespace

void toLongPathW(CFixedStringW500 &path)
{
    if (path.length() >= longPathThreshold)
        toLongPathFormW(path);
}

void toLongPathFormW(CFixedStringW500 &path)
{
    if (path.startsWithNoCase("\\\\?\\"))
        return;
    path.replaceSlashes();
    if (isNetworkPathW(path)) {
        // "\\?\UNC" stands in for the first of the two leading backslashes.
        path.remove(0, 1);
        path.insert(0, CFixedStringW500("\\\\?\\UNC"));
    } else {
        path.insert(0, CFixedStringW500("\\\\?\\"));
    }
}

const WCHAR *longPathW(CFixedStringW500 &out, const CFixedStringW500 &path)
{
    out = path;
    toLongPathW(out);
    return out.text();
}

CFixedStringW500 toWindowsSeparatorsW(const CFixedStringW500 &path)
{
    CFixedStringW500 result = path;
    result.replaceSlashes();
    return result;
}

QString toWindowsSeparators(const QString &path)
{
    return QString(path).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

QString convertSeparators(const QString &path, int osKind)
{
    if (osKind == 2 || osKind == 3)
        return QString(path).replace(QLatin1Char('\\'), QLatin1Char('/'));
    return toWindowsSeparators(path);
}

// The server and share names of a network path and the drive of a drive path are never cut off;
// a share root is its own parent.
QString parentDir(QString path)
{
    if (path.size() < 3)
        return path;
    if (path.endsWith(QLatin1Char('\\')))
        path.chop(1);

    int lowestCut = 0;
    if (path.at(1) == QLatin1Char('\\')) {
        const int serverEnd = path.indexOf(QLatin1Char('\\'), 2);
        const int shareEnd = path.indexOf(QLatin1Char('\\'), serverEnd + 1);
        if (shareEnd < 0)
            return path;
        lowestCut = shareEnd;
    } else if (path.at(1) == QLatin1Char(':')) {
        lowestCut = 2;
    }

    const int lastSeparator = path.lastIndexOf(QLatin1Char('\\'));
    if (lastSeparator < 0)
        return QString();
    if (lastSeparator >= lowestCut)
        path.truncate(lastSeparator);
    return path + QLatin1Char('\\');
}

// The same steps as parentDir, for callers that hold the path only in 8-bit form.
CFixedString250 parentDirA(CFixedString250 path)
{
    if (path.length() < 3)
        return path;
    if (path.at(path.length() - 1) == '\\')
        path.truncate(path.length() - 1);

    int lowestCut = 0;
    if (path.at(1) == '\\') {
        const int serverEnd = path.indexOf('\\', 2);
        const int shareEnd = path.indexOf('\\', serverEnd + 1);
        if (shareEnd < 0)
            return path;
        lowestCut = shareEnd;
    } else if (path.at(1) == ':') {
        lowestCut = 2;
    }

    const int lastSeparator = path.lastIndexOf('\\');
    if (lastSeparator < 0)
        return CFixedString250();
    if (lastSeparator >= lowestCut)
        path.truncate(lastSeparator);
    path.append('\\');
    return path;
}

// A separator at 0 or 1 is one of the leading backslashes of a network path, not the start of a
// leaf name.
QString fileNameOfPath(QString path)
{
    const int lastSeparator = path.lastIndexOf(QLatin1Char('\\'));
    if (lastSeparator <= 1)
        return path;
    return path.mid(lastSeparator + 1);
}

// Paths that name places inside the Linux and Mac parts of a package may arrive with '/'. A share
// root spelt another way is the same folder, whose rights are the share's own.
bool isShareRoot(const QString &path)
{
    return isShareRootText(path) || isShareRootText(resolvedPath(path));
}

bool isNetworkPath(const QString &path)
{
    const QString windowsPath = toWindowsSeparators(path);
    const int prefix = devicePrefixLength(windowsPath);
    if (prefix > 0)
        return beginsWithUnc(windowsPath.midRef(prefix));
    return windowsPath.size() >= 2 && windowsPath.at(1) != QLatin1Char(':');
}

QString resolvedPath(const QString &path)
{
    QString windowsPath = toWindowsSeparators(path);
    const int prefix = devicePrefixLength(windowsPath);
    if (prefix > 0) {
        const QString rest = windowsPath.mid(prefix);
        if (beginsWithUnc(QStringRef(&rest)))
            windowsPath = QLatin1Char('\\') + rest.mid(3);
        else if (isDriveRootOrBelow(QStringRef(&rest)))
            windowsPath = rest;
        else
            return windowsPath;
    }
    // Only these two are read without the current folder, which a judgement of the text must
    // not depend on.
    if (windowsPath.startsWith(QLatin1String("\\\\")) ||
        isDriveRootOrBelow(QStringRef(&windowsPath)))
        return fullPathName(withSingleSeparators(windowsPath));
    return windowsPath;
}

// Only the low 32 bits of a time are kept by the callers, so the times run to 2106-02-07.
void secondsToFileTime(quint32 seconds, FILETIME &out)
{
    const quint64 ticks = (quint64(seconds) + secondsFrom1601To1970) * fileTimeTicksPerSecond;
    out.dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFULL);
    out.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
