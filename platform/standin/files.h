// Files and folders on wide paths, and the run-time library's file streams. Every path goes
// through the mapping of hostPath.h; a path that does not map fails with the error the mapping
// gives. As on Windows, a name holding '*', '?', '<', '>', '"', '|' or a control character is
// ERROR_INVALID_NAME (123), and so is a trailing '\' after something that is not a folder. A path
// whose folder is missing gives ERROR_PATH_NOT_FOUND (3), a missing last name
// ERROR_FILE_NOT_FOUND (2).
//
// Alternate data streams: a last name holding ':' addresses a stream of a file ("setup.exe:
// Zone.Identifier", a type ":$DATA" allowed). The stand-in keeps a stream as the extended
// attribute "user." + its name on the file, found without regard to case. GetFileAttributesW,
// SetFileAttributesW (which acts on the file), DeleteFileW and _wfopen_s take streams; a missing
// stream is ERROR_FILE_NOT_FOUND, a file system without user extended attributes
// ERROR_NOT_SUPPORTED (50). A stream's content is written at fclose.
//
// Read-only (see fileStatus.h for how it is read): SetFileAttributesW with FILE_ATTRIBUTE_READONLY
// takes every write bit away, without it gives the owner's write bit back; on a folder the
// attribute is ignored, as Wine does, since a folder's write bits would keep files from being
// created in it, which Windows' attribute never does. A read-only file is refused with
// ERROR_ACCESS_DENIED (5) to deletion and to writing, for root too. Hidden and system are ignored.
//
// Files in use. Windows refuses to open for writing (or truncate) a file that a handle holds
// without FILE_SHARE_WRITE, and to delete or rename one held without FILE_SHARE_DELETE, with
// ERROR_SHARING_VIOLATION (32); the file of a running program, which the loader holds sharing
// reading and deletion, can be renamed but not deleted (ERROR_ACCESS_DENIED) nor written (32).
// The stand-in keeps these holds where other processes see them too, as shared open file
// description locks on two neighbouring bytes far beyond any file's end (write locks where the
// host lets a descriptor write only), which a probe asks about with F_OFD_GETLK:
//   - a handle with data access (read, write, execute) whose share mode lacks FILE_SHARE_WRITE
//     holds the first byte for as long as it is open; opens for writing or truncation probe it
//     and fail with 32;
//   - such a handle whose share mode lacks FILE_SHARE_DELETE holds the second byte; DeleteFileW
//     and MoveFileW probe it and fail with 32;
//   - DeleteFileW of a file that only the first hold covers fails with 5: the hold of a running
//     program, as tests/support/runningClient takes it;
//   - attribute-only handles (access 0, FILE_READ_ATTRIBUTES, FILE_WRITE_ATTRIBUTES) neither hold
//     nor are refused, as Windows skips the sharing check for them;
//   - a stream from _wfopen_s holds both, as the run-time library opens it "secure" (sharing
//     reading only, or nothing when writing);
//   - opening for reading is never refused;
//   - a folder opened with FILE_FLAG_BACKUP_SEMANTICS and data access (FILE_LIST_DIRECTORY)
//     holds the same bytes by the same share mode: without FILE_SHARE_DELETE, MoveFileW (and a
//     rename through another handle) and RemoveDirectoryW of it fail with 32. The files in it
//     stay free to be made, renamed and deleted.
#pragma once

#include "types.h"

// Access rights beyond the generic ones.
constexpr DWORD FILE_READ_DATA = 0x00000001;
constexpr DWORD FILE_LIST_DIRECTORY = FILE_READ_DATA;
constexpr DWORD FILE_WRITE_DATA = 0x00000002;
constexpr DWORD FILE_APPEND_DATA = 0x00000004;
constexpr DWORD FILE_EXECUTE = 0x00000020;
constexpr DWORD DELETE = 0x00010000;
constexpr DWORD READ_CONTROL = 0x00020000;
constexpr DWORD WRITE_DAC = 0x00040000;
constexpr DWORD WRITE_OWNER = 0x00080000;
constexpr DWORD SYNCHRONIZE = 0x00100000;

DWORD GetFileAttributesW(LPCWSTR fileName);
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD fileAttributes);

// A folder gives ERROR_ACCESS_DENIED; a symbolic link is deleted itself.
BOOL DeleteFileW(LPCWSTR fileName);

// Never replaces: an existing target gives ERROR_ALREADY_EXISTS (183), also where the file system
// lacks an atomic no-replace rename (then the stand-in links and unlinks, or for a folder looks
// before it renames). A change of case alone renames. Across file systems a file is copied (data,
// permissions, last write time, streams) and then deleted, as MoveFile does across volumes; a
// folder gives ERROR_NOT_SAME_DEVICE (17).
BOOL MoveFileW(LPCWSTR existingFileName, LPCWSTR newFileName);

constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

// Without MOVEFILE_REPLACE_EXISTING as MoveFileW, except that only MOVEFILE_COPY_ALLOWED lets a
// file move to another file system (else ERROR_NOT_SAME_DEVICE (17)). With it, an existing file is
// replaced in one rename, so the name is never without a file. Refused with ERROR_ACCESS_DENIED:
// a target that is a folder or read-only, a folder moved onto an existing name, and a target that
// is open. Windows refuses any open target, whatever its sharing; the stand-in sees the holds
// above (a running program's file among them), not attribute-only handles nor handles that share
// everything. A source held against deletion is ERROR_SHARING_VIOLATION, as with MoveFileW. Across
// file systems the file is copied over the target, then deleted. MOVEFILE_WRITE_THROUGH is
// accepted and changes nothing; any other flag is ERROR_INVALID_PARAMETER.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);

// Like Windows' CopyFile: data, read-only attribute, last write time and streams. failIfExists
// makes an existing target ERROR_FILE_EXISTS (80); a read-only target is ERROR_ACCESS_DENIED.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);

// Security attributes are ignored: access rights are set with SetFileSecurityW.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes);

// A symbolic link to a folder is removed itself, as Windows removes a directory link.
BOOL RemoveDirectoryW(LPCWSTR pathName);

// Handles serve data (ReadFile and WriteFile below), times, size, the holds above and a change of
// their file's security (SetSecurityInfo, security.h). Security attributes and the template are
// ignored; FILE_ATTRIBUTE_READONLY in
// flagsAndAttributes makes a created file read-only. A folder opens only with
// FILE_FLAG_BACKUP_SEMANTICS (else ERROR_ACCESS_DENIED). CREATE_ALWAYS and OPEN_ALWAYS set the last
// error to ERROR_ALREADY_EXISTS when the file was there, to 0 otherwise. Streams are not opened
// here (ERROR_NOT_SUPPORTED). FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link itself, not what
// it leads to (a link to a folder, as a folder, only with FILE_FLAG_BACKUP_SEMANTICS); such a
// handle carries no data, and a disposition that would cut the link to nothing is refused with
// ERROR_ACCESS_DENIED. The name "NUL" (or "\\.\NUL", either case) opens the null device, with
// any disposition and the last error 0: it reads nothing and takes every write.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);

// Synchronous transfers only: an OVERLAPPED structure, or a null count, is
// ERROR_INVALID_PARAMETER. The handle needs read (write) data access, else ERROR_ACCESS_DENIED.
// ReadFile gives all the bytes asked for unless the file ends first, and a count of 0 at the end;
// WriteFile writes all or fails (a full disk: ERROR_DISK_FULL, with the count of the bytes that
// went). The fault seam's limits for streams (faults.h) apply to handles of the path as well.
struct OVERLAPPED;
typedef OVERLAPPED *LPOVERLAPPED;
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED overlapped);

// Stores what was written through the handle on the disk (fsync). Needs write data access, else
// ERROR_ACCESS_DENIED, as on Windows. The fault seam's call rules name it "FlushFileBuffers", so a
// test can play a file server that fails to store data it had taken.
BOOL FlushFileBuffers(HANDLE file);

BOOL GetFileTime(HANDLE file, LPFILETIME creationTime, LPFILETIME lastAccessTime,
                 LPFILETIME lastWriteTime);

// Needs a handle opened with FILE_WRITE_ATTRIBUTES (or generic write), else ERROR_ACCESS_DENIED.
// A null time, or a time of 0 (or all bits set), leaves that time as it is. The creation time
// cannot be set on the host and is ignored.
BOOL SetFileTime(HANDLE file, const FILETIME *creationTime, const FILETIME *lastAccessTime,
                 const FILETIME *lastWriteTime);

// A folder's size is 0.
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER fileSize);

// FileAttributeTagInfo alone (another class is ERROR_INVALID_PARAMETER): the attributes as
// GetFileAttributesW reads them and the reparse tag, IO_REPARSE_TAG_SYMLINK for a link opened as
// itself, the test seam's tag for an entry it presents as a reparse point (faults.h), else 0. A
// buffer smaller than FILE_ATTRIBUTE_TAG_INFO is ERROR_BAD_LENGTH (24); a handle opened without
// FILE_READ_ATTRIBUTES (or generic read, execute or all) ERROR_ACCESS_DENIED.
BOOL GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS informationClass,
                                  LPVOID information, DWORD bufferSize);

// Closes handles of CreateFileW. INVALID_HANDLE_VALUE, which Windows reads as the current process,
// succeeds; any other value gives ERROR_INVALID_HANDLE. The fault seam's call rules name it
// "CloseHandle" and match the path that opened the handle, which is closed all the same, as a file
// server may report at the close what it failed to store of a write.
BOOL CloseHandle(HANDLE object);

// The value of TMP, else TEMP, else /tmp, in Windows form with a trailing '\'. A buffer too small
// is left alone and the size needed, terminator included, is returned.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);

// Modes r, w and a, each with an optional '+', and 'b' or 't' (text is the default), 'N', 'c',
// 'n', 'S' or 'R' (accepted, no effect); anything else is EINVAL. Text mode writes "\n" as
// "\r\n" and reads "\r\n" as "\n" and Ctrl-Z as the end, as the run-time library does. On failure
// returns the run-time library's errno (ENOENT for a missing file or folder, EACCES for a folder, a
// read-only file or a file in use, EINVAL) and sets the last error (2, 3, 5, 32, 123). A read or
// write that fails sets the last error of its cause (ERROR_DISK_FULL for a full disk) and errno.
errno_t _wfopen_s(FILE **stream, const WCHAR *fileName, const WCHAR *mode);
