// Host symbolic links in a root on the share \\farm\zq that lead out of it, in both builds: the
// Windows build under Wine meets them as Wine shows them, a reparse point without a tag. Wine
// shows a host's link to a file as the plain file it leads to, so links here lead to folders, some
// under the name of a file; a case of a link to a file runs in the Linux build alone.
#include "engine/zqSetupConsole.h"
#include "shared/CDirectoryLister.h"
#include "shared/CTimeValue.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"
#include "support/engineLog.h"
#include "support/linksOutOfRoot.h"
#include "support/testShare.h"

#include <QtTest>

#include <memory>

namespace {

// The program's listing of the folder, stopped at name; false when it does not list it.
bool listEntry(const FileTree &tree, const QString &name, CDirectoryLister *lister)
{
    lister->open(tree.root(), true, false, false, false);
    while (lister->next()) {
        if (lister->name() == name)
            return true;
    }
    return false;
}

} // namespace

class tst_linksOnTheShare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void linkIsListedAsAReparsePoint();
    void linkOnTheWayOfAListedFileEndsTheRunUntouched_data();
    void linkOnTheWayOfAListedFileEndsTheRunUntouched();
    void linksInUpdateBackupGoWithoutWhatTheyLeadTo();
    void bundleLinksAreNeverFollowed();
    void reportNameThatIsALinkIsPassedOver();
    void revertMovesNothingBackThroughALink();
    void programFolderSwapDuringTheWriteAccessTestIsRefused_data();
    void programFolderSwapDuringTheWriteAccessTestIsRefused();

private:
    zqRunPaths paths() const;
    bool makeOutsideFolders();
    bool makeLink(const QString &relative, const QString &outsideRelative);

    TestShare m_share;
    std::unique_ptr<RootWithOutside> m_root;
    QStringList m_links;
};

void tst_linksOnTheShare::initTestCase()
{
    QVERIFY2(m_share.isReachable(), TestShare::unreachableText());
}

void tst_linksOnTheShare::init()
{
    m_root = std::make_unique<RootWithOutside>(m_share);
    QVERIFY(m_root->isValid());
    QVERIFY(makeOutsideFolders());
    m_links.clear();
}

void tst_linksOnTheShare::cleanup()
{
    // The links go first: a tree's removal that took them for folders would empty their targets.
    for (const QString &link : qAsConst(m_links))
        zqHostLinks::removeHostLink(m_root->tree.path(link));
    m_root.reset();
}

zqRunPaths tst_linksOnTheShare::paths() const
{
    zqRunPaths runPaths;
    runPaths.root = m_root->tree.root() + QLatin1Char('\\');
    return runPaths;
}

bool tst_linksOnTheShare::makeOutsideFolders()
{
    for (const char *file : { "programs/zqClient.exe", "programs/zqServer.exe", "originals/a.cfg",
                              "manual.pdf", "manual/keep.txt", "script/keep.txt", "backup/b.txt",
                              "bundle/keep.dylib", "report/keep.htm",
                              "farm/setup_clientRestart.info" }) {
        if (!m_root->outside.makeFile(QString::fromLatin1(file), "outside"))
            return false;
    }
    return m_root->outside.makeFolder(QStringLiteral("empty"));
}

bool tst_linksOnTheShare::makeLink(const QString &relative, const QString &outsideRelative)
{
    m_links.append(relative);
    return m_root->makeLink(relative, outsideRelative);
}

// What every other test here rests on: the program's listing sees the host's link as a reparse
// point in both builds.
void tst_linksOnTheShare::linkIsListedAsAReparsePoint()
{
    QVERIFY(makeLink(QStringLiteral("linked"), QStringLiteral("programs")));

    CDirectoryLister lister;
    QVERIFY(listEntry(m_root->tree, QStringLiteral("linked"), &lister));
    QVERIFY(lister.attributes() & FILE_ATTRIBUTE_REPARSE_POINT);
    QVERIFY(lister.isDir());
    QVERIFY(lister.isLink());
    QVERIFY(m_root->isLink(QStringLiteral("linked")));
}

void tst_linksOnTheShare::linkOnTheWayOfAListedFileEndsTheRunUntouched_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("leadsTo");
    QTest::addColumn<QStringList>("listed");
    QTest::addColumn<QString>("namedFile");

    QTest::newRow("program folder")
            << "bin\\win64"
            << "programs" << QStringList({ "bin\\win64\\zqClient.exe", "bin\\win64\\zqServer.exe" })
            << "bin\\win64\\zqClient.exe";
    QTest::newRow("listed file") << "help\\manual.pdf"
                                 << "manual.pdf" << QStringList({ "help\\manual.pdf" })
                                 << "help\\manual.pdf";
    QTest::newRow("listed file, a link to a folder")
            << "help\\manual.pdf"
            << "manual" << QStringList({ "help\\manual.pdf" }) << "help\\manual.pdf";
    // The first file's look lists the folder; the link among its entries is looked at on its own.
    QTest::newRow("second listed file of a folder, a link to a folder")
            << "help\\manual.pdf"
            << "manual" << QStringList({ "help\\index.pdf", "help\\manual.pdf" })
            << "help\\manual.pdf";
    QTest::newRow("folder of pristine copies")
            << "render_apps\\_config\\zq_original"
            << "originals" << QStringList({ "render_apps\\_config\\a.cfg" })
            << "render_apps\\_config\\a.cfg";
    QTest::newRow("control script")
            << "win__zqControl.bat"
            << "script" << QStringList({ "win__zqControl.bat" }) << "win__zqControl.bat";
    // The farm server's files are no files of the installation's to write, read or delete.
    QTest::newRow("command folder")
            << "autoload"
            << "farm" << QStringList({ "help\\manual.pdf" })
            << "autoload\\setup_clientRestart.info";
}

// Programs renamed away behind a link could not be brought back by the copy, which writes nothing
// behind one: the run ends before it changes anything, and says which link stands in the way.
void tst_linksOnTheShare::linkOnTheWayOfAListedFileEndsTheRunUntouched()
{
    QFETCH(QString, link);
    QFETCH(QString, leadsTo);
    QFETCH(QStringList, listed);
    QFETCH(QString, namedFile);
    if (!zqHostLinks::linksToFilesShow() &&
        !QFileInfo(hostPath(m_root->outside.path(leadsTo))).isDir())
        QSKIP("Wine shows a host's link to a file as the file it leads to");
    QVERIFY(makeLink(link, leadsTo));
    QVERIFY(m_root->tree.makeFolder("bin/win64"));
    QVERIFY(m_root->tree.makeFolder("bin/lx64"));
    QVERIFY(m_root->tree.makeFile("render_apps/_config/a.cfg", "customised"));
    const QStringList rootBefore = m_root->tree.snapshot();
    const QStringList outsideBefore = m_root->outside.snapshot();
    m_root->engine.root = m_root->tree.root() + QLatin1Char('\\');
    m_root->engine.clientRestartInfoPath = m_root->tree.fullRoot() +
                                           QStringLiteral("\\autoload\\setup_clientRestart.info");
    for (const QString &path : listed)
        m_root->engine.copyList.append({ path, false, 0 });

    QStringList log;
    const bool passed = loggedStep(
            &m_root->engine, [&] { return m_root->engine.run(); }, &log);

    const QString runRoot = m_root->tree.fullRoot() + QLatin1Char('\\');
    QVERIFY(!passed);
    QCOMPARE(m_root->engine.errorText,
             QStringLiteral("Setup cancelled before changing anything.\n\nThe file '%1' cannot be "
                            "written: '%2' is a link in the root folder, and a link may lead "
                            "anywhere on the farm.\nPlease replace the link by a plain folder or "
                            "file that holds what it leads to, or remove it, and start the setup "
                            "again.\n")
                     .arg(runRoot + namedFile, runRoot + link));
    QCOMPARE(log, QStringList(QStringLiteral("Package list: zqs.dat")));
    QCOMPARE(m_root->outside.snapshot(), outsideBefore);
    QCOMPARE(m_root->tree.snapshot(), rootBefore);
    QVERIFY(m_root->engine.notUpdatedHtml.isEmpty());
}

// Every update empties "update_backup"; a link in it goes as a link where the file system lets it
// go alone, else stays, and what it leads to, full or empty, stays as it was.
void tst_linksOnTheShare::linksInUpdateBackupGoWithoutWhatTheyLeadTo()
{
    QVERIFY(makeLink(QStringLiteral("update_backup/older"), QStringLiteral("backup")));
    QVERIFY(makeLink(QStringLiteral("update_backup/empty"), QStringLiteral("empty")));
    QVERIFY(m_root->tree.makeFile(QStringLiteral("update_backup/own/c.txt"), "own"));
    const QStringList outsideBefore = m_root->outside.snapshot();

    QStringList log;
    const zqRunPaths runPaths = paths();
    loggedStep(
            &m_root->engine, [&] { m_root->engine.cleanUpInstallation(runPaths); }, &log);

    QCOMPARE(m_root->outside.snapshot(), outsideBefore);
    QVERIFY(!m_root->tree.exists(QStringLiteral("update_backup/own")));
}

// A bundle that is a link is not entered, and a link inside a bundle that its list lacks goes
// alone, or stays where it cannot: what either leads to stays.
void tst_linksOnTheShare::bundleLinksAreNeverFollowed()
{
    const QByteArray infoPlist = "bin/mac64/zqClient.app/Contents/Info.plist";
    QVERIFY(m_root->tree.makeFile(QString::fromLatin1(infoPlist), "plist"));
    QVERIFY(makeLink(QStringLiteral("bin/mac64/Linked.app"), QStringLiteral("bundle")));
    QVERIFY(makeLink(QStringLiteral("bin/mac64/zqClient.app/Contents/Frameworks"),
                     QStringLiteral("empty")));
    m_root->engine.macFileList = { infoPlist, "bin/mac64/Linked.app/Contents/Info.plist" };
    const QStringList outsideBefore = m_root->outside.snapshot();

    QStringList log;
    loggedStep(
            &m_root->engine,
            [&] { m_root->engine.verifyMacAppBundles(m_root->tree.root() + QLatin1Char('\\')); },
            &log);

    QCOMPARE(log.value(0), QStringLiteral("Verify Mac AppBundles..."));
    QCOMPARE(m_root->outside.snapshot(), outsideBefore);
    QVERIFY(m_root->isLink(QStringLiteral("bin/mac64/Linked.app")));
    QVERIFY(m_root->tree.exists(QString::fromLatin1(infoPlist)));
}

// The day's first report name is a link: the report goes into the second, nothing through the
// link.
void tst_linksOnTheShare::reportNameThatIsALinkIsPassedOver()
{
    const QString base = QStringLiteral("UpdateInfo_") + CTimeValue(true).toDateText();
    QVERIFY(makeLink(base + QStringLiteral(".htm"), QStringLiteral("report")));
    m_root->engine.isUpdate = true;
    const QStringList outsideBefore = m_root->outside.snapshot();

    QStringList log;
    const zqRunPaths runPaths = paths();
    loggedStep(
            &m_root->engine, [&] { m_root->engine.writeUpdateReport(runPaths); }, &log);

    QCOMPARE(m_root->engine.reportFilePath, m_root->tree.path(base + QStringLiteral("_2.htm")));
    QVERIFY(m_root->tree.contents(base + QStringLiteral("_2.htm")).startsWith("<!DOCTYPE html>"));
    QCOMPARE(m_root->outside.snapshot(), outsideBefore);
    QVERIFY(m_root->isLink(base + QStringLiteral(".htm")));
}

// The program folder was replaced by a link while the run worked: a renamed file found through it
// is not the root's, and neither is the name it would take back. Nothing moves there.
void tst_linksOnTheShare::revertMovesNothingBackThroughALink()
{
    QVERIFY(m_root->tree.makeFile(QStringLiteral("bin/win64/zqClient.exe"), "client"));
    m_root->engine.root = m_root->tree.root() + QLatin1Char('\\');
    const QString client = m_root->tree.path(QStringLiteral("bin\\win64\\zqClient.exe"));
    QVERIFY(m_root->engine.renameSingleExeFile(client, QString(), false));
    QCOMPARE(m_root->engine.renamedFiles.size(), 1);
    const QString renamedName = fileNameOfPath(m_root->engine.renamedFiles.at(0).second);
    QVERIFY(m_root->outside.makeFile(QStringLiteral("programs/") + renamedName, "planted"));
    QVERIFY(QDir().rename(hostPath(m_root->tree.path(QStringLiteral("bin\\win64"))),
                          hostPath(m_root->tree.path(QStringLiteral("bin\\win64_moved")))));
    QVERIFY(makeLink(QStringLiteral("bin/win64"), QStringLiteral("programs")));
    const QStringList outsideBefore = m_root->outside.snapshot();

    QStringList log;
    loggedStep(
            &m_root->engine, [&] { m_root->engine.revertRenames(true); }, &log);

    QCOMPARE(m_root->outside.snapshot(), outsideBefore);
    const QString runRoot = fullPathName(m_root->engine.root);
    QCOMPARE(log, QStringList(QStringLiteral("Error renaming %1 to %2: ")
                                      .arg(m_root->engine.renamedFiles.at(0).second, client) +
                              QStringLiteral("The file '%1' cannot be written: '%2' is a link in "
                                             "the root folder, and a link may lead anywhere on "
                                             "the farm.")
                                      .arg(client, runRoot + QStringLiteral("bin\\win64"))));
    QVERIFY(m_root->tree.exists(QStringLiteral("bin/win64_moved/") + renamedName));
}

void tst_linksOnTheShare::programFolderSwapDuringTheWriteAccessTestIsRefused_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("Windows programs") << "bin\\win64";
    QTest::newRow("Linux programs") << "bin\\lx64";
}

// Another user of the share renames a program folder away while the write-access test works in it
// and puts a link to a folder of the farm in its place: the folder is held, so the rename is
// refused and the dummy is written where the test looked. A simulated test tells of its rename in
// the log, which gives the moment for the swap in both builds.
void tst_linksOnTheShare::programFolderSwapDuringTheWriteAccessTestIsRefused()
{
    QFETCH(QString, folder);
    QVERIFY(m_root->tree.makeFolder("bin/win64"));
    QVERIFY(m_root->tree.makeFolder("bin/lx64"));
    m_root->engine.simulate = true;
    const QStringList outsideBefore = m_root->outside.snapshot();
    const QString path = m_root->tree.path(folder);
    bool swapTried = false;
    DWORD renameError = ERROR_SUCCESS;
    connect(&m_root->engine, &zqSetupConsole::WriteLogSignal, [&](const QString &line) {
        if (swapTried || !line.contains(path + QLatin1Char('\\')))
            return;
        swapTried = true;
        if (MoveFileW(FileTree::windowsText(path), FileTree::windowsText(path + "_away")))
            makeLink(folder, QStringLiteral("programs"));
        else
            renameError = GetLastError();
    });

    QVERIFY2(m_root->engine.testWriteAccess(m_root->tree.root() + QLatin1Char('\\')),
             qPrintable(m_root->engine.errorText));

    QVERIFY(swapTried);
    QCOMPARE(renameError, DWORD(ERROR_SHARING_VIOLATION));
    QVERIFY(!m_root->isLink(folder));
    QCOMPARE(m_root->outside.snapshot(), outsideBefore);
}

QTEST_GUILESS_MAIN(tst_linksOnTheShare)
#include "tst_linksOnTheShare.moc"
