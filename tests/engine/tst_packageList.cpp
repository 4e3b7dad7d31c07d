// Reading a package's lists: the keys of "zqs.dat", its entries and their checks, the program and
// plug-in detection, "zqs_mac.dat", the search for the list and what hand-edited lists may hold.
#include "engine/packageListParser.h"
#include "engine/zqSetupConsole.h"
#include "platform/win32.h"
#include "shared/crc32.h"
#include "shared/errorTexts.h"
#include "shared/hostPaths.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"
#include "support/packageBuilder.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using zqTestFixtures::bytesOf;
using zqTestFixtures::checksumOf;
using zqTestFixtures::checksumText;
using zqTestFixtures::PackageBuilder;
using zqTestFixtures::ProgramFolderOverride;

namespace {

// Checks how zqSetupConsole reads a package's lists: readPackageList and init load zqs.dat and
// zqs_mac.dat from a package that PackageBuilder writes under a temporary directory, and each test
// then inspects the engine's fields and errorText. readList writes the package, points
// packageFolder at it and reads; the helpers above build the exact error texts expected. Data rows
// cover keys, entries, checksums, program and plug-in detection, path safety, control characters
// and broken or oversized lists. parsePackageLine is also called on single junk lines.
// ProgramFolderOverride moves the program folder into the temporary directory.
QStringList pathsOf(const QList<zqFileEntry> &entries)
{
    QStringList paths;
    for (const zqFileEntry &entry : entries)
        paths.append(entry.path);
    return paths;
}

// The engine's texts for a package to be downloaded or extracted again: what is wrong, then where.
QString redownloadText(const QString &problem, const QString &where)
{
    // For example, "Wrong CRC checksum" and "File broken: bin\a.dll" give the problem, the advice,
    // a blank line, then the file.
    return problem + QStringLiteral(", please re-download and/or re-extract!\n\n") + where;
}

// Expected when a Copy line names a file the package lacks; the path is given with backslashes.
QString missingFileText(const QString &path)
{
    return redownloadText(QStringLiteral("This update misses some files"),
                          QStringLiteral("File Missing: ") + path);
}

// Expected when a file's CRC-32 differs from the checksum its line gives.
QString brokenFileText(const QString &path)
{
    return redownloadText(QStringLiteral("Wrong CRC checksum"),
                          QStringLiteral("File broken: ") + path);
}

// Shows the refused line as written but without the blanks that the tests put around it.
QString unsafePathText(const QString &line)
{
    return QStringLiteral("Invalid path in config file zqs.dat!\n") + line +
           QStringLiteral("\n\nInstallation aborted!");
}

// The refusal of a line that holds a control character, shown spelt out: "path" for an entry,
// "line" for any other line.
QString controlCharacterText(const QString &refused, const QString &shownLine)
{
    return QStringLiteral("Invalid ") + refused + QStringLiteral(" in config file zqs.dat!\n") +
           shownLine + QStringLiteral("\n\nInstallation aborted!");
}

// Expected when no line names a file to copy; this check comes before the one for the Update key.
QString noFileToCopyText(const QString &listPath)
{
    return redownloadText(QStringLiteral("Config file zqs.dat lists no file to copy"), listPath);
}

// Expected when the whole list was read without an Update line.
QString noUpdateKeyText(const QString &listPath)
{
    return redownloadText(QStringLiteral("Config file zqs.dat lacks the key Update"), listPath);
}

// Expected when a checksum field cannot be read as a 32-bit number.
QString invalidChecksumText(const QString &path)
{
    return redownloadText(QStringLiteral("Invalid CRC checksum in config file zqs.dat"),
                          QStringLiteral("File: ") + path);
}

QString longLineText(int lineNumber, const QString &listPath)
{
    return redownloadText(
            QStringLiteral("Line %1 of config file zqs.dat is longer than 16 MiB").arg(lineNumber),
            listPath);
}

// Bytes that look like nothing: what a download overwritten by junk leaves.
QByteArray junkBytes(int size)
{
    // Each byte is the low eight bits of (i * 7919) >> 3; i = 1 gives 989, kept as 0xDD. The first
    // byte, at i = 0, is 0, a NUL.
    QByteArray junk(size, '\0');
    for (int i = 0; i < junk.size(); ++i)
        junk[i] = static_cast<char>((i * 7919) >> 3);
    return junk;
}

// text as a text editor saves it in UTF-16, with its byte order mark.
QByteArray utf16Bytes(const QString &text, bool bigEndian)
{
    // The byte order mark is FF FE for little-endian or FE FF for big-endian, then two bytes per
    // UTF-16 unit; ASCII text thus gets a zero byte beside each character.
    QByteArray bytes = bigEndian ? QByteArray("\xfe\xff") : QByteArray("\xff\xfe");
    for (const QChar c : text) {
        const char low = static_cast<char>(c.unicode() & 0xff);
        const char high = static_cast<char>(c.unicode() >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// A relative path of four folders and a file, length characters long; "C:\" and the long-path
// prefix "\\?\" leave 493 of the rule's 500 for it.
QByteArray pathOfLength(int length)
{
    // 99 'd' plus '/' make 100 bytes and four of them 400; the file name fills the rest, so
    // pathOfLength(493) ends in 93 'f'. length must be at least 400.
    const QByteArray folder = QByteArray(99, 'd') + '/';
    return folder.repeated(4) + QByteArray(length - 4 * folder.size(), 'f');
}

// One more than the longest line a list may hold.
const int tooLongLine = 16 * 1024 * 1024 + 1;

} // namespace

class tst_packageList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void checksums_data();
    void checksums();
    void entryValues_data();
    void entryValues();
    void programDetection_data();
    void programDetection();
    void submissionPluginsAgainstPatterns();
    void updateInfoLinesAreSkippedWhole();
    void missingFileStopsAtItsLine();
    void brokenFileGivesTheChecksumText();
    void unreadableFileGivesTheReadText();
    void fileAbove2GiBIsVerifiedInBlocks();
    void filesCarryTheirListedSizeAndTime();
    void macList_data();
    void macList();
    void missingMacListStopsTheRead();
    void macListLineBeyondTheBoundIsRefused();
    void listFoundThreeLevelsAboveTheProgram();
    void givenFolderWithoutListIsRefused();
    void listFoundNowhere();
    void readingAgainStartsAfresh();
    void unsafePathsAreRefused_data();
    void unsafePathsAreRefused();
    void safePathsPass_data();
    void safePathsPass();
    void handEditedListsGiveAnAnswer_data();
    void handEditedListsGiveAnAnswer();
    void controlCharactersRefuseTheList_data();
    void controlCharactersRefuseTheList();
    void brokenListsAreRefused_data();
    void brokenListsAreRefused();
    void invalidChecksumsAreRefused_data();
    void invalidChecksumsAreRefused();
    void lineOfGigabytesIsRefusedUnread();
    void junkLinesParse_data();
    void junkLinesParse();

private:
    bool readList(const PackageBuilder &package);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ProgramFolderOverride> m_program;
    std::unique_ptr<zqSetupConsole> m_engine;
    QString m_folder;
};

void tst_packageList::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The temporary path gets backslashes, so it joins the backslash-separated parts below and
    // matches the paths the engine puts in its error texts.
    m_folder = toWindowsSeparators(m_dir->path());
    // Three levels above this program folder lies m_folder\program\, which holds no list.
    m_program = std::make_unique<ProgramFolderOverride>(m_folder +
                                                        QStringLiteral("\\program\\a\\b\\c\\"));
    m_engine = std::make_unique<zqSetupConsole>();
}

void tst_packageList::cleanup()
{
    // Released in reverse order of creation: the engine, then the program-folder override, then
    // the temporary directory with everything written in it.
    m_engine.reset();
    m_program.reset();
    m_dir.reset();
}

bool tst_packageList::readList(const PackageBuilder &package)
{
    // A package that cannot be written counts as a failed read, so the caller's check fails.
    if (!package.write())
        return false;
    // package.folder() ends with a backslash; the expected texts append "zqs.dat" straight to it.
    m_engine->packageFolder = package.folder();
    return m_engine->readPackageList("zqSetup.exe");
}

void tst_packageList::keys_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<bool>("clearLogFiles");
    QTest::addColumn<QString>("thisVersion");
    QTest::addColumn<QString>("thisVersionFrom");

    // The list already holds Update=0, so this row's Update=1, read later, turns it on.
    QTest::newRow("Update 1") << QByteArray("Update=1") << true << false << ""
                              << "";
    // The later line wins: Update=1 followed by Update=0 ends as false.
    QTest::newRow("Update 0") << QByteArray("Update=1\nUpdate=0") << false << false << ""
                              << "";
    // Only the value 0, blanks aside, turns Update off: "00", an empty value and a line without
    // '=' all set it.
    QTest::newRow("Update 00") << QByteArray("Update=00") << true << false << ""
                               << "";
    QTest::newRow("Update empty value") << QByteArray("Update=") << true << false << ""
                                        << "";
    QTest::newRow("Update without '='") << QByteArray("Update") << true << false << ""
                                        << "";
    // Keys match whatever their case, so update=0 overrides Update=1.
    QTest::newRow("Update lower case") << QByteArray("Update=1\nupdate=0") << false << false << ""
                                       << "";
    // Blanks around the key, the '=' and the value are dropped before the value is judged.
    QTest::newRow("Update blanks around '='")
            << QByteArray("Update=1\n  Update = 0  ") << false << false << ""
            << "";
    // A key that begins with Update counts as Update, so Updated and UpdateFlag set it too.
    QTest::newRow("Updated=1 counts as Update") << QByteArray("Updated=1") << true << false << ""
                                                << "";
    QTest::newRow("UpdateFlag=0 counts as Update")
            << QByteArray("UpdateFlag=1\nUpdateFlag=0") << false << false << ""
            << "";
    QTest::newRow("ClearLogFiles 1") << QByteArray("ClearLogFiles=1") << false << true << ""
                                     << "";
    // Lower case and blanks around '=' are accepted here too: clearlogfiles = 0 turns the switch
    // off again.
    QTest::newRow("ClearLogFiles 0")
            << QByteArray("ClearLogFiles=1\nclearlogfiles = 0") << false << false << ""
            << "";
    // The value is trimmed: " 9.2.1 " gives 9.2.1.
    QTest::newRow("thisVersion") << QByteArray("thisVersion= 9.2.1 ") << false << false << "9.2.1"
                                 << "";
    // Each '+' becomes "(+ all higher versions)", so 9.1.20+ gives "9.1.20(+ all higher
    // versions)".
    QTest::newRow("thisVersionFrom with '+'")
            << QByteArray("thisVersionFrom=9.1.20+") << false << false << ""
            << "9.1.20(+ all higher versions)";
    QTest::newRow("thisVersionFrom with two '+'")
            << QByteArray("THISVERSIONFROM=8.0+, 9.0+") << false << false << ""
            << "8.0(+ all higher versions), 9.0(+ all higher versions)";
    // MacUpdate does not begin with Update, so neither line sets anything.
    QTest::newRow("Mac line ignored") << QByteArray("Mac=1\nMacUpdate=1") << false << false << ""
                                      << "";
    // Version=1 does not set thisVersion, and a line without '=' such as "foo" is ignored.
    QTest::newRow("unknown key ignored") << QByteArray("Version=1\nfoo") << false << false << ""
                                         << "";
    // The CR before each LF is dropped, so thisVersion is 9.3 and not a value carrying a CR, which
    // would be refused as a control character.
    QTest::newRow("CR LF line ends")
            << QByteArray("Update=1\r\nUpdate=0\r\nthisVersion=9.3\r\n") << false << false << "9.3"
            << "";
}

// Each list begins with "Update=0" and names one file to copy, as every package does.
void tst_packageList::keys()
{
    QFETCH(QByteArray, list);
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.content("a.txt", "a").listBytes("Update=0\nCopy=0;a.txt\n" + list);
    // Update=0 gives the list its required key and Copy=0;a.txt its file to copy, so the read
    // succeeds and the row's lines only change the values compared after it.
    QVERIFY2(readList(package), qPrintable(m_engine->errorText));
    QTEST(m_engine->isUpdate, "isUpdate");
    QTEST(m_engine->clearLogFiles, "clearLogFiles");
    QTEST(m_engine->thisVersion, "thisVersion");
    QTEST(m_engine->thisVersionFrom, "thisVersionFrom");
    QCOMPARE(pathsOf(m_engine->copyList), QStringList{ QStringLiteral("a.txt") });
    QVERIFY(m_engine->deleteList.isEmpty());
}

void tst_packageList::checksums_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QByteArray>("checksum");
    QTest::addColumn<int>("crc32");
    QTest::addColumn<bool>("matches");

    const quint32 abc = checksumOf("abc");           // 352441c2: top bit clear
    const quint32 topBitSet = checksumOf("package"); // de686795: read as a negative number
    QVERIFY(topBitSet & 0x80000000u);

    // The crc32 column is the checksum as a signed 32-bit int, which is what the entry must hold.
    QTest::newRow("right checksum") << QByteArray("abc") << checksumText(abc) << int(abc) << true;
    QTest::newRow("right checksum in capitals")
            << QByteArray("abc") << QByteArray("352441C2") << int(abc) << true;
    QTest::newRow("wrong checksum") << QByteArray("abd") << checksumText(abc) << int(abc) << false;
    // Written negative, a checksum with its top bit set still matches the file.
    QTest::newRow("top bit set written negative")
            << QByteArray("package") << checksumText(topBitSet) << int(topBitSet) << true;
    QTest::newRow("top bit set written negative, wrong file")
            << QByteArray("packagf") << checksumText(topBitSet) << int(topBitSet) << false;
    // -1 is the signed form of FFFFFFFF, which this row expects the four 0xFF bytes to give.
    QTest::newRow("-1 against FFFFFFFF")
            << QByteArray("\xff\xff\xff\xff", 4) << QByteArray("-1") << -1 << true;
    QTest::newRow("-1 against another checksum")
            << QByteArray("abc") << QByteArray("-1") << -1 << false;
    // 0 turns the check off, so "abc" passes whatever its CRC is.
    QTest::newRow("0 means no check") << QByteArray("abc") << QByteArray("0") << 0 << true;
    // Written as unsigned hexadecimal, the same checksum reaches the same int and matches too.
    QTest::newRow("top bit set written unsigned")
            << QByteArray("package") << QByteArray::number(topBitSet, 16) << int(topBitSet) << true;
    QTest::newRow("top bit set written unsigned, wrong file")
            << QByteArray("packagf") << QByteArray::number(topBitSet, 16) << int(topBitSet)
            << false;
    QTest::newRow("FFFFFFFF unsigned")
            << QByteArray("\xff\xff\xff\xff", 4) << QByteArray("ffffffff") << -1 << true;
    // -80000000 is the lowest signed 32-bit value, so it is read and checked and fails for "abc";
    // -80000001 is refused in invalidChecksumsAreRefused.
    QTest::newRow("-80000000 is checked")
            << QByteArray("abc") << QByteArray("-80000000") << int(0x80000000u) << false;
    // A leading '+' is accepted.
    QTest::newRow("plus sign") << QByteArray("abc") << QByteArray("+352441c2") << int(abc) << true;
    // The field is there with nothing in it: no check, as a line without the field.
    QTest::newRow("empty field means no check") << QByteArray("abc") << QByteArray() << 0 << true;
    // Blanks and tabs alone count as an empty field, so even the wrong content "abd" passes.
    QTest::newRow("field of blanks means no check")
            << QByteArray("abd") << QByteArray(" \t ") << 0 << true;
}

void tst_packageList::checksums()
{
    QFETCH(QByteArray, contents);
    QFETCH(QByteArray, checksum);
    QFETCH(int, crc32);
    QFETCH(bool, matches);

    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Update=0")
            .content("bin/data.bin", contents)
            .line("Copy=0;bin/data.bin; " + checksum + " ");
    // The checksum sits between blanks, which must be trimmed. On a mismatch the read fails with
    // the path in backslash form, and the entry is in copyList all the same.
    QCOMPARE(readList(package), matches);
    QCOMPARE(m_engine->copyList.size(), 1);
    QCOMPARE(m_engine->copyList.at(0).crc32, crc32);
    QCOMPARE(m_engine->errorText,
             matches ? QString() : brokenFileText(QStringLiteral("bin\\data.bin")));
}

void tst_packageList::entryValues_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("isCopy");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isFolder");
    QTest::addColumn<int>("crc32");

    QTest::newRow("Copy file") << QByteArray("Copy=0;a/b.txt") << true << "a\\b.txt" << false << 0;
    // A folder entry is taken without the package holding that folder.
    QTest::newRow("Copy folder not in the package")
            << QByteArray("Copy=1;not/there") << true << "not\\there" << true << 0;
    // A folder's checksum is parsed, 1234 giving 0x1234, but nothing is checked against it.
    QTest::newRow("Copy folder with a checksum is not checked")
            << QByteArray("Copy=1;not/there;1234") << true << "not\\there" << true << 0x1234;
    // Only the flag 1 makes a folder; x gives a file.
    QTest::newRow("Copy flag other than 1 is a file")
            << QByteArray("Copy=x;a/b.txt") << true << "a\\b.txt" << false << 0;
    // Without ';' the whole value is the path and the entry is a file.
    QTest::newRow("Copy without ';' takes the whole value")
            << QByteArray("Copy=a/b.txt") << true << "a\\b.txt" << false << 0;
    QTest::newRow("Copy blanks around the parts")
            << QByteArray("copy = 0 ;  a/b.txt  ;  0  ") << true << "a\\b.txt" << false << 0;
    QTest::newRow("Copy tabs around the parts")
            << QByteArray("Copy\t=\t0;\ta/b.txt\t;\t0") << true << "a\\b.txt" << false << 0;
    // A ';' right after the first one stays in the path: Copy=0;;1234 gives the path ";1234" and
    // no checksum.
    QTest::newRow("Copy two ';' in a row keeps them in the path")
            << QByteArray("Copy=0;;1234") << true << ";1234" << false << 0;
    QTest::newRow("Delete file") << QByteArray("Delete=0;old/x.dll") << false << "old\\x.dll"
                                 << false << 0;
    QTest::newRow("Delete folder") << QByteArray("DELETE=1;old") << false << "old" << true << 0;
    // A Delete line has no checksum field: everything after the first ';' is its path.
    QTest::newRow("Delete with a second ';'")
            << QByteArray("Delete=0;old/a;1234") << false << "old\\a;1234" << false << 0;
}

void tst_packageList::entryValues()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, isCopy);
    QFETCH(QString, path);

    // The file ";1234" exists so the Copy row naming it finds a file, and last.txt gives the list
    // the file to copy it needs.
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Update=0")
            .content("a/b.txt", "b")
            .content(";1234", "not 1234")
            .line(line)
            .copyUnchecked("last.txt", "a file to copy, as every list has");
    QVERIFY2(readList(package), qPrintable(m_engine->errorText));
    // The row's entry comes first in its list. A Copy row leaves two copies with last.txt second;
    // a Delete row leaves one removal and one copy.
    const QList<zqFileEntry> &entries = isCopy ? m_engine->copyList : m_engine->deleteList;
    QCOMPARE(entries.size(), isCopy ? 2 : 1);
    QVERIFY(isCopy ? m_engine->deleteList.isEmpty() : m_engine->copyList.size() == 1);
    QCOMPARE(entries.at(0).path, path);
    QTEST(entries.at(0).isFolder, "isFolder");
    QTEST(entries.at(0).crc32, "crc32");
}

void tst_packageList::programDetection_data()
{
    QTest::addColumn<QByteArrayList>("paths");
    QTest::addColumn<bool>("hasClient");
    QTest::addColumn<bool>("hasServer");
    QTest::addColumn<QStringList>("plugins");

    QTest::newRow("client program")
            << QByteArrayList{ "bin/win/zqClient.exe" } << true << false << QStringList();
    // zqClientconsole without an extension counts as the client.
    QTest::newRow("client console without extension")
            << QByteArrayList{ "bin/lx64/zqClientconsole" } << true << false << QStringList();
    // Capitals do not hide the program.
    QTest::newRow("client in capitals")
            << QByteArrayList{ "bin/win/ZQCLIENT.EXE" } << true << false << QStringList();
    QTest::newRow("server program")
            << QByteArrayList{ "bin/win/zqServer.exe" } << false << true << QStringList();
    QTest::newRow("server console")
            << QByteArrayList{ "bin/win/zqServerconsole.exe" } << false << true << QStringList();
    QTest::newRow("both programs") << QByteArrayList{ "bin/win/zqServer.exe", "bin/zqClient" }
                                   << true << true << QStringList();
    // The client under _submitplugins counts as the client and is not listed as a plug-in.
    QTest::newRow("client inside a plug-in folder is no plug-in")
            << QByteArrayList{ "render_apps/_submitplugins/x/zqClient.exe" } << true << false
            << QStringList();
    // A program name with no folder before it sets nothing.
    QTest::newRow("program name without folder")
            << QByteArrayList{ "zqClient.exe" } << false << false << QStringList();
    // A name that only begins like the program's does not count.
    QTest::newRow("longer name") << QByteArrayList{ "bin/win/zqClient.exe.bak" } << false << false
                                 << QStringList();
    // Written with backslashes, neither program is recognised.
    QTest::newRow("backslash path sets neither")
            << QByteArrayList{ "bin\\win\\zqClient.exe", "bin\\win\\zqServer.exe" } << false
            << false << QStringList();
    // A plug-in path with backslashes is still listed, but only by its last part.
    QTest::newRow("backslash plug-in path cut to its name")
            << QByteArrayList{ "render_apps\\_submitplugins\\Maya\\submit.py" } << false << false
            << QStringList{ "submit.py" };
}

void tst_packageList::programDetection()
{
    QFETCH(QByteArrayList, paths);
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Update=0");
    // Each path is copied without a checksum, with the content "program".
    for (const QByteArray &path : paths)
        package.copyUnchecked(path, "program");
    QVERIFY2(readList(package), qPrintable(m_engine->errorText));
    QTEST(m_engine->packageHasClient, "hasClient");
    QTEST(m_engine->packageHasServer, "hasServer");
    QTEST(m_engine->updatedSubmitPlugins, "plugins");
}

void tst_packageList::submissionPluginsAgainstPatterns()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.envPluginPatterns(
                   "# plug-ins the farm announces itself\n\n   maya/  \n#Nuke\nhoudini\n")
            .line("Update=1")
            .copy("render_apps/_submitplugins/Maya/zqSubmit.py", "maya")
            .copy("render_apps/_submitPlugins/Nuke/menu.py", "nuke")
            .copy("render_apps/_SUBMITPLUGINS/Houdini/zq.otl", "houdini")
            .copy("render_apps/other/tool.py", "tool")
            .line("Copy=0;render_apps/_submitplugins/UpdateInfo_envPlugins.txt");
    QVERIFY2(readList(package), qPrintable(m_engine->errorText));
    // Comment and empty lines are dropped and "   maya/  " is trimmed; "#Nuke" is a comment, so
    // only maya/ and houdini remain as patterns.
    QCOMPARE(m_engine->envPluginPatterns,
             QStringList({ QStringLiteral("maya/"), QStringLiteral("houdini") }));
    // Plug-in files under _submitplugins, in whatever case, are listed unless a pattern matches:
    // the Maya and Houdini folders match despite their capitals, Nuke's menu.py is listed as
    // written.
    QCOMPARE(m_engine->updatedSubmitPlugins,
             QStringList{ QStringLiteral("render_apps/_submitPlugins/Nuke/menu.py") });
    // The line for UpdateInfo_envPlugins.txt holds UpdateInfo and is skipped, which leaves the
    // four copied files.
    QCOMPARE(m_engine->copyList.size(), 4);
}

void tst_packageList::updateInfoLinesAreSkippedWhole()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Update=0")
            .line("Copy=0;docs/updateinfo.txt;1234")
            .line("Delete=0;UPDATEINFO_old.txt")
            .line("Update=1 # see UpdateInfo")
            .copy("docs/readme.txt", "readme");
    // Any line holding updateinfo, in whatever case, is skipped whole: a Copy, a Delete, even an
    // Update line that mentions it in a trailing remark.
    QVERIFY2(readList(package), qPrintable(m_engine->errorText));
    QCOMPARE(pathsOf(m_engine->copyList), QStringList{ QStringLiteral("docs\\readme.txt") });
    QVERIFY(m_engine->deleteList.isEmpty());
    QVERIFY(!m_engine->isUpdate); // not set by the skipped line
}

void tst_packageList::missingFileStopsAtItsLine()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("thisVersion=9.2")
            .copy("bin/a.dll", "a")
            .line("Copy=0;bin/missing.dll")
            .copy("bin/zqClient.exe", "client")
            .line("Update=1")
            .remove("old.dll");
    // Reading stops at the missing file. Its entry is already in copyList, but zqClient.exe,
    // Update=1 and the removal after it are never read.
    QVERIFY(!readList(package));
    QCOMPARE(m_engine->errorText, missingFileText(QStringLiteral("bin\\missing.dll")));
    QCOMPARE(pathsOf(m_engine->copyList),
             QStringList({ QStringLiteral("bin\\a.dll"), QStringLiteral("bin\\missing.dll") }));
    // thisVersion comes from a line before the missing file and keeps its value; zqs_mac.dat is
    // not loaded after the failure.
    QCOMPARE(m_engine->thisVersion, QStringLiteral("9.2"));
    QVERIFY(!m_engine->isUpdate && !m_engine->packageHasClient);
    QVERIFY(m_engine->deleteList.isEmpty() && m_engine->macFileList.isEmpty());
}

void tst_packageList::brokenFileGivesTheChecksumText()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.content("bin/a.dll", "broken")
            .line("Copy=0;bin/a.dll;" + checksumText(checksumOf("intact")))
            .line("Update=1");
    // Update=1 comes after the broken file and is not read.
    QVERIFY(!readList(package));
    QCOMPARE(m_engine->errorText, brokenFileText(QStringLiteral("bin\\a.dll")));
    QCOMPARE(m_engine->copyList.size(), 1);
    QVERIFY(!m_engine->isUpdate);
}

// A folder where the list names a checked file exists, but cannot be read as one.
void tst_packageList::unreadableFileGivesTheReadText()
{
    // Only the list is written with a checksum for bin/a.dll; a folder then takes the file's
    // place.
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Copy=0;bin/a.dll;1234");
    QVERIFY(package.write());
    QVERIFY(zqTestFixtures::makeFolderAt(package.filePath("bin/a.dll")));
    m_engine->packageFolder = package.folder();
    QVERIFY(!m_engine->readPackageList("zqSetup.exe"));
    // A read failure has its own text with "File:", not the text for a missing file or a wrong
    // checksum.
    QCOMPARE(m_engine->errorText,
             QStringLiteral("Unable to read file, please re-download and/or re-extract!\n\n"
                            "File: bin\\a.dll"));
}

// Read whole, a file above 2 GiB does not fit a QByteArray; read in blocks it is checked like
// any other, and the reading goes on to the next line. The file is sparse and takes no room.
void tst_packageList::fileAbove2GiBIsVerifiedInBlocks()
{
    // 2147483649 bytes. small.txt is listed after the big file, so reaching small.txt's checksum
    // text shows the big file passed.
    const qint64 size = (qint64(1) << 31) + 1;
    const quint32 zlibCrcOfZeros = 0xc64e0e30; // zlib's crc32 of 2^31 + 1 zero bytes
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.sparseContent("big/zeros.bin", size)
            .line("Copy=0;big/zeros.bin;" + checksumText(zlibCrcOfZeros))
            .content("small.txt", "broken")
            .line("Copy=0;small.txt;" + checksumText(checksumOf("intact")));
    QVERIFY(!readList(package));
    QCOMPARE(m_engine->errorText, brokenFileText(QStringLiteral("small.txt")));
    // Both entries are in copyList: the big file that passed and the small one that failed.
    QCOMPARE(m_engine->copyList.size(), 2);
}

// The copy takes each file's size and time from the check's listing rather than asking the file.
void tst_packageList::filesCarryTheirListedSizeAndTime()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.copy("bin/checked.dll", "checked")
            .copyUnchecked("bin/plain.txt", "plain text")
            .essentials();
    QVERIFY(package.write());
    // Both files get this time after the package is written, so their listed times must equal it
    // to the second.
    const QDateTime time(QDate(2021, 3, 4), QTime(5, 6, 7), Qt::UTC);
    for (const char *name : { "bin/checked.dll", "bin/plain.txt" }) {
        QFile file(hostPath(package.filePath(name)));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    m_engine->packageFolder = package.folder();
    QVERIFY2(m_engine->readPackageList("zqSetup.exe"), qPrintable(m_engine->errorText));

    QCOMPARE(pathsOf(m_engine->copyList),
             QStringList({ "bin\\checked.dll", "bin\\plain.txt", "readme.txt" }));
    // 7 and 10 are the lengths of "checked" and "plain text", and 6 is what the test expects for
    // readme.txt from essentials(). readme.txt's time was not set, so only the first two times are
    // compared.
    const qint64 sizes[] = { 7, 10, 6 };
    for (int i = 0; i < 3; ++i) {
        // listedPackageFiles is looked up by the entry's path in backslash form.
        const ListedFile listed = m_engine->listedPackageFiles.value(m_engine->copyList.at(i).path);
        QCOMPARE(listed.size, sizes[i]);
        if (i < 2)
            QCOMPARE(listed.time.seconds, time.toSecsSinceEpoch());
    }
}

void tst_packageList::macList_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<QByteArray>>("expected");

    // An empty zqs_mac.dat gives one empty line, not none.
    QTest::newRow("empty file") << QByteArray() << QList<QByteArray>{ QByteArray() };
    // Lines are trimmed, so "  b.app/y  " becomes b.app/y, and a last line without a line end is
    // kept.
    QTest::newRow("no final line end")
            << QByteArray("a.app/x\n  b.app/y  ") << QList<QByteArray>{ "a.app/x", "b.app/y" };
    // A final line end leaves an empty last line.
    QTest::newRow("final line end gives an empty piece")
            << QByteArray("a.app/x\n") << QList<QByteArray>{ "a.app/x", QByteArray() };
    // The CR before each LF is dropped.
    QTest::newRow("CR LF line ends")
            << QByteArray("a\r\nb\r\n") << QList<QByteArray>{ "a", "b", QByteArray() };
    // Blank lines stay as empty entries, and a line of one blank is trimmed to empty.
    QTest::newRow("blank lines kept")
            << QByteArray("a\n\n \nb") << QList<QByteArray>{ "a", "", "", "b" };
    // Bytes beyond ASCII are kept as they are, including ones that are not valid UTF-8.
    QTest::newRow("bytes beyond ASCII kept") << QByteArray("caf\xc3\xa9\n\xff\xfe")
                                             << QList<QByteArray>{ "caf\xc3\xa9", "\xff\xfe" };
}

void tst_packageList::macList()
{
    QFETCH(QByteArray, bytes);
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.macList(bytes).line("Update=1").copy("a.txt", "a");
    QVERIFY2(readList(package), qPrintable(m_engine->errorText));
    QTEST(m_engine->macFileList, "expected");
}

void tst_packageList::missingMacListStopsTheRead()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.withoutMacList().copy("a.txt", "a").line("Update=1");
    QVERIFY(!readList(package));
    const QString path = package.folder() + QStringLiteral("zqs_mac.dat");
    // The text holds the system message for a missing file and the full path of zqs_mac.dat in the
    // package folder.
    QCOMPARE(m_engine->errorText, QStringLiteral("Unable to load config file zqs_mac.dat!\n") +
                                          systemMessageText(ERROR_FILE_NOT_FOUND) +
                                          QStringLiteral(".\n") + path +
                                          QStringLiteral(".\n\nInstallation aborted!"));
    // zqs.dat was read whole before the missing zqs_mac.dat refused the read, so isUpdate and
    // copyList keep what it set.
    QVERIFY(m_engine->isUpdate);
    QCOMPARE(m_engine->copyList.size(), 1);
}

void tst_packageList::macListLineBeyondTheBoundIsRefused()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.macList("a.app/x\r\n" + QByteArray(tooLongLine, 'x') + "\nb.app/y\n")
            .line("Update=1")
            .copy("a.txt", "a");
    QVERIFY(!readList(package));
    QCOMPARE(m_engine->errorText,
             redownloadText(
                     QStringLiteral("Line 2 of config file zqs_mac.dat is longer than 16 MiB"),
                     package.folder() + QStringLiteral("zqs_mac.dat")));
    QVERIFY(m_engine->macFileList.isEmpty());
}

// Without a folder given, the program's own folder is the first place, then the folder three
// levels above it.
void tst_packageList::listFoundThreeLevelsAboveTheProgram()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Update=0").copy("bin/win/zqSetup.exe", "setup").line("thisVersion=9.2");
    QVERIFY(package.write());
    // From files\bin\win\, going up three levels (win, bin, files) reaches the package folder,
    // which holds zqs.dat.
    const ProgramFolderOverride program(package.folder() + QStringLiteral("files\\bin\\win\\"));
    // init searches and reads in one call, so packageFolder and thisVersion are set afterwards.
    QVERIFY2(m_engine->init("zqSetup.exe"), qPrintable(m_engine->errorText));
    QCOMPARE(m_engine->packageFolder, package.folder());
    QCOMPARE(m_engine->thisVersion, QStringLiteral("9.2"));
}

// A folder given as "-db" is the only place: a package above the program is another one.
void tst_packageList::givenFolderWithoutListIsRefused()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Update=1").copy("bin/win/zqSetup.exe", "setup").line("thisVersion=9.2");
    QVERIFY(package.write());
    const ProgramFolderOverride program(package.folder() + QStringLiteral("files\\bin\\win\\"));
    // This folder does not exist; the package above the program holds a list but is not looked at.
    const QString given = fullPathName(m_folder + QStringLiteral("\\mistyped\\"));
    m_engine->packageFolder = given;

    QVERIFY(!m_engine->init("zqSetup.exe"));
    QCOMPARE(m_engine->errorText, QStringLiteral("Unable to find config file zqs.dat!\n") + given +
                                          QStringLiteral("zqs.dat.\n\nInstallation aborted!"));
    // packageFolder keeps the given folder, and nothing from the other package's list is read.
    QCOMPARE(m_engine->packageFolder, given);
    QVERIFY(m_engine->copyList.isEmpty());
    QVERIFY(m_engine->thisVersion.isEmpty());
}

void tst_packageList::listFoundNowhere()
{
    // The first place is the program folder from init(), made absolute by fullPathName; the second
    // is three levels above it.
    const QString first = fullPathName(m_folder + QStringLiteral("\\program\\a\\b\\c\\"));
    QVERIFY(!m_engine->init("zqSetup.exe"));
    const QString second = m_folder + QStringLiteral("\\program\\");
    // Both places are named in the order they were searched, and packageFolder is left at the
    // second.
    QCOMPARE(m_engine->errorText, QStringLiteral("Unable to find config file zqs.dat!\n") + first +
                                          QStringLiteral("zqs.dat.\n") + second +
                                          QStringLiteral("zqs.dat.\n\nInstallation aborted!"));
    QCOMPARE(m_engine->packageFolder, second);
}

void tst_packageList::readingAgainStartsAfresh()
{
    PackageBuilder first(m_folder + QStringLiteral("\\first"));
    first.line("Update=1").line("ClearLogFiles=1").line("thisVersion=1").macList("a\nb");
    first.copy("bin/zqServer.exe", "s").copy("render_apps/_submitplugins/x.py", "x");
    QVERIFY(readList(first));
    // Set between the reads to show that the second read clears it as well.
    m_engine->reinstallMode = true;

    PackageBuilder second(m_folder + QStringLiteral("\\second"));
    second.line("Update=0").remove("old.txt").copy("docs/a.txt", "a");
    QVERIFY2(readList(second), qPrintable(m_engine->errorText));
    // Every value the first list set is reset: the switches, thisVersion, server detection,
    // plug-ins, and the copy and delete lists.
    QVERIFY(!m_engine->isUpdate && !m_engine->clearLogFiles && !m_engine->reinstallMode);
    QVERIFY(!m_engine->packageHasServer && m_engine->thisVersion.isEmpty());
    QCOMPARE(pathsOf(m_engine->copyList), QStringList{ QStringLiteral("docs\\a.txt") });
    QVERIFY(m_engine->updatedSubmitPlugins.isEmpty());
    QCOMPARE(m_engine->deleteList.size(), 1);
    // macFileList equals what an empty zqs_mac.dat gives, with nothing left of the first list's a
    // and b.
    QCOMPARE(m_engine->macFileList, QList<QByteArray>{ QByteArray() });
}

void tst_packageList::unsafePathsAreRefused_data()
{
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("Copy empty path") << QByteArray("Copy=0;");
    QTest::newRow("Copy empty value") << QByteArray("Copy=");
    // The path " " is trimmed to empty before the checksum is looked at.
    QTest::newRow("Copy empty path with a checksum") << QByteArray("Copy=0; ;1234");
    QTest::newRow("Copy rooted with backslash") << QByteArray("Copy=0;\\Windows\\x.dll");
    QTest::newRow("Copy rooted with slash") << QByteArray("Copy=0;/etc/passwd");
    QTest::newRow("Copy network path") << QByteArray("Copy=0;\\\\srv\\share\\x");
    QTest::newRow("Copy drive") << QByteArray("Copy=0;C:/x.dll");
    // A drive letter without a backslash still names a place on drive C, outside the package.
    QTest::newRow("Copy drive-relative") << QByteArray("Copy=0;C:x.dll");
    // A ':' after a name would name an NTFS alternate data stream.
    QTest::newRow("Copy stream name") << QByteArray("Copy=0;bin/a.dll:evil");
    QTest::newRow("Copy dot component") << QByteArray("Copy=0;bin/./a.dll");
    QTest::newRow("Copy dot-dot first") << QByteArray("Copy=0;../outside.txt");
    QTest::newRow("Copy dot-dot inside") << QByteArray("Copy=0;bin/../../outside.txt");
    QTest::newRow("Copy dot-dot last") << QByteArray("Copy=0;bin/..");
    QTest::newRow("Copy dot-dot with backslashes") << QByteArray("Copy=0;bin\\..\\..\\x");
    QTest::newRow("Copy dot-dot with a checksum") << QByteArray("Copy=0;../x.txt;1234");
    QTest::newRow("Copy folder dot-dot") << QByteArray("Copy=1;..");
    // Windows drops trailing blanks and dots from a name, so ".. " and "...." would act as "..".
    QTest::newRow("Copy dot-dot with a trailing blank") << QByteArray("Copy=0;bin/.. /x.txt");
    QTest::newRow("Copy dot-dot with trailing dots") << QByteArray("Copy=0;bin/..../x.txt");
    QTest::newRow("Copy three dots") << QByteArray("Copy=0;.../x");
    QTest::newRow("Delete dot with a trailing blank") << QByteArray("Delete=1;a/. /b");
    QTest::newRow("Delete empty path") << QByteArray("Delete=0;");
    QTest::newRow("Delete rooted with backslash") << QByteArray("Delete=1;\\");
    QTest::newRow("Delete rooted with slash") << QByteArray("Delete=0;/x");
    QTest::newRow("Delete drive") << QByteArray("Delete=1;D:\\");
    QTest::newRow("Delete dot component") << QByteArray("Delete=1;.");
    QTest::newRow("Delete dot-dot") << QByteArray("Delete=1;a/../..");
    // Delete takes everything after the first ';' as its path, so "a;/../x" holds a ".."
    // component.
    QTest::newRow("Delete dot-dot behind a second ';'") << QByteArray("Delete=0;a;/../x");
    // A name that ends in dots is refused, though dots inside a name pass in safePathsPass.
    QTest::newRow("Delete name ending in dots") << QByteArray("Delete=0;a..b/c..");

    // Names Windows cannot create: each would fail only in the copy phase, after the removals.
    QTest::newRow("Copy device name") << QByteArray("Copy=0;CON");
    QTest::newRow("Copy device name in a folder") << QByteArray("Copy=0;bin/aux");
    QTest::newRow("Copy device name with an extension") << QByteArray("Copy=0;bin/nul.txt");
    QTest::newRow("Copy device name with two extensions") << QByteArray("Copy=0;Nul.tar.gz");
    // prn followed by a blank, before the extension, is still refused as a device name.
    QTest::newRow("Copy device name with a blank before the extension")
            << QByteArray("Copy=0;prn .log");
    QTest::newRow("Copy device name as a folder") << QByteArray("Copy=0;prn/readme.txt");
    QTest::newRow("Copy folder of a device name") << QByteArray("Copy=1;sub/Con");
    QTest::newRow("Copy COM1") << QByteArray("Copy=0;bin/com1");
    QTest::newRow("Copy COM9 with an extension") << QByteArray("Copy=0;bin/COM9.dll");
    QTest::newRow("Copy LPT1") << QByteArray("Copy=0;LPT1.txt");
    QTest::newRow("Copy LPT9") << QByteArray("Copy=0;lpt9");
    // With COM and LPT, the superscript digits named by these rows form device names; superscript
    // four passes in safePathsPass.
    QTest::newRow("Copy COM with superscript one") << QByteArray("Copy=0;bin/COM\xc2\xb9.txt");
    QTest::newRow("Copy LPT with superscript three") << QByteArray("Copy=0;lpt\xc2\xb3");
    // Windows drops a trailing dot or blank, so such a name would be stored under another name.
    QTest::newRow("Copy file name ending in a dot") << QByteArray("Copy=0;bin/a.");
    QTest::newRow("Copy folder name ending in a dot") << QByteArray("Copy=0;bin./a.txt");
    QTest::newRow("Copy folder name ending in a blank") << QByteArray("Copy=0;bin /a.txt");
    QTest::newRow("Copy folder entry ending in a blank") << QByteArray("Copy=1;sub /log");
    QTest::newRow("Copy name of blanks") << QByteArray("Copy=0;bin/   /a.txt");
    QTest::newRow("Copy tab") << QByteArray("Copy=0;bin/a\tb.txt");
    QTest::newRow("Copy '<'") << QByteArray("Copy=0;bin/a<b.txt");
    QTest::newRow("Copy '>'") << QByteArray("Copy=0;bin/a>b.txt");
    QTest::newRow("Copy '\"'") << QByteArray("Copy=0;bin/\"a\".txt");
    QTest::newRow("Copy '|'") << QByteArray("Copy=0;bin/a|b.txt");
    QTest::newRow("Copy '?'") << QByteArray("Copy=0;bin/a?.txt");
    QTest::newRow("Copy '*'") << QByteArray("Copy=0;bin/*.txt");
    // 494 characters plus "C:\" and "\\?\" make 501, one over the limit of 500.
    QTest::newRow("Copy path beyond the long-path limit") << "Copy=0;" + pathOfLength(494);
    QTest::newRow("Delete device name") << QByteArray("Delete=0;bin/con");
    QTest::newRow("Delete device folder") << QByteArray("Delete=1;LPT3.d");
    QTest::newRow("Delete '*'") << QByteArray("Delete=0;bin/*");
    QTest::newRow("Delete name ending in a blank") << QByteArray("Delete=1;old /x");
}

// The refused line changes nothing and no line after it is read.
void tst_packageList::unsafePathsAreRefused()
{
    QFETCH(QByteArray, line);
    // outside.txt exists, so the "../outside.txt" rows cannot fail for a missing file; the row's
    // line gets blanks on both sides, which the error text does not show.
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.content("outside.txt", "inside the package after all")
            .copy("bin/a.dll", "a")
            .remove("old.dll")
            .line("  " + line + "  ")
            .line("Update=1")
            .copy("bin/zqClient.exe", "client");
    QVERIFY(!readList(package));
    QCOMPARE(m_engine->errorText, unsafePathText(QString::fromUtf8(line)));
    // Entries before the refused line stay in their lists; Update=1 and zqClient.exe after it are
    // not read.
    QCOMPARE(pathsOf(m_engine->copyList), QStringList{ QStringLiteral("bin\\a.dll") });
    QCOMPARE(pathsOf(m_engine->deleteList), QStringList{ QStringLiteral("old.dll") });
    QVERIFY(!m_engine->isUpdate && !m_engine->packageHasClient);
}

void tst_packageList::safePathsPass_data()
{
    QTest::addColumn<QByteArray>("path");

    QTest::newRow("dots inside names") << QByteArray("a..b/.hidden/c..d");
    QTest::newRow("repeated separators") << QByteArray("bin//a.dll");
    QTest::newRow("two ';' in a row") << QByteArray(";1234");
    // COM0 and LPT0 are not device names.
    QTest::newRow("COM0 and LPT0") << QByteArray("bin/COM0/lpt0.txt");
    // A device name counts only as a whole name or before an extension, not inside a longer name.
    QTest::newRow("device names inside longer names")
            << QByteArray("console/nul2/auxiliary/COM10/lpt1x/prn_1.2.3");
    // As an extension, con is harmless.
    QTest::newRow("device name as an extension") << QByteArray("bin/readme.con");
    QTest::newRow("superscript beyond three") << QByteArray("COM\xe2\x81\xb4");
    QTest::newRow("leading blank and inner blanks") << QByteArray("bin/ a b.txt");
    QTest::newRow("characters Windows allows") << QByteArray("a+b=c,d;e[f]g{h}i!j#k$l%m&n'o~p@q^r");
    QTest::newRow("beyond ASCII") << QByteArray("render_apps/\xe6\x97\xa5\xe6\x9c\xac/caf\xc3\xa9");
    // 493 plus the seven prefix characters is exactly 500.
    QTest::newRow("path at the long-path limit") << pathOfLength(493);
}

void tst_packageList::safePathsPass()
{
    QFETCH(QByteArray, path);
    // isSafePackagePath is checked on its own, then the path goes through a whole read as a Delete
    // entry, which needs no file in the package.
    QVERIFY(isSafePackagePath(QString::fromUtf8(path)));
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Update=1").remove(path).copy("a.txt", "a");
    QVERIFY2(readList(package), qPrintable(m_engine->errorText));
    QCOMPARE(m_engine->deleteList.size(), 1);
}

void tst_packageList::handEditedListsGiveAnAnswer_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<bool>("hasUpdateKey");
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<QString>("thisVersion");

    // 4 << 20 is 4194304 bytes of x, read whole into thisVersion.
    QTest::newRow("line of four megabytes")
            << "thisVersion=" + QByteArray(4 << 20, 'x') + "\nUpdate=1" << true << true
            << QString(4 << 20, QLatin1Char('x'));
    // "Update=" is 7 bytes, so the line is exactly 16 MiB, the longest allowed, and a value of
    // ones sets Update.
    QTest::newRow("line of 16 MiB")
            << "Update=" + QByteArray((16 << 20) - 7, '1') << true << true << "";
    // The list is read in blocks of 64 KiB. After the first line (13 bytes) and the padding line,
    // the long line's "\r" is the last byte of a block and its "\n" the first of the next.
    const int padding = 64 * 1024 - 13 - 12 - 1 - 1;
    // padding is 65509: the first line's 13 bytes, "thisVersion=", padding and "\n" reach byte
    // 65535, so the 16 MiB line puts its "\r" at index 16842751, the last byte of block 257, and
    // its "\n" first in block 258.
    QTest::newRow("line of 16 MiB, CR LF split between blocks")
            << "thisVersion=" + QByteArray(padding, 'v') +
                       "\nUpdate=" + QByteArray((16 << 20) - 7, '1') + "\r\n"
            << true << true << QString(padding, QLatin1Char('v'));
    // The first line's invalid bytes reach thisVersion as QString::fromUtf8 decodes them. The
    // second line begins with invalid bytes and is not read as Update=1, so the list lacks the key
    // and is refused with thisVersion set.
    QTest::newRow("invalid UTF-8") << QByteArray("thisVersion=9.\xff\xc3\n\xc0\xafUpdate=1\n")
                                   << false << false << QString::fromUtf8("9.\xff\xc3");
    // A last line without a line end is still read.
    QTest::newRow("no line end") << QByteArray("Update=1") << true << true << "";
    // Line ends alone add no Update key, while the first line still supplies the file.
    QTest::newRow("only line ends") << QByteArray("\n\r\n\n") << false << false << "";
    QTest::newRow("empty") << QByteArray() << false << false << "";
}

// Each list begins with a line that names a file to copy; one without an "Update" line is refused
// after the last line.
void tst_packageList::handEditedListsGiveAnAnswer()
{
    QFETCH(QByteArray, list);
    QFETCH(bool, hasUpdateKey);
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.content("a.txt", "a").listBytes("Copy=0;a.txt\n" + list);
    // The read succeeds exactly when the list has an Update key. Refused or not, isUpdate and
    // thisVersion are compared, so a refusal after the last line keeps what was read.
    QCOMPARE(readList(package), hasUpdateKey);
    QCOMPARE(m_engine->errorText,
             hasUpdateKey ? QString() : noUpdateKeyText(package.folder() + "zqs.dat"));
    QTEST(m_engine->isUpdate, "isUpdate");
    QTEST(m_engine->thisVersion, "thisVersion");
}

// A NUL or another control character inside a line is no text that anybody wrote: read up to it,
// or past it, the line would say something else (a file without its checksum, an update that is
// none). The list is refused at that line, whatever the line is, before anything is taken from it.
void tst_packageList::controlCharactersRefuseTheList_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("refused"); // "path" for an entry, "line" for any other line
    QTest::addColumn<QString>("shown");

    // bytesOf keeps the NUL inside the literal, which a QByteArray made from a plain char pointer
    // would stop at.
    QTest::newRow("NUL in a path before its checksum")
            << bytesOf("Copy=0;misc/x.dat\0;1234abcd") << "path"
            << "Copy=0;misc/x.dat\\x00;1234abcd";
    QTest::newRow("NUL in a checksum") << bytesOf("Copy=0;misc/x.dat;1234\0abcd") << "path"
                                       << "Copy=0;misc/x.dat;1234\\x00abcd";
    // Copy and Delete lines are refused as a "path" even when the bad byte is in the flag or the
    // checksum.
    QTest::newRow("control character for the flag") << QByteArray("Copy=\x01;misc/x.dat") << "path"
                                                    << "Copy=\\x01;misc/x.dat";
    QTest::newRow("control character in a path") << QByteArray("Copy=0;bin/a\x01" "b.txt") << "path"
                                                 << "Copy=0;bin/a\\x01b.txt";
    // Character 31 is shown in capital hex, \x1F.
    QTest::newRow("character 31 in a path") << QByteArray("Copy=0;bin/a\x1f.txt") << "path"
                                            << "Copy=0;bin/a\\x1F.txt";
    QTest::newRow("escape sequence in a Delete path")
            << QByteArray("Delete=0;old\x1b[2J.txt") << "path"
            << "Delete=0;old\\x1B[2J.txt";
    // DEL, 0x7F, counts as a control character too.
    QTest::newRow("DEL in a path") << QByteArray("Copy=0;misc/x\x7f.dat") << "path"
                                   << "Copy=0;misc/x\\x7F.dat";
    // The two UTF-8 bytes form one character, shown as \x85, so a C1 control is refused as well.
    QTest::newRow("C1 control in a path") << QByteArray("Copy=0;misc/x\xc2\x85.dat") << "path"
                                          << "Copy=0;misc/x\\x85.dat";
    QTest::newRow("NUL in a version") << bytesOf("thisVersion=9.2\0rest") << "line"
                                      << "thisVersion=9.2\\x00rest";
    QTest::newRow("NUL in a switch") << bytesOf("Update=0\0=1") << "line"
                                     << "Update=0\\x00=1";
    QTest::newRow("NUL in a key") << bytesOf("Del\0ete=0;a") << "line"
                                  << "Del\\x00ete=0;a";
    QTest::newRow("NUL first") << bytesOf("\0Update=1") << "line"
                               << "\\x00Update=1";
    // The NUL refuses the line even though it holds UpdateInfo and would otherwise be skipped.
    QTest::newRow("NUL in a skipped line") << bytesOf("Copy=0;UpdateInfo\0.txt") << "line"
                                           << "Copy=0;UpdateInfo\\x00.txt";
    // A lone CR inside a line is a control character; only a CR right before the line's LF is
    // dropped.
    QTest::newRow("CR inside a line") << QByteArray("Update=0\rthisVersion=9.2") << "line"
                                      << "Update=0\\x0DthisVersion=9.2";
    QTest::newRow("form feed in an unknown line") << QByteArray("# note\fend") << "line"
                                                  << "# note\\x0Cend";
}

void tst_packageList::controlCharactersRefuseTheList()
{
    QFETCH(QByteArray, line);
    QFETCH(QString, refused);
    QFETCH(QString, shown);
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.content("misc/x.dat", "data")
            .copy("bin/a.dll", "a")
            .line("  " + line + "  ")
            .line("Update=1")
            .copy("bin/zqClient.exe", "client");
    QVERIFY(!readList(package));
    // shown is the trimmed line with each control character written as \x and two hex digits.
    QCOMPARE(m_engine->errorText, controlCharacterText(refused, shown));
    // bin/a.dll, before the refused line, stays; nothing after the refused line is read.
    QCOMPARE(pathsOf(m_engine->copyList), QStringList{ QStringLiteral("bin\\a.dll") });
    QVERIFY(m_engine->deleteList.isEmpty());
    QVERIFY(!m_engine->isUpdate && !m_engine->packageHasClient);
    QVERIFY(m_engine->thisVersion.isEmpty());
}

// A list that a broken download, a wrong encoding or junk left behind reads as a fresh install of
// nothing, which would empty the root: it is refused once read, with nothing taken from it.
void tst_packageList::brokenListsAreRefused_data()
{
    QTest::addColumn<QByteArray>("list");
    // "no file", "no Update", "long line <n>" or "control character"
    QTest::addColumn<QString>("problem");

    // whole is a complete list of five CR LF lines.
    const QByteArray whole = "Update=0\r\nthisVersion=9.2\r\nClearLogFiles=0\r\n"
                             "Copy=1;sub/log\r\nCopy=0;a.txt\r\n";
    const QString wholeText = QString::fromLatin1(whole);
    // An empty list is refused for naming no file, a check made before the one for the Update key.
    QTest::newRow("empty") << QByteArray() << "no file";
    QTest::newRow("only line ends") << QByteArray("\r\n\r\n") << "no file";
    // Only "Upd" remains, cut inside the first line.
    QTest::newRow("cut inside its first line") << whole.left(3) << "no file";
    // Cut before Copy=0;a.txt: Update, version and folder lines, but no file.
    QTest::newRow("cut before its first file") << whole.left(whole.indexOf("Copy=0")) << "no file";
    // In UTF-16 each ASCII character has a zero byte beside it, so the list is refused as a line
    // with a control character.
    QTest::newRow("saved as UTF-16") << utf16Bytes(wholeText, false) << "control character";
    QTest::newRow("saved as UTF-16 big-endian")
            << utf16Bytes(wholeText, true) << "control character";
    QTest::newRow("64 KiB of junk") << junkBytes(64 * 1024) << "control character";
    QTest::newRow("folders and removals only")
            << QByteArray("Update=1\nCopy=1;sub/log\nDelete=0;old.txt\n") << "no file";
    // A file named only in a skipped line does not count.
    QTest::newRow("file only in a skipped line")
            << QByteArray("Update=0\nCopy=0;a.txt # UpdateInfo\n") << "no file";
    // thisVersion and a file do not make up for the missing Update line.
    QTest::newRow("no Update line") << QByteArray("thisVersion=9.2\nCopy=0;a.txt\n") << "no Update";
    QTest::newRow("Update only in a skipped line")
            << QByteArray("Update=0 # UpdateInfo\nCopy=0;a.txt\n") << "no Update";
    QTest::newRow("line beyond 16 MiB first")
            << QByteArray(tooLongLine, 'x') + '\n' + whole << "long line 1";
    // "thisVersion=" is 12 bytes, so the sixth line is tooLongLine bytes long and has no line end.
    QTest::newRow("line beyond 16 MiB last, without line end")
            << whole + "thisVersion=" + QByteArray(tooLongLine - 12, '9') << "long line 6";
    // "Copy=0;a.txt" and its NUL are 13 bytes, so this sixth line is again tooLongLine bytes long;
    // its length refuses it, not the NUL.
    QTest::newRow("line beyond 16 MiB after a NUL")
            << whole + bytesOf("Copy=0;a.txt\0") + QByteArray(tooLongLine - 13, ' ') + '\n'
            << "long line 6";
}

void tst_packageList::brokenListsAreRefused()
{
    QFETCH(QByteArray, list);
    QFETCH(QString, problem);
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.content("a.txt", "a").listBytes(list);
    QVERIFY(!readList(package));
    const QString listPath = package.folder() + QStringLiteral("zqs.dat");
    const QString expected =
            problem == QLatin1String("no file") ? noFileToCopyText(listPath)
            : problem == QLatin1String("no Update")
                    ? noUpdateKeyText(listPath)
                    : longLineText(problem.section(QLatin1Char(' '), 2).toInt(), listPath);
    // UTF-16 and junk lists meet a control character in different lines, so only the start of the
    // text is compared.
    if (problem == QLatin1String("control character")) {
        QVERIFY2(m_engine->errorText.startsWith(QStringLiteral("Invalid line in config file")),
                 qPrintable(m_engine->errorText));
    } else {
        QCOMPARE(m_engine->errorText, expected);
    }
    // zqs_mac.dat is not loaded after a refused zqs.dat.
    QVERIFY(m_engine->macFileList.isEmpty());
}

// The checksum is what proves a package file intact: one that cannot be read as a 32-bit number
// must not leave its file unchecked.
void tst_packageList::invalidChecksumsAreRefused_data()
{
    QTest::addColumn<QByteArray>("checksum");

    QTest::newRow("not hexadecimal") << QByteArray("xyz");
    // Text after the number makes the field invalid rather than a number cut short.
    QTest::newRow("number followed by junk") << QByteArray("352441c2 ok");
    QTest::newRow("decimal point") << QByteArray("35.2441c2");
    QTest::newRow("only a sign") << QByteArray("-");
    // 100000000 in hex needs 33 bits.
    QTest::newRow("beyond 32 bits") << QByteArray("100000000");
    QTest::newRow("below -80000000") << QByteArray("-80000001");
    // A hundred f's overflow even a 64-bit number.
    QTest::newRow("beyond 64 bits") << QByteArray(100, 'f');
}

// The refused line is not taken, and no line after it is read.
void tst_packageList::invalidChecksumsAreRefused()
{
    QFETCH(QByteArray, checksum);
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    package.line("Update=0")
            .copy("bin/a.dll", "a")
            .content("bin/data.bin", "abc")
            .line("Copy=0;bin/data.bin;" + checksum)
            .copy("bin/zqClient.exe", "client");
    QVERIFY(!readList(package));
    // The error names the file in backslash form; only the entry before it is in copyList, and
    // zqClient.exe after it is not read.
    QCOMPARE(m_engine->errorText, invalidChecksumText(QStringLiteral("bin\\data.bin")));
    QCOMPARE(pathsOf(m_engine->copyList), QStringList{ QStringLiteral("bin\\a.dll") });
    QVERIFY(!m_engine->packageHasClient);
}

// A line of gigabytes is refused once it is known to be too long, without being read whole; the
// file is sparse and takes no room.
void tst_packageList::lineOfGigabytesIsRefusedUnread()
{
    PackageBuilder package(m_folder + QStringLiteral("\\pkg"));
    QVERIFY(package.write());
    const QString listPath = package.folder() + QStringLiteral("zqs.dat");
    QVERIFY(zqTestFixtures::writeSparseFileAt(listPath, qint64(3) << 30));
    m_engine->packageFolder = package.folder();
    QVERIFY(!m_engine->readPackageList("zqSetup.exe"));
    QCOMPARE(m_engine->errorText, longLineText(1, listPath));
}

void tst_packageList::junkLinesParse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("pathIsSafe");

    // parsePackageLine reads the bare key "Copy" as a Copy line whose written path is "Copy", a
    // safe one.
    QTest::newRow("only a key") << QByteArray("Copy") << int(zqPackageLine::Copy) << "Copy" << true;
    // "Copy=;;;" gives the path ";;" with no flag and no checksum.
    QTest::newRow("only separators")
            << QByteArray("Copy=;;;") << int(zqPackageLine::Copy) << ";;" << true;
    // A NUL in the key makes the line Ignored with no path; a NUL in the path keeps the kind but
    // marks the path unsafe.
    QTest::newRow("key with NUL") << bytesOf("Del\0ete=0;a") << int(zqPackageLine::Ignored) << ""
                                  << true;
    QTest::newRow("path with NUL") << bytesOf("Copy=0;a\0") << int(zqPackageLine::Copy)
                                   << QString::fromUtf8("a\0", 2) << false;
    // A checksum of 100000 f's does not stop the parse, and crc32 stays 0.
    QTest::newRow("huge checksum")
            << "Copy=0;a;" + QByteArray(100000, 'f') << int(zqPackageLine::Copy) << "a" << true;
    // The invalid byte is kept as QString::fromUtf8 decodes it, and the ".." makes the path
    // unsafe.
    QTest::newRow("invalid UTF-8 path")
            << QByteArray("Delete=0;\xff/..") << int(zqPackageLine::Delete)
            << QString::fromUtf8("\xff/..") << false;
}

void tst_packageList::junkLinesParse()
{
    QFETCH(QByteArray, line);
    // parsePackageLine is called on the line alone, with no package or engine.
    const zqPackageLine parsed = parsePackageLine(line);
    QTEST(int(parsed.kind), "kind");
    QTEST(parsed.writtenPath, "path");
    QTEST(parsed.pathIsSafe, "pathIsSafe");
    // Every Copy row here parses with crc32 0, the huge checksum included.
    if (parsed.kind == zqPackageLine::Copy)
        QCOMPARE(parsed.entry.crc32, 0);
}

QTEST_GUILESS_MAIN(tst_packageList)
#include "tst_packageList.moc"
