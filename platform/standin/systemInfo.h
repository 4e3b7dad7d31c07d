// The computer's name, the system's version and edition, and the look-up of a function in a
// system library by name.
#pragma once

#include "types.h"

#ifndef WINAPI
#define WINAPI
#endif
#ifndef NTAPI
#define NTAPI
#endif

typedef LONG NTSTATUS;
constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_INVALID_PARAMETER = static_cast<NTSTATUS>(0xC000000D);

// The longest name GetComputerNameW gives, without its terminator.
constexpr DWORD MAX_COMPUTERNAME_LENGTH = 15;

constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;
constexpr BYTE VER_NT_DOMAIN_CONTROLLER = 2;
constexpr BYTE VER_NT_SERVER = 3;

struct OSVERSIONINFOW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
};
typedef OSVERSIONINFOW RTL_OSVERSIONINFOW;
typedef OSVERSIONINFOW *PRTL_OSVERSIONINFOW;

struct OSVERSIONINFOEXW
{
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
};
typedef OSVERSIONINFOEXW RTL_OSVERSIONINFOEXW;
typedef OSVERSIONINFOEXW *PRTL_OSVERSIONINFOEXW;

typedef intptr_t(WINAPI *FARPROC)();

// The host's name as Windows gives its computer name: the part before the first '.', in capitals,
// at most MAX_COMPUTERNAME_LENGTH characters. *size holds the buffer's length in characters; on
// success it receives the name's length without the terminator. A buffer too small for the name
// and its terminator fails with ERROR_BUFFER_OVERFLOW and *size set to the length it needs,
// terminator included; a null size fails with ERROR_INVALID_PARAMETER.
BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size);

// No import library of Windows offers it: portable code reaches it, as on Windows, through
// GetProcAddress on "ntdll.dll", with LONG for NTSTATUS and 0 for STATUS_SUCCESS.
// Windows 10 (10.0, build 19045). Its product type, for an extended record, is a workstation
// unless the variable ZQSETUP_PRODUCT_TYPE says 2 (a domain controller) or 3 (a server).
// A record whose size field names neither record gives STATUS_INVALID_PARAMETER.
NTSTATUS NTAPI RtlGetVersion(PRTL_OSVERSIONINFOW versionInformation);

// Only "ntdll.dll"'s "RtlGetVersion" is known; another name fails with ERROR_PROC_NOT_FOUND, a
// handle that names no known library with ERROR_MOD_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);
