// The console a program with a window can attach to.
#pragma once

#include "types.h"

// Succeeds for ATTACH_PARENT_PROCESS when standard output or standard error is a terminal
// (the parent's console); otherwise fails with ERROR_INVALID_HANDLE.
BOOL AttachConsole(DWORD processId);

// Handles for the three standard streams; null when the stream is closed.
HANDLE GetStdHandle(DWORD stdHandle);

// Takes the standard streams' handles and those of CreateFileW. Succeeds only for a handle on a
// regular file, a folder or a disk device, as on Windows: a console, a pipe or a character device
// fails. A handle of CreateFileW needs the right to read attributes (FILE_READ_ATTRIBUTES, or
// generic read, execute or all), else ERROR_ACCESS_DENIED, as Windows asks for the file's basic
// information. The fault seam's call rules name it "GetFileInformationByHandle". The volume serial
// number is the host's device number, the file index its inode number, so that two paths to one
// file or folder give the same pair.
BOOL GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION information);

// Takes the standard streams' handles and those of CreateFileW and CreatePipe, and tells what the
// host's descriptor behind them is, as Windows tells its kinds of handle: FILE_TYPE_DISK for a
// file, a folder, a link opened as itself or a block device; FILE_TYPE_CHAR for a character
// device (a terminal, the parent's console, or /dev/null, which stands for NUL); FILE_TYPE_PIPE for
// a pipe or a socket. Any other value, null and INVALID_HANDLE_VALUE among them, gives
// FILE_TYPE_UNKNOWN with the last error ERROR_INVALID_HANDLE.
DWORD GetFileType(HANDLE file);

// An anonymous pipe: *readPipe reads what is written into *writePipe. The handles serve ReadFile,
// WriteFile, GetFileType and CloseHandle; the security attributes (inheritance) and the size are
// ignored, as the host sizes its pipes itself. As on Windows, ReadFile at the end of a pipe whose
// write handle is closed fails with ERROR_BROKEN_PIPE, and WriteFile into a pipe whose read handle
// is closed with ERROR_NO_DATA. A null handle pointer is ERROR_INVALID_PARAMETER.
BOOL CreatePipe(PHANDLE readPipe, PHANDLE writePipe, LPSECURITY_ATTRIBUTES pipeAttributes,
                DWORD size);

// The run-time library's stream reopening; "CONOUT$" (and "CONIN$", "CON") is the attached
// console, the terminal, and "NUL" the null device; other names go through the path mapping.
// A failed open closes the old stream as on Windows, except when the name does not map at all:
// then ENOENT comes back and the old stream is left as it was.
errno_t freopen_s(FILE **stream, const char *fileName, const char *mode, FILE *oldStream);
