// The security calls as the access-rights code uses them: SID and ACL layouts, the size protocols,
// the account look-ups and applying a DACL. Account names are the English ones that Windows gives
// its built-in accounts.
#include "platform/win32.h"
#include "sidBytes.h"
#include "testHarness.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using WideString = std::basic_string<WCHAR>;

// Compares only as many bytes as the expected value holds, so a check can match the start of a
// longer record, such as an ACE's header and mask without the SID after it.
bool holds(const void *buffer, const Bytes &expected)
{
    return std::memcmp(buffer, expected.data(), expected.size()) == 0;
}

// Reads through memcpy rather than a cast, so an offset into a byte buffer need not be aligned for
// a DWORD.
DWORD dwordAt(const void *at)
{
    DWORD value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// found stays FALSE and sid and domain stay empty whenever lookUp stops after its first call.
struct LookupResult
{
    BOOL found = FALSE;
    DWORD error = 0;
    Bytes sid;
    WideString domain;
    SID_NAME_USE use = SidTypeUnknown;
};

// The two calls the program makes: the sizes first, then into buffers of those sizes.
LookupResult lookUp(const WCHAR *name)
{
    LookupResult result;
    DWORD sidSize = 0;
    DWORD domainSize = 0;
    // Cleared first so that a first call which succeeds leaves error at 0 rather than an older
    // failure.
    SetLastError(0);
    // The sizing call has no buffers, so anything other than failure with
    // ERROR_INSUFFICIENT_BUFFER, a success included, ends the look-up with that error.
    if (LookupAccountNameW(nullptr, name, nullptr, &sidSize, nullptr, &domainSize, &result.use) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        result.error = GetLastError();
        return result;
    }
    // The sizes the first call wrote are used as they stand; domainSize counts the terminator, so
    // the copy below stops at it.
    result.sid.resize(sidSize);
    std::vector<WCHAR> domain(domainSize);
    result.found = LookupAccountNameW(nullptr, name, result.sid.data(), &sidSize, domain.data(),
                                      &domainSize, &result.use);
    result.error = result.found ? 0 : GetLastError();
    // Built from the null-terminated buffer, so the stored domain excludes the terminator: a size
    // of 13 gives the 12 characters of "NT AUTHORITY".
    result.domain = domain.data();
    return result;
}

// Returns an empty string when GetUserNameW fails, which the callers' checks then catch.
WideString currentUserName()
{
    WCHAR name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? WideString(name) : WideString();
}

// Probes by opening for reading, so a file that exists but cannot be read counts as absent.
bool fileExists(const char *name)
{
    FILE *file = std::fopen(name, "rb");
    if (file)
        std::fclose(file);
    return file != nullptr;
}

} // namespace

ZQ_TEST(wellKnownSidsHaveTheWindowsLayout)
{
    // sidBytes takes the identifier authority and the subauthorities; a SID is 8 bytes of header
    // plus 4 per subauthority.
    CHECK(wellKnownSid(WinWorldSid) == sidBytes(1, { 0 }));
    CHECK(wellKnownSid(WinLocalSystemSid) == sidBytes(5, { 18 }));
    CHECK(wellKnownSid(WinAuthenticatedUserSid) == sidBytes(5, { 11 }));
    CHECK(wellKnownSid(WinBuiltinAdministratorsSid) == sidBytes(5, { 32, 544 }));

    Bytes administrators = wellKnownSid(WinBuiltinAdministratorsSid);
    CHECK(IsValidSid(administrators.data()));
    // Two subauthorities: 8 + 2 × 4 = 16 bytes.
    CHECK_EQUAL(GetLengthSid(administrators.data()), DWORD(16));
}

ZQ_TEST(wellKnownSidReportsTheSizeItNeeds)
{
    DWORD size = 0;
    SetLastError(0);
    // With no buffer the call fails and still writes the size it would need, the first half of the
    // two-call protocol.
    CHECK(!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, nullptr, &size));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    CHECK_EQUAL(size, DWORD(16));

    // 12 bytes is four short of the 16 the SID needs, so the size is reported again instead of a
    // partial SID being written.
    BYTE small[12];
    size = sizeof small;
    SetLastError(0);
    CHECK(!CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, small, &size));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    CHECK_EQUAL(size, DWORD(16));

    SetLastError(0);
    // Without a size pointer there is nowhere to report a size, so the call is refused outright
    // rather than as too small.
    CHECK(!CreateWellKnownSid(WinWorldSid, nullptr, small, nullptr));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
}

ZQ_TEST(domainAdminsSidFromAGivenDomain)
{
    // A domain SID of four subauthorities; the group appends one more, giving 8 + 5 × 4 = 28
    // bytes.
    Bytes domain = sidBytes(5, { 21, 1, 2, 3 });
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    CHECK(CreateWellKnownSid(WinAccountDomainAdminsSid, domain.data(), sid, &size));
    CHECK_EQUAL(size, DWORD(28));
    CHECK(holds(sid, sidBytes(5, { 21, 1, 2, 3, 512 })));
}

// Without a domain SID the machine's own domain is used; a machine in no domain has none.
ZQ_TEST(domainAdminsSidWithoutADomainSid)
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD size = sizeof sid;
    SetLastError(0);
    if (CreateWellKnownSid(WinAccountDomainAdminsSid, nullptr, sid, &size)) {
        CHECK_EQUAL(size, DWORD(28));
        // Offset 8 is the first subauthority and offset 24 the fifth and last; the machine's own
        // domain values in between differ from machine to machine and are not checked.
        CHECK_EQUAL(dwordAt(sid + 8), DWORD(21));
        CHECK_EQUAL(dwordAt(sid + 24), DWORD(512));
    } else {
        CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

ZQ_TEST(lookupGivesTheSizesFirst)
{
    DWORD sidSize = 0;
    DWORD domainSize = 0;
    SID_NAME_USE use;
    SetLastError(0);
    CHECK(!LookupAccountNameW(nullptr, ZQ_W("SYSTEM"), nullptr, &sidSize, nullptr, &domainSize,
                              &use));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // One subauthority: 8 + 4 = 12 bytes.
    CHECK_EQUAL(sidSize, DWORD(12));
    CHECK_EQUAL(domainSize, DWORD(13)); // "NT AUTHORITY" and its terminator
}

ZQ_TEST(lookupTooSmallReportsBothSizes)
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    WCHAR domain[256];
    // The SID buffer is given as 8 bytes, too small, while the domain buffer has room; both sizes
    // are reported all the same.
    DWORD sidSize = 8;
    DWORD domainSize = 256;
    SID_NAME_USE use;
    SetLastError(0);
    CHECK(!LookupAccountNameW(nullptr, ZQ_W("Administrators"), sid, &sidSize, domain, &domainSize,
                              &use));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    CHECK_EQUAL(sidSize, DWORD(16));
    CHECK_EQUAL(domainSize, DWORD(8)); // "BUILTIN"

    sidSize = sizeof sid;
    // Now only the domain is short, and the SID size is still written back.
    domainSize = 3;
    SetLastError(0);
    CHECK(!LookupAccountNameW(nullptr, ZQ_W("Administrators"), sid, &sidSize, domain, &domainSize,
                              &use));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    CHECK_EQUAL(sidSize, DWORD(16));
    CHECK_EQUAL(domainSize, DWORD(8));
}

ZQ_TEST(lookupOfBuiltInAccounts)
{
    LookupResult system = lookUp(ZQ_W("SYSTEM"));
    CHECK(system.found);
    CHECK(system.sid == sidBytes(5, { 18 }));
    CHECK(system.domain == WideString(ZQ_W("NT AUTHORITY")));
    CHECK_EQUAL(system.use, SidTypeWellKnownGroup);

    LookupResult administrators = lookUp(ZQ_W("Administrators"));
    CHECK(administrators.found);
    CHECK(administrators.sid == sidBytes(5, { 32, 544 }));
    CHECK(administrators.domain == WideString(ZQ_W("BUILTIN")));
    CHECK_EQUAL(administrators.use, SidTypeAlias);

    // Wine resolves this one by name too, so the portable suite can ask for it.
    LookupResult authenticated = lookUp(ZQ_W("Authenticated Users"));
    CHECK(authenticated.found);
    CHECK(authenticated.sid == sidBytes(5, { 11 }));
    CHECK(authenticated.domain == WideString(ZQ_W("NT AUTHORITY")));

    LookupResult everyone = lookUp(ZQ_W("Everyone"));
    CHECK(everyone.found);
    CHECK(everyone.sid == sidBytes(1, { 0 }));
    // Everyone belongs to no domain, and the look-up succeeds with an empty domain string rather
    // than failing.
    CHECK(everyone.domain.empty());
}

ZQ_TEST(lookupIgnoresTheCaseOfNames)
{
    LookupResult lower = lookUp(ZQ_W("administrators"));
    CHECK(lower.found);
    CHECK(lower.sid == sidBytes(5, { 32, 544 }));

    LookupResult mixed = lookUp(ZQ_W("sYsTeM"));
    CHECK(mixed.found);
    CHECK(mixed.sid == sidBytes(5, { 18 }));
}

ZQ_TEST(lookupTakesADomainQualifiedName)
{
    LookupResult system = lookUp(ZQ_W("NT AUTHORITY\\SYSTEM"));
    CHECK(system.found);
    CHECK(system.sid == sidBytes(5, { 18 }));
}

ZQ_TEST(lookupOfAnUnknownNameIsNoneMapped)
{
    LookupResult unknown = lookUp(ZQ_W("No Such Account zq7"));
    CHECK(!unknown.found);
    CHECK_EQUAL(unknown.error, ERROR_NONE_MAPPED);

    // "Domain Administrator" names a well-known SID for the program, but no account.
    LookupResult domainAdministrator = lookUp(ZQ_W("Domain Administrator"));
    CHECK(!domainAdministrator.found);
    CHECK_EQUAL(domainAdministrator.error, ERROR_NONE_MAPPED);
}

ZQ_TEST(userNameReportsTheSizeItNeeds)
{
    const WideString name = currentUserName();
    CHECK(!name.empty());

    DWORD size = 0;
    SetLastError(0);
    CHECK(!GetUserNameW(nullptr, &size));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // The required size counts the terminator: a name of 5 characters reports 6.
    CHECK_EQUAL(size, DWORD(name.size() + 1));

    WCHAR small[1];
    size = 1;
    SetLastError(0);
    CHECK(!GetUserNameW(small, &size));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    CHECK_EQUAL(size, DWORD(name.size() + 1));

    WCHAR buffer[257];
    size = 257;
    CHECK(GetUserNameW(buffer, &size));
    // On success the call writes back the length with the terminator, the same value it asked for.
    CHECK_EQUAL(size, DWORD(name.size() + 1));
}

ZQ_TEST(currentUserIsALocalAccount)
{
    const WideString name = currentUserName();
    LookupResult user = lookUp(name.c_str());
    CHECK(user.found);
    CHECK_EQUAL(user.use, SidTypeUser);
    // Byte 7 is the last byte of the six-byte, big-endian identifier authority and bytes 8 to 11
    // the first subauthority, so the SID must be at least 12 bytes and start with authority 5 and
    // subauthority 21.
    CHECK(user.sid.size() >= 12 && user.sid[7] == 5 && dwordAt(&user.sid[8]) == 21);
    CHECK(!user.domain.empty());
}

ZQ_TEST(initializeAclChecksSizeAndRevision)
{
    DWORD buffer[64];
    auto *acl = reinterpret_cast<PACL>(buffer);

    SetLastError(0);
    // An ACL header is 8 bytes, so 7 cannot hold it.
    CHECK(!InitializeAcl(acl, 7, ACL_REVISION));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    SetLastError(0);
    // AclSize is a 16-bit field, so 0x10000 does not fit.
    CHECK(!InitializeAcl(acl, 0x10000, ACL_REVISION));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    CHECK(!InitializeAcl(acl, sizeof buffer, 1));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    CHECK(!InitializeAcl(acl, sizeof buffer, 5));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);

    // Filled with a pattern first, so the check below shows each header byte was written rather
    // than left over.
    std::memset(buffer, 0xAB, sizeof buffer);
    CHECK(InitializeAcl(acl, 8, ACL_REVISION));
    const auto *bytes = reinterpret_cast<const BYTE *>(buffer);
    // Revision 2, a zero pad byte, AclSize 8 as a little-endian WORD, AceCount 0 and a zero WORD:
    // an empty ACL with no room for an ACE.
    CHECK(holds(bytes, { 2, 0, 8, 0, 0, 0, 0, 0 }));
}

ZQ_TEST(acesGoOneAfterTheOtherUntilTheAclIsFull)
{
    const Bytes world = wellKnownSid(WinWorldSid);
    const Bytes administrators = wellKnownSid(WinBuiltinAdministratorsSid);
    // ACL header, then each ACE's 8 bytes of header and mask plus its SID, 12 for Everyone and 16
    // for Administrators: 52 bytes, exactly full after two ACEs.
    const DWORD size = 8 + (8 + 12) + (8 + 16);
    DWORD buffer[16];
    auto *acl = reinterpret_cast<PACL>(buffer);
    CHECK(InitializeAcl(acl, size, ACL_REVISION));

    CHECK(AddAccessAllowedAce(acl, ACL_REVISION, fullAccess, const_cast<BYTE *>(world.data())));
    CHECK(AddAccessDeniedAce(acl, ACL_REVISION, 0x00010000,
                             const_cast<BYTE *>(administrators.data())));
    CHECK_EQUAL(acl->AceCount, WORD(2));

    SetLastError(0);
    // A third ACE needs 20 more bytes and none remain; the refusal leaves the count at two.
    CHECK(!AddAccessAllowedAce(acl, ACL_REVISION, fullAccess, const_cast<BYTE *>(world.data())));
    CHECK_EQUAL(GetLastError(), ERROR_ALLOTTED_SPACE_EXCEEDED);
    CHECK_EQUAL(acl->AceCount, WORD(2));

    const auto *bytes = reinterpret_cast<const BYTE *>(buffer);
    void *first = nullptr;
    void *second = nullptr;
    CHECK(GetAce(acl, 0, &first));
    CHECK(GetAce(acl, 1, &second));
    // The first ACE follows the 8-byte header; the second follows the first's 20 bytes, at 8 + 20
    // = 28.
    CHECK(first == bytes + 8);
    CHECK(second == bytes + 28);
    // Type, flags, a little-endian WORD size of 20, then the access mask as a little-endian DWORD;
    // the SID starts 8 bytes in, at 16.
    CHECK(holds(first, { ACCESS_ALLOWED_ACE_TYPE, 0, 20, 0, 0x00, 0x00, 0x1F, 0x10 }));
    CHECK(holds(bytes + 16, world));
    // The second ACE is 8 + 16 = 24 bytes, with its SID at 28 + 8 = 36.
    CHECK(holds(second, { ACCESS_DENIED_ACE_TYPE, 0, 24, 0, 0x00, 0x00, 0x01, 0x00 }));
    CHECK(holds(bytes + 36, administrators));
}

ZQ_TEST(getAceBeyondTheCountFails)
{
    const Bytes world = wellKnownSid(WinWorldSid);
    DWORD buffer[16];
    auto *acl = reinterpret_cast<PACL>(buffer);
    // Sized to the whole 64-byte buffer, so room does not limit the count; only one ACE is added.
    CHECK(InitializeAcl(acl, sizeof buffer, ACL_REVISION));
    CHECK(AddAccessAllowedAce(acl, ACL_REVISION, fullAccess, const_cast<BYTE *>(world.data())));

    void *ace = nullptr;
    SetLastError(0);
    // Indexes are zero-based, so 1 is already past a count of one; the largest DWORD is refused
    // too rather than wrapping to a valid index.
    CHECK(!GetAce(acl, 1, &ace));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    SetLastError(0);
    CHECK(!GetAce(acl, 0xFFFFFFFF, &ace));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
}

ZQ_TEST(aceWithAnInvalidSidIsRefused)
{
    DWORD buffer[16];
    auto *acl = reinterpret_cast<PACL>(buffer);
    CHECK(InitializeAcl(acl, sizeof buffer, ACL_REVISION));
    BYTE notASid[12] = { 2, 1, 0, 0, 0, 0, 0, 5 };
    SetLastError(0);
    CHECK(!AddAccessAllowedAce(acl, ACL_REVISION, fullAccess, notASid));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_SID);
    // The refused add leaves the count at zero.
    CHECK_EQUAL(acl->AceCount, WORD(0));
}

ZQ_TEST(descriptorStartsEmptyAndTracksItsParts)
{
    // The test reads the descriptor's fields directly, so the struct's size is checked first.
    CHECK_EQUAL(sizeof(SECURITY_DESCRIPTOR), size_t(40));
    SECURITY_DESCRIPTOR descriptor;
    // The pattern fill lets the checks below prove that initialising writes every field they read.
    std::memset(&descriptor, 0xAB, sizeof descriptor);
    CHECK(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    CHECK_EQUAL(descriptor.Revision, BYTE(1));
    CHECK_EQUAL(descriptor.Control, WORD(0));
    CHECK(!descriptor.Owner && !descriptor.Group && !descriptor.Sacl && !descriptor.Dacl);

    Bytes world = wellKnownSid(WinWorldSid);
    DWORD aclBuffer[4];
    auto *acl = reinterpret_cast<PACL>(aclBuffer);
    CHECK(InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION));

    CHECK(SetSecurityDescriptorOwner(&descriptor, world.data(), TRUE));
    // TRUE sets SE_OWNER_DEFAULTED; the next call with FALSE clears it, so only SE_DACL_PRESENT
    // remains once the DACL is set.
    CHECK_EQUAL(descriptor.Control, SE_OWNER_DEFAULTED);
    CHECK(SetSecurityDescriptorOwner(&descriptor, world.data(), FALSE));
    CHECK(SetSecurityDescriptorGroup(&descriptor, nullptr, FALSE));
    CHECK(SetSecurityDescriptorSacl(&descriptor, FALSE, nullptr, FALSE));
    CHECK(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    CHECK_EQUAL(descriptor.Control, SE_DACL_PRESENT);
    // The descriptor keeps the caller's pointers, not copies, so the SID and ACL must outlive it.
    CHECK(descriptor.Owner == world.data());
    CHECK(descriptor.Dacl == acl);

    CHECK(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, TRUE));
    CHECK_EQUAL(descriptor.Control, WORD(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
    CHECK(SetSecurityDescriptorDacl(&descriptor, FALSE, nullptr, FALSE));
    // Marking the DACL absent clears SE_DACL_PRESENT, but the defaulted flag from the call before
    // stays.
    CHECK_EQUAL(descriptor.Control, SE_DACL_DEFAULTED);

    SetLastError(0);
    CHECK(!InitializeSecurityDescriptor(&descriptor, 2));
    CHECK_EQUAL(GetLastError(), ERROR_UNKNOWN_REVISION);
}

namespace {

// A DACL that gives Everyone full access, in a buffer of its own.
struct WorldDacl
{
    // world is set by its member initialiser before this body runs, so its bytes are ready for the
    // ACE.
    WorldDacl()
    {
        CHECK(InitializeAcl(acl(), sizeof buffer, ACL_REVISION));
        CHECK(AddAccessAllowedAce(acl(), ACL_REVISION, fullAccess, world.data()));
    }

    PACL acl() { return reinterpret_cast<PACL>(buffer); }

    Bytes world = wellKnownSid(WinWorldSid);
    // 32 bytes: the 8-byte header and one 20-byte ACE for Everyone fit, with 4 bytes spare.
    DWORD buffer[8];
};

} // namespace

ZQ_TEST(fileSecurityNeedsAnExistingPath)
{
    WorldDacl dacl;
    PACL acl = dacl.acl();
    SECURITY_DESCRIPTOR descriptor;
    CHECK(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    CHECK(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));

    SetLastError(0);
    // The names are relative and resolve against the current folder; a missing file and a missing
    // folder on the way give different errors.
    CHECK(!SetFileSecurityW(ZQ_W("zqNoSuchFile.tmp"), DACL_SECURITY_INFORMATION, &descriptor));
    CHECK_EQUAL(GetLastError(), ERROR_FILE_NOT_FOUND);
    SetLastError(0);
    CHECK(!SetFileSecurityW(ZQ_W("zqNoSuchFolder\\file.tmp"), DACL_SECURITY_INFORMATION,
                            &descriptor));
    CHECK_EQUAL(GetLastError(), ERROR_PATH_NOT_FOUND);

    // Made through the C library, so the success case touches a file created without any security
    // call.
    const char *const probe = "zqSecurityProbe.tmp";
    FILE *file = std::fopen(probe, "wb");
    CHECK(file != nullptr);
    if (!file)
        return;
    std::fclose(file);
    CHECK(SetFileSecurityW(ZQ_W("zqSecurityProbe.tmp"), DACL_SECURITY_INFORMATION, &descriptor));
    CHECK(std::remove(probe) == 0);
    CHECK(!fileExists(probe));
}

// Rights set through a handle reach the file it holds; the handle must have been opened with
// WRITE_DAC, which GENERIC_WRITE does not hold.
ZQ_TEST(securityThroughAHandleNeedsWriteDac)
{
    WorldDacl dacl;
    PACL acl = dacl.acl();
    const WCHAR *const name = ZQ_W("zqHandleSecurityProbe.tmp");

    // CREATE_NEW fails if a file of this name is left from an earlier run; GENERIC_WRITE alone is
    // the access under test.
    HANDLE file = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    // SetSecurityInfo returns its error code instead of a BOOL, so the result is compared to a
    // code directly.
    CHECK_EQUAL(SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                acl, nullptr),
                DWORD(ERROR_ACCESS_DENIED));
    CHECK(CloseHandle(file));

    // No sharing was given, so this reopen succeeds only because the first handle was closed.
    file = CreateFileW(name, GENERIC_WRITE | WRITE_DAC, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(SetSecurityInfo(file, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                acl, nullptr),
                DWORD(ERROR_SUCCESS));
    CHECK(CloseHandle(file));
    // Removes the probe so the next run's CREATE_NEW can succeed.
    CHECK(DeleteFileW(name));
}
