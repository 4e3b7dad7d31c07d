#include "CAccessControlList.h"

#include <utility>

namespace {

constexpr DWORD fullAccessMask = GENERIC_ALL | STANDARD_RIGHTS_ALL;
constexpr BYTE inheritedByFilesAndFolders = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
// An entry's own bytes before its SID: the header and the mask.
constexpr DWORD aceSizeWithoutSid = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);

} // namespace

CAccessControlList::CAccessControlList()
    : m_lastEntry(m_entries.before_begin())
    , m_aclSize(sizeof(ACL))
{}

CAccessControlList::~CAccessControlList() = default;

bool CAccessControlList::add(const WCHAR *name)
{
    if (!name)
        return false;
    SidBuffer sid(sidFromAccountName(name));
    if (!sid || !IsValidSid(sid.get()))
        return false;
    const DWORD sidLength = GetLengthSid(sid.get());
    m_lastEntry =
            m_entries.insert_after(m_lastEntry, Entry{ fullAccessMask, std::move(sid), allowKind });
    m_aclSize += sidLength + aceSizeWithoutSid;
    return true;
}

ACL *CAccessControlList::buildAcl()
{
    m_acl.reset(static_cast<ACL *>(std::malloc(m_aclSize)));
    // Entries added to a buffer that is no ACL would land anywhere.
    if (!m_acl || !InitializeAcl(m_acl.get(), m_aclSize, ACL_REVISION)) {
        m_acl.reset();
        return nullptr;
    }
    addAces(denyKind);
    addAces(allowKind);
    return m_acl.get();
}

void CAccessControlList::addAces(int kind)
{
    ACL *acl = m_acl.get();
    for (const Entry &entry : m_entries) {
        if (entry.kind != kind)
            continue;
        const BOOL added =
                kind == denyKind
                        ? AddAccessDeniedAce(acl, ACL_REVISION, entry.accessMask, entry.sid.get())
                        : AddAccessAllowedAce(acl, ACL_REVISION, entry.accessMask, entry.sid.get());
        // After a failed addition the last entry is another account's, or there is none at all.
        if (!added)
            continue;
        void *ace = nullptr;
        if (GetAce(acl, acl->AceCount - 1u, &ace))
            static_cast<ACE_HEADER *>(ace)->AceFlags |= inheritedByFilesAndFolders;
    }
}
