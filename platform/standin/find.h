// Folder listing with the Windows find functions.
//
// The last name of the pattern may hold '*' (any run of characters) and '?' (one character)
// anywhere, "*.*" being "*"; it is matched without regard to case (Unicode simple upper-casing)
// unless FIND_FIRST_EX_CASE_SENSITIVE asks otherwise. Windows' older rules for '?' before a dot and
// for a pattern ending in '.' are not followed. "." and ".." come first wherever they match, except
// at a drive root and the host's root, as Windows reports them. Entries come in the host's order.
//
// The folder's names are read once, when the search starts; each entry is described when
// FindNextFileW reaches it, so an entry deleted meanwhile is left out and never ends the listing.
// Names longer than cFileName holds are left out. Entries are filled as GetFileAttributesW reads
// them (see fileStatus.h), the size split into its high and low halves, the reparse tag in
// dwReserved0 (IO_REPARSE_TAG_SYMLINK for a symbolic link, the test seam's tag for an entry it
// presents as a reparse point, 0 for any other entry), and cAlternateFileName empty.
//
// Errors: ERROR_FILE_NOT_FOUND when nothing matches in an existing folder (or the last name is
// empty), ERROR_PATH_NOT_FOUND for a missing folder, ERROR_DIRECTORY when the folder is a file,
// ERROR_INVALID_NAME for a wildcard in the folder, ERROR_NO_MORE_FILES after the last entry, and
// the path mapping's own errors.
#pragma once

#include "types.h"

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAW *LPWIN32_FIND_DATAW;

enum FINDEX_INFO_LEVELS { FindExInfoStandard, FindExInfoBasic, FindExInfoMaxInfoLevel };
enum FINDEX_SEARCH_OPS {
    FindExSearchNameMatch,
    FindExSearchLimitToDirectories,
    FindExSearchLimitToDevices,
    FindExSearchMaxSearchOp
};

constexpr DWORD FIND_FIRST_EX_CASE_SENSITIVE = 0x00000001;
constexpr DWORD FIND_FIRST_EX_LARGE_FETCH = 0x00000002;

// The standard and the basic level are the same here; FindExSearchLimitToDirectories is a hint
// that lists everything, as on most Windows file systems. Another level or search, a filter, or
// flags beyond FIND_FIRST_EX_CASE_SENSITIVE and FIND_FIRST_EX_LARGE_FETCH (which changes nothing)
// give ERROR_INVALID_PARAMETER.
HANDLE FindFirstFileExW(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevelId, LPVOID findFileData,
                        FINDEX_SEARCH_OPS searchOp, LPVOID searchFilter, DWORD additionalFlags);
HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData);
BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData);
BOOL FindClose(HANDLE findFile);
