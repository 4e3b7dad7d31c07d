// The DACL of full access: one entry per account, built from account names.
#pragma once

#include "accessRights.h"
#include "platform/win32.h"

#include <forward_list>

class CAccessControlList
{
public:
    CAccessControlList();
    virtual ~CAccessControlList();

    CAccessControlList(const CAccessControlList &) = delete;
    CAccessControlList &operator=(const CAccessControlList &) = delete;

    // Adds an allow entry for the account; false for a null name or one without a valid SID.
    bool add(const WCHAR *name);
    // The DACL of every entry, deny entries first; the list owns it until the next build or its
    // end. Null when the DACL cannot be made.
    ACL *buildAcl();

    // The bytes the DACL will need: its header and, for each entry, the entry and its SID.
    DWORD aclSize() const { return m_aclSize; }

private:
    enum Kind { allowKind = 0, denyKind = 1 };

    struct Entry
    {
        DWORD accessMask;
        SidBuffer sid;
        int kind;
    };

    struct AclFree
    {
        void operator()(ACL *acl) const { std::free(acl); }
    };

    void addAces(int kind);

    // Entries in the order of adding; the list owns them and their SIDs. m_lastEntry is where
    // the next one goes, so that adding keeps that order without walking the list.
    std::forward_list<Entry> m_entries;
    std::forward_list<Entry>::iterator m_lastEntry;
    DWORD m_aclSize;
    std::unique_ptr<ACL, AclFree> m_acl;
};
