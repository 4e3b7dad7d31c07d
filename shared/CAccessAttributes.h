// The security descriptor that carries a DACL to a file, owned by the current user.
#pragma once

#include "accessRights.h"
#include "platform/win32.h"

class CAccessAttributes
{
public:
    // dacl stays owned by the caller and must outlive this object.
    explicit CAccessAttributes(ACL *dacl);
    virtual ~CAccessAttributes();

    // The descriptor and the attributes point into this object: it is not copied.
    CAccessAttributes(const CAccessAttributes &) = delete;
    CAccessAttributes &operator=(const CAccessAttributes &) = delete;

    // False, with the owner left as it was, when the current user has no SID here.
    bool setOwnerToCurrentUser();
    BOOL setDacl(ACL *dacl);

    PSECURITY_DESCRIPTOR securityDescriptor() { return &m_descriptor; }
    const SECURITY_ATTRIBUTES &securityAttributes() const { return m_securityAttributes; }

private:
    SECURITY_ATTRIBUTES m_securityAttributes;
    SECURITY_DESCRIPTOR m_descriptor;
    SidBuffer m_ownerSid;
};
