/*
 * Provides the Windows security calls over a Linux host. SIDs are built as bytes from an authority
 * and sub-authorities. Accounts are a fixed list plus the current user under the computer name.
 * ACLs and absolute security descriptors are built and checked in the caller's memory in Windows'
 * layout. Applying a DACL to a file widens its mode bits to everyone only when the DACL allows
 * something or there is none, and records the DACL's bytes under the file's resolved path. A
 * mutex-guarded set of hooks lets tests read those records and make look-ups or ACE additions
 * fail.
 */
#include "security.h"
#include "hostPathInternals.h"
#include "errors.h"
#include "fileStatus.h"
#include "files.h"
#include "platform/hostPath.h"
#include "text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SidBytes = std::vector<BYTE>;

constexpr DWORD aclHeaderSize = sizeof(ACL);
// An ACE is its header, its access mask and then the SID; ACCESS_ALLOWED_ACE ends with the SID's
// first DWORD, which is taken off so the SID's whole length can be added.
constexpr DWORD aceHeaderAndMaskSize = sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD);
constexpr DWORD minimumAclRevision = ACL_REVISION;
constexpr DWORD maximumAclRevision = ACL_REVISION_DS;
// AclSize is a WORD, so no ACL can be larger.
constexpr DWORD maximumAclSize = 0xFFFF;
constexpr size_t computerNameMaximum = 15; // a NetBIOS name

constexpr uint64_t nullAuthority = 0;
constexpr uint64_t worldAuthority = 1;
constexpr uint64_t localAuthority = 2;
constexpr uint64_t creatorAuthority = 3;
constexpr uint64_t ntAuthority = 5;

// The current user's account domain: a Windows machine makes three random sub-authorities at
// installation; the stand-in's machine keeps one fixed set, so its SIDs are the same every run.
constexpr DWORD machineSubAuthorities[] = { 21, 1177238915, 682003330, 1801674531 };
// The current user's RID, appended to the machine sub-authorities.
constexpr DWORD firstUserRid = 1000;

void writeDword(BYTE *at, DWORD value)
{
    std::memcpy(at, &value, sizeof value);
}

WORD readWord(const BYTE *at)
{
    WORD value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

SidBytes makeSid(uint64_t authority, const std::vector<DWORD> &subAuthorities)
{
    // Layout: revision, sub-authority count, the 48-bit authority in six big-endian bytes, then
    // each sub-authority as a DWORD in host byte order. Example: authority 5 with { 32, 544 }
    // gives 16 bytes, with byte 7 holding 5.
    SidBytes sid(8 + 4 * subAuthorities.size());
    sid[0] = SID_REVISION;
    sid[1] = static_cast<BYTE>(subAuthorities.size());
    for (int i = 0; i < 6; ++i)
        sid[2 + i] = static_cast<BYTE>(authority >> (8 * (5 - i)));
    for (size_t i = 0; i < subAuthorities.size(); ++i)
        writeDword(&sid[8 + 4 * i], subAuthorities[i]);
    return sid;
}

SidBytes withRid(SidBytes domain, DWORD rid)
{
    // The count byte rises by one and the new RID goes last; the caller must keep the count below
    // SID_MAX_SUB_AUTHORITIES.
    domain[1] = static_cast<BYTE>(domain[1] + 1);
    domain.resize(domain.size() + 4);
    writeDword(&domain[domain.size() - 4], rid);
    return domain;
}

SidBytes copyOfSid(PSID sid)
{
    const auto *bytes = static_cast<const BYTE *>(sid);
    // The length comes from the SID's own count byte.
    return SidBytes(bytes, bytes + GetLengthSid(sid));
}

bool parseNumber(const std::string &text, uint64_t maximum, uint64_t *value)
{
    // More than 20 digits cannot fit in 64 bits. Checking after each digit keeps result at most
    // maximum, so result * 10 cannot overflow for the 48-bit and 32-bit limits used here.
    if (text.empty() || text.size() > 20)
        return false;
    uint64_t result = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        result = result * 10 + static_cast<uint64_t>(c - '0');
        if (result > maximum)
            return false;
    }
    *value = result;
    return true;
}

// "S-1-<authority>-<sub>-<sub>..." with decimal numbers.
bool parseSidText(const std::string &text, SidBytes *sid)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dash = text.find('-', start);
        // Splits on every dash: "S-1-5-32-544" gives S, 1, 5, 32, 544. Doubled or trailing dashes
        // leave empty parts, which parseNumber refuses.
        parts.push_back(text.substr(start, dash == std::string::npos ? dash : dash - start));
        if (dash == std::string::npos)
            break;
        start = dash + 1;
    }
    // At least one sub-authority is needed, and parts.size() - 3 is the sub-authority count.
    if (parts.size() < 4 || (parts[0] != "S" && parts[0] != "s") || parts[1] != "1" ||
        parts.size() - 3 > SID_MAX_SUB_AUTHORITIES) {
        return false;
    }
    uint64_t authority = 0;
    if (!parseNumber(parts[2], 0xFFFFFFFFFFFFULL, &authority))
        return false;
    std::vector<DWORD> subAuthorities;
    for (size_t i = 3; i < parts.size(); ++i) {
        uint64_t value = 0;
        if (!parseNumber(parts[i], 0xFFFFFFFFULL, &value))
            return false;
        subAuthorities.push_back(static_cast<DWORD>(value));
    }
    *sid = makeSid(authority, subAuthorities);
    return true;
}

// The SID of the domain the machine is in; false when it is in none.
bool machineDomainSid(SidBytes *sid)
{
    const char *text = std::getenv(zqDomainSidVariable);
    if (!text || !parseSidText(text, sid))
        return false;
    // The domain must leave room for one more RID, since each use of it appends one.
    return (*sid)[1] < SID_MAX_SUB_AUTHORITIES;
}

struct WellKnownSid
{
    WELL_KNOWN_SID_TYPE type;
    uint64_t authority;
    std::vector<DWORD> subAuthorities;
};

struct DomainRelativeSid
{
    WELL_KNOWN_SID_TYPE type;
    DWORD rid;
};

const std::vector<WellKnownSid> &wellKnownSids()
{
    // SIDs that need no domain; they are searched before the domain-relative list.
    static const std::vector<WellKnownSid> sids = {
        { WinNullSid, nullAuthority, { 0 } },
        { WinWorldSid, worldAuthority, { 0 } },
        { WinLocalSid, localAuthority, { 0 } },
        { WinCreatorOwnerSid, creatorAuthority, { 0 } },
        { WinNtAuthoritySid, ntAuthority, {} },
        { WinAuthenticatedUserSid, ntAuthority, { 11 } },
        { WinLocalSystemSid, ntAuthority, { 18 } },
        { WinBuiltinDomainSid, ntAuthority, { 32 } },
        { WinBuiltinAdministratorsSid, ntAuthority, { 32, 544 } },
        { WinBuiltinUsersSid, ntAuthority, { 32, 545 } },
    };
    return sids;
}

const std::vector<DomainRelativeSid> &domainRelativeSids()
{
    static const std::vector<DomainRelativeSid> sids = {
        { WinAccountDomainAdminsSid, 512 },
        { WinAccountDomainUsersSid, 513 },
    };
    return sids;
}

// The SID of a well-known type, or ERROR_INVALID_PARAMETER as Windows gives for a type it cannot
// make here.
DWORD wellKnownSid(WELL_KNOWN_SID_TYPE type, PSID domainSid, SidBytes *sid)
{
    for (const WellKnownSid &known : wellKnownSids()) {
        if (known.type == type) {
            *sid = makeSid(known.authority, known.subAuthorities);
            return ERROR_SUCCESS;
        }
    }
    for (const DomainRelativeSid &known : domainRelativeSids()) {
        if (known.type != type)
            continue;
        SidBytes domain;
        // A caller's domain SID is used before the one in zqDomainSidVariable; without either, the
        // type cannot be made.
        if (domainSid)
            domain = copyOfSid(domainSid);
        else if (!machineDomainSid(&domain))
            return ERROR_INVALID_PARAMETER;
        // Checked again for a caller's domain, which IsValidSid accepts even at the full count,
        // where no RID could be appended.
        if (domain[1] >= SID_MAX_SUB_AUTHORITIES)
            return ERROR_INVALID_PARAMETER;
        *sid = withRid(domain, known.rid);
        return ERROR_SUCCESS;
    }
    return ERROR_INVALID_PARAMETER;
}

std::string userName()
{
    const uid_t user = geteuid();
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the limit is indeterminate; 16384 bytes are used then.
    std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 16384);
    passwd entry;
    passwd *found = nullptr;
    if (getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && *found->pw_name) {
        return found->pw_name;
    }
    // A user without an entry in the password database still has a name on Windows.
    return "user" + std::to_string(user);
}

std::u16string computerName()
{
    char host[256] = {};
    // One byte is held back so the name stays terminated even when gethostname truncates it
    // without a terminator.
    if (gethostname(host, sizeof host - 1) != 0 || !host[0])
        return u"LOCALHOST";
    std::string name(host);
    // The name up to its first dot, at most 15 characters, in upper case: "build-box.lan" gives
    // "BUILD-BOX".
    name = name.substr(0, std::min(name.find('.'), computerNameMaximum));
    for (char &c : name) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - ('a' - 'A'));
    }
    return ZqStandin::utf16FromUtf8(name);
}

struct Account
{
    std::u16string name;
    std::u16string domain;
    SidBytes sid;
    SID_NAME_USE use;
};

// Built afresh on each call, so the user and computer names follow the host at each look-up. The
// current user's SID is NT authority with the fixed machine sub-authorities and RID 1000.
std::vector<Account> accounts()
{
    std::vector<DWORD> userSubAuthorities(std::begin(machineSubAuthorities),
                                          std::end(machineSubAuthorities));
    userSubAuthorities.push_back(firstUserRid);
    return {
        { u"SYSTEM", u"NT AUTHORITY", makeSid(ntAuthority, { 18 }), SidTypeWellKnownGroup },
        { u"Authenticated Users", u"NT AUTHORITY", makeSid(ntAuthority, { 11 }),
          SidTypeWellKnownGroup },
        { u"Administrators", u"BUILTIN", makeSid(ntAuthority, { 32, 544 }), SidTypeAlias },
        { u"Users", u"BUILTIN", makeSid(ntAuthority, { 32, 545 }), SidTypeAlias },
        { u"Everyone", u"", makeSid(worldAuthority, { 0 }), SidTypeWellKnownGroup },
        { ZqStandin::utf16FromUtf8(userName()), computerName(),
          makeSid(ntAuthority, userSubAuthorities), SidTypeUser },
    };
}

bool sameNameNoCase(const std::u16string &a, const std::u16string &b)
{
    // The UTF-8 forms of both names are compared after foldedForComparison.
    return ZqStandin::foldedForComparison(ZqStandin::utf8FromUtf16(a)) ==
           ZqStandin::foldedForComparison(ZqStandin::utf8FromUtf16(b));
}

bool accountMatches(const Account &account, const std::u16string &name)
{
    // A name with '\' must match both domain and name: "BUILTIN\Users" matches, "NT
    // AUTHORITY\Users" does not. Without '\' the domain is ignored, and because Everyone's domain
    // is empty, "\Everyone" also matches.
    const size_t separator = name.find(u'\\');
    if (separator == std::u16string::npos)
        return sameNameNoCase(account.name, name);
    return sameNameNoCase(account.domain, name.substr(0, separator)) &&
           sameNameNoCase(account.name, name.substr(separator + 1));
}

bool isLocalSystem(LPCWSTR systemName)
{
    // No name, an empty one, or the computer's name with or without a leading "\\", in any case,
    // all mean this machine.
    if (!systemName || !*systemName)
        return true;
    std::u16string name = systemName;
    if (name.compare(0, 2, u"\\\\") == 0)
        name.erase(0, 2);
    return sameNameNoCase(name, computerName());
}

// What the tests asked the stand-in to remember or to get wrong.
struct Hooks
{
    std::mutex mutex;
    std::map<std::string, std::vector<BYTE>> appliedDacls;
    std::vector<std::pair<std::u16string, DWORD>> lookupFailures;
    // ACE additions that still succeed before aceAdditionFailure is returned once.
    int aceAdditionsToLetThrough = 0;
    DWORD aceAdditionFailure = ERROR_SUCCESS;
};

Hooks &hooks()
{
    static Hooks instance;
    return instance;
}

DWORD injectedLookupFailure(const std::u16string &name)
{
    Hooks &state = hooks();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The first injected failure whose name matches caselessly is used. Names are compared as
    // written, so "Users" and "BUILTIN\Users" are separate entries.
    for (const auto &failure : state.lookupFailures) {
        if (sameNameNoCase(failure.first, name))
            return failure.second;
    }
    return ERROR_SUCCESS;
}

DWORD takeAceFailure()
{
    Hooks &state = hooks();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.aceAdditionFailure == ERROR_SUCCESS)
        return ERROR_SUCCESS;
    if (state.aceAdditionsToLetThrough > 0) {
        --state.aceAdditionsToLetThrough;
        return ERROR_SUCCESS;
    }
    // The failure fires once and then clears itself: with two calls to let through, the third
    // addition fails and the fourth succeeds.
    return std::exchange(state.aceAdditionFailure, ERROR_SUCCESS);
}

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

BYTE *aclBytes(PACL acl)
{
    return reinterpret_cast<BYTE *>(acl);
}

bool aclRevisionValid(DWORD revision)
{
    return revision >= minimumAclRevision && revision <= maximumAclRevision;
}

// Walks the entries of an ACL; *firstFree is where the next one would go. False for an ACL
// whose entries do not lie within its size.
bool walkAcl(PACL acl, BYTE **firstFree)
{
    // The revision and the header size are checked before any entry is read.
    if (!aclRevisionValid(acl->AclRevision) || acl->AclSize < aclHeaderSize)
        return false;
    BYTE *const end = aclBytes(acl) + acl->AclSize;
    BYTE *ace = aclBytes(acl) + aclHeaderSize;
    for (WORD i = 0; i < acl->AceCount; ++i) {
        // Each entry's size sits in the WORD at offset 2 of its header. An entry smaller than its
        // header, or one running past AclSize, makes the ACL invalid; the size check also keeps a
        // zero size from looping in place.
        if (ace + sizeof(ACE_HEADER) > end)
            return false;
        const WORD aceSize = readWord(ace + 2);
        if (aceSize < sizeof(ACE_HEADER) || ace + aceSize > end)
            return false;
        ace += aceSize;
    }
    *firstFree = ace;
    return true;
}

bool grantsAccess(PACL acl)
{
    // Called only on ACLs that walkAcl has accepted, so entry sizes lie within AclSize. Any allow
    // entry counts, whatever its mask or SID.
    const BYTE *ace = aclBytes(acl) + aclHeaderSize;
    for (WORD i = 0; i < acl->AceCount; ++i) {
        if (ace[0] == ACCESS_ALLOWED_ACE_TYPE)
            return true;
        ace += readWord(ace + 2);
    }
    return false;
}

BOOL addAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid, BYTE aceType)
{
    if (!IsValidSid(sid))
        return fail(ERROR_INVALID_SID);
    if (!acl)
        return fail(ERROR_INVALID_PARAMETER);
    // The revision is checked and an injected failure consumed before the ACL is walked, so a
    // malformed ACL still uses up one let-through.
    if (aceRevision > maximumAclRevision || acl->AclRevision > maximumAclRevision)
        return fail(ERROR_REVISION_MISMATCH);
    const DWORD injected = takeAceFailure();
    if (injected != ERROR_SUCCESS)
        return fail(injected);
    BYTE *ace = nullptr;
    if (!walkAcl(acl, &ace))
        return fail(ERROR_INVALID_ACL);
    const DWORD sidLength = GetLengthSid(sid);
    const DWORD aceSize = aceHeaderAndMaskSize + sidLength;
    // Example: with AclSize 28 and one 20-byte entry starting at offset 8, the first free byte is
    // at 28. A 16-byte SID needs 24 more bytes, so the call fails with
    // ERROR_ALLOTTED_SPACE_EXCEEDED.
    if (ace + aceSize > aclBytes(acl) + acl->AclSize)
        return fail(ERROR_ALLOTTED_SPACE_EXCEEDED);
    ACE_HEADER header = { aceType, 0, static_cast<WORD>(aceSize) };
    std::memcpy(ace, &header, sizeof header);
    writeDword(ace + sizeof header, accessMask);
    std::memcpy(ace + aceHeaderAndMaskSize, sid, sidLength);
    ++acl->AceCount;
    // Adding an entry of a newer revision raises the ACL's revision; it is never lowered.
    acl->AclRevision = static_cast<BYTE>(std::max<DWORD>(acl->AclRevision, aceRevision));
    return TRUE;
}

// The absolute descriptor behind the pointer, or null with the last error set.
SECURITY_DESCRIPTOR *absoluteDescriptor(PSECURITY_DESCRIPTOR securityDescriptor)
{
    auto *descriptor = static_cast<SECURITY_DESCRIPTOR *>(securityDescriptor);
    if (!descriptor) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (descriptor->Revision != SECURITY_DESCRIPTOR_REVISION) {
        SetLastError(ERROR_UNKNOWN_REVISION);
        return nullptr;
    }
    // Only absolute descriptors hold pointers the setters can write; a self-relative one is
    // refused.
    if (descriptor->Control & SE_SELF_RELATIVE) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    return descriptor;
}

void setControlBit(SECURITY_DESCRIPTOR *descriptor, SECURITY_DESCRIPTOR_CONTROL bit, BOOL on)
{
    // on sets the bit and off clears it; other control bits are kept.
    descriptor->Control = static_cast<SECURITY_DESCRIPTOR_CONTROL>(
            on ? (descriptor->Control | bit) : (descriptor->Control & ~bit));
}

bool exists(const std::string &hostPath, struct stat *status)
{
    return stat(hostPath.c_str(), status) == 0;
}

// One key per file, however the path that reached it was spelt.
std::string recordKey(const std::string &hostPath)
{
    // realpath resolves links, dots and repeated slashes. A path it cannot resolve is kept as
    // given, so a later look-up through another spelling may miss it.
    char resolved[PATH_MAX];
    if (realpath(hostPath.c_str(), resolved))
        return resolved;
    return hostPath;
}

void recordAppliedDacl(const std::string &hostPath, PACL dacl)
{
    std::vector<BYTE> bytes;
    // A null DACL is recorded as no bytes.
    if (dacl)
        bytes.assign(aclBytes(dacl), aclBytes(dacl) + dacl->AclSize);
    Hooks &state = hooks();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.appliedDacls[recordKey(hostPath)] = std::move(bytes);
}

bool applyDaclToModes(const std::string &hostPath, const struct stat &status, PACL dacl)
{
    if (dacl && !grantsAccess(dacl))
        return true;
    // Every access granted: read and write for all on a file, plus execute on a folder. The
    // existing bits, setuid and sticky included, are kept.
    const mode_t everyone = S_ISDIR(status.st_mode) ? 0777 : 0666;
    return chmod(hostPath.c_str(), (status.st_mode & 07777) | everyone) == 0;
}

// The DACL a descriptor gives, validated; null for a descriptor without one (every access).
bool daclOf(const SECURITY_DESCRIPTOR *descriptor, PACL *dacl)
{
    *dacl = (descriptor->Control & SE_DACL_PRESENT) ? descriptor->Dacl : nullptr;
    // A descriptor without SE_DACL_PRESENT counts as a null DACL, which is always accepted.
    BYTE *firstFree = nullptr;
    return !*dacl || walkAcl(*dacl, &firstFree);
}

} // namespace

BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE wellKnownSidType, PSID domainSid, PSID sid,
                        DWORD *cbSid)
{
    // A domain SID is checked only when one is given.
    if (!cbSid || (domainSid && !IsValidSid(domainSid)))
        return fail(ERROR_INVALID_PARAMETER);
    SidBytes made;
    const DWORD error = wellKnownSid(wellKnownSidType, domainSid, &made);
    if (error != ERROR_SUCCESS)
        return fail(error);
    const auto size = static_cast<DWORD>(made.size());
    // A short *cbSid is given the size even when sid is null, so a first call with 0 learns the
    // length.
    if (*cbSid < size) {
        *cbSid = size;
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    // A null sid with a large enough size is refused only at this point.
    if (!sid)
        return fail(ERROR_INVALID_PARAMETER);
    std::memcpy(sid, made.data(), size);
    *cbSid = size;
    return TRUE;
}

BOOL LookupAccountNameW(LPCWSTR systemName, LPCWSTR accountName, PSID sid, LPDWORD cbSid,
                        LPWSTR referencedDomainName, LPDWORD cchReferencedDomainName,
                        PSID_NAME_USE use)
{
    if (!accountName || !cbSid || !cchReferencedDomainName)
        return fail(ERROR_INVALID_PARAMETER);
    // Any other machine name fails as an unreachable server.
    if (!isLocalSystem(systemName))
        return fail(RPC_S_SERVER_UNAVAILABLE);
    const std::u16string name = accountName;
    // Injected failures are checked before the account list, so even unknown names fail with the
    // injected error.
    const DWORD injected = injectedLookupFailure(name);
    if (injected != ERROR_SUCCESS)
        return fail(injected);

    const std::vector<Account> known = accounts();
    const auto account = std::find_if(known.begin(), known.end(), [&](const Account &candidate) {
        return accountMatches(candidate, name);
    });
    // Example: "Administrators" gives a 16-byte SID and the domain "BUILTIN", which needs 8
    // characters with its terminator.
    if (name.empty() || account == known.end())
        return fail(ERROR_NONE_MAPPED);

    const auto sidSize = static_cast<DWORD>(account->sid.size());
    const auto domainSize = static_cast<DWORD>(account->domain.size() + 1);
    // Any short or null buffer sets both sizes, and nothing is written to either buffer.
    if (!sid || *cbSid < sidSize || !referencedDomainName ||
        *cchReferencedDomainName < domainSize) {
        *cbSid = sidSize;
        *cchReferencedDomainName = domainSize;
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(sid, account->sid.data(), sidSize);
    std::copy(account->domain.begin(), account->domain.end(), referencedDomainName);
    referencedDomainName[account->domain.size()] = 0;
    *cbSid = sidSize;
    *cchReferencedDomainName = domainSize - 1;
    if (use)
        *use = account->use;
    return TRUE;
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size)
        return fail(ERROR_INVALID_PARAMETER);
    const std::u16string name = ZqStandin::utf16FromUtf8(userName());
    const auto needed = static_cast<DWORD>(name.size() + 1);
    // Example: the user "build" needs 6 characters; a *size of 5 fails and is set to 6.
    if (!buffer || *size < needed) {
        *size = needed;
        return fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(name.begin(), name.end(), buffer);
    buffer[name.size()] = 0;
    *size = needed;
    return TRUE;
}

BOOL IsValidSid(PSID sid)
{
    const auto *bytes = static_cast<const BYTE *>(sid);
    // Only the revision and the count are checked; the bytes after them are not examined.
    return bytes && bytes[0] == SID_REVISION && bytes[1] <= SID_MAX_SUB_AUTHORITIES;
}

DWORD GetLengthSid(PSID sid)
{
    const auto *bytes = static_cast<const BYTE *>(sid);
    // 8 bytes of revision, count and authority, then 4 per sub-authority; a null SID has length 0.
    return bytes ? 8 + 4 * static_cast<DWORD>(bytes[1]) : 0;
}

BOOL EqualSid(PSID sid1, PSID sid2)
{
    if (!IsValidSid(sid1) || !IsValidSid(sid2))
        return FALSE;
    const DWORD length = GetLengthSid(sid1);
    // With equal lengths, the byte comparison covers revision, count, authority and every
    // sub-authority.
    return length == GetLengthSid(sid2) && std::memcmp(sid1, sid2, length) == 0;
}

BOOL InitializeAcl(PACL acl, DWORD aclLength, DWORD aclRevision)
{
    if (aclLength < aclHeaderSize)
        return fail(ERROR_INSUFFICIENT_BUFFER);
    // A length below the header size is reported as too small before these checks. The length must
    // also be a multiple of four and at most 0xFFFF.
    if (!acl || !aclRevisionValid(aclRevision) || aclLength > maximumAclSize ||
        aclLength % sizeof(DWORD) != 0) {
        return fail(ERROR_INVALID_PARAMETER);
    }
    acl->AclRevision = static_cast<BYTE>(aclRevision);
    acl->Sbz1 = 0;
    acl->AclSize = static_cast<WORD>(aclLength);
    acl->AceCount = 0;
    acl->Sbz2 = 0;
    return TRUE;
}

BOOL AddAccessAllowedAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid)
{
    return addAce(acl, aceRevision, accessMask, sid, ACCESS_ALLOWED_ACE_TYPE);
}

BOOL AddAccessDeniedAce(PACL acl, DWORD aceRevision, DWORD accessMask, PSID sid)
{
    return addAce(acl, aceRevision, accessMask, sid, ACCESS_DENIED_ACE_TYPE);
}

BOOL GetAce(PACL acl, DWORD aceIndex, LPVOID *ace)
{
    if (!acl || !ace || !aclRevisionValid(acl->AclRevision) || aceIndex >= acl->AceCount)
        return fail(ERROR_INVALID_PARAMETER);
    BYTE *const end = aclBytes(acl) + acl->AclSize;
    BYTE *current = aclBytes(acl) + aclHeaderSize;
    // Steps over the entries before aceIndex by their stored sizes.
    for (DWORD i = 0; i < aceIndex; ++i) {
        if (current + sizeof(ACE_HEADER) > end)
            return fail(ERROR_INVALID_PARAMETER);
        current += readWord(current + 2);
    }
    // Refuses an index whose entry would start at or past the ACL's end.
    if (current >= end)
        return fail(ERROR_INVALID_PARAMETER);
    *ace = current;
    return TRUE;
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR securityDescriptor, DWORD revision)
{
    if (!securityDescriptor)
        return fail(ERROR_INVALID_PARAMETER);
    if (revision != SECURITY_DESCRIPTOR_REVISION)
        return fail(ERROR_UNKNOWN_REVISION);
    auto *descriptor = static_cast<SECURITY_DESCRIPTOR *>(securityDescriptor);
    *descriptor = SECURITY_DESCRIPTOR();
    descriptor->Revision = static_cast<BYTE>(revision);
    return TRUE;
}

BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR securityDescriptor, PSID owner,
                                BOOL ownerDefaulted)
{
    SECURITY_DESCRIPTOR *descriptor = absoluteDescriptor(securityDescriptor);
    if (!descriptor)
        return FALSE;
    descriptor->Owner = owner;
    setControlBit(descriptor, SE_OWNER_DEFAULTED, ownerDefaulted);
    return TRUE;
}

BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR securityDescriptor, PSID group,
                                BOOL groupDefaulted)
{
    SECURITY_DESCRIPTOR *descriptor = absoluteDescriptor(securityDescriptor);
    if (!descriptor)
        return FALSE;
    descriptor->Group = group;
    setControlBit(descriptor, SE_GROUP_DEFAULTED, groupDefaulted);
    return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR securityDescriptor, BOOL daclPresent, PACL dacl,
                               BOOL daclDefaulted)
{
    SECURITY_DESCRIPTOR *descriptor = absoluteDescriptor(securityDescriptor);
    if (!descriptor)
        return FALSE;
    setControlBit(descriptor, SE_DACL_PRESENT, daclPresent);
    // Clearing the present bit leaves the previous Dacl pointer and defaulted bit as they were.
    if (!daclPresent)
        return TRUE;
    descriptor->Dacl = dacl;
    setControlBit(descriptor, SE_DACL_DEFAULTED, daclDefaulted);
    return TRUE;
}

BOOL SetSecurityDescriptorSacl(PSECURITY_DESCRIPTOR securityDescriptor, BOOL saclPresent, PACL sacl,
                               BOOL saclDefaulted)
{
    SECURITY_DESCRIPTOR *descriptor = absoluteDescriptor(securityDescriptor);
    if (!descriptor)
        return FALSE;
    setControlBit(descriptor, SE_SACL_PRESENT, saclPresent);
    if (!saclPresent)
        return TRUE;
    descriptor->Sacl = sacl;
    setControlBit(descriptor, SE_SACL_DEFAULTED, saclDefaulted);
    return TRUE;
}

BOOL SetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION securityInformation,
                      PSECURITY_DESCRIPTOR securityDescriptor)
{
    if (!fileName)
        return fail(ERROR_INVALID_PARAMETER);
    const SECURITY_DESCRIPTOR *descriptor = absoluteDescriptor(securityDescriptor);
    if (!descriptor)
        return FALSE;
    PACL dacl = nullptr;
    const bool setsDacl = (securityInformation & DACL_SECURITY_INFORMATION) != 0;
    // Only a DACL is read from the descriptor; owner, group and SACL are neither checked nor
    // applied.
    if (setsDacl && !daclOf(descriptor, &dacl))
        return fail(ERROR_INVALID_ACL);

    if (!fileName || ZqStandin::exceedsMaxPath(fileName))
        return fail(fileName ? ERROR_PATH_NOT_FOUND : ERROR_INVALID_PARAMETER);
    DWORD error = ERROR_SUCCESS;
    // An empty result means the path could not be mapped; error tells why when it was set.
    const std::string hostPath = zqHostPathNarrow(fileName, &error);
    if (hostPath.empty())
        return fail(error != ERROR_SUCCESS ? error : ERROR_PATH_NOT_FOUND);
    struct stat status;
    if (!exists(hostPath, &status)) {
        const int errnoValue = errno;
        // missingPathError decides between a missing name and a missing folder.
        return fail(errnoValue == ENOENT ? ZqStandin::missingPathError(hostPath)
                                         : zqWin32ErrorFromErrno(errnoValue));
    }
    // Without DACL information, the call succeeds once the file is found and changes nothing.
    if (!setsDacl)
        return TRUE;
    if (!applyDaclToModes(hostPath, status, dacl))
        return fail(zqWin32ErrorFromErrno(errno));
    recordAppliedDacl(hostPath, dacl);
    return TRUE;
}

DWORD SetSecurityInfo(HANDLE handle, SE_OBJECT_TYPE objectType,
                      SECURITY_INFORMATION securityInformation, PSID, PSID, PACL dacl, PACL)
{
    if (objectType != SE_FILE_OBJECT)
        return ERROR_INVALID_PARAMETER;
    // A SACL is never set: every such request is refused before the handle is checked.
    if (securityInformation & SACL_SECURITY_INFORMATION)
        return ERROR_ACCESS_DENIED;
    const bool setsDacl = (securityInformation & DACL_SECURITY_INFORMATION) != 0;
    // The handle must hold WRITE_DAC for a DACL and WRITE_OWNER for an owner or group;
    // securedEntryOf checks this.
    DWORD neededAccess = setsDacl ? WRITE_DAC : 0;
    if (securityInformation & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION))
        neededAccess |= WRITE_OWNER;
    BYTE *firstFree = nullptr;
    if (setsDacl && dacl && !walkAcl(dacl, &firstFree))
        return ERROR_INVALID_ACL;
    ZqStandin::SecuredEntry entry;
    if (!ZqStandin::securedEntryOf("SetSecurityInfo", handle, neededAccess, &entry))
        return GetLastError();
    // Owner and group are checked for access but not applied, and a handle opened on a link itself
    // changes nothing on disk.
    if (!setsDacl || entry.isLink)
        return ERROR_SUCCESS;
    struct stat status;
    if (!exists(entry.hostPath, &status))
        return zqWin32ErrorFromErrno(errno);
    if (!applyDaclToModes(entry.hostPath, status, dacl))
        return zqWin32ErrorFromErrno(errno);
    recordAppliedDacl(entry.hostPath, dacl);
    return ERROR_SUCCESS;
}

namespace zqStandinSecurity {

std::vector<BYTE> lastAppliedDacl(const std::u16string &path)
{
    DWORD error = ERROR_SUCCESS;
    // Looked up by the same resolved key that recordAppliedDacl uses, so any spelling of the path
    // finds the record. The result is empty when nothing was recorded or a null DACL was applied.
    const std::string hostPath = zqHostPathNarrow(path.c_str(), &error);
    if (hostPath.empty())
        return std::vector<BYTE>();
    Hooks &state = hooks();
    std::lock_guard<std::mutex> lock(state.mutex);
    const auto found = state.appliedDacls.find(recordKey(hostPath));
    return found == state.appliedDacls.end() ? std::vector<BYTE>() : found->second;
}

void forgetAppliedDacls()
{
    Hooks &state = hooks();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.appliedDacls.clear();
}

void failLookupOf(const std::u16string &accountName, DWORD error)
{
    Hooks &state = hooks();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Entries accumulate; each stays in force until clearLookupFailures.
    state.lookupFailures.emplace_back(accountName, error);
}

void clearLookupFailures()
{
    Hooks &state = hooks();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.lookupFailures.clear();
}

void failAceAdditionAfter(int callsToLetThrough, DWORD error)
{
    Hooks &state = hooks();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A negative count lets none through, and an error of ERROR_SUCCESS turns the hook off.
    state.aceAdditionsToLetThrough = std::max(callsToLetThrough, 0);
    state.aceAdditionFailure = error;
}

} // namespace zqStandinSecurity
