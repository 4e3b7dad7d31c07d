// Full access to a file or folder for the accounts that run and administer the farm, inherited by
// everything below it; and the hook for execute permissions.
#pragma once

#include "CFixedString.h"

#include <QString>

#include <cstdlib>
#include <memory>

// A SID buffer made by sidFromAccountName, released with std::free.
struct SidBufferFree
{
    void operator()(void *sid) const { std::free(sid); }
};
using SidBuffer = std::unique_ptr<void, SidBufferFree>;

// A new SID buffer owned by the caller (release it with std::free), or null. "Administrators",
// "Domain Administrator", "EveryOne" and "Authenticated Users", spelt exactly so, are well-known
// SIDs; any other name is looked up among the local system's accounts.
PSID sidFromAccountName(const WCHAR *name);

// path is rewritten in place into its long-path form first. A path that does not fit whole into
// that form (nor, for setFullAccess, into a CFixedStringW500) is refused with the last error
// ERROR_FILENAME_EXCED_RANGE, and path is left as it was.
bool setFullAccessW(CFixedStringW500 &path);
bool setFullAccess(const QString &path);
// The same full access for the file or folder that file, opened with WRITE_DAC, holds: set through
// the handle, the rights reach what the handle holds, whatever its name leads to meanwhile. The
// last error tells why on failure.
bool setFullAccessOfHandle(HANDLE file);
// Refuses the root of a network share, with ERROR_INVALID_PARAMETER as the last error.
bool setFullAccessUnlessShareRoot(CFixedStringW500 &path);

// An error text, empty on success. Windows files carry no execute permission: nothing to do.
QString setExecutableRights(QString path);
