// The computer's name and the system's edition as the install handler asks for them: the name as
// Windows reports it, and the product type through "ntdll.dll"'s RtlGetVersion, which no import
// library offers and which is therefore looked up by name.
#include "platform/win32.h"
#include "testHarness.h"

namespace {

using RtlGetVersionCall = LONG(WINAPI *)(RTL_OSVERSIONINFOW *);

RtlGetVersionCall rtlGetVersion()
{
    // Null when ntdll.dll isn't loaded; GetProcAddress also returns null when the name is missing.
    const HMODULE ntdll = GetModuleHandleW(ZQ_W("ntdll.dll"));
    if (!ntdll)
        return nullptr;
    // The cast goes through the generic function pointer type void (*)() before reaching the real
    // signature.
    return reinterpret_cast<RtlGetVersionCall>(
            reinterpret_cast<void (*)()>(GetProcAddress(ntdll, "RtlGetVersion")));
}

// False only when a lower-case ASCII letter occurs. Digits, symbols, other scripts and an empty
// text all pass.
bool isUpperCaseAscii(const WCHAR *text, DWORD length)
{
    for (DWORD i = 0; i < length; ++i) {
        if (text[i] >= WCHAR('a') && text[i] <= WCHAR('z'))
            return false;
    }
    return true;
}

} // namespace

ZQ_TEST(computerNameIsAShortNameInCapitals)
{
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    CHECK(GetComputerNameW(name, &length));
    CHECK(length > 0);
    CHECK(length <= MAX_COMPUTERNAME_LENGTH);
    // On success, length excludes the terminator, so name[length] is the terminating null.
    CHECK_EQUAL(name[length], WCHAR(0));
    CHECK(isUpperCaseAscii(name, length));
    for (DWORD i = 0; i < length; ++i)
        CHECK(name[i] != WCHAR('.'));
}

ZQ_TEST(computerNameTellsTheRoomItNeeds)
{
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD fullLength = MAX_COMPUTERNAME_LENGTH + 1;
    CHECK(GetComputerNameW(name, &fullLength));

    WCHAR tooSmall[1] = { WCHAR('x') };
    DWORD length = 1;
    SetLastError(0);
    // One character of room is too little for any name plus its terminator.
    CHECK(!GetComputerNameW(tooSmall, &length));
    CHECK_EQUAL(GetLastError(), DWORD(ERROR_BUFFER_OVERFLOW));
    // On overflow, length is set to the room needed including the terminator. A 6-letter name, for
    // example, reports 7.
    CHECK_EQUAL(length, fullLength + 1);
}

ZQ_TEST(versionRecordIsTheExtendedOneOfWindows)
{
    // 276 bytes is five DWORDs (20) plus 128 WCHARs (256). The extended record adds two WORDs and
    // two single-byte fields, making 284.
    CHECK_EQUAL(sizeof(RTL_OSVERSIONINFOEXW), size_t(284));
    CHECK_EQUAL(sizeof(RTL_OSVERSIONINFOW), size_t(276));
}

ZQ_TEST(productTypeComesFromRtlGetVersion)
{
    const RtlGetVersionCall call = rtlGetVersion();
    CHECK(call != nullptr);
    if (!call)
        return;
    RTL_OSVERSIONINFOEXW version = {};
    // The size field tells the call which of the two records it was given.
    version.dwOSVersionInfoSize = sizeof version;
    CHECK_EQUAL(call(reinterpret_cast<RTL_OSVERSIONINFOW *>(&version)), LONG(0));
    CHECK_EQUAL(version.dwPlatformId, DWORD(VER_PLATFORM_WIN32_NT));
    CHECK(version.dwMajorVersion >= 6);
    // The product type must be one of the three NT kinds.
    CHECK(version.wProductType == VER_NT_WORKSTATION ||
          version.wProductType == VER_NT_DOMAIN_CONTROLLER ||
          version.wProductType == VER_NT_SERVER);
}

ZQ_TEST(basicVersionRecordIsAnsweredToo)
{
    const RtlGetVersionCall call = rtlGetVersion();
    CHECK(call != nullptr);
    if (!call)
        return;
    RTL_OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    // The same call accepts the shorter record, told apart by its size field.
    CHECK_EQUAL(call(&version), LONG(0));
    CHECK(version.dwMajorVersion >= 6);
}

ZQ_TEST(unknownFunctionIsNotFound)
{
    const HMODULE ntdll = GetModuleHandleW(ZQ_W("ntdll.dll"));
    CHECK(ntdll != nullptr);
    SetLastError(0);
    CHECK(GetProcAddress(ntdll, "RtlNoSuchFunctionAnywhere") == nullptr);
    // An unknown name fails with ERROR_PROC_NOT_FOUND.
    CHECK_EQUAL(GetLastError(), DWORD(ERROR_PROC_NOT_FOUND));
}
