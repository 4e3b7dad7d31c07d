// How the host's description of a file reads in Windows' terms, shared by the stand-in's file calls
// and its folder listing. Not part of the Win32 surface: only the stand-in's own sources include
// it.
//
// Attributes: a folder is FILE_ATTRIBUTE_DIRECTORY, a regular file FILE_ATTRIBUTE_ARCHIVE (as
// Windows marks nearly every file), anything else FILE_ATTRIBUTE_NORMAL. FILE_ATTRIBUTE_READONLY
// is the absence of every write permission bit, as GetFileInformationByHandle and Wine read it: a
// file that only its group or others may write is not read-only, and the host itself refuses its
// owner. A symbolic link is described as itself, FILE_ATTRIBUTE_REPARSE_POINT, with
// FILE_ATTRIBUTE_DIRECTORY when it leads to a folder, and has the size 0, as folders do.
//
// Times: creation is the birth time where the file system keeps one, else the last write; last
// access and last write are the host's own.
#pragma once

#include "types.h"

#include <string>

namespace ZqStandin {

struct FileDescription
{
    DWORD attributes = 0;
    FILETIME creationTime = { 0, 0 };
    FILETIME lastAccessTime = { 0, 0 };
    FILETIME lastWriteTime = { 0, 0 };
    uint64_t size = 0;
    bool isSymbolicLink = false;

    bool isFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

// Describes path, taken relative to the open folder descriptor folder as the *at() calls do
// (AT_FDCWD for the current folder; an empty path with AT_EMPTY_PATH in flags for the descriptor
// itself); flags are those of statx. Returns false with errno set.
bool describeFile(int folder, const char *path, int flags, FileDescription *description);

// Windows tells a missing folder on the way (ERROR_PATH_NOT_FOUND) from a missing last name
// (ERROR_FILE_NOT_FOUND); the host says ENOENT for both.
DWORD missingPathError(const std::string &hostPath);

// Windows counts 100 ns steps from 1601-01-01 UTC, the host seconds from 1970-01-01.
FILETIME fileTimeFromHost(int64_t seconds, uint32_t nanoseconds);

// The host descriptor behind a handle of CreateFileW, for the calls that describe the file it
// holds; -1, with the last error set, for any other handle or when the fault seam fails call. A
// call that reads the file's attributes needs a handle opened to read them (FILE_READ_ATTRIBUTES,
// or generic read, execute or all), as on Windows: else ERROR_ACCESS_DENIED.
int openFileDescriptor(const char *call, HANDLE handle, bool readsAttributes = false);

// What a change of security through a handle of CreateFileW reaches: the host path that leads to
// the file the handle holds (through /proc, so a file renamed since is still found), or for a link
// opened as itself the link's own host path, with isLink set.
struct SecuredEntry
{
    std::string hostPath;
    bool isLink = false;
};

// The entry behind a handle of CreateFileW whose access covers neededAccess (WRITE_DAC for a DACL,
// WRITE_OWNER for the owner or group; GENERIC_ALL covers both); false, with the last error set, for
// any other handle (ERROR_INVALID_HANDLE), a handle without that access (ERROR_ACCESS_DENIED), or
// when the fault seam fails call.
bool securedEntryOf(const char *call, HANDLE handle, DWORD neededAccess, SecuredEntry *entry);

// A handle for one end of a pipe: the table of CreateFileW's handles takes it over, so that
// ReadFile, WriteFile, GetFileType and CloseHandle serve it.
HANDLE addPipeEnd(int fd, bool writeEnd);

} // namespace ZqStandin
