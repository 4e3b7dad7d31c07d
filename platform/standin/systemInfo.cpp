/*
 * Stands in for three Windows system calls on a Linux host. GetComputerNameW builds the Windows
 * computer name from the host name. RtlGetVersion fills a caller's version record with fixed
 * Windows 10 numbers, plus a product type read from the environment. GetProcAddress hands out only
 * RtlGetVersion, and only for the handle GetModuleHandleA gives for "ntdll.dll", so callers find
 * it the same way they would on Windows.
 */
#include "systemInfo.h"
#include "errors.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

const char productTypeVariable[] = "ZQSETUP_PRODUCT_TYPE";

std::string hostName()
{
    char name[256] = {};
    // Passing one less than the buffer's size keeps its zero-filled last byte, so the result stays
    // terminated even when a long name is cut short without a terminator.
    if (gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return name;
}

// NetBIOS names are what GetComputerNameW reports: no domain part, capitals, 15 characters.
std::u16string computerName()
{
    std::string name = hostName();
    // Example: "build01.lan" becomes "build01" here and "BUILD01" below; a name longer than 15
    // characters keeps only its first 15.
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name.erase(dot);
    if (name.size() > MAX_COMPUTERNAME_LENGTH)
        name.erase(MAX_COMPUTERNAME_LENGTH);
    std::u16string wide;
    for (char c : name) {
        // Only a to z are upper-cased; every other byte, including each byte of a multibyte UTF-8
        // character, becomes one code unit of the same value.
        const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
        wide += static_cast<WCHAR>(static_cast<unsigned char>(upper));
    }
    return wide;
}

BYTE productType()
{
    const char *value = std::getenv(productTypeVariable);
    // An unset variable, or any value other than exactly "2" or "3", gives a workstation.
    if (value && std::strcmp(value, "2") == 0)
        return VER_NT_DOMAIN_CONTROLLER;
    if (value && std::strcmp(value, "3") == 0)
        return VER_NT_SERVER;
    return VER_NT_WORKSTATION;
}

FARPROC asFarProc(NTSTATUS(NTAPI *function)(PRTL_OSVERSIONINFOW))
{
    // The generic function pointer type of GetProcAddress; the caller casts it back.
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

} // namespace

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = computerName();
    // needed counts the terminator. For "BUILD01" it is 8: a buffer of 7 fails and reports 8, and
    // success writes back 7.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    name.copy(buffer, name.size());
    buffer[name.size()] = 0;
    *size = static_cast<DWORD>(name.size());
    return TRUE;
}

NTSTATUS NTAPI RtlGetVersion(PRTL_OSVERSIONINFOW versionInformation)
{
    if (!versionInformation)
        return STATUS_INVALID_PARAMETER;
    const DWORD size = versionInformation->dwOSVersionInfoSize;
    // The size field alone chooses the record. Any size other than the two known ones is refused
    // before a field is written, which keeps the extended writes below inside the caller's memory.
    const bool extended = size == sizeof(RTL_OSVERSIONINFOEXW);
    if (!extended && size != sizeof(RTL_OSVERSIONINFOW))
        return STATUS_INVALID_PARAMETER;
    versionInformation->dwMajorVersion = 10;
    versionInformation->dwMinorVersion = 0;
    versionInformation->dwBuildNumber = 19045;
    versionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    std::memset(versionInformation->szCSDVersion, 0, sizeof versionInformation->szCSDVersion);
    if (extended) {
        auto *ex = reinterpret_cast<PRTL_OSVERSIONINFOEXW>(versionInformation);
        ex->wServicePackMajor = 0;
        ex->wServicePackMinor = 0;
        ex->wSuiteMask = 0x0100; // VER_SUITE_SINGLEUSERTS, as a desktop edition reports
        ex->wProductType = productType();
        ex->wReserved = 0;
    }
    return STATUS_SUCCESS;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName)
{
    // A null handle, or one that matches none of the handles GetModuleHandleA gives for the
    // program, ntdll.dll and kernel32.dll, fails with ERROR_MOD_NOT_FOUND.
    const bool knownModule = module == GetModuleHandleA(nullptr) ||
                             module == GetModuleHandleA("ntdll.dll") ||
                             module == GetModuleHandleA("kernel32.dll");
    if (!module || !knownModule) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // A known module other than ntdll.dll, or any other name, fails with ERROR_PROC_NOT_FOUND
    // rather than ERROR_MOD_NOT_FOUND.
    if (module != GetModuleHandleA("ntdll.dll") || !procName ||
        std::strcmp(procName, "RtlGetVersion") != 0) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return asFarProc(&RtlGetVersion);
}
