// SIDs as bytes for the security tests, built by hand or asked of the Win32 surface, so that the
// portable checks and the stand-in's host-side ones compare the same layouts.
#pragma once

#include "platform/win32.h"

#include <cstring>
#include <vector>

using Bytes = std::vector<BYTE>;

constexpr DWORD fullAccess = GENERIC_ALL | STANDARD_RIGHTS_ALL;

// A SID's bytes: revision 1, the count, the authority big-endian, the sub-authorities as DWORDs.
inline Bytes sidBytes(BYTE authority, const std::vector<DWORD> &subAuthorities)
{
    Bytes bytes = { 1, static_cast<BYTE>(subAuthorities.size()), 0, 0, 0, 0, 0, authority };
    for (DWORD value : subAuthorities) {
        BYTE raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
    return bytes;
}

inline Bytes wellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    Bytes sid(SECURITY_MAX_SID_SIZE);
    DWORD size = SECURITY_MAX_SID_SIZE;
    if (!CreateWellKnownSid(type, nullptr, sid.data(), &size))
        return Bytes();
    sid.resize(size);
    return sid;
}
