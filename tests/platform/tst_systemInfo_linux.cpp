// The stand-in's computer name and system edition: the host's name, and the edition a test asks
// for through ZQSETUP_PRODUCT_TYPE.
#include "platform/win32.h"
#include "testHarness.h"
#include "variableOverride.h"

#include <string>

#include <unistd.h>

namespace {

// Asks RtlGetVersion for the product type; returns 0 if the call fails, so a failed call never
// matches any VER_NT_ value the test expects.
BYTE productType()
{
    RTL_OSVERSIONINFOEXW version = {};
    version.dwOSVersionInfoSize = sizeof version;
    if (RtlGetVersion(reinterpret_cast<PRTL_OSVERSIONINFOW>(&version)) != STATUS_SUCCESS)
        return 0;
    return version.wProductType;
}

// Builds the name GetComputerNameW should report: the host name up to its first dot, at most
// MAX_COMPUTERNAME_LENGTH characters, with ASCII letters upper-cased. For example "build-07.lab"
// becomes "BUILD-07".
std::u16string expectedComputerName()
{
    char host[256] = {};
    // Passing one byte less than the zeroed buffer keeps a terminating zero even when the host
    // name fills it.
    gethostname(host, sizeof host - 1);
    std::u16string name;
    for (const char *c = host; *c && *c != '.' && name.size() < MAX_COMPUTERNAME_LENGTH; ++c)
        name += static_cast<WCHAR>((*c >= 'a' && *c <= 'z') ? *c - 'a' + 'A' : *c);
    return name;
}

} // namespace

// With the variable unset, and with a value that is not a number, the edition falls back to a
// workstation; "3" and "2" select the server and domain-controller editions.
ZQ_TEST(productTypeIsAWorkstationUnlessTheVariableSaysOtherwise)
{
    {
        VariableOverride unset("ZQSETUP_PRODUCT_TYPE", nullptr);
        CHECK_EQUAL(productType(), BYTE(VER_NT_WORKSTATION));
    }
    {
        VariableOverride server("ZQSETUP_PRODUCT_TYPE", "3");
        CHECK_EQUAL(productType(), BYTE(VER_NT_SERVER));
    }
    {
        VariableOverride controller("ZQSETUP_PRODUCT_TYPE", "2");
        CHECK_EQUAL(productType(), BYTE(VER_NT_DOMAIN_CONTROLLER));
    }
    {
        VariableOverride nonsense("ZQSETUP_PRODUCT_TYPE", "server");
        CHECK_EQUAL(productType(), BYTE(VER_NT_WORKSTATION));
    }
}

ZQ_TEST(versionRecordOfAnotherSizeIsRefused)
{
    RTL_OSVERSIONINFOEXW version = {};
    // One byte short of the extended record's size.
    version.dwOSVersionInfoSize = sizeof version - 1;
    CHECK_EQUAL(RtlGetVersion(reinterpret_cast<PRTL_OSVERSIONINFOW>(&version)),
                STATUS_INVALID_PARAMETER);
    // The refused call leaves the record unfilled, so the major version keeps its zero.
    CHECK_EQUAL(version.dwMajorVersion, DWORD(0));
}

ZQ_TEST(computerNameIsTheHostName)
{
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // In: the buffer's room in characters, counting the terminator; out: the name's length without
    // it, which is why the string is built from exactly length characters.
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    CHECK(GetComputerNameW(name, &length));
    CHECK(std::u16string(name, length) == expectedComputerName());
}

ZQ_TEST(computerNameNeedsASize)
{
    WCHAR name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Cleared first so the error checked below can only come from this call.
    SetLastError(0);
    CHECK(!GetComputerNameW(name, nullptr));
    CHECK_EQUAL(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}
