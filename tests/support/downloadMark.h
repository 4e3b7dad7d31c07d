// The mark Windows leaves on a downloaded file: a "Zone.Identifier" stream beside its data.
#pragma once

#include "platform/win32.h"
#include "support/fileTree.h"

#include <cstdio>

// The stream is addressed by appending a colon and its name to the file's path.
inline QString zoneStreamOf(const QString &path)
{
    return path + QStringLiteral(":Zone.Identifier");
}

// Writes the zone text without its terminating NUL, which is why sizeof zone - 1 is used. Succeeds
// only if every byte was written and the stream closed cleanly.
inline bool markAsDownloaded(const QString &path)
{
    FILE *file = nullptr;
    if (_wfopen_s(&file, FileTree::windowsText(zoneStreamOf(path)), ZQ_W("wb")) != 0 || !file)
        return false;
    const char zone[] = "[ZoneTransfer]\r\nZoneId=3\r\n";
    const bool written = fwrite(zone, 1, sizeof zone - 1, file) == sizeof zone - 1;
    return fclose(file) == 0 && written;
}

// A file counts as marked when the stream's attributes can be read.
inline bool isMarked(const QString &path)
{
    return GetFileAttributesW(FileTree::windowsText(zoneStreamOf(path))) != INVALID_FILE_ATTRIBUTES;
}
