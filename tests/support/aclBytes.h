// Reading SIDs and access entries back from their bytes, for the access-rights tests that check
// what the program builds and what reaches the file system.
#pragma once

#include "platform/win32.h"

#include <QString>

#include <cstring>

constexpr DWORD fullAccessMask = 0x101F0000;
constexpr BYTE inheritedByFilesAndFolders = 3;

// Unaligned, as entries lie in an ACL.
inline DWORD dwordAt(const BYTE *at)
{
    DWORD value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

inline WORD wordAt(const BYTE *at)
{
    WORD value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The usual text form S-1-5-32-544 (authorities below 2^32, as all of these are).
inline QString sidText(const void *sid)
{
    if (!sid)
        return QString();
    const auto *bytes = static_cast<const BYTE *>(sid);
    quint64 authority = 0;
    for (int i = 2; i < 8; ++i)
        authority = (authority << 8) | bytes[i];
    QString text = QStringLiteral("S-%1-%2").arg(bytes[0]).arg(authority);
    for (int i = 0; i < bytes[1]; ++i)
        text += QStringLiteral("-%1").arg(dwordAt(bytes + 8 + 4 * i));
    return text;
}
