// One line of the package's file list: a path relative to the package's "files" folder and,
// identically, to the root.
#pragma once

#include <QString>

struct zqFileEntry
{
    QString path; // '\' separators
    bool isFolder = false;
    int crc32 = 0; // 0: no check
};
