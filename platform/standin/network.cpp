/*
 * Answers WNetGetConnectionW from the share map variable alone, read afresh on each call. The
 * local name becomes a drive letter, and the map's first entry for that letter gives a share,
 * whose UNC name is copied out. Whether that share maps to a host folder then decides between
 * success and ERROR_CONNECTION_UNAVAIL.
 */
#include "network.h"
#include "errors.h"
#include "hostPathInternals.h"
#include "platform/hostPath.h"
#include "text.h"

#include <cstdlib>
#include <string>

namespace {

// "X:" (either case) gives 'X'; anything else 0.
char driveOfLocalName(const WCHAR *name)
{
    const WCHAR letter = name[0];
    // Only a letter, a colon and then the terminator count: "z:" gives 'Z', while "Z:\" and "ZZ:"
    // give 0.
    if (letter == 0 || name[1] != u':' || name[2] != 0)
        return 0;
    if (letter >= u'a' && letter <= u'z')
        return static_cast<char>(letter - u'a' + 'A');
    return (letter >= u'A' && letter <= u'Z') ? static_cast<char>(letter) : 0;
}

bool shareMappedSomewhere(const std::u16string &remote)
{
    DWORD error = ERROR_SUCCESS;
    // Only the error matters: a share is mapped somewhere when its UNC name resolves to a host
    // path without error.
    zqHostPathNarrow(remote.c_str(), &error);
    return error == ERROR_SUCCESS;
}

DWORD connectionOf(LPCWSTR localName, LPWSTR remoteName, LPDWORD length)
{
    if (!localName || !length)
        return ERROR_INVALID_ADDRESS;
    const char drive = driveOfLocalName(localName);
    if (!drive)
        return ERROR_BAD_DEVICE;
    const char *map = std::getenv(zqShareMapVariable);
    std::string server;
    std::string share;
    if (!ZqStandin::driveShareFromMap(ZqStandin::parseShareMap(map ? map : ""), drive, &server,
                                      &share)) {
        return ERROR_NOT_CONNECTED;
    }
    // A connection remembered without names ("Z:=\\") gives an empty remote name, which is still
    // copied and then reported as ERROR_CONNECTION_UNAVAIL.
    const std::u16string remote = server.empty() ? std::u16string()
                                                 : u"\\\\" + ZqStandin::utf16FromUtf8(server) +
                                                           u"\\" + ZqStandin::utf16FromUtf8(share);
    const DWORD needed = static_cast<DWORD>(remote.size() + 1);
    if (!remoteName || *length < needed) {
        *length = needed;
        return ERROR_MORE_DATA;
    }
    remote.copy(remoteName, remote.size());
    remoteName[remote.size()] = 0;
    return !remote.empty() && shareMappedSomewhere(remote) ? NO_ERROR : ERROR_CONNECTION_UNAVAIL;
}

} // namespace

DWORD WNetGetConnectionW(LPCWSTR localName, LPWSTR remoteName, LPDWORD length)
{
    const DWORD result = connectionOf(localName, remoteName, length);
    if (result != NO_ERROR)
        SetLastError(result);
    return result;
}
