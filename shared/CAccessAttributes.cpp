#include "CAccessAttributes.h"

namespace {

constexpr DWORD userNameCapacity = 256;

} // namespace

CAccessAttributes::CAccessAttributes(ACL *dacl)
{
    m_securityAttributes.nLength = sizeof(SECURITY_ATTRIBUTES);
    m_securityAttributes.lpSecurityDescriptor = nullptr;
    m_securityAttributes.bInheritHandle = FALSE;
    InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorGroup(&m_descriptor, nullptr, FALSE);
    SetSecurityDescriptorSacl(&m_descriptor, FALSE, nullptr, FALSE);
    // A descriptor without an owner still carries the DACL.
    setOwnerToCurrentUser();
    setDacl(dacl);
    // Asks Windows to pass the entries on to what lies below, and marks them as passed on.
    m_descriptor.Control |= SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED;
}

CAccessAttributes::~CAccessAttributes() = default;

bool CAccessAttributes::setOwnerToCurrentUser()
{
    WCHAR name[userNameCapacity] = {};
    DWORD size = userNameCapacity;
    // An empty name would be looked up as the machine's own domain.
    if (!GetUserNameW(name, &size))
        return false;
    SidBuffer sid(sidFromAccountName(name));
    if (!sid)
        return false;
    m_ownerSid = std::move(sid);
    SetSecurityDescriptorOwner(&m_descriptor, m_ownerSid.get(), FALSE);
    return true;
}

BOOL CAccessAttributes::setDacl(ACL *dacl)
{
    const BOOL result = SetSecurityDescriptorDacl(&m_descriptor, TRUE, dacl, FALSE);
    m_securityAttributes.lpSecurityDescriptor = &m_descriptor;
    return result;
}
