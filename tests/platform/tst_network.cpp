// The network look-up of drive letters, as far as Windows, Wine and the stand-in agree: without
// a mapped drive, which a test cannot make everywhere, only the refusals are common ground.
#include "platform/win32.h"
#include "testHarness.h"

namespace {

constexpr DWORD remoteNameLength = 200;

DWORD connectionOf(const WCHAR *localName)
{
    WCHAR remoteName[remoteNameLength] = { WCHAR('x'), 0 };
    DWORD length = remoteNameLength;
    return WNetGetConnectionW(localName, remoteName, &length);
}

} // namespace

// The system drive is local on Windows and under Wine; the stand-in maps no C: unless told to.
ZQ_TEST(localDriveIsNoNetworkDrive)
{
    WCHAR remoteName[remoteNameLength] = { WCHAR('x'), 0 };
    DWORD length = remoteNameLength;
    CHECK_EQUAL(WNetGetConnectionW(ZQ_W("C:"), remoteName, &length), DWORD(ERROR_NOT_CONNECTED));
    CHECK_EQUAL(length, remoteNameLength);
}

// Windows and Wine tell names that are no drive apart differently (Wine takes "C:\" for C:), so
// only the failure is checked.
ZQ_TEST(namesThatAreNoDriveFail)
{
    CHECK(connectionOf(ZQ_W("")) != NO_ERROR);
    CHECK(connectionOf(ZQ_W("not a drive")) != NO_ERROR);
    CHECK(connectionOf(ZQ_W("\\\\server\\share")) != NO_ERROR);
}
