// Renaming a file through a handle already open on it, as SetFileInformationByHandle does with
// FileRenameInfo: the one class the stand-in sets (another is ERROR_INVALID_PARAMETER).
//
// The handle needs DELETE access (or GENERIC_ALL), else ERROR_ACCESS_DENIED. FileName is a full
// path, in Windows' form or in the native "\??\" form (which Windows' own call wants, "\??\C:\x",
// "\??\UNC\srv\share\x"); FileNameLength counts its bytes and RootDirectory must be null. Without
// ReplaceIfExists an existing name is ERROR_ALREADY_EXISTS; with it the rules of MoveFileExW with
// MOVEFILE_REPLACE_EXISTING hold. A file held against deletion by another handle is
// ERROR_SHARING_VIOLATION, as with MoveFileW; a link opened as itself is renamed itself; another
// file system is ERROR_NOT_SAME_DEVICE (17), since a rename never copies. The handle follows the
// file to its new name.
#pragma once

#include "types.h"

typedef unsigned char BOOLEAN;

struct FILE_RENAME_INFO
{
    BOOLEAN ReplaceIfExists;
    HANDLE RootDirectory;
    DWORD FileNameLength;
    WCHAR FileName[1];
};

BOOL SetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS informationClass,
                                LPVOID information, DWORD bufferSize);

namespace ZqStandin {

// In files.cpp, beside the handles: the move itself and the handle's new name.
BOOL renameOpenFile(HANDLE file, const WCHAR *newName, bool replace);

} // namespace ZqStandin
