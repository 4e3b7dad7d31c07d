// Security identifiers, access-control lists and security descriptors with their Windows layouts,
// the account look-ups, and applying a DACL to a file or folder.
//
// The stand-in's machine:
//   - its accounts are "SYSTEM" and "Authenticated Users" (domain "NT AUTHORITY"), "Administrators"
//     and "Users" (domain "BUILTIN"), "Everyone" (no domain), and the effective Linux user, a local
//     account of the computer, S-1-5-21-1177238915-682003330-1801674531-1000. Names are compared
//     without regard to case and may be qualified as DOMAIN\name;
//   - the computer name is the host name up to its first '.', in capitals, at most 15 characters;
//   - it is in no domain, unless ZQSETUP_DOMAIN_SID gives the domain's SID as text
//     (S-1-5-21-a-b-c); domain-relative well-known SIDs are then made from it. The variable is read
//     at each call; text that is no SID with room for one more sub-authority counts as no domain.
#pragma once

#include "types.h"

#include <string>
#include <vector>

typedef DWORD ACCESS_MASK;
typedef WORD SECURITY_DESCRIPTOR_CONTROL;
typedef DWORD SECURITY_INFORMATION;
typedef void *PSID;
typedef void *PSECURITY_DESCRIPTOR;

struct SID_IDENTIFIER_AUTHORITY
{
    BYTE Value[6]; // the authority as a 48-bit big-endian number
};

struct SID
{
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1]; // SubAuthorityCount of them: a SID is 8 + 4 * count bytes long
};
typedef SID *PISID;

struct ACL
{
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize; // the whole buffer, header included
    WORD AceCount;
    WORD Sbz2;
};
typedef ACL *PACL;

struct ACE_HEADER
{
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};
typedef ACE_HEADER *PACE_HEADER;

// The SID begins at SidStart, so such an entry is 8 bytes + the SID's length.
struct ACCESS_ALLOWED_ACE
{
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};
typedef ACCESS_ALLOWED_ACE *PACCESS_ALLOWED_ACE;

struct ACCESS_DENIED_ACE
{
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};
typedef ACCESS_DENIED_ACE *PACCESS_DENIED_ACE;

// The absolute form: the parts are pointers, not offsets.
struct SECURITY_DESCRIPTOR
{
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};
typedef SECURITY_DESCRIPTOR *PISECURITY_DESCRIPTOR;

enum SID_NAME_USE {
    SidTypeUser = 1,
    SidTypeGroup,
    SidTypeDomain,
    SidTypeAlias,
    SidTypeWellKnownGroup,
    SidTypeDeletedAccount,
    SidTypeInvalid,
    SidTypeUnknown,
    SidTypeComputer,
    SidTypeLabel,
    SidTypeLogonSession
};
typedef SID_NAME_USE *PSID_NAME_USE;

// The types the stand-in can make, with their Windows values.
enum WELL_KNOWN_SID_TYPE {
    WinNullSid = 0,
    WinWorldSid = 1,
    WinLocalSid = 2,
    WinCreatorOwnerSid = 3,
    WinNtAuthoritySid = 7,
    WinAuthenticatedUserSid = 17,
    WinLocalSystemSid = 22,
    WinBuiltinDomainSid = 25,
    WinBuiltinAdministratorsSid = 26,
    WinBuiltinUsersSid = 27,
    WinAccountDomainAdminsSid = 41,
    WinAccountDomainUsersSid = 42
};

constexpr BYTE SID_REVISION = 1;
constexpr BYTE SID_MAX_SUB_AUTHORITIES = 15;
constexpr DWORD SECURITY_MAX_SID_SIZE = 68;

constexpr DWORD ACL_REVISION = 2;
constexpr DWORD ACL_REVISION_DS = 4;
constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;
constexpr BYTE OBJECT_INHERIT_ACE = 0x01;
constexpr BYTE CONTAINER_INHERIT_ACE = 0x02;
constexpr BYTE NO_PROPAGATE_INHERIT_ACE = 0x04;
constexpr BYTE INHERIT_ONLY_ACE = 0x08;
constexpr BYTE INHERITED_ACE = 0x10;

constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;
constexpr DWORD STANDARD_RIGHTS_ALL = 0x001F0000;

constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;
constexpr DWORD SECURITY_DESCRIPTOR_MIN_LENGTH = sizeof(SECURITY_DESCRIPTOR);
constexpr SECURITY_DESCRIPTOR_CONTROL SE_OWNER_DEFAULTED = 0x0001;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_GROUP_DEFAULTED = 0x0002;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_PRESENT = 0x0004;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_DEFAULTED = 0x0008;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SACL_PRESENT = 0x0010;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SACL_DEFAULTED = 0x0020;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_AUTO_INHERIT_REQ = 0x0100;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SACL_AUTO_INHERIT_REQ = 0x0200;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_AUTO_INHERITED = 0x0400;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SACL_AUTO_INHERITED = 0x0800;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_PROTECTED = 0x1000;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SACL_PROTECTED = 0x2000;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SELF_RELATIVE = 0x8000;

constexpr SECURITY_INFORMATION OWNER_SECURITY_INFORMATION = 0x00000001;
constexpr SECURITY_INFORMATION GROUP_SECURITY_INFORMATION = 0x00000002;
constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x00000004;
constexpr SECURITY_INFORMATION SACL_SECURITY_INFORMATION = 0x00000008;

// The security calls' own error codes.
constexpr DWORD RPC_S_SERVER_UNAVAILABLE = 1722;

// Size protocol: a *cbSid too small (0 with a null sid, for the size alone) fails with
// ERROR_INSUFFICIENT_BUFFER and sets *cbSid to the size needed; a null sid with room enough is
// ERROR_INVALID_PARAMETER. A domain-relative type takes domainSid, or without it the machine's
// domain; on a machine in no domain it fails with ERROR_INVALID_PARAMETER before any size check.
BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE wellKnownSidType, PSID domainSid, PSID sid,
                        DWORD *cbSid);

// Only the local system is answered (systemName null, empty or the computer name; any other
// gives RPC_S_SERVER_UNAVAILABLE). When either buffer is null or too small, the call fails with
// ERROR_INSUFFICIENT_BUFFER and sets both *cbSid and *cchReferencedDomainName (terminator
// included) to what is needed; on success the latter is the domain name's length. An unknown
// name fails with ERROR_NONE_MAPPED.
BOOL LookupAccountNameW(LPCWSTR systemName, LPCWSTR accountName, PSID sid, LPDWORD cbSid,
                        LPWSTR referencedDomainName, LPDWORD cchReferencedDomainName,
                        PSID_NAME_USE use);

// The effective user's login name. *size counts characters with the terminator, on the way in
// and on the way out; too small a buffer fails with ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);

BOOL IsValidSid(PSID sid);
DWORD GetLengthSid(PSID sid);
BOOL EqualSid(PSID sid1, PSID sid2);

// A length below 8 fails with ERROR_INSUFFICIENT_BUFFER; one above 65535, one that is not a
// multiple of 4 (Windows asks for DWORD alignment) or a revision outside 2..4 with
// ERROR_INVALID_PARAMETER.
BOOL InitializeAcl(PACL acl, DWORD aclLength, DWORD aclRevision);

// The entry goes to the first free place, with no flags. One that does not fit within AclSize
// fails with ERROR_ALLOTTED_SPACE_EXCEEDED; an invalid SID with ERROR_INVALID_SID.
BOOL AddAccessAllowedAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid);
BOOL AddAccessDeniedAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid);

// An index at or beyond AceCount fails with ERROR_INVALID_PARAMETER.
BOOL GetAce(PACL acl, DWORD aceIndex, LPVOID *ace);

// The descriptor calls take the absolute form only. Each part's "defaulted" bit follows the last
// call that set the part; a part marked not present keeps its pointer and "defaulted" bit.
BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR securityDescriptor, DWORD revision);
BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR securityDescriptor, PSID owner,
                                BOOL ownerDefaulted);
BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR securityDescriptor, PSID group,
                                BOOL groupDefaulted);
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR securityDescriptor, BOOL daclPresent, PACL dacl,
                               BOOL daclDefaulted);
BOOL SetSecurityDescriptorSacl(PSECURITY_DESCRIPTOR securityDescriptor, BOOL saclPresent, PACL sacl,
                               BOOL saclDefaulted);

// The path must exist (ERROR_FILE_NOT_FOUND, or ERROR_PATH_NOT_FOUND when its folder is missing
// too). Only the DACL is applied; owner, group and SACL information is accepted and ignored.
// Linux has no DACL, so the nearest form of it is kept: when the DACL grants anything (an
// access-allowed entry, or no DACL at all), a file gets read and write for everyone (a+rw) and a
// folder read, write and search (a+rwx); a DACL of deny entries only changes no mode bits. A copy
// of the DACL is recorded for the path either way.
BOOL SetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION securityInformation,
                      PSECURITY_DESCRIPTOR securityDescriptor);

enum SE_OBJECT_TYPE {
    SE_UNKNOWN_OBJECT_TYPE = 0,
    SE_FILE_OBJECT = 1,
};

// Sets the security of the file or folder that a handle of CreateFileW holds, as SetFileSecurityW
// does by path, and returns the error code (ERROR_SUCCESS) instead of setting the last error. Only
// SE_FILE_OBJECT is served (another type is ERROR_INVALID_PARAMETER). Each part asks its access of
// the handle, as Windows does: the DACL WRITE_DAC, the owner and group WRITE_OWNER, else
// ERROR_ACCESS_DENIED; a SACL asks ACCESS_SYSTEM_SECURITY, which no handle of the stand-in's has
// (ERROR_ACCESS_DENIED). Only the DACL is applied, as SetFileSecurityW applies it (a null DACL
// grants everything), and recorded under the name the file bears at the call, wherever it was
// opened. A link opened as itself would get the DACL itself, never what it leads to: a host link
// has no mode bits of its own, so the call succeeds and neither the link nor what it leads to
// changes or is recorded.
DWORD SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE objectType,
                      SECURITY_INFORMATION securityInformation, PSID owner, PSID group, PACL dacl,
                      PACL sacl);

// The variable that puts the stand-in's machine in a domain, e.g.
// ZQSETUP_DOMAIN_SID=S-1-5-21-1-2-3.
constexpr const char *zqDomainSidVariable = "ZQSETUP_DOMAIN_SID";

// Hooks for the stand-in's own tests; they do not exist on Windows.
namespace zqStandinSecurity {

// The DACL bytes (AclSize of them) that SetFileSecurityW or SetSecurityInfo last applied to the
// path, given in Windows form or as a host path; empty when none was applied there (or a null DACL
// was).
std::vector<BYTE> lastAppliedDacl(const std::u16string &path);
void forgetAppliedDacls();

// Makes LookupAccountNameW fail with error for the name (compared without regard to case),
// until clearLookupFailures.
void failLookupOf(const std::u16string &accountName, DWORD error);
void clearLookupFailures();

// Makes one AddAccessAllowedAce or AddAccessDeniedAce call fail with error, leaving the ACL as it
// was: the one after callsToLetThrough calls that go as usual. The calls after it work again.
void failAceAdditionAfter(int callsToLetThrough, DWORD error);

} // namespace zqStandinSecurity
