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
bool isShareRoot(const QString &path);

void secondsToFileTime(quint32 seconds, FILETIME &out);
