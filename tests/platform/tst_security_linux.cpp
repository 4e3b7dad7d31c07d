// The stand-in's security calls where they meet the host: its machine's accounts and domain, what
// applying a DACL does to mode bits, the read-back of applied DACLs and the fault hooks. Built only
// where the stand-in is.
#include "platform/standin/text.h"
#include "platform/win32.h"
#include "sidBytes.h"
#include "testHarness.h"
#include "variableOverride.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ftw.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using ZqStandin::utf16FromUtf8;

// Resolves a name on the local machine into exact SID bytes. The buffer starts at
// SECURITY_MAX_SID_SIZE and is cut to the size LookupAccountNameW reports, so results compare byte
// for byte with sidBytes. On failure it returns an empty Bytes and leaves the last error as the
// call set it, for the caller to check.
Bytes lookUp(const std::u16string &name, std::u16string *domain = nullptr)
{
    Bytes sid(SECURITY_MAX_SID_SIZE);
    DWORD sidSize = SECURITY_MAX_SID_SIZE;
    WCHAR domainName[256];
    DWORD domainSize = 256;
    SID_NAME_USE use;
    if (!LookupAccountNameW(nullptr, name.c_str(), sid.data(), &sidSize, domainName, &domainSize,
                            &use)) {
        return Bytes();
    }
    sid.resize(sidSize);
    // The domain is copied out only when a caller asks for it.
    if (domain)
        *domain = domainName;
    return sid;
}

// nftw callback that deletes each entry it is handed; a non-zero result from remove stops the
// walk.
int removeEntry(const char *path, const struct stat *, int, FTW *)
{
    return remove(path);
}

// A folder under /tmp with one file in it, gone again when the test ends.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array.
        char pattern[] = "/tmp/zqSecurityXXXXXX";
        const char *made = mkdtemp(pattern);
        m_root = made ? made : "";
        FILE *file = fopen(filePath().c_str(), "w");
        if (file)
            fclose(file);
        // Modes are set outright instead of being left to the umask, so tests can compare exact
        // bits: the folder starts at 0700 and its file at 0600.
        chmod(m_root.c_str(), 0700);
        chmod(filePath().c_str(), 0600);
    }

    ~ScratchFolder()
    {
        // FTW_DEPTH visits a folder's entries before the folder, so each folder is empty when
        // removed. FTW_PHYS removes a symbolic link itself instead of following it.
        if (!m_root.empty())
            nftw(m_root.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    const std::string &root() const { return m_root; }
    std::string filePath() const { return m_root + "/file.txt"; }

private:
    std::string m_root;
};

std::u16string windowsForm(const std::string &hostPath)
{
    return ZqStandin::windowsFormFromHost(hostPath);
}

mode_t modeOf(const std::string &hostPath)
{
    struct stat status;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits, so a
    // plain rw-r--r-- file reads 0644. A path stat cannot reach gives 0.
    return stat(hostPath.c_str(), &status) == 0 ? (status.st_mode & 07777) : 0;
}

// A DACL of one entry for Everyone, of the given kind, in a buffer that outlives the descriptor.
struct OneEntryDescriptor
{
    // The ACL fills the 32-byte aclBuffer: 8 bytes of header plus one 20-byte entry (4 header, 4
    // mask, 12-byte SID with one sub-authority) leaves 4 bytes to spare.
    explicit OneEntryDescriptor(bool allow)
    {
        sid = wellKnownSid(WinWorldSid);
        auto *acl = reinterpret_cast<PACL>(aclBuffer);
        InitializeAcl(acl, sizeof aclBuffer, ACL_REVISION);
        if (allow)
            AddAccessAllowedAce(acl, ACL_REVISION, fullAccess, sid.data());
        else
            AddAccessDeniedAce(acl, ACL_REVISION, fullAccess, sid.data());
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        // The descriptor refers to aclBuffer itself, so later edits to the ACL, such as a changed
        // AceCount, are seen through it.
        SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE);
    }

    // Returns all 32 bytes, unused tail included, since InitializeAcl set the ACL's size to the
    // whole buffer; the read-back is compared against this.
    Bytes aclBytes() const
    {
        const auto *bytes = reinterpret_cast<const BYTE *>(aclBuffer);
        return Bytes(bytes, bytes + sizeof aclBuffer);
    }

    Bytes sid;
    DWORD aclBuffer[8];
    SECURITY_DESCRIPTOR descriptor;
};

} // namespace

// Windows asks for a DWORD-aligned length; Wine takes any length, so this lives here.
ZQ_TEST(unalignedAclLengthIsRefused)
{
    // 30 is two bytes short of a multiple of four; 32 fills the buffer exactly and is taken.
    DWORD buffer[8];
    SetLastError(0);
    CHECK(!InitializeAcl(reinterpret_cast<PACL>(buffer), 30, ACL_REVISION));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    CHECK(InitializeAcl(reinterpret_cast<PACL>(buffer), 32, ACL_REVISION));
}

ZQ_TEST(machineIsInNoDomainByDefault)
{
    // With no domain SID set, a domain-relative SID cannot be built at all. The call fails as a
    // bad parameter before it reports a size, so size stays 0 and the caller is not told to grow a
    // buffer.
    VariableOverride domain(zqDomainSidVariable, nullptr);
    DWORD size = 0;
    SetLastError(0);
    CHECK(!CreateWellKnownSid(WinAccountDomainAdminsSid, nullptr, nullptr, &size));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    CHECK_EQUAL(size, DWORD(0));
}

ZQ_TEST(domainSidVariablePutsTheMachineInADomain)
{
    VariableOverride domain(zqDomainSidVariable, "S-1-5-21-7-8-9");
    DWORD size = 0;
    SetLastError(0);
    CHECK(!CreateWellKnownSid(WinAccountDomainAdminsSid, nullptr, nullptr, &size));
    CHECK_EQUAL(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A null buffer asks for the size. The SID holds the domain's values 21, 7, 8, 9 plus the
    // group's id, five sub-authorities, so 8 header bytes and 4 per sub-authority give 8 + 5 * 4 =
    // 28.
    CHECK_EQUAL(size, DWORD(28));
    CHECK(wellKnownSid(WinAccountDomainAdminsSid) == sidBytes(5, { 21, 7, 8, 9, 512 }));
    CHECK(wellKnownSid(WinAccountDomainUsersSid) == sidBytes(5, { 21, 7, 8, 9, 513 }));
}

ZQ_TEST(malformedDomainSidMeansNoDomain)
{
    // Each text breaks the form differently: a non-digit part, revision 2, no sub-authority, no S-
    // prefix, fifteen sub-authorities, and a value one past the 32-bit range.
    for (const char *text : { "S-1-5-21-7-x-9", "S-2-5-21", "S-1-5", "21-7-8-9",
                              "S-1-5-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15", "S-1-5-4294967296" }) {
        // The override lasts one pass of the loop, so each text is judged on its own.
        VariableOverride domain(zqDomainSidVariable, text);
        SetLastError(0);
        CHECK(wellKnownSid(WinAccountDomainAdminsSid).empty());
        CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

ZQ_TEST(currentUserIsTheEffectiveUser)
{
    const passwd *entry = getpwuid(geteuid());
    if (!CHECK(entry != nullptr))
        return;
    // 257 units hold a 256-unit name and its terminator; size goes in as the buffer length.
    WCHAR name[257];
    DWORD size = 257;
    CHECK(GetUserNameW(name, &size));
    CHECK(std::u16string(name) == utf16FromUtf8(entry->pw_name));

    std::u16string domain;
    CHECK(lookUp(name, &domain) == sidBytes(5, { 21, 1177238915, 682003330, 1801674531, 1000 }));
    char host[256] = {};
    // The buffer is zeroed and gethostname gets one byte less, so even a cut name ends in a 0.
    gethostname(host, sizeof host - 1);
    // Host name up to its first dot, cut to 15 characters, upper-cased in ASCII only: myhost.lan
    // becomes MYHOST. With no dot, find gives npos and the whole name is kept.
    std::string expected = std::string(host).substr(0, std::string(host).find('.')).substr(0, 15);
    for (char &c : expected)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 0x20 : c);
    CHECK(domain == utf16FromUtf8(expected));
}

ZQ_TEST(qualifiedNamesNeedTheirOwnDomain)
{
    // The domain part matches regardless of case.
    CHECK(lookUp(u"builtin\\ADMINISTRATORS") == sidBytes(5, { 32, 544 }));
    SetLastError(0);
    // SYSTEM resolves unqualified but not inside BUILTIN, so a qualified name must carry the
    // domain the account belongs to.
    CHECK(lookUp(u"BUILTIN\\SYSTEM").empty());
    CHECK_EQUAL(GetLastError(), ERROR_NONE_MAPPED);
}

ZQ_TEST(lookupAnswersOnlyTheLocalSystem)
{
    Bytes sid(SECURITY_MAX_SID_SIZE);
    DWORD sidSize = SECURITY_MAX_SID_SIZE;
    WCHAR domain[256];
    DWORD domainSize = 256;
    SID_NAME_USE use;
    SetLastError(0);
    // A named remote machine is refused as unreachable; an empty machine name means the local
    // system, as null does.
    CHECK(!LookupAccountNameW(u"\\\\zqOtherMachine7", u"SYSTEM", sid.data(), &sidSize, domain,
                              &domainSize, &use));
    CHECK_EQUAL(GetLastError(), RPC_S_SERVER_UNAVAILABLE);
    CHECK(LookupAccountNameW(u"", u"SYSTEM", sid.data(), &sidSize, domain, &domainSize, &use));
}

ZQ_TEST(lookupFailureHookFailsThatNameOnly)
{
    // The hook matches names regardless of case, set for Everyone and firing for EVERYONE, and
    // leaves every other name alone.
    zqStandinSecurity::failLookupOf(u"Everyone", ERROR_NONE_MAPPED);
    SetLastError(0);
    CHECK(lookUp(u"EVERYONE").empty());
    CHECK_EQUAL(GetLastError(), ERROR_NONE_MAPPED);
    CHECK(lookUp(u"SYSTEM") == sidBytes(5, { 18 }));
    zqStandinSecurity::clearLookupFailures();
    CHECK(lookUp(u"Everyone") == sidBytes(1, { 0 }));
}

ZQ_TEST(aceFailureHookFailsOneAddition)
{
    Bytes world = wellKnownSid(WinWorldSid);
    // 128 bytes: the 8-byte header plus three 20-byte entries fit.
    DWORD buffer[32];
    auto *acl = reinterpret_cast<PACL>(buffer);
    CHECK(InitializeAcl(acl, sizeof buffer, ACL_REVISION));
    // With a count of 1 the first addition passes, the second fails with the given code and leaves
    // AceCount at 1, and later additions succeed again.
    zqStandinSecurity::failAceAdditionAfter(1, ERROR_ALLOTTED_SPACE_EXCEEDED);
    CHECK(AddAccessAllowedAce(acl, ACL_REVISION, fullAccess, world.data()));
    SetLastError(0);
    CHECK(!AddAccessDeniedAce(acl, ACL_REVISION, fullAccess, world.data()));
    CHECK_EQUAL(GetLastError(), ERROR_ALLOTTED_SPACE_EXCEEDED);
    CHECK_EQUAL(acl->AceCount, WORD(1));
    CHECK(AddAccessDeniedAce(acl, ACL_REVISION, fullAccess, world.data()));
    CHECK(AddAccessAllowedAce(acl, ACL_REVISION, fullAccess, world.data()));
    CHECK_EQUAL(acl->AceCount, WORD(3));
}

ZQ_TEST(grantingDaclOpensFilesAndFoldersToEveryone)
{
    ScratchFolder scratch;
    OneEntryDescriptor allow(true);
    // Forgetting recorded DACLs first keeps a record left by an earlier test from answering this
    // one.
    zqStandinSecurity::forgetAppliedDacls();

    CHECK(SetFileSecurityW(windowsForm(scratch.filePath()).c_str(), DACL_SECURITY_INFORMATION,
                           &allow.descriptor));
    CHECK(SetFileSecurityW(windowsForm(scratch.root()).c_str(), DACL_SECURITY_INFORMATION,
                           &allow.descriptor));
    // Full access for Everyone opens read and write to all; the execute bits are added only on the
    // folder, 0666 against 0777.
    CHECK_EQUAL(modeOf(scratch.filePath()), mode_t(0666));
    CHECK_EQUAL(modeOf(scratch.root()), mode_t(0777));
}

ZQ_TEST(appliedDaclIsReadBackByEitherPathForm)
{
    ScratchFolder scratch;
    OneEntryDescriptor allow(true);
    zqStandinSecurity::forgetAppliedDacls();
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(scratch.filePath())).empty());

    CHECK(SetFileSecurityW(windowsForm(scratch.filePath()).c_str(), DACL_SECURITY_INFORMATION,
                           &allow.descriptor));
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(scratch.filePath())) ==
          allow.aclBytes());
    // The record is found both under the host path and under the \\?\Z: form of the Windows path;
    // the folder, which got no DACL, has none.
    CHECK(zqStandinSecurity::lastAppliedDacl(u"\\\\?\\Z:" + windowsForm(scratch.filePath())) ==
          allow.aclBytes());
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(scratch.root())).empty());

    zqStandinSecurity::forgetAppliedDacls();
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(scratch.filePath())).empty());
}

ZQ_TEST(denyingDaclChangesNoModeBits)
{
    ScratchFolder scratch;
    OneEntryDescriptor deny(false);
    CHECK(SetFileSecurityW(windowsForm(scratch.filePath()).c_str(), DACL_SECURITY_INFORMATION,
                           &deny.descriptor));
    // A deny entry leaves the 0600 from ScratchFolder in place, yet the DACL is still recorded
    // byte for byte.
    CHECK_EQUAL(modeOf(scratch.filePath()), mode_t(0600));
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(scratch.filePath())) == deny.aclBytes());
}

ZQ_TEST(onlyDaclInformationIsApplied)
{
    ScratchFolder scratch;
    OneEntryDescriptor allow(true);
    zqStandinSecurity::forgetAppliedDacls();
    // Only owner information is asked for, so the DACL in the descriptor neither changes the mode
    // nor is recorded.
    CHECK(SetFileSecurityW(windowsForm(scratch.filePath()).c_str(), OWNER_SECURITY_INFORMATION,
                           &allow.descriptor));
    CHECK_EQUAL(modeOf(scratch.filePath()), mode_t(0600));
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(scratch.filePath())).empty());
}

ZQ_TEST(fileSecurityOnAnUnmappedShareFails)
{
    OneEntryDescriptor allow(true);
    SetLastError(0);
    // A UNC share that maps to no host path fails as a bad network path.
    CHECK(!SetFileSecurityW(u"\\\\zqNowhere7\\share\\x", DACL_SECURITY_INFORMATION,
                            &allow.descriptor));
    CHECK_EQUAL(GetLastError(), ERROR_BAD_NETPATH);
}

ZQ_TEST(fileSecurityRefusesABrokenDescriptor)
{
    ScratchFolder scratch;
    const std::u16string path = windowsForm(scratch.filePath());
    OneEntryDescriptor allow(true);

    auto *acl = reinterpret_cast<PACL>(allow.aclBuffer);
    acl->AceCount = 9; // entries that would run past the end of the ACL
    SetLastError(0);
    CHECK(!SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, &allow.descriptor));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_ACL);

    // The ACL is still broken here, yet the error names the revision: a descriptor revision other
    // than SECURITY_DESCRIPTOR_REVISION is caught before the DACL is looked at.
    allow.descriptor.Revision = 2;
    SetLastError(0);
    CHECK(!SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, &allow.descriptor));
    CHECK_EQUAL(GetLastError(), ERROR_UNKNOWN_REVISION);
    // Neither refused call changed the mode.
    CHECK_EQUAL(modeOf(scratch.filePath()), mode_t(0600));
}

namespace {

// WRITE_DAC is what SetSecurityInfo needs, and every share mode is given so the file can be
// renamed while open; flags lets a caller open a link itself.
HANDLE openToSecure(const std::string &hostPath, DWORD flags = 0)
{
    return CreateFileW(windowsForm(hostPath).c_str(), GENERIC_READ | WRITE_DAC,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

// Passes the ACL straight to SetSecurityInfo without the descriptor and returns its error code,
// ERROR_SUCCESS or the failure, rather than a BOOL with a last error.
DWORD setDaclOf(HANDLE file, OneEntryDescriptor &descriptor,
                SECURITY_INFORMATION information = DACL_SECURITY_INFORMATION)
{
    return SetSecurityInfo(file, SE_FILE_OBJECT, information, nullptr, nullptr,
                           reinterpret_cast<PACL>(descriptor.aclBuffer), nullptr);
}

} // namespace

// The handle holds the file wherever it has gone since it was opened.
ZQ_TEST(handleSecurityReachesTheFileTheHandleHolds)
{
    ScratchFolder scratch;
    OneEntryDescriptor allow(true);
    zqStandinSecurity::forgetAppliedDacls();
    const std::string moved = scratch.root() + "/moved.txt";
    const HANDLE file = openToSecure(scratch.filePath());
    CHECK(file != INVALID_HANDLE_VALUE);
    // The rename comes after the open, so a handle that went back to its path would miss the file.
    CHECK(rename(scratch.filePath().c_str(), moved.c_str()) == 0);

    CHECK_EQUAL(setDaclOf(file, allow), DWORD(ERROR_SUCCESS));
    CHECK(CloseHandle(file));
    CHECK_EQUAL(modeOf(moved), mode_t(0666));
    // The record sits under the moved path, not the one the handle was opened by.
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(moved)) == allow.aclBytes());
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(scratch.filePath())).empty());
}

ZQ_TEST(handleSecurityOfALinkLeavesWhatItLeadsTo)
{
    ScratchFolder scratch;
    OneEntryDescriptor allow(true);
    zqStandinSecurity::forgetAppliedDacls();
    const std::string link = scratch.root() + "/link.txt";
    CHECK(symlink(scratch.filePath().c_str(), link.c_str()) == 0);
    const HANDLE file = openToSecure(link, FILE_FLAG_OPEN_REPARSE_POINT);
    CHECK(file != INVALID_HANDLE_VALUE);

    CHECK_EQUAL(setDaclOf(file, allow), DWORD(ERROR_SUCCESS));
    CHECK(CloseHandle(file));
    // The target keeps 0600 and gets no record, so the DACL reached the link alone.
    CHECK_EQUAL(modeOf(scratch.filePath()), mode_t(0600));
    CHECK(zqStandinSecurity::lastAppliedDacl(utf16FromUtf8(scratch.filePath())).empty());
}

ZQ_TEST(handleSecurityRefusesWhatWindowsRefuses)
{
    ScratchFolder scratch;
    OneEntryDescriptor allow(true);
    const HANDLE file = openToSecure(scratch.filePath());
    // Owner and SACL cannot be set through this handle; both come back as ERROR_ACCESS_DENIED.
    CHECK_EQUAL(setDaclOf(file, allow, OWNER_SECURITY_INFORMATION), DWORD(ERROR_ACCESS_DENIED));
    CHECK_EQUAL(setDaclOf(file, allow, SACL_SECURITY_INFORMATION), DWORD(ERROR_ACCESS_DENIED));
    CHECK_EQUAL(SetSecurityInfo(file, SE_UNKNOWN_OBJECT_TYPE, DACL_SECURITY_INFORMATION, nullptr,
                                nullptr, nullptr, nullptr),
                DWORD(ERROR_INVALID_PARAMETER));
    auto *acl = reinterpret_cast<PACL>(allow.aclBuffer);
    acl->AceCount = 9; // entries that would run past the end of the ACL
    CHECK_EQUAL(setDaclOf(file, allow), DWORD(ERROR_INVALID_ACL));
    CHECK(CloseHandle(file));
    // The closed handle still gives ERROR_INVALID_ACL, so the ACL is checked before the handle;
    // only with AceCount back at 1 does the closed handle show.
    CHECK_EQUAL(setDaclOf(file, allow), DWORD(ERROR_INVALID_ACL));
    acl->AceCount = 1;
    CHECK_EQUAL(setDaclOf(file, allow), DWORD(ERROR_INVALID_HANDLE));
    CHECK_EQUAL(modeOf(scratch.filePath()), mode_t(0600));
}
