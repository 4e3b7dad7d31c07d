// Win32 types and constants with their Windows sizes and values.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

// char16_t keeps every WCHAR string UTF-16 on Linux, where wchar_t has 32 bits.
typedef char16_t WCHAR; // a UTF-16 code unit, as on Windows
typedef WCHAR *LPWSTR;
typedef const WCHAR *LPCWSTR;
typedef char CHAR;
typedef char *LPSTR;
typedef const char *LPCSTR;

// Fixed-width types keep the Windows sizes: DWORD, LONG and ULONG stay 32 bits even where long has
// 64.
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef uintptr_t DWORD_PTR; // pointer-sized, as on 64-bit Windows
typedef uintptr_t ULONG_PTR;
// BOOL is an int; TRUE is 1, but any nonzero value means true, so a result should not be compared
// with TRUE.
typedef int BOOL;
typedef DWORD *LPDWORD;
typedef void *LPVOID;
typedef const void *LPCVOID;
typedef void *HANDLE;
typedef HANDLE *PHANDLE;
// Module and local-memory handles are plain HANDLE aliases, so the compiler does not tell them
// apart.
typedef HANDLE HMODULE;
typedef HANDLE HLOCAL;
typedef int errno_t;
// 64 bits wide whatever time_t is, as the _time64 family needs.
typedef int64_t __time64_t;

#ifndef TRUE
#  define TRUE 1
#endif
#ifndef FALSE
#  define FALSE 0
#endif

// An all-ones pointer, distinct from null; a call that fails with it must be tested against it,
// not against nullptr.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// A 64-bit count split into two 32-bit halves; the whole value is (high << 32) | low.
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME *LPFILETIME;

// LowPart is unsigned and HighPart signed. On a little-endian host u overlays the low and high
// halves of QuadPart: a QuadPart of -1 reads as LowPart 0xFFFFFFFF and HighPart -1.
union LARGE_INTEGER {
    struct
    {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
typedef LARGE_INTEGER *PLARGE_INTEGER;

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES *LPSECURITY_ATTRIBUTES;

// Size and file index are each split into high and low 32-bit halves, as in FILETIME.
struct BY_HANDLE_FILE_INFORMATION
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD dwVolumeSerialNumber;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD nNumberOfLinks;
    DWORD nFileIndexHigh;
    DWORD nFileIndexLow;
};
typedef BY_HANDLE_FILE_INFORMATION *LPBY_HANDLE_FILE_INFORMATION;

// Counts characters including the terminator, so the longest path it allows has 259.
constexpr DWORD MAX_PATH = 260;

// Small negative numbers stored as DWORD: -10 is 0xFFFFFFF6, -11 is 0xFFFFFFF5.
constexpr DWORD STD_INPUT_HANDLE = static_cast<DWORD>(-10);
constexpr DWORD STD_OUTPUT_HANDLE = static_cast<DWORD>(-11);
constexpr DWORD STD_ERROR_HANDLE = static_cast<DWORD>(-12);
constexpr DWORD ATTACH_PARENT_PROCESS = static_cast<DWORD>(-1);

// What GetFileType tells of a handle.
constexpr DWORD FILE_TYPE_UNKNOWN = 0x0000;
constexpr DWORD FILE_TYPE_DISK = 0x0001;
constexpr DWORD FILE_TYPE_CHAR = 0x0002;
constexpr DWORD FILE_TYPE_PIPE = 0x0003;

// These flags are combined with '|'; FORMAT_MESSAGE_MAX_WIDTH_MASK holds a line width in the low
// byte instead of a flag.
constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD LANG_ENGLISH = 0x09;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr WORD SUBLANG_ENGLISH_US = 0x01;
// Example: MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US) is (1 << 10) | 9, that is 0x409, and
// PRIMARYLANGID(0x409) gives 9 back.
#define MAKELANGID(p, s) ((static_cast<WORD>(s) << 10) | static_cast<WORD>(p))
#define PRIMARYLANGID(lgid) (static_cast<WORD>(lgid) & 0x3ff)

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
// All bits are set, so a result must be checked against this before its bits are tested; otherwise
// it would read as a read-only, hidden folder.
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The kinds of reparse point: links, and plain files and folders that Windows keeps as reparse
// points (a deduplicated or single-instance file, a compressed system file, a file whose data a
// storage manager, a file sync service or a cloud provider holds: IO_REPARSE_TAG_CLOUD with any
// digit of IO_REPARSE_TAG_CLOUD_MASK).
constexpr DWORD IO_REPARSE_TAG_MOUNT_POINT = 0xA0000003;
constexpr DWORD IO_REPARSE_TAG_HSM = 0xC0000004;
constexpr DWORD IO_REPARSE_TAG_HSM2 = 0x80000006;
constexpr DWORD IO_REPARSE_TAG_SIS = 0x80000007;
constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000C;
constexpr DWORD IO_REPARSE_TAG_DEDUP = 0x80000013;
constexpr DWORD IO_REPARSE_TAG_WOF = 0x80000017;
constexpr DWORD IO_REPARSE_TAG_CLOUD = 0x9000001A;
// IO_REPARSE_TAG_CLOUD with digit 3 in the IO_REPARSE_TAG_CLOUD_MASK bits. Any cloud tag with the
// mask bits cleared equals IO_REPARSE_TAG_CLOUD.
constexpr DWORD IO_REPARSE_TAG_CLOUD_3 = 0x9000301A;
constexpr DWORD IO_REPARSE_TAG_CLOUD_MASK = 0x0000F000;
constexpr DWORD IO_REPARSE_TAG_STORAGE_SYNC = 0x8000001E;

// Whether the entry of this tag stands for another name, as a link does.
constexpr bool IsReparseTagNameSurrogate(DWORD tag)
{
    // Bit 29. IO_REPARSE_TAG_MOUNT_POINT (0xA0000003) and IO_REPARSE_TAG_SYMLINK (0xA000000C) have
    // it; IO_REPARSE_TAG_CLOUD (0x9000001A) does not.
    return (tag & 0x20000000) != 0;
}

// The first classes of GetFileInformationByHandleEx, numbered as on Windows.
enum FILE_INFO_BY_HANDLE_CLASS {
    // Numbered from 0 in this order, so FileAttributeTagInfo is 9; inserting or reordering an
    // entry would shift every later value away from Windows.
    FileBasicInfo,
    FileStandardInfo,
    FileNameInfo,
    FileRenameInfo,
    FileDispositionInfo,
    FileAllocationInfo,
    FileEndOfFileInfo,
    FileStreamInfo,
    FileCompressionInfo,
    FileAttributeTagInfo
};

struct FILE_ATTRIBUTE_TAG_INFO
{
    DWORD FileAttributes;
    DWORD ReparseTag; // meaningful only with FILE_ATTRIBUTE_REPARSE_POINT
};

// Access rights are bits combined with '|'.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD GENERIC_EXECUTE = 0x20000000;
constexpr DWORD GENERIC_ALL = 0x10000000;
constexpr DWORD FILE_READ_ATTRIBUTES = 0x00000080;
constexpr DWORD FILE_WRITE_ATTRIBUTES = 0x00000100;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;
// Creation dispositions are the values 1 to 5, not bits: exactly one is passed.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000;
constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000;

// All ones, the wait timeout meaning no limit.
constexpr DWORD INFINITE = 0xFFFFFFFF;

// Windows error codes the program can meet.
constexpr DWORD ERROR_SUCCESS = 0;
// The same value as ERROR_SUCCESS under another name.
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DRIVE = 15;
constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_BAD_LENGTH = 24;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_BAD_NETPATH = 53;
constexpr DWORD ERROR_BAD_NET_NAME = 67;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
// GetComputerNameW reports a short buffer with this code, not with ERROR_INSUFFICIENT_BUFFER
// (122).
constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_FILE_TOO_LARGE = 223;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_CONNECTION_UNAVAIL = 1201;
constexpr DWORD ERROR_NO_NETWORK = 1222;
constexpr DWORD ERROR_NONE_MAPPED = 1332;
constexpr DWORD ERROR_ALLOTTED_SPACE_EXCEEDED = 1344;
constexpr DWORD ERROR_BAD_IMPERSONATION_LEVEL = 1346;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_NOT_CONNECTED = 2250;
constexpr DWORD ERROR_NO_DATA = 232;
constexpr DWORD ERROR_MORE_DATA = 234;
constexpr DWORD ERROR_INVALID_ADDRESS = 487;
constexpr DWORD ERROR_BAD_DEVICE = 1200;
constexpr DWORD ERROR_UNKNOWN_REVISION = 1305;
constexpr DWORD ERROR_REVISION_MISMATCH = 1306;
constexpr DWORD ERROR_INVALID_ACL = 1336;
constexpr DWORD ERROR_INVALID_SID = 1337;
constexpr DWORD ERROR_INVALID_SECURITY_DESCR = 1338;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 15100;
