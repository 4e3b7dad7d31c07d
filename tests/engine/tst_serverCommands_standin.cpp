// The exchange with the farm server where the root's "autoload" folder or its files are links that
// lead out of the root, and where writing a command or the report fails at the disk: the fault
// seam plays a full disk and a file server that cannot store what it took. Links stay here: Wine
// does not show the stand-in's links as links.
#include "engine/enginePauses.h"
#include "engine/rootBoundary.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/CTimeValue.h"
#include "shared/errorTexts.h"
#include "shared/hostPaths.h"
#include "support/engineLog.h"
#include "support/farmServer.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

#include <memory>

using zqTestFixtures::FarmServer;

namespace {

FarmServer *seamServer = nullptr;

// The server answers at its first look, without a real wait.
void serverLooks(int)
{
    if (seamServer)
        seamServer->serviceOnce();
}

// Both sides whole, contents included: what a refused run must leave as it found it.
QStringList snapshot(const FileTree &tree)
{
    QStringList state;
    for (const QString &entry : tree.entries())
        state << entry + QLatin1Char('=') + QString::fromLatin1(tree.contents(entry));
    return state;
}

QString errorText(DWORD code)
{
    return errorTextW(static_cast<int>(code)).toQString();
}

const QString handRestart =
        QStringLiteral("The farm's clients were shut down and must be restarted by hand");

enum class Fault { DiskFull, FlushFails };

// The steps of the exchange that work in the command folder.
enum class Step { Shutdown, Restart, AnswerDeletion };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Step)

namespace {

// The two requests, each written by its own step.
void addCommands()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("command");
    QTest::newRow("shutdown request") << Step::Shutdown << "setup_CloseApps.cmd";
    QTest::newRow("restart request") << Step::Restart << "setup_restart.cmd";
}

} // namespace

namespace {

// The code the failed write reports.
DWORD injectFault(Fault fault, const std::u16string &pathPart)
{
    if (fault == Fault::DiskFull) {
        zqFaults::failWriteAfter(pathPart, 4, ERROR_DISK_FULL);
        return ERROR_DISK_FULL;
    }
    zqFaults::failCall("FlushFileBuffers", pathPart, ERROR_GEN_FAILURE);
    return ERROR_GEN_FAILURE;
}

} // namespace

class tst_serverCommands_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void linkOfTheExchangeEndsTheRunUntouched_data();
    void linkOfTheExchangeEndsTheRunUntouched();
    void linkMadeDuringTheRunIsNeitherWrittenNorReadNorDeleted();
    void commandThatCannotBeStoredIsNeverSeen_data();
    void commandThatCannotBeStoredIsNeverSeen();
    void commandFolderThatCannotBeHeldIsNamedWithTheReason_data();
    void commandFolderThatCannotBeHeldIsNamedWithTheReason();
    void fullDiskAtTheEndFailsTheRunAndSaysWhy();
    void swapOfTheCommandFolderDuringTheExchangeIsRefused_data();
    void swapOfTheCommandFolderDuringTheExchangeIsRefused();
    void commandFolderSwappedBehindTheStandinsBackIsNoRequest_data();
    void commandFolderSwappedBehindTheStandinsBackIsNoRequest();
    void linkAtTheUnfinishedNameIsNeverGivenTheRights_data();
    void linkAtTheUnfinishedNameIsNeverGivenTheRights();
    void commandCarriesItsRightsBeforeItTakesItsName_data();
    void commandCarriesItsRightsBeforeItTakesItsName();
    void staleUnfinishedLinkGoesAndTheRequestIsWritten_data();
    void staleUnfinishedLinkGoesAndTheRequestIsWritten();

private:
    QString runRoot() const { return m_root->tree.fullRoot() + QLatin1Char('\\'); }
    bool run(QStringList *log);
    bool runStep(Step step, QStringList *log);

    std::unique_ptr<RootWithOutside> m_root;
    std::unique_ptr<FarmServer> m_server;
    zqEnginePauses::PauseFunction m_realPause = nullptr;
};

void tst_serverCommands_standin::init()
{
    m_root = std::make_unique<RootWithOutside>();
    QVERIFY(m_root->isValid());
    QVERIFY(m_root->outside.makeFile("farm.cmd", "outside\r\n"));
    QVERIFY(m_root->outside.makeFile("folder/setup_clientRestart.info",
                                     "Clients: 5\nDelay: 100\nClientsApp: 0\n"));
    // The write-access test writes here: a refused run must end before it.
    QVERIFY(m_root->tree.makeFolder("bin/win64"));
    QVERIFY(m_root->tree.makeFolder("bin/lx64"));
    m_root->engine.root = m_root->tree.root() + QLatin1Char('\\');
    m_root->engine.packageFolder = m_root->tree.path("package") + QLatin1Char('\\');
    m_root->engine.isUpdate = true;
    m_root->engine.packageHasClient = true;
    m_server = std::make_unique<FarmServer>(m_root->engine.root);
    m_server->answer(1, 1, 0);
    seamServer = m_server.get();
    m_realPause = zqEnginePauses::setPause(serverLooks);
}

void tst_serverCommands_standin::cleanup()
{
    zqFaults::clear();
    zqEnginePauses::setPause(m_realPause);
    seamServer = nullptr;
    m_server.reset();
    m_root.reset();
}

bool tst_serverCommands_standin::run(QStringList *log)
{
    return loggedStep(
            &m_root->engine, [this] { return m_root->engine.run(); }, log);
}

// As the run calls it, after a shutdown request that reached the server.
bool tst_serverCommands_standin::runStep(Step step, QStringList *log)
{
    m_root->engine.clientRestartInfoPath = runRoot() + "autoload\\setup_clientRestart.info";
    return loggedStep(
            &m_root->engine,
            [&] {
                switch (step) {
                case Step::Shutdown:
                    return m_root->engine.requestShutdownAndWait();
                case Step::Restart:
                    return m_root->engine.requestRestart(true);
                case Step::AnswerDeletion:
                    m_root->engine.deleteClientRestartInfo(true);
                    return true;
                }
                return false;
            },
            log);
}

void tst_serverCommands_standin::linkOfTheExchangeEndsTheRunUntouched_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("leadsTo");
    QTest::addColumn<QString>("namedFile");

    QTest::newRow("shutdown command a link to a file") << "autoload\\setup_CloseApps.cmd"
                                                       << "farm.cmd"
                                                       << "autoload\\setup_CloseApps.cmd";
    QTest::newRow("restart command a link to a file") << "autoload\\setup_restart.cmd"
                                                      << "farm.cmd"
                                                      << "autoload\\setup_restart.cmd";
    QTest::newRow("answer a link to a file") << "autoload\\setup_clientRestart.info"
                                             << "farm.cmd"
                                             << "autoload\\setup_clientRestart.info";
    QTest::newRow("command folder a link to a folder") << "autoload"
                                                       << "folder"
                                                       << "autoload\\setup_clientRestart.info";
}

// Whatever the link leads to is no file of the installation's to overwrite, to read as the
// server's answer or to delete: the run ends before it changes anything, and names the link.
void tst_serverCommands_standin::linkOfTheExchangeEndsTheRunUntouched()
{
    QFETCH(QString, link);
    QFETCH(QString, leadsTo);
    QFETCH(QString, namedFile);
    if (link != QLatin1String("autoload"))
        QVERIFY(m_root->tree.makeFolder("autoload"));
    QVERIFY(m_root->makeLink(link, leadsTo));
    const QStringList rootBefore = snapshot(m_root->tree);
    const QStringList outsideBefore = snapshot(m_root->outside);

    QStringList log;
    QVERIFY(!run(&log));

    QCOMPARE(m_root->engine.errorText,
             QStringLiteral("Setup cancelled before changing anything.\n\nThe file '%1' cannot be "
                            "written: '%2' is a link in the root folder, and a link may lead "
                            "anywhere on the farm.\nPlease replace the link by a plain folder or "
                            "file that holds what it leads to, or remove it, and start the setup "
                            "again.\n")
                     .arg(runRoot() + namedFile, runRoot() + link));
    QCOMPARE(log, QStringList(QStringLiteral("Package list: ") + m_root->engine.packageFolder +
                              QStringLiteral("zqs.dat")));
    QCOMPARE(snapshot(m_root->outside), outsideBefore);
    QCOMPARE(snapshot(m_root->tree), rootBefore);
    QCOMPARE(m_server->shutdownRequests(), 0);
}

// A link that turns up after the run's first look: the exchange stays on this side of it all the
// same, and a restart that cannot be asked for fails the run.
void tst_serverCommands_standin::linkMadeDuringTheRunIsNeitherWrittenNorReadNorDeleted()
{
    QVERIFY(m_root->makeLink("autoload", "folder"));
    m_root->engine.clientRestartInfoPath = runRoot() + "autoload\\setup_clientRestart.info";
    const QStringList outsideBefore = snapshot(m_root->outside);
    const QString refusal = QStringLiteral("The file '%1' cannot be written: '%2' is a link in the "
                                           "root folder, and a link may lead anywhere on the "
                                           "farm.");

    QStringList log;
    bool shutdownRequested = true;
    bool restartRequested = true;
    loggedStep(
            &m_root->engine,
            [&] {
                m_root->engine.deleteClientRestartInfo(true);
                shutdownRequested = m_root->engine.requestShutdownAndWait();
                m_root->engine.deleteClientRestartInfo(false);
                // As after a shutdown request that reached the server before the link came.
                restartRequested = m_root->engine.requestRestart(true);
                m_root->engine.revertRenames(true);
            },
            &log);

    QVERIFY(!shutdownRequested);
    QVERIFY(!restartRequested);
    const QString shutdownPath = runRoot() + "autoload\\setup_CloseApps.cmd";
    const QString restartPath = runRoot() + "autoload\\setup_restart.cmd";
    QCOMPARE(log.size(), 7);
    QCOMPARE(log.at(0),
             QStringLiteral("WARNING: Unable to delete ") + m_root->engine.clientRestartInfoPath);
    QCOMPARE(log.at(2), QStringLiteral("Unable to write a command file for the zqServer '") +
                                shutdownPath +
                                "' :" + refusal.arg(shutdownPath, runRoot() + "autoload"));
    // The answer that lies behind the link is found, and not read: no wait comes of it.
    QCOMPARE(log.at(3), QStringLiteral("Waiting 0 seconds before starting the update"));
    QCOMPARE(log.at(5),
             QStringLiteral("Unable to write a restart command file for the zqServer '") +
                     restartPath + "' :" + refusal.arg(restartPath, runRoot() + "autoload"));
    QVERIFY(m_root->engine.errorText.contains(handRestart));
    QCOMPARE(snapshot(m_root->outside), outsideBefore);
}

void tst_serverCommands_standin::commandThatCannotBeStoredIsNeverSeen_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<Fault>("fault");
    QTest::newRow("shutdown, disk full") << "setup_CloseApps.cmd" << Fault::DiskFull;
    QTest::newRow("shutdown, flush fails") << "setup_CloseApps.cmd" << Fault::FlushFails;
    QTest::newRow("restart, disk full") << "setup_restart.cmd" << Fault::DiskFull;
    QTest::newRow("restart, flush fails") << "setup_restart.cmd" << Fault::FlushFails;
}

// The server takes a command file as soon as it sees one: part of a command must never be there,
// and the failure is told with the system's reason.
void tst_serverCommands_standin::commandThatCannotBeStoredIsNeverSeen()
{
    QFETCH(QString, command);
    QFETCH(Fault, fault);
    QVERIFY(m_root->tree.makeFolder("autoload"));
    m_root->engine.clientRestartInfoPath = runRoot() + "autoload\\setup_clientRestart.info";
    const DWORD code = injectFault(fault, command.toStdU16String());
    const QString path = runRoot() + "autoload\\" + command;
    const bool shutdown = command == QLatin1String("setup_CloseApps.cmd");

    QStringList log;
    const bool requested = loggedStep(
            &m_root->engine,
            [&] {
                return shutdown ? m_root->engine.requestShutdownAndWait()
                                : m_root->engine.requestRestart(true);
            },
            &log);

    QVERIFY(!requested);
    QCOMPARE(log.at(1), (shutdown ? QStringLiteral("Unable to write a command file for the "
                                                   "zqServer '")
                                  : QStringLiteral("Unable to write a restart command file for "
                                                   "the zqServer '")) +
                                path + QStringLiteral("' :") + errorText(code));
    QCOMPARE(m_root->tree.entries().filter(QStringLiteral("autoload/")),
             QStringList{ "autoload/" });
    QCOMPARE(m_root->engine.errorText.contains(handRestart), !shutdown);
}

void tst_serverCommands_standin::commandFolderThatCannotBeHeldIsNamedWithTheReason_data()
{
    addCommands();
}

// Another program holds autoload without sharing: no command is written into a folder that nothing
// keeps, and the log tells the system's reason, not of a link that is not there.
void tst_serverCommands_standin::commandFolderThatCannotBeHeldIsNamedWithTheReason()
{
    QFETCH(Step, step);
    QFETCH(QString, command);
    QVERIFY(m_root->tree.makeFolder("autoload"));
    zqFaults::failCall("CreateFileW", u"autoload", ERROR_SHARING_VIOLATION, 1);

    QStringList log;
    QVERIFY(!runStep(step, &log));

    const QString path = runRoot() + "autoload\\" + command;
    QCOMPARE(log.at(1),
             (step == Step::Shutdown
                      ? QStringLiteral("Unable to write a command file for the zqServer '")
                      : QStringLiteral("Unable to write a restart command file for the "
                                       "zqServer '")) +
                     path + QStringLiteral("' :") + errorText(ERROR_SHARING_VIOLATION));
    QCOMPARE(m_root->tree.entries().filter(QStringLiteral("autoload/")),
             QStringList{ "autoload/" });
}

// The disk fills up while the update copies: the files at its end cannot be written. The server
// has shut the clients down and is never asked to restart them, which the run must not hide behind
// "Installation Done.".
void tst_serverCommands_standin::fullDiskAtTheEndFailsTheRunAndSaysWhy()
{
    QVERIFY(m_root->tree.makeFolder("autoload"));
    zqFaults::failWriteAfter(u"setup_restart.cmd", 0, ERROR_DISK_FULL);
    zqFaults::failWriteAfter(u"UpdateInfo_", 0, ERROR_DISK_FULL);

    QStringList log;
    QVERIFY(!run(&log));

    QVERIFY(!log.contains(QStringLiteral("Installation Done.")));
    QCOMPARE(m_server->shutdownRequests(), 1);
    m_server->serviceOnce();
    QVERIFY(m_server->restartRequests().isEmpty());
    QVERIFY2(m_root->engine.errorText.contains(handRestart), qPrintable(m_root->engine.errorText));
    const QString report = runRoot() + "UpdateInfo_" + CTimeValue(true).toDateText() + ".htm";
    QVERIFY(log.contains(QStringLiteral("Update report not written: '") + report +
                         QStringLiteral("': ") + errorText(ERROR_DISK_FULL)));
    QCOMPARE(m_root->tree.entries().filter(QRegularExpression("^(autoload/.|UpdateInfo_)")),
             QStringList());
}

void tst_serverCommands_standin::swapOfTheCommandFolderDuringTheExchangeIsRefused_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("pausedFile");

    QTest::newRow("shutdown request") << Step::Shutdown << "CreateFileW"
                                      << "autoload\\setup_CloseApps.cmd.writing";
    QTest::newRow("restart request") << Step::Restart << "CreateFileW"
                                     << "autoload\\setup_restart.cmd.writing";
    QTest::newRow("reading of the answer") << Step::Shutdown << "CreateFileW"
                                           << "autoload\\setup_clientRestart.info";
    QTest::newRow("deletion of the answer") << Step::AnswerDeletion << "DeleteFileW"
                                            << "autoload\\setup_clientRestart.info";
}

// Between the look at the command folder and the step's work in it, another user of the share
// renames the folder away and puts a link in its place: the folder is held, so the rename is
// refused, and the step works where it looked.
void tst_serverCommands_standin::swapOfTheCommandFolderDuringTheExchangeIsRefused()
{
    QFETCH(Step, step);
    QFETCH(QString, call);
    QFETCH(QString, pausedFile);
    QVERIFY(m_root->tree.makeFolder("autoload"));
    if (step == Step::AnswerDeletion)
        QVERIFY(m_root->tree.makeFile("autoload/setup_clientRestart.info", "Clients: 1\n"));
    const QStringList outsideBefore = snapshot(m_root->outside);
    const QString folder = runRoot() + "autoload";
    DWORD renameError = ERROR_SUCCESS;
    bool paused = false;
    zqFaults::pauseBefore(qPrintable(call), (runRoot() + pausedFile).toStdU16String(), [&] {
        paused = true;
        if (MoveFileW(FileTree::windowsText(folder), FileTree::windowsText(folder + "_away")))
            m_root->makeLink("autoload", "folder");
        else
            renameError = GetLastError();
    });

    QStringList log;
    QVERIFY(runStep(step, &log));

    QVERIFY(paused);
    QCOMPARE(renameError, DWORD(ERROR_SHARING_VIOLATION));
    QVERIFY(!m_root->isLink("autoload"));
    QCOMPARE(snapshot(m_root->outside), outsideBefore);
    QCOMPARE(log.filter("Unable to"), QStringList());
    if (step == Step::AnswerDeletion)
        QVERIFY(!m_root->tree.exists("autoload/setup_clientRestart.info"));
    else if (pausedFile.endsWith(".info"))
        QVERIFY(log.contains("Client connect delay: 1s"));
}

void tst_serverCommands_standin::commandFolderSwappedBehindTheStandinsBackIsNoRequest_data()
{
    addCommands();
}

// A program on the file server that does not go through the share is not held back: the command
// went where the link leads, and the step finds the link when it lets the folder go. The request
// counts as not made, so that a restart that cannot be asked for fails the run.
void tst_serverCommands_standin::commandFolderSwappedBehindTheStandinsBackIsNoRequest()
{
    QFETCH(Step, step);
    QFETCH(QString, command);
    QVERIFY(m_root->tree.makeFolder("autoload"));
    const QString path = runRoot() + "autoload\\" + command;
    bool swapped = false;
    zqFaults::pauseBefore("CreateFileW", (path + ".writing").toStdU16String(), [&] {
        const QString folder = hostPath(m_root->tree.path("autoload"));
        swapped = QDir().rename(folder, folder + "_away") && m_root->makeLink("autoload", "folder");
    });

    QStringList log;
    QVERIFY(!runStep(step, &log));

    QVERIFY(swapped);
    const QString refusal =
            zqRootBoundary::linkOnTheWayText(runRoot(), "autoload\\" + command, "autoload")
                    .trimmed();
    QVERIFY2(log.value(1).endsWith("' :" + refusal), qPrintable(log.value(1)));
}

void tst_serverCommands_standin::linkAtTheUnfinishedNameIsNeverGivenTheRights_data()
{
    addCommands();
}

// A program on the file server swaps the command being written for a link to a file of the farm:
// full access set by the name would go to that file, with the rights of the administrator who runs
// the setup. The rights go through the handle that wrote the command.
void tst_serverCommands_standin::linkAtTheUnfinishedNameIsNeverGivenTheRights()
{
    QFETCH(Step, step);
    QFETCH(QString, command);
    QVERIFY(m_root->tree.makeFolder("autoload"));
    const QString unfinished = "autoload/" + command + ".writing";
    const QString farmFile = m_root->outside.path("farm.cmd");
    const QFile::Permissions permissionsBefore = QFileInfo(hostPath(farmFile)).permissions();
    zqStandinSecurity::forgetAppliedDacls();
    bool swapped = false;
    zqFaults::pauseBefore("FlushFileBuffers", (runRoot() + unfinished).toStdU16String(), [&] {
        const QString written = hostPath(m_root->tree.path(unfinished));
        swapped = QFile::rename(written, written + "_away") &&
                  m_root->makeLink(unfinished, "farm.cmd");
    });

    QStringList log;
    runStep(step, &log);

    QVERIFY(swapped);
    QVERIFY(zqStandinSecurity::lastAppliedDacl(farmFile.toStdU16String()).empty());
    QCOMPARE(QFileInfo(hostPath(farmFile)).permissions(), permissionsBefore);
    QCOMPARE(m_root->outside.contents("farm.cmd"), QByteArray("outside\r\n"));
}

void tst_serverCommands_standin::commandCarriesItsRightsBeforeItTakesItsName_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("rightsRefused");
    QTest::newRow("shutdown request") << Step::Shutdown << "setup_CloseApps.cmd" << false;
    QTest::newRow("restart request") << Step::Restart << "setup_restart.cmd" << false;
    QTest::newRow("share that lets no rights be set")
            << Step::Shutdown << "setup_CloseApps.cmd" << true;
}

// The rights are a courtesy to the server: a share that refuses them still gets the command.
void tst_serverCommands_standin::commandCarriesItsRightsBeforeItTakesItsName()
{
    QFETCH(Step, step);
    QFETCH(QString, command);
    QFETCH(bool, rightsRefused);
    QVERIFY(m_root->tree.makeFolder("autoload"));
    const QString unfinished = runRoot() + "autoload\\" + command + ".writing";
    zqStandinSecurity::forgetAppliedDacls();
    // Only the engine's side: the server would take the request away.
    seamServer = nullptr;
    if (rightsRefused)
        zqFaults::failCall("CreateFileW", unfinished.toStdU16String(), ERROR_ACCESS_DENIED, 1);
    bool rightsSet = false;
    zqFaults::pauseBefore("MoveFileExW", unfinished.toStdU16String(), [&] {
        rightsSet = !zqStandinSecurity::lastAppliedDacl(unfinished.toStdU16String()).empty();
    });

    QStringList log;
    QVERIFY(runStep(step, &log));

    QCOMPARE(rightsSet, !rightsRefused);
    QCOMPARE(m_root->tree.entries().filter(QStringLiteral("autoload/")),
             QStringList({ "autoload/", "autoload/" + command }));
}

void tst_serverCommands_standin::staleUnfinishedLinkGoesAndTheRequestIsWritten_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("leadsTo");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("shutdown request, a link to a file")
            << Step::Shutdown << "setup_CloseApps.cmd"
            << "farm.cmd" << QByteArray("ShutdownNonLocalApps\r\n\r\n");
    QTest::newRow("shutdown request, a link to a folder")
            << Step::Shutdown << "setup_CloseApps.cmd"
            << "folder" << QByteArray("ShutdownNonLocalApps\r\n\r\n");
    QTest::newRow("restart request, a link to a file")
            << Step::Restart << "setup_restart.cmd"
            << "farm.cmd" << QByteArray("RestartClients\r\n\r\n");
}

// Whoever left a link under the unfinished name, the request is what the farm needs: the link
// goes as itself, what it leads to stays, and the request is written.
void tst_serverCommands_standin::staleUnfinishedLinkGoesAndTheRequestIsWritten()
{
    QFETCH(Step, step);
    QFETCH(QString, command);
    QFETCH(QString, leadsTo);
    QFETCH(QByteArray, bytes);
    QVERIFY(m_root->tree.makeFolder("autoload"));
    QVERIFY(m_root->makeLink("autoload/" + command + ".writing", leadsTo));
    const QStringList outsideBefore = snapshot(m_root->outside);
    // Only the engine's side: the server would take the request away.
    seamServer = nullptr;

    QStringList log;
    QVERIFY(runStep(step, &log));

    QCOMPARE(log.filter("Unable to"), QStringList());
    QCOMPARE(snapshot(m_root->outside), outsideBefore);
    QCOMPARE(m_root->tree.entries().filter(QStringLiteral("autoload/")),
             QStringList({ "autoload/", "autoload/" + command }));
    QCOMPARE(m_root->tree.contents("autoload/" + command), bytes);
}

QTEST_GUILESS_MAIN(tst_serverCommands_standin)
#include "tst_serverCommands_standin.moc"
