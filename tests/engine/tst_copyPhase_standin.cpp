// The copy phase where the file system refuses: folders that cannot be made, copies that fail
// once or twice, files that cannot be read. The fault seam makes each refusal.
#include "engine/controlScripts.h"
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "platform/win32.h"
#include "shared/errorTexts.h"
#include "shared/hostPaths.h"
#include "support/copyPhaseFixture.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"
#include "support/packageBuilder.h"
#include "support/storeFailures.h"

#include <QtTest>

#include <memory>

using zqTestFixtures::PackageBuilder;

namespace {

QString windowsErrorText(DWORD code)
{
    return errorTextW(static_cast<int>(code)).toQString();
}

} // namespace

class tst_copyPhase_standin : public QObject, private CopyPhaseFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void folderThatCannotBeCreated_data();
    void folderThatCannotBeCreated();
    void copyFailingOnceIsRetried();
    void copyFailingTwiceEndsThePhase();
    void unreadableFileForTheComparison_data();
    void unreadableFileForTheComparison();
    void copyThatCannotBeReadBack();
    void failedCopyLeavesThePristineCopyOld_data();
    void failedCopyLeavesThePristineCopyOld();
    void checkedCopyTakesThePlaceOfTheFileOneWayOrTheOther_data();
    void checkedCopyTakesThePlaceOfTheFileOneWayOrTheOther();
    void copyBrokenOffKeepsTheInstalledProgram();
    void reparsePointsOfWindowsOwnAreUpdated_data();
    void reparsePointsOfWindowsOwnAreUpdated();
    void foldersAreNotAskedAboutFileByFile_data();
    void foldersAreNotAskedAboutFileByFile();
    void copyThatCannotBeStoredReplacesNothing_data();
    void copyThatCannotBeStoredReplacesNothing();
    void controlScriptThatCannotBeFilledEndsThePhase_data();
    void controlScriptThatCannotBeFilledEndsThePhase();
    void controlScriptTurnedLinkIsNotFilledThrough();
    void missingControlScriptIsPassedOver();
    void pristineCopyIsCheckedAgainstTheList();
    void killBetweenCopyAndPristineRefresh_data();
    void killBetweenCopyAndPristineRefresh();

private:
    zqRunPaths runPaths() const
    {
        return { rootPath(), m_package->folder() + QStringLiteral("files\\"), windowsRoot,
                 linuxRoot };
    }

    // Every entry of the root with its bytes ("" for a folder), as a setup killed at that moment
    // leaves it.
    QMap<QString, QByteArray> rootAsItIs() const
    {
        QMap<QString, QByteArray> state;
        for (const QString &entry : m_tree->entries().filter(QRegularExpression("^root/.")))
            state.insert(entry,
                         entry.endsWith(QLatin1Char('/')) ? QByteArray() : m_tree->contents(entry));
        return state;
    }

    bool putRootBack(const QMap<QString, QByteArray> &state) const
    {
        if (!QDir(hostPath(m_tree->path("root"))).removeRecursively() ||
            !m_tree->makeFolder("root"))
            return false;
        for (auto entry = state.cbegin(); entry != state.cend(); ++entry) {
            const bool made = entry.key().endsWith(QLatin1Char('/'))
                                      ? m_tree->makeFolder(entry.key())
                                      : m_tree->makeFile(entry.key(), *entry);
            if (!made)
                return false;
        }
        return true;
    }
};

void tst_copyPhase_standin::init()
{
    QVERIFY(setUp());
}

void tst_copyPhase_standin::cleanup()
{
    zqFaults::clear();
    tearDown();
}

// The texts differ by the kind of folder: only a listed folder and a pristine-copy folder carry
// the Windows reason. The entry after the failing one is not handled.
void tst_copyPhase_standin::folderThatCannotBeCreated_data()
{
    QTest::addColumn<QByteArray>("listedFolder");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("refusedPart");
    QTest::addColumn<QString>("expectedStart");
    QTest::addColumn<QString>("expectedEnd");

    const QString reason = windowsErrorText(ERROR_ACCESS_DENIED);
    QTest::newRow("listed folder")
            << QByteArray("sub/new_folder") << QByteArray() << "sub\\new_folder"
            << "Unable to create directory\n '"
            << "sub\\new_folder' !\n" + reason + "\n Aborting!";
    QTest::newRow("parent folder of a file")
            << QByteArray() << QByteArray("bin/new/tool.exe") << "bin\\new"
            << "Unable to create directory\n '"
            << "bin\\new\\' !\n Aborting!";
    QTest::newRow("pristine-copy folder")
            << QByteArray() << QByteArray("render_apps/_config/a.ini") << "zq_original"
            << "Unable to create directory '"
            << "render_apps\\_config\\zq_original\\' !\n" + reason + "\n Aborting!";
}

void tst_copyPhase_standin::folderThatCannotBeCreated()
{
    QFETCH(QByteArray, listedFolder);
    QFETCH(QByteArray, file);
    QFETCH(QString, refusedPart);
    QFETCH(QString, expectedStart);
    QFETCH(QString, expectedEnd);
    if (!listedFolder.isEmpty())
        m_package->copyFolder(listedFolder);
    if (!file.isEmpty())
        m_package->copy(file, "new");
    m_package->copy("after.txt", "after");
    QVERIFY(readPackage());

    zqFaults::failCall("CreateDirectoryW", refusedPart.toStdU16String(), ERROR_ACCESS_DENIED);
    QVERIFY(!copyPhase());
    QCOMPARE(m_engine->errorText, expectedStart + m_engine->root + expectedEnd);
    QVERIFY(!m_tree->exists("root\\after.txt"));
}

// The retry waits 4 s before its second attempt.
void tst_copyPhase_standin::copyFailingOnceIsRetried()
{
    m_package->copy("bin/win64/tool.exe", "tool");
    QVERIFY(readPackage());

    zqFaults::failCall("CreateFileW", u"root\\bin\\win64\\tool.exe", ERROR_SHARING_VIOLATION, 1);
    QStringList log;
    QVERIFY(copyPhase(&log));
    QCOMPARE(rootContents("bin\\win64\\tool.exe"), QByteArray("tool"));
    QVERIFY(m_engine->errorText.isEmpty());
    QCOMPARE(log, QStringList{ "Copying new files..." });
}

void tst_copyPhase_standin::copyFailingTwiceEndsThePhase()
{
    m_package->copy("bin/win64/tool.exe", "tool").copy("after.txt", "after");
    QVERIFY(readPackage());

    zqFaults::failCall("CreateFileW", u"root\\bin\\win64\\tool.exe", ERROR_SHARING_VIOLATION, 2);
    QVERIFY(!copyPhase());
    QCOMPARE(m_engine->errorText,
             QStringLiteral("Unable to copy file\n '") + m_package->filePath("bin/win64/tool.exe") +
                     QStringLiteral("' =>\n '") + inRoot("bin\\win64\\tool.exe") +
                     QStringLiteral("' !\nUnable to open output file: ") +
                     windowsErrorText(ERROR_SHARING_VIOLATION) + QStringLiteral(". \n Aborting!"));
    QVERIFY(!m_tree->exists("root\\after.txt"));
}

// A file that cannot be compared ends the phase before anything of it changes.
void tst_copyPhase_standin::unreadableFileForTheComparison_data()
{
    QTest::addColumn<QString>("unreadable");

    QTest::newRow("installed file") << config;
    QTest::newRow("pristine copy") << configTwin;
}

void tst_copyPhase_standin::unreadableFileForTheComparison()
{
    QFETCH(QString, unreadable);
    QVERIFY(m_tree->makeFile("root\\" + config, "edited"));
    QVERIFY(m_tree->makeFile("root\\" + configTwin, "old"));
    m_package->copy("render_apps/_config/a.ini", "new");
    QVERIFY(readPackage());

    zqFaults::failCall("CreateFileW", ("root\\" + unreadable).toStdU16String(),
                       ERROR_ACCESS_DENIED);
    QVERIFY(!copyPhase());
    QCOMPARE(m_engine->errorText, QStringLiteral("Unable to open file\n '") + inRoot(unreadable) +
                                          QStringLiteral("'!\n Aborting!"));
    zqFaults::clear();
    QCOMPARE(rootContents(config), QByteArray("edited"));
    QCOMPARE(rootContents(configTwin), QByteArray("old"));
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
}

void tst_copyPhase_standin::copyThatCannotBeReadBack()
{
    m_package->copy("bin/win64/tool.exe", "tool");
    QVERIFY(readPackage());

    zqFaults::failReadAfter(u"root\\bin\\win64\\tool.exe", 0, ERROR_GEN_FAILURE);
    QVERIFY(!copyPhase());
    QCOMPARE(m_engine->errorText, QStringLiteral("Wrong CRC checksum for file\n '") +
                                          inRoot("bin\\win64\\tool.exe") +
                                          QStringLiteral("' !\n File is corrupt, please "
                                                         "re-download and/or reextract install "
                                                         "package. \n Aborting!"));
}

// The pristine copy is refreshed only after the installed file: when the copy fails, the next run
// still sees the file as untouched and brings the new version, instead of keeping the old one as
// if a user had changed it.
void tst_copyPhase_standin::failedCopyLeavesThePristineCopyOld_data()
{
    QTest::addColumn<QByteArrayList>("refusedCalls");
    QTest::addColumn<QByteArray>("installedAfter");

    QTest::newRow("copy beside the file refused")
            << QByteArrayList{ "CreateFileW" } << QByteArray("old");
    // Through the handle that read the copy back, and by name.
    QTest::newRow("replacement refused")
            << QByteArrayList{ "SetFileInformationByHandle", "MoveFileExW" } << QByteArray("old");
}

void tst_copyPhase_standin::failedCopyLeavesThePristineCopyOld()
{
    QFETCH(QByteArrayList, refusedCalls);
    QFETCH(QByteArray, installedAfter);
    QVERIFY(m_tree->makeFile("root\\" + config, "old"));
    QVERIFY(m_tree->makeFile("root\\" + configTwin, "old"));
    m_package->copy("render_apps/_config/a.ini", "new");
    QVERIFY(readPackage());

    for (const QByteArray &call : qAsConst(refusedCalls))
        zqFaults::failCall(call.constData(), u"_config\\a.ini.zqnew", ERROR_ACCESS_DENIED);
    QVERIFY(!copyPhase());
    QVERIFY(m_engine->errorText.startsWith(QStringLiteral("Unable to copy file\n '") +
                                           m_package->filePath("render_apps/_config/a.ini") +
                                           QStringLiteral("' =>\n '") + inRoot(config) +
                                           QStringLiteral("' !\n")));
    QVERIFY(m_engine->errorText.endsWith(QStringLiteral(" \n Aborting!")));
    zqFaults::clear();
    QCOMPARE(rootContents(config), installedAfter);
    QCOMPARE(rootContents(configTwin), QByteArray("old"));
    QVERIFY(!m_tree->exists("root\\" + config + ".zqnew"));

    QVERIFY(copyPhase());
    QCOMPARE(rootContents(config), QByteArray("new"));
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
}

// A copy that breaks off twice halfway ends the run; the installed program, renamed out of the
// way first, comes back whole.
// A copy read back for its checksum takes the installed file's place through the handle that read
// it, and by name where that handle cannot rename it.
void tst_copyPhase_standin::checkedCopyTakesThePlaceOfTheFileOneWayOrTheOther_data()
{
    QTest::addColumn<QByteArray>("refusedCall");

    QTest::newRow("by name refused") << QByteArray("MoveFileExW");
    QTest::newRow("through the handle refused") << QByteArray("SetFileInformationByHandle");
}

void tst_copyPhase_standin::checkedCopyTakesThePlaceOfTheFileOneWayOrTheOther()
{
    QFETCH(QByteArray, refusedCall);
    QVERIFY(m_tree->makeFile("root\\" + config, "old"));
    QVERIFY(m_tree->makeFile("root\\" + configTwin, "old"));
    m_package->copy("render_apps/_config/a.ini", "new");
    QVERIFY(readPackage());

    zqFaults::failCall(refusedCall.constData(), u"_config\\a.ini.zqnew", ERROR_ACCESS_DENIED);
    QVERIFY(copyPhase());
    QCOMPARE(rootContents(config), QByteArray("new"));
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QVERIFY(!m_tree->exists("root\\" + config + ".zqnew"));
    QVERIFY(!m_tree->exists("root\\" + configTwin + ".zqnew"));
}

void tst_copyPhase_standin::copyBrokenOffKeepsTheInstalledProgram()
{
    QVERIFY(m_tree->makeFile("root\\bin\\win64\\tool.exe", "old tool"));
    QVERIFY(m_tree->makeFolder("root\\bin\\lx64"));
    m_package->copy("bin/win64/tool.exe", QByteArray(4096, 't'));
    QVERIFY(readPackage());
    const zqEnginePauses::PauseFunction previous = zqEnginePauses::setPause([](int) {});

    zqFaults::failWriteAfter(u"bin\\win64\\tool.exe", 1000);
    QStringList log;
    const bool passed = loggedStep(
            m_engine.get(), [this] { return m_engine->run(); }, &log);
    zqFaults::clear();
    zqEnginePauses::setPause(previous);

    QVERIFY(!passed);
    QVERIFY(m_engine->errorText.startsWith(QStringLiteral("Unable to copy file\n '")));
    QVERIFY(!log.contains(QStringLiteral("Installation Done.")));
    QCOMPARE(rootContents("bin\\win64\\tool.exe"), QByteArray("old tool"));
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^root/bin/win64/tool")),
             QStringList{ "root/bin/win64/tool.exe" });
}

// File servers keep deduplicated files and cloud files' placeholders as reparse points; they are
// the installation's files and folders all the same, not links out of the root.
void tst_copyPhase_standin::reparsePointsOfWindowsOwnAreUpdated_data()
{
    QTest::addColumn<QString>("presented");
    QTest::addColumn<uint>("reparseTag");

    QTest::newRow("deduplicated file")
            << "root\\bin\\win64\\tool.dll" << uint(IO_REPARSE_TAG_DEDUP);
    QTest::newRow("cloud file's placeholder")
            << "root\\bin\\win64\\tool.dll" << uint(IO_REPARSE_TAG_CLOUD);
    QTest::newRow("folder of cloud files") << "root\\bin" << uint(IO_REPARSE_TAG_CLOUD);
}

void tst_copyPhase_standin::reparsePointsOfWindowsOwnAreUpdated()
{
    QFETCH(QString, presented);
    QFETCH(uint, reparseTag);
    QVERIFY(m_tree->makeFile("root\\bin\\win64\\tool.dll", "old"));
    m_package->copy("bin/win64/tool.dll", "new");
    QVERIFY(readPackage());

    zqFaults::presentAsReparsePoint(presented.toStdU16String(), reparseTag);
    QVERIFY(copyPhase());
    QCOMPARE(rootContents("bin\\win64\\tool.dll"), QByteArray("new"));
    QCOMPARE(m_engine->notUpdatedHtml, QString());
}

// On a share each look is a round trip. A folder the phase has just made (for the file before)
// holds nothing it did not write, and one it found is listed once: neither the file nor a new
// version beside it is looked for by itself. A look that is made uses up the failure rule, which
// the test's own look then misses.
void tst_copyPhase_standin::foldersAreNotAskedAboutFileByFile_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("folderFound");
    QTest::addColumn<bool>("installed");

    const QString file = QStringLiteral("bin\\win64\\tool.exe");
    const QString newVersion = file + QStringLiteral(".zqnew");
    QTest::newRow("made folder, the file") << file << false << false;
    QTest::newRow("made folder, a new version beside it") << newVersion << false << false;
    QTest::newRow("found folder, the file") << file << true << false;
    QTest::newRow("found folder, a new version beside it") << newVersion << true << false;
    QTest::newRow("found folder, the installed file") << file << true << true;
}

void tst_copyPhase_standin::foldersAreNotAskedAboutFileByFile()
{
    QFETCH(QString, asked);
    QFETCH(bool, folderFound);
    QFETCH(bool, installed);
    if (folderFound)
        QVERIFY(m_tree->makeFile("root\\bin\\win64\\other.txt", "other"));
    if (installed)
        QVERIFY(m_tree->makeFile("root\\bin\\win64\\tool.exe", "old"));
    m_package->copy("bin/win64/first.exe", "first").copy("bin/win64/tool.exe", "tool");
    QVERIFY(readPackage());

    zqFaults::failCall("GetFileAttributesW", ("root\\" + asked).toStdU16String(), ERROR_NOT_READY,
                       1);
    QVERIFY(copyPhase());
    QCOMPARE(rootContents("bin\\win64\\tool.exe"), QByteArray("tool"));
    const QString windowsPath = inRoot(asked);
    QCOMPARE(GetFileAttributesW(reinterpret_cast<const WCHAR *>(windowsPath.utf16())),
             INVALID_FILE_ATTRIBUTES);
    QCOMPARE(GetLastError(), DWORD(ERROR_NOT_READY));
}

// A file server that took the copy's data and fails to store it reports that at the flush, and the
// copy fails twice: what was written of it takes no file's place.
void tst_copyPhase_standin::copyThatCannotBeStoredReplacesNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("written"); // the file the failing copy writes
    QTest::addColumn<uint>("error");

    QTest::newRow("installed program, disk full")
            << "bin\\win64\\tool.exe"
            << "bin\\win64\\tool.exe" << uint(ERROR_DISK_FULL);
    QTest::newRow("pristine copy, connection gone")
            << config << configTwin << uint(ERROR_NOT_CONNECTED);
}

void tst_copyPhase_standin::copyThatCannotBeStoredReplacesNothing()
{
    QFETCH(QString, path);
    QFETCH(QString, written);
    QFETCH(uint, error);
    QVERIFY(m_tree->makeFile("root\\" + path, "old"));
    QVERIFY(m_tree->makeFile("root\\" + configTwin, "old"));
    const QByteArray packagePath = QString(path).replace('\\', '/').toUtf8();
    m_package->copy(packagePath, "new");
    QVERIFY(readPackage());

    zqFaults::failCall("FlushFileBuffers", ("root\\" + written).toStdU16String(), error);
    QVERIFY(!copyPhase());
    zqFaults::clear();
    QCOMPARE(m_engine->errorText,
             QStringLiteral("Unable to copy file\n '") + m_package->filePath(packagePath) +
                     QStringLiteral("' =>\n '") + inRoot(written) + QStringLiteral("' !\n") +
                     windowsErrorText(error) + QStringLiteral(" \n Aborting!"));
    QCOMPARE(rootContents(written), QByteArray("old"));
    QVERIFY(!m_tree->exists("root\\" + written + ".zqnew"));
}

// The farm's control scripts do not know their root until it is filled in: a script that is there
// and cannot be filled ends the phase, naming the script and why. The filled script is written
// beside the copied one and takes its place only when it is whole, so the script stays as copied.
void tst_copyPhase_standin::controlScriptThatCannotBeFilledEndsThePhase_data()
{
    addStoreFailureRows();
    QTest::newRow("held at the replacement")
            << QByteArray("MoveFileExW") << uint(ERROR_SHARING_VIOLATION);
}

void tst_copyPhase_standin::controlScriptThatCannotBeFilledEndsThePhase()
{
    QFETCH(QByteArray, failingCall);
    QFETCH(uint, error);
    const QByteArray script = "@echo off\r\nset \"ZQ_ROOT=\"\r\n";
    m_package->copy("win__zqControl.bat", script).copy("after.txt", "after");
    QVERIFY(readPackage());

    zqFaults::failCall(failingCall.constData(), u"win__zqControl.bat.zqnew", error);
    QVERIFY(!copyPhase());
    zqFaults::clear();
    const QString reason = failingCall == "MoveFileExW"
                                   ? QStringLiteral("Unable to move file; ") +
                                             windowsErrorText(error) + QLatin1Char('.')
                                   : windowsErrorText(error);
    QCOMPARE(m_engine->errorText,
             QStringLiteral("Unable to fill in the root in the control script\n '") +
                     inRoot("win__zqControl.bat") + QStringLiteral("' !\n") + reason +
                     QStringLiteral(" \n Aborting!"));
    QCOMPARE(rootContents("win__zqControl.bat"), script);
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^root/")),
             QStringList({ "root/", "root/win__zqControl.bat" }));
}

// A link that took the script's place after its copy may lead out of the root: nothing is read or
// written through it, and the script is not filled.
void tst_copyPhase_standin::controlScriptTurnedLinkIsNotFilledThrough()
{
    FileTree outside;
    const QByteArray script = "set \"ZQ_ROOT=\"\r\n";
    QVERIFY(outside.makeFile("other.bat", script));
    QVERIFY(makeLink(*m_tree, "root\\win__zqControl.bat", outside, "other.bat"));

    QCOMPARE(fillRootAssignments(inRoot("win__zqControl.bat"), "win__zqControl.bat", runPaths()),
             QStringLiteral("The file '%1' cannot be written: '%1' is a link in the root folder, "
                            "and a link may lead anywhere on the farm.")
                     .arg(inRoot("win__zqControl.bat")));
    QCOMPARE(outside.contents("other.bat"), script);
    QCOMPARE(outside.entries(), QStringList{ "other.bat" });
    QVERIFY(isLink(*m_tree, "root\\win__zqControl.bat"));
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^root/")),
             QStringList({ "root/", "root/win__zqControl.bat" }));
}

// A script that is not there has nothing to fill.
void tst_copyPhase_standin::missingControlScriptIsPassedOver()
{
    QCOMPARE(fillRootAssignments(inRoot("win__zqControl.bat"), "win__zqControl.bat", runPaths()),
             QString());
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^root/")), QStringList{ "root/" });
}

// The package file changes after the installed copy passed its check and before the pristine copy
// is made (a package extracted again while the setup runs): the pristine copy is checked as the
// installed copy is, or the next update would take the untouched file for customised.
void tst_copyPhase_standin::pristineCopyIsCheckedAgainstTheList()
{
    QVERIFY(m_tree->makeFile("root\\" + config, "old"));
    QVERIFY(m_tree->makeFile("root\\" + configTwin, "old"));
    m_package->copy("render_apps/_config/a.ini", "new").copy("after.txt", "after");
    QVERIFY(readPackage());
    const QString source = m_package->filePath("render_apps/_config/a.ini");

    // The second open of the package file is the pristine copy's.
    zqFaults::pauseBefore(
            "CreateFileW", u"files\\render_apps\\_config\\a.ini",
            [&] { QVERIFY(zqTestFixtures::writeFileAt(source, "neu")); }, 1);
    QVERIFY(!copyPhase());
    zqFaults::clear();
    QCOMPARE(m_engine->errorText, QStringLiteral("Wrong CRC checksum for file\n '") +
                                          inRoot(configTwin) +
                                          QStringLiteral("' !\n File is corrupt, please "
                                                         "re-download and/or reextract install "
                                                         "package. \n Aborting!"));
    QCOMPARE(rootContents(config), QByteArray("new"));
    QCOMPARE(rootContents(configTwin), QByteArray("old"));
    QVERIFY(!m_tree->exists("root\\" + configTwin + ".zqnew"));
    QVERIFY(!m_tree->exists("root\\after.txt"));
}

// A setup killed after it brought an untouched customisable file and before its pristine copy
// took the new version leaves the package's version beside the old pristine copy. The rerun must
// not take that file for customised: it refreshes the pristine copy and names nothing in the
// report. The kill is the moment before the named call on the pristine copy's new version.
void tst_copyPhase_standin::killBetweenCopyAndPristineRefresh_data()
{
    QTest::addColumn<QByteArray>("killedAt");
    QTest::addColumn<bool>("checked");

    QTest::newRow("before the new version is begun, checked entry")
            << QByteArray("CreateFileW") << true;
    QTest::newRow("before the new version is begun, entry without checksum")
            << QByteArray("CreateFileW") << false;
    QTest::newRow("new version written, not stored") << QByteArray("FlushFileBuffers") << true;
    QTest::newRow("before the new version takes the place, entry without checksum")
            << QByteArray("MoveFileExW") << false;
}

void tst_copyPhase_standin::killBetweenCopyAndPristineRefresh()
{
    QFETCH(QByteArray, killedAt);
    QFETCH(bool, checked);
    QVERIFY(m_tree->makeFile("root\\" + config, "old"));
    QVERIFY(m_tree->makeFile("root\\" + configTwin, "old"));
    if (checked)
        m_package->copy("render_apps/_config/a.ini", "new");
    else
        m_package->copyUnchecked("render_apps/_config/a.ini", "new");
    QVERIFY(readPackage());

    QMap<QString, QByteArray> killed;
    zqFaults::pauseBefore(killedAt.constData(), u"_config\\zq_original\\a.ini.zqnew",
                          [&] { killed = rootAsItIs(); });
    QVERIFY(copyPhase());
    zqFaults::clear();
    QCOMPARE(killed.value("root/render_apps/_config/a.ini"), QByteArray("new"));
    QCOMPARE(killed.value("root/render_apps/_config/zq_original/a.ini"), QByteArray("old"));
    QVERIFY(putRootBack(killed));

    m_engine->notUpdatedHtml.clear();
    QVERIFY(copyPhase());
    QCOMPARE(m_engine->notUpdatedHtml, QString());
    QCOMPARE(rootContents(config), QByteArray("new"));
    QCOMPARE(rootContents(configTwin), QByteArray("new"));
    QCOMPARE(m_tree->entries().filter(QRegularExpression("\\.zqnew$")), QStringList());
}

QTEST_GUILESS_MAIN(tst_copyPhase_standin)
#include "tst_copyPhase_standin.moc"
