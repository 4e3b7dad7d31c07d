// Whole runs of the console program on a root that the stand-in maps as the network share
// \\farm\zq: an update over a worked-in installation, the failures that end a run, and links that
// lead out of the root (the runs that both builds make are in tst_consoleRun.cpp). Every update
// waits out the engine's real pauses, so each test makes as few runs as it can and checks much in
// each.
#include "platform/win32.h"
#include "shared/errorTexts.h"
#include "support/consoleRun.h"
#include "support/downloadMark.h"
#include "support/fileTree.h"

#include <QtTest>

#include <functional>
#include <memory>

using namespace zqTestFixtures;

namespace {

const QString program = QFileInfo(QStringLiteral(ZQSETUP_EXE)).absoluteFilePath();
const QString share = QStringLiteral("\\\\farm\\zq\\");

QByteArray reportOf(const FileTree &tree)
{
    return tree.contents(QStringLiteral("share/") + reportName());
}

} // namespace

class tst_consoleRun_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void updateKeepsCustomisedFilesAndClearsOut();
    void failedUpdateMovesTheProgramsBack_data();
    void failedUpdateMovesTheProgramsBack();
    void linksLeadingOutOfTheRootSurviveAnUpdate();

private:
    ProgramRun runConsole(const QString &packageFolder, const QStringList &arguments = {});
    ProgramRun runUpdate(const QString &packageFolder, const QStringList &arguments = {},
                         const std::function<void()> &afterShutdownRequest = {});
    bool makeOutsideLink(const QString &shareRelative, const QString &outsideRelative) const;
    bool isLink(const QString &relative) const
    {
        return QFileInfo(hostPath(m_tree->path(relative))).isSymLink();
    }
    bool writeInstallation() const;

    std::unique_ptr<FileTree> m_tree;
    std::unique_ptr<PackageBuilder> m_package;
    std::unique_ptr<FarmServer> m_server;
};

void tst_consoleRun_standin::init()
{
    m_tree = std::make_unique<FileTree>();
    QVERIFY(m_tree->isValid());
    QVERIFY(m_tree->makeFolder("share"));
    QVERIFY(m_tree->makeFolder("outside"));
    m_package = std::make_unique<PackageBuilder>(m_tree->path("package"));
    // The server reaches the share as the folder that it is mapped onto.
    m_server = std::make_unique<FarmServer>(m_tree->path("share"));
    // One client and a delay of one second: the engine then waits 0 s after the answer.
    m_server->answer(1, 1, 0);
}

void tst_consoleRun_standin::cleanup()
{
    m_server.reset();
    m_package.reset();
    m_tree.reset();
}

ProgramRun tst_consoleRun_standin::runConsole(const QString &packageFolder,
                                              const QStringList &arguments)
{
    QProcessEnvironment environment = environmentWithoutRoot();
    environment.insert(zqShareMapVariable,
                       QStringLiteral("\\\\farm\\zq=%1").arg(hostPath(m_tree->path("share"))));
    return runConsoleOn(program, share, packageFolder, arguments, environment);
}

// With the farm server answering at once.
ProgramRun tst_consoleRun_standin::runUpdate(const QString &packageFolder,
                                             const QStringList &arguments,
                                             const std::function<void()> &afterShutdownRequest)
{
    return runServed(
            m_server.get(), [&] { return runConsole(packageFolder, arguments); },
            afterShutdownRequest);
}

bool tst_consoleRun_standin::makeOutsideLink(const QString &shareRelative,
                                             const QString &outsideRelative) const
{
    const QString link = hostPath(m_tree->path("share/" + shareRelative));
    return QDir().mkpath(QFileInfo(link).absolutePath()) &&
           QFile::link(hostPath(m_tree->path("outside/" + outsideRelative)), link);
}

// The installation an update finds: marker, installed Linux root, the programs of the last version.
bool tst_consoleRun_standin::writeInstallation() const
{
    return m_tree->makeFolder("share/bin/lx64") &&
           m_tree->makeFile("share/sub/cfg_global/globalconfig.ini", "global v1") &&
           m_tree->makeFile("share/sub/cfg_global/zq_original/globalconfig.ini", "global v1") &&
           m_tree->makeFile("share/lx__zqControl.sh", "setenv ZQ_ROOT \"/mnt/farm/zq/\"\n") &&
           m_tree->makeFile("share/bin/win64/zqClient.exe", "client v1");
}

// One update over an installation that users and clients have worked in for a while.
void tst_consoleRun_standin::updateKeepsCustomisedFilesAndClearsOut()
{
    QVERIFY(writeInstallation());
    const QDateTime now = QDateTime::currentDateTime();
    struct Installed
    {
        const char *path;
        QByteArray bytes;
    };
    const Installed installed[] = {
        { "render_apps/_config/custom.cfg", "threads=16" },
        { "render_apps/_config/zq_original/custom.cfg", "custom v1" },
        { "render_apps/_config/fresh.cfg", "fresh v1" },
        { "sub/my_inhouse/t.cfg", "ours" },
        { "old/obsolete.txt", "obsolete" },
        { "old/zq_original/obsolete.txt", "obsolete" },
        { "render_apps/_config/legacy_inhouse.cfg", "legacy" },
        { "oldfolder/a.folder", "" },
        { "oldfolder/zq_original/x.txt", "x" },
        { "keptfolder/b.folder", "" },
        { "keptfolder/zq_original/y.txt", "y" },
        { "keptfolder/user.txt", "user" },
        { "sub/log/recent.log", "recent" },
        { "sub/log/ancient.log", "ancient" },
        { "sub/log/crash.DMP", "dump" },
        { "sub/log/client.zqdmp9", "dump" },
        { "bin/win64/zqClient.exe.upd0101_0000001", "client v0" },
        { "bin/win64/zqServer.exe.upd1213_0000001", "server v0" },
        { "bin/mac64/zqClient.app/Contents/Info.plist", "plist v1" },
        { "bin/mac64/zqClient.app/Contents/MacOS/old.dylib", "stale" },
        { "bin/mac64/zqClient.app/Contents/Resources/icon.icns", "icon" },
        { "local_notes.txt", "notes" },
        { "bin/win64/tools/helper.exe", "helper" },
    };
    for (const Installed &file : installed)
        QVERIFY(m_tree->makeFile(QStringLiteral("share/") + file.path, file.bytes));
    QVERIFY(m_tree->setModified("share/sub/log/recent.log", now.addDays(-3)));
    QVERIFY(m_tree->setModified("share/sub/log/ancient.log", now.addDays(-61)));
    QVERIFY(m_tree->setModified("share/bin/win64/zqClient.exe.upd0101_0000001",
                                now.addSecs(-9 * 3600)));
    for (const char *marked : { "local_notes.txt", "bin/win64/tools/helper.exe" })
        QVERIFY(markAsDownloaded(m_tree->path(QStringLiteral("share/") + marked)));

    m_package->line("Update=1")
            .line("thisVersionFrom=10.1.03+")
            .line("thisVersion=10.1.04")
            .line("ClearLogFiles=0")
            .remove("old/obsolete.txt")
            .remove("render_apps/_config/legacy_inhouse.cfg")
            .remove("oldfolder", true)
            .remove("keptfolder", true)
            .copy("bin/win64/zqClient.exe", "client v2")
            .copy("bin/mac64/zqClient.app/Contents/Info.plist", "plist v2")
            .copy("sub/cfg_global/globalconfig.ini", "global v2")
            .copy("render_apps/_config/custom.cfg", "custom v2")
            .copy("render_apps/_config/fresh.cfg", "fresh v2")
            .copy("sub/my_inhouse/t.cfg", "theirs")
            .copy("win__zqControl.bat", "set \"ZQ_ROOT=\"\r\n")
            .copy("lx__zqControl.sh", "setenv ZQ_ROOT \"\"\n")
            .macList("bin/mac64/zqClient.app/Contents/Info.plist\n"
                     "bin/mac64/zqClient.app/Contents/Resources/icon.icns\n");
    QVERIFY(m_package->write());

    const ProgramRun result = runUpdate(m_package->folder());
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("\nClear OLD log and ALL dump files\nClear old .upd files\n"
                                "Removing files...\nRemoving folders...\n"
                                "Verify Mac AppBundles...\nCopying new files...\n"
                                "Set Executable rights\nInforming ZQ to restart\n"));
    QVERIFY(result.out.endsWith(runDone()));
    QCOMPARE(m_server->restartRequests(), QList<QByteArray>{ "RestartClients\r\n\r\n" });

    // Customised files, untouched ones and those without a pristine copy yet.
    QCOMPARE(m_tree->contents("share/render_apps/_config/custom.cfg"), QByteArray("threads=16"));
    QCOMPARE(m_tree->contents("share/render_apps/_config/zq_original/custom.cfg"),
             QByteArray("custom v2"));
    QCOMPARE(m_tree->contents("share/sub/cfg_global/globalconfig.ini"), QByteArray("global v2"));
    QCOMPARE(m_tree->contents("share/sub/cfg_global/zq_original/globalconfig.ini"),
             QByteArray("global v2"));
    QCOMPARE(m_tree->contents("share/render_apps/_config/fresh.cfg"), QByteArray("fresh v2"));
    QCOMPARE(m_tree->contents("share/render_apps/_config/zq_original/fresh.cfg"),
             QByteArray("fresh v2"));
    QCOMPARE(m_tree->contents("share/sub/my_inhouse/t.cfg"), QByteArray("ours"));
    QCOMPARE(m_tree->contents("share/sub/my_inhouse/zq_original/t.cfg"), QByteArray("theirs"));
    QCOMPARE(m_tree->contents("share/bin/win64/zqClient.exe"), QByteArray("client v2"));
    QVERIFY(m_tree->entries().filter(QRegularExpression("\\.zqnew$")).isEmpty());

    // The removals.
    QVERIFY(!m_tree->exists("share/old/obsolete.txt"));
    QVERIFY(!m_tree->exists("share/old/zq_original/obsolete.txt"));
    QVERIFY(m_tree->exists("share/render_apps/_config/legacy_inhouse.cfg"));
    QVERIFY(!m_tree->exists("share/oldfolder"));
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^share/keptfolder/")),
             QStringList({ "share/keptfolder/", "share/keptfolder/user.txt" }));

    // Logs, dumps and programs renamed by earlier updates.
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^share/sub/log/")),
             QStringList({ "share/sub/log/", "share/sub/log/recent.log" }));
    QVERIFY(!m_tree->exists("share/bin/win64/zqClient.exe.upd0101_0000001"));
    QVERIFY(m_tree->exists("share/bin/win64/zqServer.exe.upd1213_0000001"));
    const QStringList renamedNow = m_tree->entries().filter(
            QRegularExpression("^share/bin/win64/zqClient\\.exe\\.upd\\d{4}_\\d{6}\\d{1,3}$"));
    QCOMPARE(renamedNow.size(), 1);
    QCOMPARE(m_tree->contents(renamedNow.first()), QByteArray("client v1"));

    // The Mac bundle keeps what its list names.
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^share/bin/mac64/.*[^/]$")),
             QStringList({ "share/bin/mac64/zqClient.app/Contents/Info.plist",
                           "share/bin/mac64/zqClient.app/Contents/Resources/icon.icns" }));

    // The control scripts name their root; the Linux one the root the installation had.
    QCOMPARE(m_tree->contents("share/win__zqControl.bat"),
             QByteArray("set \"ZQ_ROOT=\\\\farm\\zq\\\"\r\n"));
    QCOMPARE(m_tree->contents("share/lx__zqControl.sh"),
             QByteArray("setenv ZQ_ROOT \"/mnt/farm/zq/\"\n"));

    // Download marks go in the listed folders only, not in their sub-folders.
    QVERIFY(!isMarked(m_tree->path("share/local_notes.txt")));
    QVERIFY(isMarked(m_tree->path("share/bin/win64/tools/helper.exe")));

    const QByteArray report = reportOf(*m_tree);
    QVERIFY(report.startsWith("<!DOCTYPE html>\r\n"));
    QVERIFY(report.contains("<tr><td>Applied update: </td><td> 10.1.03(+ all higher versions) "
                            "to 10.1.04</td></tr>"));
    QVERIFY(report.contains("<h2>Files NOT updated</h2>"));
    QVERIFY(report.contains("    <li> Not updated: render_apps\\_config\\custom.cfg </li> \r\n"));
    QVERIFY(report.contains("    <li> Not updated: sub\\my_inhouse\\t.cfg      (IMPORTANT NOTE: "
                            "This is an 'inhouse' file. You have probably modified it on "
                            "purpose) </li>\r\n"));
    QVERIFY(!report.contains("Files removed"));
    QVERIFY(report.endsWith("</body>\r\n</html>\r\n"));
}

// The first program of the list is renamed before the failure; the run moves it back. The target
// of a broken copy keeps its old bytes.
void tst_consoleRun_standin::failedUpdateMovesTheProgramsBack_data()
{
    QTest::addColumn<QByteArray>("failure");
    QTest::addColumn<QByteArray>("expectedError");

    QTest::newRow("checksum mismatch after the copy")
            << QByteArray("checksum")
            << QByteArray("ERROR:\nWrong CRC checksum for file\n '\\\\farm\\zq\\bin\\win64\\"
                          "zqServer.exe' !\n File is corrupt, please re-download and/or "
                          "reextract install package. \n Aborting!\n");
    QTest::newRow("listed folder taken by a file")
            << QByteArray("folder")
            << QByteArray("ERROR:\nUnable to create directory\n '\\\\farm\\zq\\sub\\new' !\n");
    QTest::newRow("program held without delete sharing")
            << QByteArray("in use")
            << QByteArray("ERROR:\nUnable to rename/access file\n '\\\\farm\\zq\\bin\\win64\\"
                          "zqServer.exe' !\n") +
                       errorTextW(ERROR_SHARING_VIOLATION).toQString().toLatin1() +
                       QByteArray("\n Aborting!\n");
}

void tst_consoleRun_standin::failedUpdateMovesTheProgramsBack()
{
    QFETCH(QByteArray, failure);
    QFETCH(QByteArray, expectedError);
    QVERIFY(writeInstallation());
    QVERIFY(m_tree->makeFile("share/bin/win64/zqServer.exe", "server v1"));
    QVERIFY(m_tree->makeFile("share/sub/new", "a file where a folder is listed"));
    m_package->line("Update=1").copy("bin/win64/zqClient.exe", "client v2");
    m_package->copy("bin/win64/zqServer.exe", "server v2");
    if (failure == "folder")
        m_package->copyFolder("sub/new");
    QVERIFY(m_package->write());

    HANDLE held = INVALID_HANDLE_VALUE;
    if (failure == "in use") {
        held = CreateFileW(FileTree::windowsText(m_tree->path("share/bin/win64/zqServer.exe")),
                           GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
    }
    // The package passed its check when the run started; a broken network copy changes it later,
    // keeping its listed size (a file of another size would not be copied at all).
    const std::function<void()> breakPackage = [this] {
        writeFileAt(m_package->filePath("bin/win64/zqServer.exe"), "server v?");
    };
    const ProgramRun result =
            runUpdate(m_package->folder(), {},
                      failure == "checksum" ? breakPackage : std::function<void()>());
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);

    QVERIFY(result.finished);
    QVERIFY(isMinusOne(result.exitCode));
    QVERIFY2(result.out.contains(expectedError), result.out.constData());
    QVERIFY(!result.out.contains(runDone()));
    QCOMPARE(m_tree->contents("share/bin/win64/zqClient.exe"), QByteArray("client v1"));
    QCOMPARE(m_tree->contents("share/bin/win64/zqServer.exe"), QByteArray("server v1"));
    // The write test's own files stay renamed, as after any run.
    QCOMPARE(m_tree->entries().filter(QRegularExpression("zq(Client|Server)\\.exe\\.|\\.zqnew$")),
             QStringList());
    QCOMPARE(m_server->restartRequests().size(), 0);
}

// Every phase that walks or deletes meets a link that leads out of the root: nothing behind one
// changes, and a link goes only where a rule deletes the entry it is, and then as a link.
void tst_consoleRun_standin::linksLeadingOutOfTheRootSurviveAnUpdate()
{
    QVERIFY(writeInstallation());
    for (const char *file :
         { "outside/file.log", "outside/logs/a.log", "outside/backup/b.txt",
           "outside/plugins/zq_original/c.txt", "outside/plugins/d.folder",
           "outside/linked/obsolete.txt", "outside/bundle/lib.dylib", "outside/marked.exe",
           "outside/sub_user/e.txt", "outside/config/a.cfg", "outside/manual.pdf" }) {
        QVERIFY(m_tree->makeFile(file, "outside"));
    }
    QVERIFY(markAsDownloaded(m_tree->path("outside/marked.exe")));
    const QDateTime longAgo = QDateTime::currentDateTime().addDays(-100);
    QVERIFY(m_tree->setModified("outside/file.log", longAgo));
    QVERIFY(m_tree->setModified("outside/logs/a.log", longAgo));
    QVERIFY(m_tree->setModified("outside/marked.exe", longAgo));

    QVERIFY(makeOutsideLink("sub/log/client.log", "file.log"));
    QVERIFY(makeOutsideLink("sub/log/archive", "logs"));
    QVERIFY(makeOutsideLink("update_backup/older", "backup"));
    QVERIFY(makeOutsideLink("sub/update_backup", "backup"));
    QVERIFY(makeOutsideLink("sub_user", "sub_user"));
    QVERIFY(makeOutsideLink("oldplugins/zq_original", "plugins/zq_original"));
    QVERIFY(makeOutsideLink("oldplugins/d.folder", "plugins/d.folder"));
    QVERIFY(makeOutsideLink("oldplugins/more", "plugins"));
    QVERIFY(makeOutsideLink("linked", "linked"));
    QVERIFY(makeOutsideLink("bin/mac64/zqClient.app/Contents/Frameworks", "bundle"));
    QVERIFY(makeOutsideLink("bin/mac64/zqClient.app/Contents/MacOS/listed.dylib",
                            "bundle/lib.dylib"));
    QVERIFY(makeOutsideLink("bin/win64/marked.exe", "marked.exe"));
    QVERIFY(makeOutsideLink("render_apps/_config", "config"));
    QVERIFY(makeOutsideLink("help/manual.pdf", "manual.pdf"));
    QVERIFY(makeOutsideLink("bin/win64/zqTool.exe.upd0101_0000001", "marked.exe"));
    const QStringList outsideBefore = m_tree->entries().filter(QRegularExpression("^outside/"));

    // A package that lists a file behind a link ends the run before it changes anything.
    PackageBuilder linkedPackage(m_tree->path("linked_package"));
    linkedPackage.line("Update=1")
            .copy("bin/win64/zqClient.exe", "client v2")
            .copy("render_apps/_config/a.cfg", "new")
            .copy("help/manual.pdf", "new");
    QVERIFY(linkedPackage.write());
    QVERIFY(m_tree->makeFolder("share/autoload"));
    const QStringList shareBefore = m_tree->entries().filter(QRegularExpression("^share/"));
    const ProgramRun refused = runUpdate(linkedPackage.folder());
    QVERIFY(refused.finished);
    QVERIFY(isMinusOne(refused.exitCode));
    QVERIFY2(refused.out.contains("ERROR:\nSetup cancelled before changing anything.\n\nThe file "
                                  "'\\\\farm\\zq\\render_apps\\_config\\a.cfg' cannot be written: "
                                  "'\\\\farm\\zq\\render_apps\\_config' is a link in the root "
                                  "folder, and a link may lead anywhere on the farm.\n"),
             refused.out.constData());
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^share/")), shareBefore);
    QCOMPARE(m_tree->contents("share/bin/win64/zqClient.exe"), QByteArray("client v1"));
    QCOMPARE(m_server->shutdownRequests(), 0);

    m_package->line("Update=1")
            .line("ClearLogFiles=1")
            .remove("linked/obsolete.txt")
            .remove("oldplugins", true)
            .copy("bin/win64/zqClient.exe", "client v2")
            .copy("bin/mac64/zqClient.app/Contents/Info.plist", "plist")
            .copyFolder("render_apps/_config/new_folder")
            .macList("bin/mac64/zqClient.app/Contents/Info.plist\n"
                     "bin/mac64/zqClient.app/Contents/MacOS/listed.dylib\n");
    QVERIFY(m_package->write());

    const ProgramRun result = runUpdate(m_package->folder());
    QVERIFY(result.finished);
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.endsWith(runDone()));

    QCOMPARE(m_tree->entries().filter(QRegularExpression("^outside/")), outsideBefore);
    for (const QString &file : outsideBefore.filter(QRegularExpression("[^/]$")))
        QCOMPARE(m_tree->contents(file), QByteArray("outside"));
    QVERIFY(isMarked(m_tree->path("outside/marked.exe")));
    for (const char *link : { "sub/log/archive", "sub/update_backup", "sub_user", "oldplugins/more",
                              "linked", "bin/mac64/zqClient.app/Contents/MacOS/listed.dylib",
                              "bin/win64/marked.exe", "bin/win64/zqTool.exe.upd0101_0000001" }) {
        QVERIFY2(isLink(QStringLiteral("share/") + link), link);
    }
    // The copy makes no listed folder behind a link; only files judged customised are reported
    // as not updated.
    for (const char *link : { "render_apps/_config", "help/manual.pdf" })
        QVERIFY2(isLink(QStringLiteral("share/") + link), link);
    QVERIFY(!reportOf(*m_tree).contains("Not updated"));
    // Links that a rule deletes go as links: a log file, the content of a folder that every
    // update empties, the leftovers of a removed folder, an entry that a bundle's list lacks.
    for (const char *link : { "sub/log/client.log", "update_backup/older", "oldplugins/zq_original",
                              "oldplugins/d.folder" }) {
        QVERIFY2(!m_tree->exists(QStringLiteral("share/") + link), link);
    }
    QVERIFY(!m_tree->exists("share/bin/mac64/zqClient.app/Contents/Frameworks"));
    QCOMPARE(m_tree->contents("share/bin/win64/zqClient.exe"), QByteArray("client v2"));
}

QTEST_GUILESS_MAIN(tst_consoleRun_standin)
#include "tst_consoleRun_standin.moc"
