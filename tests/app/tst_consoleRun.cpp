// Whole runs on roots on the network share \\farm\zq, as a farm has them: fresh installs of the
// example package with the root and the package folder in the forms people write, the example
// update with the farm server answering, a simulated update, and a re-install. The control scripts
// must name the root and the report must land in it. Every update waits out the engine's real
// pauses, so there are few of them, each checking much.
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"
#include "support/consoleRun.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"
#include "support/testShare.h"

#include <QtTest>

#include <memory>

using namespace zqTestFixtures;

namespace {

// Made absolute while the current folder is still the one the test started in: on Windows a path
// that begins with '/' lies on the current folder's drive.
const QString program = QFileInfo(QStringLiteral(ZQSETUP_EXE)).absoluteFilePath();
const QString examples = QFileInfo(QStringLiteral(ZQ_EXAMPLES_FOLDER)).absoluteFilePath();

enum class Form { Network, LongNetwork, Local, Rooted };

// A root that is itself a link: one in the test's folder on the share, or the top folder of a
// share of its own, which Wine shows as a link as it shows the top of every share.
enum class LinkedRoot { InTheShare, TopOfAShare };

} // namespace

Q_DECLARE_METATYPE(Form)
Q_DECLARE_METATYPE(LinkedRoot)

namespace {

// The example package's folder on this machine, a Windows path with a final '\'.
QString localExample(const char *name)
{
    return withFinalBackslash(toWindowsSeparators(examples + QLatin1Char('/') + name));
}

// "\\server\share\x" as "\\?\UNC\server\share\x".
QString longNetworkForm(const QString &networkPath)
{
    return QStringLiteral(R"(\\?\UNC\)") + networkPath.mid(2);
}

// A folder on the current drive without its drive letter.
QString rootedForm(const QString &path)
{
    return path.size() > 1 && path.at(1) == QLatin1Char(':') ? path.mid(2) : path;
}

bool copyFolder(const QString &hostSource, const QString &windowsTarget)
{
    QDirIterator it(hostSource, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = QDir(hostSource).relativeFilePath(source);
        const QString target = windowsTarget + toWindowsSeparators(relative);
        const bool copied = it.fileInfo().isDir() ? makeFolderAt(target)
                                                  : writeFileAt(target, fileBytes(source));
        if (!copied)
            return false;
    }
    return true;
}

// The scripts take the root in Latin-1, a character beyond it as '?'.
QByteArray windowsRootLine(const QString &root)
{
    return "set \"ZQ_ROOT=" + root.toLatin1() + "\"";
}

} // namespace

class tst_consoleRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void freshInstall_data();
    void freshInstall();
    void freshInstallEmptiesWhatALinkedRootLeadsTo_data();
    void freshInstallEmptiesWhatALinkedRootLeadsTo();
    void exampleUpdate_data();
    void exampleUpdate();
    void simulatedUpdateChangesOnlyFoldersCommandAndReport();
    void reinstallMovesUnlistedConfigurationAside();
    void brokenListLeavesTheRootAlone_data();
    void brokenListLeavesTheRootAlone();

private:
    // The example package in the form asked for; Network forms on the share.
    QString examplePackage(const char *name, Form form) const;
    QString rootPath(Form form) const;
    bool writeInstallation(const QString &root) const;
    ProgramRun runUpdate(const QString &root, const QString &packageFolder,
                         const QStringList &arguments = {});

    TestShare m_share;
    std::unique_ptr<FileTree> m_tree;
    std::unique_ptr<FarmServer> m_server;
};

void tst_consoleRun::initTestCase()
{
    QVERIFY2(m_share.isReachable(), TestShare::unreachableText());
}

void tst_consoleRun::init()
{
    m_tree = std::make_unique<FileTree>(TestShare::name());
    QVERIFY(m_tree->isValid());
    QVERIFY(m_tree->makeFolder("root"));
}

void tst_consoleRun::cleanup()
{
    m_server.reset();
    m_tree.reset();
}

QString tst_consoleRun::examplePackage(const char *name, Form form) const
{
    const QString local = localExample(name);
    if (form == Form::Local)
        return local;
    if (form == Form::Rooted)
        return rootedForm(local);
    const QString onShare = m_tree->path(QString::fromLatin1(name)) + QLatin1Char('\\');
    if (!copyFolder(hostPath(local), onShare))
        return QString();
    return form == Form::LongNetwork ? longNetworkForm(onShare) : onShare;
}

QString tst_consoleRun::rootPath(Form form) const
{
    const QString root = m_tree->path("root") + QLatin1Char('\\');
    return form == Form::LongNetwork ? longNetworkForm(root) : root;
}

// The marker, the program folders that the write test renames in, and the Linux root.
bool tst_consoleRun::writeInstallation(const QString &root) const
{
    return writeFileAt(root + "sub\\cfg_global\\globalconfig.ini", "global v1") &&
           makeFolderAt(root + "bin\\lx64") && makeFolderAt(root + "bin\\win64") &&
           writeFileAt(root + "lx__zqControl.sh", "setenv ZQ_ROOT \"/mnt/farm/zq/\"\n");
}

// With the farm server answering at once: one client and a delay of one second, after which the
// engine waits 0 s.
ProgramRun tst_consoleRun::runUpdate(const QString &root, const QString &packageFolder,
                                     const QStringList &arguments)
{
    m_server = std::make_unique<FarmServer>(root);
    m_server->answer(1, 1, 0);
    return runServed(m_server.get(),
                     [&] { return runConsoleOn(program, root, packageFolder, arguments); });
}

void tst_consoleRun::freshInstall_data()
{
    QTest::addColumn<QString>("rootRelative"); // in the test's folder on the share
    QTest::addColumn<int>("rootLength");       // with the final '\'; 0: as it comes
    QTest::addColumn<Form>("rootForm");
    QTest::addColumn<Form>("packageForm");

    QTest::newRow("network root, local package") << "root" << 0 << Form::Network << Form::Local;
    QTest::newRow("network root and package") << "root" << 0 << Form::Network << Form::Network;
    QTest::newRow("\\\\?\\UNC\\ root and package")
            << "root" << 0 << Form::LongNetwork << Form::LongNetwork;
    QTest::newRow("rooted package folder") << "root" << 0 << Form::Network << Form::Rooted;
    QTest::newRow("root named in Japanese")
            << QStringLiteral("日本\\ルート") << 0 << Form::Network << Form::Network;
    // The root's folders "bin", "sub" and "help" of 248 and 249 characters, which CreateDirectoryW
    // refuses without the long-path prefix that comes at 250; a root that needs the prefix itself.
    QTest::newRow("root of 245 characters") << QString() << 245 << Form::Network << Form::Network;
    QTest::newRow("root of 290 characters") << QString() << 290 << Form::Network << Form::Local;
}

// The example package into an empty root: every file in place with its checksum, the Windows
// control script naming the root as given, no report.
void tst_consoleRun::freshInstall()
{
    QFETCH(QString, rootRelative);
    QFETCH(int, rootLength);
    QFETCH(Form, rootForm);
    QFETCH(Form, packageForm);
    const QString package = examplePackage("package-install", packageForm);
    QVERIFY(!package.isEmpty());
    QString root = rootLength > 0 ? m_tree->pathOfLength(rootLength - 1, QLatin1Char('r'))
                                  : m_tree->path(rootRelative);
    QVERIFY(makeFolderAt(root));
    root += QLatin1Char('\\');
    if (rootForm == Form::LongNetwork)
        root = longNetworkForm(root);

    const ProgramRun result = runConsoleOn(program, root, package);
    QVERIFY(result.finished);
    QVERIFY2(result.out.endsWith(runDone()), result.out.constData());
    QCOMPARE(result.exitCode, 0);
    QVERIFY(!result.out.contains("Installation folder is not empty."));
    QVERIFY(everyFileMatchesItsChecksum(package, root, { "win__zqControl.bat" }));
    QVERIFY2(fileBytes(root + "win__zqControl.bat").contains(windowsRootLine(root)),
             fileBytes(root + "win__zqControl.bat").constData());
    QVERIFY(!QFileInfo::exists(hostPath(root + reportName())));
}

void tst_consoleRun::freshInstallEmptiesWhatALinkedRootLeadsTo_data()
{
    QTest::addColumn<LinkedRoot>("linkedRoot");
    QTest::newRow("root that is a link") << LinkedRoot::InTheShare;
    QTest::newRow("top folder of a share, a link") << LinkedRoot::TopOfAShare;
}

// The root that the user names is where the boundary starts, whatever it is: the fresh install
// empties what it leads to, as every phase works there, and installs into it. A link below it is
// never followed: what that one leads to stays.
void tst_consoleRun::freshInstallEmptiesWhatALinkedRootLeadsTo()
{
    QFETCH(LinkedRoot, linkedRoot);
    std::unique_ptr<LinkedShare> share;
    QString target;
    QString root;
    if (linkedRoot == LinkedRoot::TopOfAShare) {
        share = std::make_unique<LinkedShare>();
        QVERIFY2(share->makeReachable(), LinkedShare::unreachableText());
        target = LinkedShare::folderOnTestShare();
        root = LinkedShare::name();
    } else {
        target = m_tree->path("target");
        root = m_tree->path("linked");
        QVERIFY(makeFolderAt(target));
        QVERIFY(zqHostLinks::makeHostLink(target, root));
    }
    QVERIFY(zqHostLinks::isHostLink(root));
    const QString outside = m_tree->path("outside");
    QVERIFY(writeFileAt(outside + "\\keep.txt", "outside"));
    QVERIFY(writeFileAt(target + "\\old.txt", "old"));
    QVERIFY(writeFileAt(target + "\\oldFolder\\inner.txt", "old"));
    QVERIFY(zqHostLinks::makeHostLink(outside, target + "\\outsideLink"));
    const QString package = examplePackage("package-install", Form::Network);
    QVERIFY(!package.isEmpty());

    const ProgramRun result = runConsoleOn(program, root + QLatin1Char('\\'), package);
    zqHostLinks::removeHostLink(target + "\\outsideLink");
    if (linkedRoot == LinkedRoot::InTheShare)
        zqHostLinks::removeHostLink(root);
    QVERIFY(result.finished);
    QVERIFY2(result.out.endsWith(runDone()), result.out.constData());
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("Installation folder is not empty."));
    QVERIFY(!QFileInfo::exists(hostPath(target + "\\old.txt")));
    QVERIFY(!QFileInfo::exists(hostPath(target + "\\oldFolder")));
    QCOMPARE(fileBytes(outside + "\\keep.txt"), QByteArray("outside"));
    QVERIFY(everyFileMatchesItsChecksum(package, target + QLatin1Char('\\'),
                                        { "win__zqControl.bat" }));
}

void tst_consoleRun::exampleUpdate_data()
{
    QTest::addColumn<Form>("form");
    QTest::newRow("network root and package") << Form::Network;
    QTest::newRow("\\\\?\\UNC\\ root and package") << Form::LongNetwork;
}

// The README's flow: the example package installed, then updated by the example update while an
// administrator's change and a client's log are in the root.
void tst_consoleRun::exampleUpdate()
{
    QFETCH(Form, form);
    const QString root = rootPath(form);
    const QString install = examplePackage("package-install", form);
    const QString update = examplePackage("package-update", form);
    ProgramRun result = runConsoleOn(program, root, install);
    QVERIFY(result.finished);
    QVERIFY2(result.out.endsWith(runDone()), result.out.constData());
    QCOMPARE(result.exitCode, 0);

    QVERIFY(writeFileAt(root + "lx__zqControl.sh", "setenv ZQ_ROOT \"/mnt/farm/zq/\"\n"));
    const QString tunedPath = root + "render_apps\\_config\\E01__Maya.cfg";
    const QByteArray tuned = fileBytes(tunedPath) + "Threads=16\r\n";
    QVERIFY(writeFileAt(tunedPath, tuned));
    QVERIFY(writeFileAt(root + "sub\\log\\client01.log", "render log"));
    QVERIFY(writeFileAt(root + "bin\\mac64\\zqClient.app\\Contents\\MacOS\\old.dylib", "stale"));

    result = runUpdate(root, update);
    QVERIFY(result.finished);
    QVERIFY2(result.out.endsWith(runDone()), result.out.constData());
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.startsWith(
            "Package list: " + (fullPathName(update) + "zqs.dat\n").toLatin1() +
            "Informing ZQ to shutdown service zqClients"));
    QCOMPARE(m_server->shutdownRequests(), 1);
    QCOMPARE(m_server->restartRequests().size(), 1);
    const QStringList kept = { "render_apps\\_config\\E01__Maya.cfg", "win__zqControl.bat",
                               "lx__zqControl.sh", "mac__zqControl.sh",
                               "help\\In-househelppage.html" };
    QVERIFY(everyFileMatchesItsChecksum(update, root, kept));
    QCOMPARE(fileBytes(tunedPath), tuned);
    QCOMPARE(fileBytes(root + "render_apps\\_config\\zq_original\\E01__Maya.cfg"),
             fileBytes(update + "files\\render_apps\\_config\\E01__Maya.cfg"));
    QCOMPARE(fileBytes(root + "sub\\log\\client01.log"), QByteArray("render log"));
    QVERIFY(!QFileInfo::exists(
            hostPath(root + "bin\\mac64\\zqClient.app\\Contents\\MacOS\\old.dylib")));
    QVERIFY(!QFileInfo::exists(hostPath(root + "render_apps\\_submitplugins\\zqSubmit_Nuke")));

    // The control scripts name the root: the Windows one as given, the Linux one the root that
    // the installation had.
    const QByteArray windowsScript = fileBytes(root + "win__zqControl.bat");
    QVERIFY2(windowsScript.contains(windowsRootLine(root)), windowsScript.constData());
    QVERIFY(windowsScript.contains("set \"ZQ_ROOT_INSTALLER=" + root.toLatin1() + "\""));
    for (const char *script : { "lx__zqControl.sh", "mac__zqControl.sh" })
        QVERIFY2(fileBytes(root + script).contains("setenv ZQ_ROOT \"/mnt/farm/zq/\"\n"), script);

    const QByteArray report = fileBytes(root + reportName());
    QVERIFY(report.startsWith("<!DOCTYPE html>\r\n"));
    QVERIFY(report.contains(
            "    <li> Not updated: render_apps\\_config\\E01__Maya.cfg </li> \r\n"));
    QVERIFY(report.endsWith("</body>\r\n</html>\r\n"));
}

// Nothing of the package is copied or deleted: the folders that the copy needs appear, the write
// test leaves its files and the report is written. The server is asked for nothing: a dry run on a
// live farm must not shut its clients down.
void tst_consoleRun::simulatedUpdateChangesOnlyFoldersCommandAndReport()
{
    const QString root = rootPath(Form::Network);
    QVERIFY(writeInstallation(root));
    QVERIFY(m_tree->makeFile("root/bin/win64/zqClient.exe", "client v1"));
    QVERIFY(m_tree->makeFile("root/sub/log/old.dmp", "dump"));
    QVERIFY(m_tree->makeFile("root/old.txt", "old"));
    QVERIFY(m_tree->makeFile("root/render_apps/_config/custom.cfg", "threads=16"));
    QVERIFY(m_tree->makeFile("root/bin/mac64/zqClient.app/Contents/MacOS/old.dylib", "stale"));
    // The server's answer to an earlier update stays the server's.
    QVERIFY(m_tree->makeFile("root/autoload/setup_clientRestart.info", "Clients: 0\nDelay: 9\n"));
    PackageBuilder package(m_tree->path("package"));
    package.line("Update=1")
            .remove("old.txt")
            .copyFolder("sub/new_folder")
            .copy("bin/win64/zqClient.exe", "client v2")
            .copy("render_apps/_config/custom.cfg", "custom v2")
            .copy("bin/new/tool.exe", "tool")
            .macList("bin/mac64/zqClient.app/Contents/Info.plist\n");
    QVERIFY(package.write());
    const QStringList before = m_tree->entries().filter(QRegularExpression("^root/"));

    const ProgramRun result = runUpdate(root, package.folder(), { "-simulate" });
    QVERIFY(result.finished);
    QVERIFY2(result.out.endsWith(runDone()), result.out.constData());
    QCOMPARE(result.exitCode, 0);
    QVERIFY(result.out.contains("verifyMacAppFiles: Would delete file " + root.toUtf8() +
                                "bin/mac64/zqClient.app/Contents/MacOS/old.dylib\n"));
    QVERIFY(result.out.contains("Simulate: would inform ZQ to shutdown service zqClients and "
                                "zqControl if they are not cached locally\n"));
    QVERIFY(!result.out.contains("Waiting "));
    QCOMPARE(m_server->shutdownRequests(), 0);
    QVERIFY(m_server->restartRequests().isEmpty());

    QStringList expected = before;
    expected << "root/bin/new/"
             << "root/bin/win64/setupRenameTest.exe"
             << "root/bin/lx64/setupRenameTest"
             << "root/render_apps/_config/zq_original/"
             << "root/sub/new_folder/" << QStringLiteral("root/") + reportName();
    expected.sort();
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^root/")), expected);
    QCOMPARE(m_tree->contents("root/bin/win64/zqClient.exe"), QByteArray("client v1"));
    QCOMPARE(m_tree->contents("root/render_apps/_config/custom.cfg"), QByteArray("threads=16"));
    QVERIFY(!m_tree->contents("root/" + reportName()).contains("Files NOT updated"));
}

// The window's re-install, through the engine, on a root on the share: a configuration file that
// the package does not list goes aside, and the report says so.
void tst_consoleRun::reinstallMovesUnlistedConfigurationAside()
{
    const QString root = rootPath(Form::Network);
    QVERIFY(writeInstallation(root));
    QVERIFY(m_tree->makeFile("root/render_apps/_config/listed.cfg", "edited"));
    QVERIFY(m_tree->makeFile("root/render_apps/_config/unlisted.cfg", "ours"));
    PackageBuilder package(m_tree->path("package"));
    package.line("Update=1").copy("render_apps/_config/listed.cfg", "new");
    QVERIFY(package.write());

    zqSetupConsole engine;
    engine.consoleMode = false;
    engine.root = root;
    engine.packageFolder = package.folder();
    const zqEnginePauses::PauseFunction previousPause = zqEnginePauses::setPause([](int) {});
    QVERIFY(engine.readPackageList("zqSetup.exe"));
    engine.reinstallMode = true;
    QStringList log;
    const bool passed = loggedStep(
            &engine, [&engine] { return engine.run(); }, &log);
    zqEnginePauses::setPause(previousPause);
    QVERIFY2(passed, qPrintable(engine.errorText + log.join(QLatin1Char('\n'))));
    QCOMPARE(log.last(), QStringLiteral("Installation Done."));

    QCOMPARE(m_tree->contents("root/render_apps/_config/listed.cfg"), QByteArray("new"));
    QCOMPARE(m_tree->contents("root/render_apps/_config/deprecated/unlisted.cfg"),
             QByteArray("ours"));
    QCOMPARE(engine.reportFilePath, root + reportName());
    QVERIFY(m_tree->contents("root/" + reportName())
                    .contains("    <li> render_apps\\_config/unlisted.cfg</li>\r\n"));
}

void tst_consoleRun::brokenListLeavesTheRootAlone_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QByteArray>("error"); // how the text after "ERROR:\n" begins

    const QByteArray noFile = "Config file zqs.dat lists no file to copy, please re-download";
    QTest::newRow("empty") << QByteArray() << noFile;
    QTest::newRow("cut inside its first line") << QByteArray("Upd") << noFile;
    const QString wholeList = QStringLiteral("Update=0\r\nCopy=0;a\r\n");
    QTest::newRow("saved as UTF-16") // little-endian, as x86 keeps a QString
            << QByteArray("\xff\xfe") +
                       QByteArray(reinterpret_cast<const char *>(wholeList.utf16()),
                                  wholeList.size() * 2)
            << QByteArray("Invalid line in config file zqs.dat!\n");
    QTest::newRow("NUL inside a line")
            << zqTestFixtures::bytesOf("Update=0\nCopy=0;a\0;1234abcd\n")
            << QByteArray("Invalid path in config file zqs.dat!\nCopy=0;a\\x00;1234abcd\n");
    QTest::newRow("no Update line")
            << QByteArray("Copy=0;a\n") << QByteArray("Config file zqs.dat lacks the key Update");
    QTest::newRow("checksum that is no number")
            << QByteArray("Update=0\nCopy=0;a;86f7e437faa5a7fce15d1ddcb9eaeaea377667b8\n")
            << QByteArray("Invalid CRC checksum in config file zqs.dat");
    QTest::newRow("device name") << QByteArray("Update=0\nCopy=0;a\nCopy=0;bin/nul.txt\n")
                                 << QByteArray("Invalid path in config file zqs.dat!\n"
                                               "Copy=0;bin/nul.txt\n");
}

// A fresh install empties the root first: a list that a broken download left must stop the run
// before that, with the root's every file as it was.
void tst_consoleRun::brokenListLeavesTheRootAlone()
{
    QFETCH(QByteArray, list);
    QFETCH(QByteArray, error);
    PackageBuilder package(m_tree->path("package"));
    package.content("a", "a").content("bin/nul.txt", "n").listBytes(list);
    QVERIFY(package.write());
    const QString root = rootPath(Form::Network);
    QVERIFY(writeInstallation(root));
    QVERIFY(writeFileAt(root + "sub\\cfg_global\\relink_win.cfg", "customised by the admin"));
    QVERIFY(writeFileAt(root + "admin\\notes.txt", "the admin's own"));
    const QStringList before = m_tree->entries();

    const ProgramRun result = runConsoleOn(program, root, package.folder());
    QVERIFY(result.finished);
    QVERIFY(isMinusOne(result.exitCode));
    QVERIFY2(result.out.startsWith("ERROR:\n" + error), result.out.constData());
    QCOMPARE(m_tree->entries(), before);
    QCOMPARE(fileBytes(root + "sub\\cfg_global\\relink_win.cfg"),
             QByteArray("customised by the admin"));
    QCOMPARE(fileBytes(root + "admin\\notes.txt"), QByteArray("the admin's own"));
}

QTEST_GUILESS_MAIN(tst_consoleRun)
#include "tst_consoleRun.moc"
