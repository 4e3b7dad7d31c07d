/*
 * Tests the access-rights helpers: resolving account names to SIDs, building a DACL of
 * full-access, inherited entries with CAccessControlList, wrapping it in a security descriptor
 * owned by the current user with CAccessAttributes, and setting full access on paths. The path
 * tests check which paths are refused: every spelling of a share's root, paths whose long form
 * would be cut short, and missing paths, each with its own last error. Before each refusal the
 * last error is cleared, so the code checked must come from the call under test. File-system tests
 * use QTemporaryDir or FileTree paths converted to Windows separators; the reachable-share test
 * needs TestShare.
 */
#include "shared/CAccessAttributes.h"
#include "shared/CAccessControlList.h"
#include "shared/accessRights.h"
#include "shared/paths.h"
#include "support/aclBytes.h"
#include "support/fileTree.h"
#include "support/testShare.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An account that does not resolve gives an empty string, as the unknown-account row expects.
QString sidTextOf(const WCHAR *name)
{
    SidBuffer sid(sidFromAccountName(name));
    return sidText(sid.get());
}

QString currentUserSidText()
{
    WCHAR name[256];
    DWORD size = 256;
    // size is in characters; if GetUserNameW fails the result is empty, which
    // attributesCarryTheDaclAndTheCurrentUser checks against.
    return GetUserNameW(name, &size) ? sidTextOf(name) : QString();
}

QString toSlashes(QString path)
{
    return path.replace(QLatin1Char('\\'), QLatin1Char('/'));
}

// The same text as a Windows path, for the calls that take one.
QString windowsPath(const QString &path)
{
    return toWindowsSeparators(path);
}

} // namespace

class tst_accessRights : public QObject
{
    Q_OBJECT

private slots:
    // The first three rows name accounts by their exact well-known spelling; the others, including
    // the lower-case one, must resolve through the account look-up.
    void sidFromAccountName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");

        QTest::newRow("well-known administrators") << "Administrators"
                                                   << "S-1-5-32-544";
        QTest::newRow("well-known everyone") << "EveryOne"
                                             << "S-1-1-0";
        QTest::newRow("well-known authenticated users") << "Authenticated Users"
                                                        << "S-1-5-11";
        QTest::newRow("system through the look-up") << "SYSTEM"
                                                    << "S-1-5-18";
        QTest::newRow("administrators in lower case through the look-up") << "administrators"
                                                                          << "S-1-5-32-544";
        QTest::newRow("unknown account") << "No Such Account zq7" << QString();
    }

    void sidFromAccountName()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // Converted to a fixed wide string because sidFromAccountName takes a WCHAR pointer.
        const CFixedStringW500 wide(name);
        QCOMPARE(sidTextOf(wide.text()), expected);
    }

    void sidFromNoName() { QVERIFY(!::sidFromAccountName(nullptr)); }

    // The empty list holds only the 8-byte ACL header. Each entry adds 8 bytes for its header and
    // mask, plus its SID of 8 bytes and 4 per sub-authority. Authenticated Users (one
    // sub-authority) takes 8 + 12, giving 28; Administrators (two) takes 8 + 16, giving 52. The
    // failed additions leave 52, and SYSTEM then brings it to 72.
    void aclSizeGrowsByEachEntryAndItsSid()
    {
        CAccessControlList list;
        QCOMPARE(list.aclSize(), DWORD(8));
        QVERIFY(list.add(ZQ_W("Authenticated Users")));
        QCOMPARE(list.aclSize(), DWORD(8 + 8 + 12));
        QVERIFY(list.add(ZQ_W("Administrators")));
        QCOMPARE(list.aclSize(), DWORD(28 + 8 + 16));
        QVERIFY(!list.add(nullptr));
        QVERIFY(!list.add(ZQ_W("No Such Account zq7")));
        QCOMPARE(list.aclSize(), DWORD(52));
        QVERIFY(list.add(ZQ_W("SYSTEM")));
        QCOMPARE(list.aclSize(), DWORD(52 + 8 + 12));
    }

    void builtAclHoldsEveryEntryInOrderAndFillsItsSize()
    {
        CAccessControlList list;
        list.add(ZQ_W("Authenticated Users"));
        list.add(ZQ_W("Administrators"));
        list.add(ZQ_W("SYSTEM"));
        list.buildAcl();
        ACL *acl = list.buildAcl(); // a second build replaces the first
        QVERIFY(acl);
        QCOMPARE(DWORD(acl->AclSize), list.aclSize());
        QCOMPARE(int(acl->AceCount), 3);

        const QStringList expectedSids = { "S-1-5-11", "S-1-5-32-544", "S-1-5-18" };
        // Walks the raw bytes alongside GetAce: each entry must start where the previous one
        // ended, with its size at bytes 2–3 of its header, the mask at byte 4 and the SID at byte
        // 8.
        const auto *bytes = reinterpret_cast<const BYTE *>(acl);
        DWORD offset = sizeof(ACL);
        for (int i = 0; i < 3; ++i) {
            void *ace = nullptr;
            QVERIFY(GetAce(acl, DWORD(i), &ace));
            QCOMPARE(static_cast<const BYTE *>(ace), bytes + offset);
            const auto *header = static_cast<const ACE_HEADER *>(ace);
            QCOMPARE(int(header->AceType), int(ACCESS_ALLOWED_ACE_TYPE));
            QCOMPARE(int(header->AceFlags), int(inheritedByFilesAndFolders));
            QCOMPARE(dwordAt(bytes + offset + 4), fullAccessMask);
            QCOMPARE(sidText(bytes + offset + 8), expectedSids.at(i));
            offset += wordAt(bytes + offset + 2);
        }
        // Ending exactly at aclSize() shows the entries fill the ACL with no gap or spare room.
        QCOMPARE(offset, list.aclSize());
    }

    void attributesCarryTheDaclAndTheCurrentUser()
    {
        CAccessControlList list;
        list.add(ZQ_W("SYSTEM"));
        ACL *dacl = list.buildAcl();
        CAccessAttributes attributes(dacl);

        const SECURITY_ATTRIBUTES &security = attributes.securityAttributes();
        // 24 is sizeof(SECURITY_ATTRIBUTES) with 8-byte pointers.
        QCOMPARE(int(security.nLength), 24);
        QCOMPARE(security.lpSecurityDescriptor, attributes.securityDescriptor());
        QCOMPARE(security.bInheritHandle, FALSE);

        const auto *descriptor =
                static_cast<const SECURITY_DESCRIPTOR *>(attributes.securityDescriptor());
        QCOMPARE(int(descriptor->Revision), 1);
        QCOMPARE(int(descriptor->Control), int(SE_DACL_PRESENT) | 0x0500);
        QCOMPARE(descriptor->Dacl, dacl);
        QVERIFY(!descriptor->Group);
        QVERIFY(!descriptor->Sacl);
        // Guards the next comparison, which would otherwise pass with two empty strings.
        QVERIFY(!currentUserSidText().isEmpty());
        QCOMPARE(sidText(descriptor->Owner), currentUserSidText());
    }

    void shareRootIsRefused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("share root without backslash") << R"(\\zqNowhere7\share)";
        QTest::newRow("share root with backslash") << R"(\\zqNowhere7\share\)";
        QTest::newRow("share root written with slashes") << "//zqNowhere7/share/";
        QTest::newRow("share root in the long UNC form") << R"(\\?\UNC\zqNowhere7\share\)";
        QTest::newRow("share root as its current folder") << R"(\\zqNowhere7\share\.\)";
        QTest::newRow("share root with a doubled separator") << R"(\\zqNowhere7\share\\)";
        QTest::newRow("share root by way of a folder") << R"(\\zqNowhere7\share\sub\..\)";
    }

    void shareRootIsRefused()
    {
        QFETCH(QString, path);
        CFixedStringW500 fixed(path);
        SetLastError(0);
        QVERIFY(!setFullAccessUnlessShareRoot(fixed));
        QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
        // A refusal leaves the caller's buffer as it was; no long form is written back.
        QCOMPARE(fixed.toQString(), path);
    }

    // The same spellings of the root of a share that exists, so that only the refusal keeps its
    // rights as they are.
    void rootOfAReachableShareIsRefused_data() { shareRootIsRefused_data(); }

    void rootOfAReachableShareIsRefused()
    {
        QFETCH(QString, path);
        TestShare share;
        QVERIFY2(share.isReachable(), TestShare::unreachableText());
        // Drops the leading two separators of the share's name, since every row already carries
        // its own.
        const QString name = TestShare::name().mid(2);
        // Both the backslash and the slash spelling of the placeholder are replaced, so every row,
        // including the long UNC form, names the real share.
        path.replace(QStringLiteral(R"(zqNowhere7\share)"), name);
        path.replace(QStringLiteral("zqNowhere7/share"), toSlashes(name));
        CFixedStringW500 fixed(path);
        SetLastError(0);
        QVERIFY(!setFullAccessUnlessShareRoot(fixed));
        QCOMPARE(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    }

    void fullAccessOnAFolderAndAFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("job.cmd"));
        QFile created(file);
        QVERIFY(created.open(QIODevice::WriteOnly));
        created.close();

        // The folder goes through the QString form; the file goes through the fixed-buffer form,
        // whose text stays the same because this path is short.
        QVERIFY(setFullAccess(windowsPath(dir.path())));
        CFixedStringW500 filePath(windowsPath(file));
        QVERIFY(setFullAccessUnlessShareRoot(filePath));
        QCOMPARE(filePath.toQString(), windowsPath(file));
    }

    void missingPathFails()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SetLastError(0);
        // A missing file and a missing folder on the way give different errors.
        QVERIFY(!setFullAccess(windowsPath(dir.filePath(QStringLiteral("missing.cmd")))));
        QCOMPARE(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));
        CFixedStringW500 path(windowsPath(dir.filePath(QStringLiteral("gone/missing.cmd"))));
        SetLastError(0);
        QVERIFY(!setFullAccessW(path));
        QCOMPARE(GetLastError(), DWORD(ERROR_PATH_NOT_FOUND));
    }

    void cutPathsAreRefused_data()
    {
        QTest::addColumn<int>("length");

        // The long form of a path of 497 to 500 characters would lose its end behind the prefix,
        // a longer path already its conversion; either cut names the file of 496 characters.
        QTest::newRow("497 characters, cut by the prefix") << 497;
        QTest::newRow("500 characters, cut by the prefix") << 500;
        QTest::newRow("501 characters, cut by the conversion") << 501;
        QTest::newRow("700 characters") << 700;
    }

    // A real file is made at exactly 496 characters, and the tested path extends it with more
    // 'f's, so a path cut short would name an existing file instead of failing to find one. For
    // length 500 the path is that file's path plus four more characters.
    void cutPathsAreRefused()
    {
        QFETCH(int, length);
        FileTree tree;
        QVERIFY(tree.isValid());
        const QString cutFile = tree.pathOfLength(496, QLatin1Char('f'));
        const QString path = cutFile + QString(length - cutFile.size(), QLatin1Char('f'));
        QVERIFY(tree.makeFile(tree.relativeName(cutFile), "the other file"));

        SetLastError(0);
        QVERIFY(!setFullAccess(path));
        QCOMPARE(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
        // A path longer than the fixed buffer can hold is only tried through the QString form.
        if (length > CFixedStringW500::capacity)
            return;
        CFixedStringW500 fixed(path);
        SetLastError(0);
        QVERIFY(!setFullAccessW(fixed));
        QCOMPARE(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
        // The refused call must not have rewritten the buffer into its long form.
        QCOMPARE(fixed.toQString(), path);
        SetLastError(0);
        QVERIFY(!setFullAccessUnlessShareRoot(fixed));
        QCOMPARE(GetLastError(), DWORD(ERROR_FILENAME_EXCED_RANGE));
    }

    void executableRightsAreNothingToDo()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString file = dir.filePath(QStringLiteral("render.sh"));
        QFile created(file);
        QVERIFY(created.open(QIODevice::WriteOnly));
        created.close();
        const QFile::Permissions before = QFileInfo(file).permissions();

        // Both calls return empty text and leave the file's permissions as they were, even for a
        // share that cannot be reached.
        QCOMPARE(setExecutableRights(windowsPath(file)), QString());
        QCOMPARE(setExecutableRights(QStringLiteral(R"(\\zqNowhere7\share\x)")), QString());
        QCOMPARE(QFileInfo(file).permissions(), before);
    }
};

// No application object is created; the tests need no event loop.
QTEST_APPLESS_MAIN(tst_accessRights)
#include "tst_accessRights.moc"
