// Path texts: separators, parent folder and leaf name, share roots, and the long-path form in
// which long paths reach the Windows file and security calls.
#pragma once

#include "CFixedString.h"

#include <QString>

void toLongPathW(CFixedStringW500 &path);
// The long-path form whatever the length, for the calls whose own limit lies below the rule's.
void toLongPathFormW(CFixedStringW500 &path);
const WCHAR *longPathW(CFixedStringW500 &out, const CFixedStringW500 &path);
CFixedStringW500 toWindowsSeparatorsW(const CFixedStringW500 &path);
QString toWindowsSeparators(const QString &path);

// osKind 2 or 3 gives '/' separators (the Linux and Mac forms); any other value '\'.
QString convertSeparators(const QString &path, int osKind);

QString parentDir(QString path);
CFixedString250 parentDirA(CFixedString250 path);
QString fileNameOfPath(QString path);

// Whether the root of a share: judged on the path as written and as Windows reads it (see
// resolvedPath), so that "\\?\UNC\srv\share\", "\\srv\share\.\" and "\\srv\share\sub\..\" are
// share roots too.
bool isShareRoot(const QString &path);

// Whether a path names a place on a network share. The second character tells the short forms
// apart (':' a drive, anything else a share, a relative or a rooted path); behind the device
// prefixes "\\?\", "\\.\" and "\??\" only "UNC\" leads to a share, while a drive and every
// other device or volume is no network path.
bool isNetworkPath(const QString &path);

// A drive or network path as Windows reads it: a device prefix before a drive or "UNC\" dropped
// ("\\?\UNC\srv\share\x" as "\\srv\share\x", "\\?\C:\x" as "C:\x"), '/' as '\', a run of separators
// as one, and "." and ".." resolved as GetFullPathNameW resolves them, never above the drive or
// share. Any other path comes back with '\' separators only.
QString resolvedPath(const QString &path);

void secondsToFileTime(quint32 seconds, FILETIME &out);
