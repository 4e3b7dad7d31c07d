#include "accessRights.h"
#include "CAccessAttributes.h"
#include "CAccessControlList.h"
#include "fileOperations.h"
#include "paths.h"

namespace {

constexpr DWORD domainNameCapacity = 256;

struct WellKnownAccount
{
    const WCHAR *name;
    WELL_KNOWN_SID_TYPE type;
};

const WellKnownAccount wellKnownAccounts[] = {
    { ZQ_W("Administrators"), WinBuiltinAdministratorsSid },
    { ZQ_W("Domain Administrator"), WinAccountDomainAdminsSid },
    { ZQ_W("EveryOne"), WinWorldSid },
    { ZQ_W("Authenticated Users"), WinAuthenticatedUserSid },
};

// The accounts given full access, in the order of their entries.
const WCHAR *const fullAccessAccounts[] = {
    ZQ_W("Authenticated Users"),
    ZQ_W("Administrators"),
    ZQ_W("Domain Administrator"),
    ZQ_W("SYSTEM"),
};

// Exactly, case and length: only these spellings name the well-known SIDs.
bool sameName(const WCHAR *a, const WCHAR *b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

PSID wellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    DWORD size = 0;
    CreateWellKnownSid(type, nullptr, nullptr, &size);
    if (size == 0)
        return nullptr;
    SidBuffer sid(std::malloc(size));
    if (!sid || !CreateWellKnownSid(type, nullptr, sid.get(), &size))
        return nullptr;
    return sid.release();
}

PSID accountSid(const WCHAR *name)
{
    DWORD sidSize = 0;
    DWORD domainLength = 0;
    SID_NAME_USE use;
    LookupAccountNameW(nullptr, name, nullptr, &sidSize, nullptr, &domainLength, &use);
    if (sidSize == 0)
        return nullptr;
    SidBuffer sid(std::malloc(sidSize));
    WCHAR domain[domainNameCapacity];
    domainLength = domainNameCapacity;
    if (!sid ||
        !LookupAccountNameW(nullptr, name, sid.get(), &sidSize, domain, &domainLength, &use)) {
        return nullptr;
    }
    return sid.release();
}

// The DACL that gives the accounts full access, owned by list; null when none can be built.
ACL *fullAccessDacl(CAccessControlList &list)
{
    for (const WCHAR *account : fullAccessAccounts)
        list.add(account);
    return list.buildAcl();
}

} // namespace

PSID sidFromAccountName(const WCHAR *name)
{
    if (!name)
        return nullptr;
    for (const WellKnownAccount &account : wellKnownAccounts) {
        if (sameName(name, account.name))
            return wellKnownSid(account.type);
    }
    return accountSid(name);
}

bool setFullAccessW(CFixedStringW500 &path)
{
    // Cut short, the path would name another file or one of the folders above it.
    if (!zqFileOperations::toWholeLongPath(path))
        return false;
    CAccessControlList list;
    ACL *dacl = fullAccessDacl(list);
    // Without a DACL the descriptor would carry none, which Windows reads as access for anyone.
    if (!dacl)
        return false;
    CAccessAttributes attributes(dacl);
    return SetFileSecurityW(path.text(), DACL_SECURITY_INFORMATION,
                            attributes.securityDescriptor()) != FALSE;
}

bool setFullAccess(const QString &path)
{
    // A longer text would be cut on its way into the fixed string; setFullAccessW refuses the rest.
    if (path.size() > CFixedStringW500::capacity) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    CFixedStringW500 ownPath(path);
    return setFullAccessW(ownPath);
}

bool setFullAccessOfHandle(HANDLE file)
{
    CAccessControlList list;
    ACL *dacl = fullAccessDacl(list);
    if (!dacl)
        return false;
    const DWORD code = SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                       nullptr, dacl, nullptr);
    SetLastError(code);
    return code == ERROR_SUCCESS;
}

bool setFullAccessUnlessShareRoot(CFixedStringW500 &path)
{
    if (isShareRoot(path.toQString())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return setFullAccessW(path);
}

QString setExecutableRights(QString path)
{
    Q_UNUSED(path);
    return QString();
}
