// Full access as it reaches the file system, read back from the stand-in: which entries the DACL
// handed to SetFileSecurityW holds, and what the refusals leave alone.
#include "shared/CAccessAttributes.h"
#include "shared/CAccessControlList.h"
#include "shared/accessRights.h"
#include "shared/hostPaths.h"
#include "support/aclBytes.h"
#include "support/fileTree.h"

#include <QFileInfo>
#include <QtTest>

namespace {

// With this set as the domain SID, the domain administrators' entry reads S-1-5-21-7-8-9-512.
const char *const domainSid = "S-1-5-21-7-8-9";
// init maps this share, and drive Z:, onto the FileTree root on the host.
const char *const shareName = R"(\\farm\zq)";

// One entry decoded from a DACL: its type and flags from the first two header bytes, then its mask
// and SID text.
struct AceView
{
    int type;
    int flags;
    DWORD mask;
    QString sid;
};

// The entries of a DACL given as its bytes, each checked to lie within them.
QVector<AceView> entriesOf(const std::vector<BYTE> &dacl)
{
    QVector<AceView> entries;
    // AclSize, at bytes 2–3, must equal the buffer's length; otherwise no entries are returned.
    if (dacl.size() < sizeof(ACL) || wordAt(dacl.data() + 2) != dacl.size())
        return entries;
    size_t offset = sizeof(ACL);
    for (WORD i = 0; i < wordAt(dacl.data() + 4); ++i) {
        // Only the 8 bytes of header and mask are checked to fit before reading; an entry that
        // overruns them empties the whole result, so comparisons against expected lists fail.
        if (offset + 8 > dacl.size())
            return QVector<AceView>();
        const BYTE *ace = dacl.data() + offset;
        entries.append({ ace[0], ace[1], dwordAt(ace + 4), sidText(ace + 8) });
        // The entry's own size, at bytes 2–3 of its header, gives where the next entry starts.
        offset += wordAt(ace + 2);
    }
    return entries;
}

QVector<AceView> entriesOf(const ACL *acl)
{
    const auto *bytes = reinterpret_cast<const BYTE *>(acl);
    // Copies exactly AclSize bytes, so the size check in the byte form always passes here.
    return entriesOf(std::vector<BYTE>(bytes, bytes + acl->AclSize));
}

QStringList sidsOf(const QVector<AceView> &entries)
{
    QStringList sids;
    for (const AceView &entry : entries)
        sids.append(entry.sid);
    return sids;
}

bool allGiveFullInheritedAccess(const QVector<AceView> &entries)
{
    for (const AceView &entry : entries) {
        if (entry.type != ACCESS_ALLOWED_ACE_TYPE || entry.flags != inheritedByFilesAndFolders ||
            entry.mask != fullAccessMask) {
            return false;
        }
    }
    return true;
}

// The last DACL zqStandinSecurity recorded for that path; empty when none was applied.
std::vector<BYTE> appliedDacl(const QString &path)
{
    return zqStandinSecurity::lastAppliedDacl(path.toStdU16String());
}

QString userName()
{
    WCHAR name[256];
    DWORD size = 256;
    return GetUserNameW(name, &size) ? QString::fromUtf16(name) : QString();
}

QString sidTextOf(const QString &name)
{
    const CFixedStringW500 wide(name);
    SidBuffer sid(sidFromAccountName(wide.text()));
    return sidText(sid.get());
}

// Folders of 60 characters below base until the path is at least length characters long.
QString longFolder(const QString &base, int length)
{
    QString path = base;
    for (char folder = 'a'; path.size() < length; ++folder)
        path += QLatin1Char('\\') + QString(60, QLatin1Char(folder));
    return path;
}

} // namespace

class tst_accessRights_standin : public QObject
{
    Q_OBJECT

private slots:
    // Maps the share and Z: onto the tree's root. It removes the domain SID so tests run outside a
    // domain unless they set one. It also forgets recorded DACLs and injected look-up failures, so
    // nothing carries over between tests.
    void init()
    {
        QVERIFY(m_tree.isValid());
        const QByteArray folder = QFile::encodeName(hostPath(m_tree.root()));
        // Entries are given as name=host folder and separated by semicolons.
        qputenv(zqShareMapVariable, QByteArray(shareName) + '=' + folder + ";Z:=" + folder);
        qunsetenv(zqDomainSidVariable);
        zqStandinSecurity::forgetAppliedDacls();
        zqStandinSecurity::clearLookupFailures();
    }

    void cleanup()
    {
        qunsetenv(zqShareMapVariable);
        qunsetenv(zqDomainSidVariable);
        zqStandinSecurity::clearLookupFailures();
    }

    void fullAccessForTheFourAccountsInOrder()
    {
        // With a domain SID set, the domain administrators' entry is added between Administrators
        // and SYSTEM.
        qputenv(zqDomainSidVariable, domainSid);
        QVERIFY(m_tree.makeFolder(QStringLiteral("jobs")));
        const QString path = QString(shareName) + QStringLiteral(R"(\jobs)");

        QVERIFY(setFullAccess(path));
        const QVector<AceView> entries = entriesOf(appliedDacl(path));
        QCOMPARE(sidsOf(entries),
                 QStringList({ "S-1-5-11", "S-1-5-32-544", "S-1-5-21-7-8-9-512", "S-1-5-18" }));
        QVERIFY(allGiveFullInheritedAccess(entries));
    }

    void domainAdministratorMissingOutsideADomain()
    {
        QVERIFY(m_tree.makeFile(QStringLiteral("jobs/render.cmd")));
        CFixedStringW500 path(QString(shareName) + QStringLiteral(R"(\jobs\render.cmd)"));

        QVERIFY(setFullAccessW(path));
        const QVector<AceView> entries = entriesOf(appliedDacl(path.toQString()));
        QCOMPARE(sidsOf(entries), QStringList({ "S-1-5-11", "S-1-5-32-544", "S-1-5-18" }));
        QVERIFY(allGiveFullInheritedAccess(entries));
    }

    // The name of the file leads elsewhere by the time its rights are set: through the handle they
    // still reach the file it holds, and nothing else.
    void fullAccessThroughAHandleReachesTheFileItHolds()
    {
        QVERIFY(m_tree.makeFile(QStringLiteral("jobs/render.cmd")));
        QVERIFY(m_tree.makeFile(QStringLiteral("elsewhere.cmd")));
        const QString path = QString(shareName) + QStringLiteral(R"(\jobs\render.cmd)");
        // Opened with WRITE_DAC so the rights can be changed through the handle, and without
        // following a reparse point at the name.
        const HANDLE file =
                CreateFileW(FileTree::windowsText(path), GENERIC_WRITE | WRITE_DAC, 0, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        QVERIFY(file != INVALID_HANDLE_VALUE);
        const QString hostFile = hostPath(m_tree.path(QStringLiteral("jobs/render.cmd")));
        // After the open, the name is moved away and replaced by a link to another file, so a
        // lookup by name would reach elsewhere.cmd.
        QVERIFY(QFile::rename(hostFile, hostFile + QStringLiteral(".old")));
        QVERIFY(QFile::link(hostPath(m_tree.path(QStringLiteral("elsewhere.cmd"))), hostFile));

        const bool set = setFullAccessOfHandle(file);
        // Closed before any check so a failing check cannot leave the handle open.
        CloseHandle(file);

        QVERIFY(set);
        // The DACL is recorded against the file the handle holds, now at its .old name.
        const QVector<AceView> entries = entriesOf(appliedDacl(path + QStringLiteral(".old")));
        QCOMPARE(sidsOf(entries), QStringList({ "S-1-5-11", "S-1-5-32-544", "S-1-5-18" }));
        QVERIFY(allGiveFullInheritedAccess(entries));
        QVERIFY(appliedDacl(QString(shareName) + QStringLiteral(R"(\elsewhere.cmd)")).empty());
    }

    void handleWithoutTheRightToChangeRightsIsRefused()
    {
        QVERIFY(m_tree.makeFile(QStringLiteral("render.cmd")));
        const QString path = QString(shareName) + QStringLiteral(R"(\render.cmd)");
        // Opened for writing only, without WRITE_DAC.
        const HANDLE file = CreateFileW(FileTree::windowsText(path), GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
        QVERIFY(file != INVALID_HANDLE_VALUE);

        SetLastError(0);
        const bool set = setFullAccessOfHandle(file);
        // Read before CloseHandle, which could change the last error.
        const DWORD error = GetLastError();
        CloseHandle(file);

        QVERIFY(!set);
        QCOMPARE(error, DWORD(ERROR_ACCESS_DENIED));
        QVERIFY(appliedDacl(path).empty());
    }

    void ownerlessDescriptorStillCarriesTheDacl()
    {
        // With the current user's name failing to resolve, the descriptor gets no owner.
        zqStandinSecurity::failLookupOf(userName().toStdU16String(), ERROR_NONE_MAPPED);
        CAccessControlList list;
        list.add(ZQ_W("SYSTEM"));
        CAccessAttributes attributes(list.buildAcl());
        const auto *descriptor =
                static_cast<const SECURITY_DESCRIPTOR *>(attributes.securityDescriptor());
        QVERIFY(!descriptor->Owner);
        QVERIFY(descriptor->Dacl);

        QVERIFY(m_tree.makeFolder(QStringLiteral("jobs")));
        const QString path = QString(shareName) + QStringLiteral(R"(\jobs)");
        QVERIFY(setFullAccess(path));
        // Setting full access still applies all three entries.
        QCOMPARE(entriesOf(appliedDacl(path)).size(), 3);
    }

    // The exact spellings take CreateWellKnownSid and never reach the look-up, which is made to
    // fail for those names; other spellings go to the look-up and fail there.
    void onlyExactSpellingsAreWellKnown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("Administrators") << "Administrators"
                                        << "S-1-5-32-544";
        QTest::newRow("administrators in lower case") << "administrators" << QString();
        QTest::newRow("ADMINISTRATORS in capitals") << "ADMINISTRATORS" << QString();
        QTest::newRow("EveryOne") << "EveryOne"
                                  << "S-1-1-0";
        QTest::newRow("Everyone as Windows spells it") << "Everyone" << QString();
        QTest::newRow("Authenticated Users") << "Authenticated Users"
                                             << "S-1-5-11";
        QTest::newRow("authenticated users in lower case") << "authenticated users" << QString();
        QTest::newRow("Administrators with a trailing space") << "Administrators " << QString();
    }

    void onlyExactSpellingsAreWellKnown()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Both Everyone spellings' rivals and the trailing-space name are made to fail, so only a
        // name that skips the look-up can still resolve.
        for (const char16_t *account :
             { u"Administrators", u"Everyone", u"Authenticated Users", u"Administrators " }) {
            zqStandinSecurity::failLookupOf(account, ERROR_NONE_MAPPED);
        }
        QCOMPARE(sidTextOf(name), expected);
    }

    void otherSpellingsResolveThroughTheLookup()
    {
        QCOMPARE(sidTextOf(QStringLiteral("administrators")), QStringLiteral("S-1-5-32-544"));
        QCOMPARE(sidTextOf(QStringLiteral("Everyone")), QStringLiteral("S-1-1-0"));
    }

    void domainAdministratorIsWellKnownOnlyWhenSpeltExactly()
    {
        qputenv(zqDomainSidVariable, domainSid);
        QCOMPARE(sidTextOf(QStringLiteral("Domain Administrator")),
                 QStringLiteral("S-1-5-21-7-8-9-512"));
        // The lower-case spelling is not well known, and the look-up does not find it either.
        QCOMPARE(sidTextOf(QStringLiteral("domain administrator")), QString());
    }

    void aclSizeMatchesTheBuiltDacl()
    {
        qputenv(zqDomainSidVariable, domainSid);
        CAccessControlList list;
        for (const WCHAR *name : { ZQ_W("Authenticated Users"), ZQ_W("Administrators"),
                                   ZQ_W("Domain Administrator"), ZQ_W("SYSTEM") }) {
            QVERIFY(list.add(name));
        }
        // Authenticated Users 20, Administrators 24, domain administrators 36 (five
        // sub-authorities) and SYSTEM 20, plus the 8-byte header: 108 bytes.
        QCOMPARE(list.aclSize(), DWORD(8 + (8 + 12) + (8 + 16) + (8 + 28) + (8 + 12)));
        const ACL *acl = list.buildAcl();
        QVERIFY(acl);
        QCOMPARE(DWORD(acl->AclSize), list.aclSize());
        QCOMPARE(entriesOf(acl).size(), 4);
    }

    // Inheritance goes only to the entry just added: after a failed addition the last entry is
    // another account's, or, when the first one fails, there is none and GetAce would be asked
    // for entry -1.
    void failedAdditionMarksNoOtherEntry_data()
    {
        QTest::addColumn<int>("failing");
        QTest::addColumn<QStringList>("expectedSids");

        QTest::newRow("first addition fails") << 0 << QStringList({ "S-1-5-32-544", "S-1-5-18" });
        QTest::newRow("middle addition fails") << 1 << QStringList({ "S-1-5-11", "S-1-5-18" });
    }

    void failedAdditionMarksNoOtherEntry()
    {
        QFETCH(int, failing);
        QFETCH(QStringList, expectedSids);

        CAccessControlList list;
        for (const WCHAR *name :
             { ZQ_W("Authenticated Users"), ZQ_W("Administrators"), ZQ_W("SYSTEM") }) {
            QVERIFY(list.add(name));
        }

        // Exactly one addition fails: the first when failing is 0, the second when it is 1. The
        // additions after it succeed.
        zqStandinSecurity::failAceAdditionAfter(failing, ERROR_ALLOTTED_SPACE_EXCEEDED);
        // Cleared so the error read at the end can only be the injected one.
        SetLastError(0);
        const ACL *acl = list.buildAcl();
        QVERIFY(acl);
        const QVector<AceView> entries = entriesOf(acl);
        QCOMPARE(sidsOf(entries), expectedSids);
        QVERIFY(allGiveFullInheritedAccess(entries));
        // GetAce was not asked about an entry that is not there.
        QCOMPARE(GetLastError(), DWORD(ERROR_ALLOTTED_SPACE_EXCEEDED));
    }

    void shareRootIsLeftAlone_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("share root without backslash") << R"(\\farm\zq)";
        QTest::newRow("share root with backslash") << R"(\\farm\zq\)";
        QTest::newRow("share root written with slashes") << "//farm/zq";
    }

    void shareRootIsLeftAlone()
    {
        QFETCH(QString, path);
        const QString rootHost = hostPath(m_tree.root());
        // The host folder's permissions are read before, to show the refusal left them untouched.
        const QFile::Permissions before = QFileInfo(rootHost).permissions();
        CFixedStringW500 fixed(path);

        SetLastError(0);
        QVERIFY(!setFullAccessUnlessShareRoot(fixed));
        QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        QCOMPARE(fixed.toQString(), path);
        // No DACL is recorded for the share root.
        QVERIFY(appliedDacl(QString(shareName)).empty());
        QCOMPARE(QFileInfo(rootHost).permissions(), before);
    }

    void belowTheShareRootIsNotRefused()
    {
        QVERIFY(m_tree.makeFolder(QStringLiteral("sub")));
        CFixedStringW500 path(QString(shareName) + QStringLiteral(R"(\sub)"));
        QVERIFY(setFullAccessUnlessShareRoot(path));
        QCOMPARE(entriesOf(appliedDacl(path.toQString())).size(), 3);
    }

    void longPathGoesThroughTheLongForm_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("longForm");
        QTest::newRow("network path") << QString(shareName) << R"(\\?\UNC\farm\zq)";
        QTest::newRow("drive path") << "Z:"
                                    << R"(\\?\Z:)";
    }

    void longPathGoesThroughTheLongForm()
    {
        QFETCH(QString, base);
        QFETCH(QString, longForm);
        const QString path = longFolder(base, 250);
        const QString below = path.mid(base.size() + 1);
        QVERIFY(path.size() >= 250);
        QVERIFY(m_tree.makeFolder(below));

        CFixedStringW500 fixed(path);
        QVERIFY(setFullAccessW(fixed));
        // The buffer is rewritten to the long form: \\farm\zq becomes \\?\UNC\farm\zq, and Z:
        // becomes \\?\Z:, followed by the same folders.
        QCOMPARE(fixed.toQString(), longForm + QLatin1Char('\\') + below);
        QCOMPARE(entriesOf(appliedDacl(path)).size(), 3);
        // The applied DACL shows up on the host folder as write permission for others.
        QVERIFY(QFileInfo(hostPath(m_tree.path(below))).permissions() & QFile::WriteOther);
    }

    // The long form of the file's path would end at its folder's name: the folder keeps its
    // rights.
    void cutPathLeavesTheFolderAlone()
    {
        const QString folder = m_tree.pathOfLength(496, QLatin1Char('j'));
        const QString file = folder + QStringLiteral("\\job");
        QCOMPARE(file.size(), 500);
        QVERIFY(m_tree.makeFile(m_tree.relativeName(file)));
        // The folder is limited to its owner first, so full access applied to it by mistake would
        // show as WriteOther below.
        QVERIFY(QFile::setPermissions(hostPath(folder),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

        CFixedStringW500 fixed(file);
        SetLastError(0);
        QVERIFY(!setFullAccessW(fixed));
        QCOMPARE(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
        QVERIFY(appliedDacl(folder).empty());
        QVERIFY(appliedDacl(file).empty());
        QCOMPARE(QFileInfo(hostPath(folder)).permissions() & QFile::WriteOther,
                 QFile::Permissions());
    }

    void missingPathFails_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("error");
        QTest::newRow("missing file") << R"(\\farm\zq\missing.cmd)" << int(ERROR_FILE_NOT_FOUND);
        QTest::newRow("missing folder on the way")
                << R"(\\farm\zq\gone\missing.cmd)" << int(ERROR_PATH_NOT_FOUND);
        // A share absent from the map gives ERROR_BAD_NETPATH rather than a not-found error.
        QTest::newRow("unknown share") << R"(\\zqNowhere7\share\x.cmd)" << int(ERROR_BAD_NETPATH);
    }

    void missingPathFails()
    {
        QFETCH(QString, path);
        QFETCH(int, error);
        SetLastError(0);
        QVERIFY(!setFullAccess(path));
        QCOMPARE(GetLastError(), DWORD(error));
        QVERIFY(appliedDacl(path).empty());
    }

private:
    // One tree serves every test of this object; init maps it afresh before each test.
    FileTree m_tree;
};

QTEST_APPLESS_MAIN(tst_accessRights_standin)
#include "tst_accessRights_standin.moc"
