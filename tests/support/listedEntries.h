// Entries of a package's file list, as the engine's steps are handed them.
#pragma once

#include "engine/zqFileEntry.h"

inline zqFileEntry listedFile(const QString &path)
{
    zqFileEntry entry;
    entry.path = path;
    return entry;
}

inline zqFileEntry listedFolder(const QString &path)
{
    zqFileEntry entry;
    entry.path = path;
    entry.isFolder = true;
    return entry;
}
