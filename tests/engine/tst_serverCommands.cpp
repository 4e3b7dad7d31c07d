// The engine's exchange with the farm server through the root's "autoload" folder: the command
// files' bytes, the reading of the answer, the polls and the countdown. The engine's sleeps go
// through a seam that records them and lets the stand-in server look at the folder, so the tests
// see where each line falls without sleeping through the waits; one test runs in real time.
#include "engine/enginePauses.h"
#include "engine/serverCommands.h"
#include "engine/zqSetupConsole.h"
#include "shared/hostPaths.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"
#include "support/engineLog.h"
#include "support/farmServer.h"
#include "support/packageBuilder.h"

#include <QtTest>

using zqTestFixtures::FarmServer;
using zqTestFixtures::FarmServerThread;

// Qt Test runs init before and cleanup after every test function, so each test gets a fresh engine
// over the same temporary root with the recording sleep in place; data slots feed their namesakes
// row by row.
class tst_serverCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void waitIsThreeQuartersOfTheDelay_data();
    void waitIsThreeQuartersOfTheDelay();
    void answerSetsTheWaitAndCountdown_data();
    void answerSetsTheWaitAndCountdown();
    void noAnswerPollsTenTimesAndWaitsNothing();
    void shutdownCommandFileIsExactBytes();
    void restartCommandFileIsExactBytes_data();
    void restartCommandFileIsExactBytes();
    void missingCommandFolderIsLoggedAndTheUpdateGoesOn();
    void restartNotWrittenAfterAShutdownFailsTheRun();
    void commandTakesTheNameOfAnEarlierOneWhole();
    void oldAnswerIsDeletedBeforeTheRequest();
    void simulatedUpdateAsksTheServerForNothing();
    void realServerAnswersAndTakesTheRestart();

private:
    // m_root already ends in a backslash, so this gives the root's "autoload\" folder in the
    // Windows form that the engine writes and logs.
    QString autoloadFolder() const { return m_root + QStringLiteral("autoload\\"); }
    QStringList shutdownTrace();

    // Only the temporary directory's path is used; cleanup deletes the folder itself after each
    // test, and init makes the autoload folder under it again.
    QTemporaryDir m_folder;
    QString m_root;
    // Created in init and deleted in cleanup, so no test sees what an earlier one set on the
    // engine.
    zqSetupConsole *m_engine = nullptr;
};

namespace {

// What the seam saw, in order with the engine's log lines.
QStringList *trace = nullptr;
FarmServer *seamServer = nullptr;
// The pause function that was in place before init, put back by cleanup and by the one test that
// must really sleep.
zqEnginePauses::PauseFunction realSleep = nullptr;

// Replaces the engine's pauses: it never sleeps, only records "sleep N" into the same list as the
// log lines, so a trace shows where each wait falls between them.
void recordedSleep(int milliseconds)
{
    if (trace)
        trace->append(QStringLiteral("sleep %1").arg(milliseconds));
    if (seamServer)
        seamServer->serviceOnce();
}

// First log line of every shutdown request, even when the command file cannot be written.
const QString heading = QStringLiteral(
        "Informing ZQ to shutdown service zqClients and zqControl if they are not cached locally");

// Expected count line; foundLine(3, 1) gives "zqServer found 3 service zqClients and 1 AppMode
// zqClients ...".
QString foundLine(int clients, int clientsApp)
{
    return QStringLiteral("zqServer found %1 service zqClients and %2 AppMode zqClients that are "
                          "not started with local app cache.")
            .arg(clients)
            .arg(clientsApp);
}

// Each poll for the answer is one 500 ms pause; ten of them are the engine's whole wait for a
// silent server.
QStringList polls(int count)
{
    QStringList lines;
    for (int poll = 0; poll < count; ++poll)
        lines << QStringLiteral("sleep 500");
    return lines;
}

// One 1000 ms pause per second, each followed by "N..." when the seconds left are a multiple of
// five: 15 gives fifteen sleeps with "15...", "10..." and "5..." after the first, sixth and
// eleventh; 0 or less gives the heading line only.
QStringList waitingAndCountdown(int wait)
{
    QStringList lines{ QStringLiteral("Waiting %1 seconds before starting the update").arg(wait) };
    for (; wait > 0; --wait) {
        lines << QStringLiteral("sleep 1000");
        if (wait % 5 == 0)
            lines << QStringLiteral("%1...").arg(wait);
    }
    return lines;
}

// A readable marker in place of empty bytes, so a missing file fails a comparison with a clear
// value rather than looking like an empty command.
QByteArray fileBytes(const QString &windowsPath)
{
    QFile file(hostPath(windowsPath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<no file>");
}

} // namespace

void tst_serverCommands::init()
{
    QVERIFY(m_folder.isValid());
    // In the full form that the run works on and names in its log lines.
    m_root = zqTestFixtures::withFinalBackslash(fullPathName(toWindowsSeparators(m_folder.path())));
    QVERIFY(zqTestFixtures::makeFolderAt(autoloadFolder()));
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
    m_engine->root = m_root;
    m_engine->clientRestartInfoPath = autoloadFolder() + QStringLiteral("setup_clientRestart.info");
    // setPause hands back the previous function, kept so cleanup can restore it.
    realSleep = zqEnginePauses::setPause(recordedSleep);
}

void tst_serverCommands::cleanup()
{
    // Restored first so nothing after this test keeps the recording pause.
    zqEnginePauses::setPause(realSleep);
    trace = nullptr;
    // The server objects live on the test function's stack and are gone by now; a pointer left
    // here would dangle into the next test.
    seamServer = nullptr;
    delete m_engine;
    m_engine = nullptr;
    // Removes everything the run and the server wrote, including the temporary folder itself.
    QVERIFY(QDir(hostPath(m_root)).removeRecursively());
}

// The log lines and the seam's sleeps of one shutdown request, interleaved as they happened.
QStringList tst_serverCommands::shutdownTrace()
{
    QStringList lines;
    // Pointing the seam's trace at the same list as the log lines keeps sleeps and messages in the
    // order they happened.
    trace = &lines;
    // The engine is driven on this thread, so each log line is appended as it is emitted, between
    // the surrounding sleeps.
    QMetaObject::Connection logging = connect(m_engine, &zqSetupConsole::WriteLogSignal,
                                              [&lines](const QString &line) { lines << line; });
    // The request's own result is not checked here; callers look at the trace and at what was
    // written.
    m_engine->requestShutdownAndWait();
    // Both the connection and the trace are dropped before the local list goes out of scope.
    disconnect(logging);
    trace = nullptr;
    return lines;
}

void tst_serverCommands::waitIsThreeQuartersOfTheDelay_data()
{
    QTest::addColumn<int>("clients");
    QTest::addColumn<int>("delay");
    QTest::addColumn<int>("wait");
    // 10 × 3/4 = 7.5, truncated to 7; 3 gives 2.25, so 2.
    QTest::newRow("delay 10 truncated") << 3 << 10 << 7;
    QTest::newRow("delay 3 truncated") << 3 << 3 << 2;
    // Truncation goes toward zero, so -8 × 3/4 = -6 and negative delays are not clamped.
    QTest::newRow("negative delay truncated toward zero") << 3 << -8 << -6;
    // 3 × 2147483647 would overflow an int, yet the expected 1610612735 is the exact truncated
    // three quarters.
    QTest::newRow("largest delay without overflow") << 1 << 2147483647 << 1610612735;
    QTest::newRow("smallest delay without overflow") << 1 << (-2147483647 - 1) << -1610612736;
    // With no clients, or with no delay, the wait is seven seconds whatever the other value.
    QTest::newRow("no clients waits seven seconds") << 0 << 20 << 7;
    QTest::newRow("no delay waits seven seconds") << 4 << 0 << 7;
}

void tst_serverCommands::waitIsThreeQuartersOfTheDelay()
{
    QFETCH(int, clients);
    QFETCH(int, delay);
    QFETCH(int, wait);
    QCOMPARE(zqServerCommands::connectWaitSeconds(clients, delay), wait);
}

void tst_serverCommands::answerSetsTheWaitAndCountdown_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("linesAfterFirstPoll");

    // Three clients with a 20 s delay wait 15 s, and the delay line appears only when clients were
    // found.
    const QStringList threeClients =
            QStringList{ foundLine(3, 1), "Client connect delay: 20s" } + waitingAndCountdown(15);
    const QByteArray threeClientsAnswer = "Clients: 3\nDelay: 20\nClientsApp: 1\n";
    QTest::newRow("three clients with a 20 s delay") << threeClientsAnswer << threeClients;
    // Anyone may write the answer's file: it is never held beyond 64 KiB.
    const int longestAnswer = 64 * 1024;
    // An answer padded with spaces to exactly 65536 bytes is still read in full.
    QTest::newRow("answer of 64 KiB")
            << threeClientsAnswer + QByteArray(longestAnswer - threeClientsAnswer.size(), ' ')
            << threeClients;
    // One byte over the limit reads as no answer: no count line, and the wait is zero rather than
    // seven.
    QTest::newRow("answer one byte longer is none")
            << threeClientsAnswer + QByteArray(longestAnswer + 1 - threeClientsAnswer.size(), ' ')
            << waitingAndCountdown(0);
    QTest::newRow("CR LF line ends read as LF")
            << QByteArray("Clients: 3\r\nDelay: 20\r\nClientsApp: 1\r\n") << threeClients;
    QTest::newRow("no clients waits seven seconds")
            << QByteArray("Clients: 0\nDelay: 20\n")
            << QStringList{ foundLine(0, 0) } + waitingAndCountdown(7);
    // The key is matched case by case, so "clients" reads as zero clients while ClientsApp still
    // reads as 1.
    QTest::newRow("lower-case key counts as no clients")
            << QByteArray("clients: 3\nDelay: 20\nClientsApp: 1\n")
            << QStringList{ foundLine(0, 1) } + waitingAndCountdown(7);
    // Without a line end the answer counts as none, not as three clients.
    QTest::newRow("single line without a line end")
            << QByteArray("Clients: 3") << waitingAndCountdown(0);
    // 1 × 3/4 truncates to 0, so a found client can still mean no wait at all.
    QTest::newRow("one client with a one-second delay waits nothing")
            << QByteArray("Clients: 1\nDelay: 1\nClientsApp: 0\n")
            << QStringList{ foundLine(1, 0), "Client connect delay: 1s" } + waitingAndCountdown(0);
    // With the keys reordered, Clients reads as zero while ClientsApp is still found, which brings
    // the seven-second wait.
    QTest::newRow("lines in another order count as zero")
            << QByteArray("Delay: 20\nClients: 3\nClientsApp: 1\n")
            << QStringList{ foundLine(0, 1) } + waitingAndCountdown(7);
    QTest::newRow("value that is not a number counts as zero")
            << QByteArray("Clients: three\nDelay: 20\n")
            << QStringList{ foundLine(0, 0) } + waitingAndCountdown(7);
}

void tst_serverCommands::answerSetsTheWaitAndCountdown()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, linesAfterFirstPoll);
    FarmServer server(m_root);
    // The preset answer is written at the server's first turn, so the engine finds it after a
    // single poll.
    server.answerBytes(answer);
    seamServer = &server;

    QCOMPARE(shutdownTrace(), QStringList{ heading } + polls(1) + linesAfterFirstPoll);
    // The engine polled, yet wrote its shutdown command only once.
    QCOMPARE(server.shutdownRequests(), 1);
}

void tst_serverCommands::noAnswerPollsTenTimesAndWaitsNothing()
{
    FarmServer server(m_root);
    // With no answer ever written, the engine gives up after ten polls, five seconds of recorded
    // pauses, and waits nothing.
    server.staySilent();
    seamServer = &server;

    QCOMPARE(shutdownTrace(), QStringList{ heading } + polls(10) + waitingAndCountdown(0));
    QCOMPARE(server.shutdownRequests(), 1);
}

void tst_serverCommands::shutdownCommandFileIsExactBytes()
{
    // No server is attached, so only the command file that the request leaves behind is checked.
    shutdownTrace();
    const QByteArray bytes = fileBytes(autoloadFolder() + QStringLiteral("setup_CloseApps.cmd"));
    QCOMPARE(bytes, QByteArray("ShutdownNonLocalApps\r\n\r\n"));
    // "ShutdownNonLocalApps" is 20 bytes plus two CR LF pairs, 24 in all.
    QCOMPARE(bytes.size(), 24);
}

void tst_serverCommands::restartCommandFileIsExactBytes_data()
{
    QTest::addColumn<bool>("hasClient");
    QTest::addColumn<bool>("hasServer");
    QTest::addColumn<QByteArray>("bytes");
    // The command word follows which parts the package holds: clients, server or both.
    QTest::newRow("client only") << true << false << QByteArray("RestartClients\r\n\r\n");
    QTest::newRow("server only") << false << true << QByteArray("RestartServer\r\n\r\n");
    QTest::newRow("client and server")
            << true << true << QByteArray("RestartServerAndClients\r\n\r\n");
}

void tst_serverCommands::restartCommandFileIsExactBytes()
{
    QFETCH(bool, hasClient);
    QFETCH(bool, hasServer);
    QFETCH(QByteArray, bytes);
    const QString commandPath = autoloadFolder() + QStringLiteral("setup_restart.cmd");
    // A longer command left from an earlier update must not show through.
    QVERIFY(zqTestFixtures::writeFileAt(commandPath, QByteArray(100, 'x')));
    m_engine->packageHasClient = hasClient;
    m_engine->packageHasServer = hasServer;

    QStringList log;
    QVERIFY(loggedStep(
            m_engine, [this] { return m_engine->requestRestart(true); }, &log));

    QCOMPARE(log, QStringList{ "Informing ZQ to restart" });
    QCOMPARE(fileBytes(commandPath), bytes);
    // Only the final command is left, with no file of another name beside it.
    QCOMPARE(QDir(hostPath(autoloadFolder())).entryList(QDir::Files),
             QStringList{ "setup_restart.cmd" });
}

void tst_serverCommands::missingCommandFolderIsLoggedAndTheUpdateGoesOn()
{
    // With the autoload folder gone, neither command file can be written.
    QVERIFY(QDir(hostPath(autoloadFolder())).removeRecursively());
    m_engine->packageHasClient = true;

    const QStringList shutdown = shutdownTrace();
    QStringList restart;
    // The server was never asked to shut the clients down: the run goes on without it.
    QVERIFY(loggedStep(
            m_engine, [this] { return m_engine->requestRestart(false); }, &restart));

    // The heading, the error line and the "Waiting 0 seconds" line, plus ten polls: the engine
    // still waits for an answer it never asked for.
    QCOMPARE(shutdown.size(), 3 + 10);
    QCOMPARE(shutdown.at(0), heading);
    QVERIFY2(shutdown.at(1).startsWith(QStringLiteral("Unable to write a command file for the "
                                                      "zqServer '") +
                                       autoloadFolder() + QStringLiteral("setup_CloseApps.cmd' :")),
             qPrintable(shutdown.at(1)));
    QCOMPARE(shutdown.mid(2), polls(10) + waitingAndCountdown(0));

    QCOMPARE(restart.size(), 3);
    QCOMPARE(restart.at(0), QStringLiteral("Informing ZQ to restart"));
    QVERIFY2(restart.at(1).startsWith(
                     QStringLiteral("Unable to write a restart command file for the "
                                    "zqServer '") +
                     autoloadFolder() + QStringLiteral("setup_restart.cmd' :")),
             qPrintable(restart.at(1)));
    // When the restart command cannot be written, the log tells the user how to restart the farm
    // by hand.
    QCOMPARE(restart.at(2),
             QStringLiteral("Please select all clients in zqControl and send a restart program to "
                            "the clients.\n After all are restarted (check the version display in "
                            "the table), restart the zqServer."));
    // The engine does not make the missing folder again.
    QVERIFY(!QFileInfo::exists(hostPath(autoloadFolder())));
    // With false passed to requestRestart, a failed write is only logged and sets no error.
    QVERIFY(m_engine->errorText.isEmpty());
}

// Once the server has shut the clients down, a run that cannot ask it to restart them must not
// pass for a finished update: the farm would stay down with nobody told.
void tst_serverCommands::restartNotWrittenAfterAShutdownFailsTheRun()
{
    QVERIFY(QDir(hostPath(autoloadFolder())).removeRecursively());
    m_engine->packageHasClient = true;

    QStringList log;
    QVERIFY(!loggedStep(
            m_engine, [this] { return m_engine->requestRestart(true); }, &log));

    // The same three log lines as when the failure is only logged; what differs is the result and
    // the error text.
    QCOMPARE(log.size(), 3);
    const QString commandPath = autoloadFolder() + QStringLiteral("setup_restart.cmd");
    // The text names the command file's path and is followed by the reason the write failed.
    QVERIFY2(m_engine->errorText.startsWith(
                     QStringLiteral("The update is installed, but the zqServer was not asked to "
                                    "restart: the restart command file '%1' could not be "
                                    "written: ")
                             .arg(commandPath)),
             qPrintable(m_engine->errorText));
    QVERIFY2(m_engine->errorText.contains(QStringLiteral(
                     "The farm's clients were shut down and must be restarted by hand")),
             qPrintable(m_engine->errorText));
}

// The server finds a command whole or not at all: it is written under another name first, which a
// run stopped in the middle may have left behind.
void tst_serverCommands::commandTakesTheNameOfAnEarlierOneWhole()
{
    const QString commandPath = autoloadFolder() + QStringLiteral("setup_CloseApps.cmd");
    // A stale final file longer than the new command, and a stale part-written file under the
    // ".writing" name.
    QVERIFY(zqTestFixtures::writeFileAt(commandPath, QByteArray(100, 'x')));
    QVERIFY(zqTestFixtures::writeFileAt(commandPath + QStringLiteral(".writing"), "Shutdown"));

    // No server is attached, so the request passes even though no answer ever came.
    QVERIFY(m_engine->requestShutdownAndWait());

    // The leftover ".writing" file is taken by the new command and does not stay beside it.
    QCOMPARE(QDir(hostPath(autoloadFolder())).entryList(QDir::Files),
             QStringList{ "setup_CloseApps.cmd" });
    QCOMPARE(fileBytes(commandPath), QByteArray("ShutdownNonLocalApps\r\n\r\n"));
}

void tst_serverCommands::oldAnswerIsDeletedBeforeTheRequest()
{
    QVERIFY(zqTestFixtures::writeFileAt(m_engine->clientRestartInfoPath,
                                        "Clients: 5\nDelay: 100\nClientsApp: 0\n"));
    QStringList log;
    // The lambda returns nothing, so only the log is checked: deleting the old answer logs no
    // line.
    loggedStep(
            m_engine, [this] { m_engine->deleteClientRestartInfo(true); }, &log);
    QCOMPARE(log, QStringList());
    QVERIFY(!QFileInfo::exists(hostPath(m_engine->clientRestartInfoPath)));

    // Had the old answer stayed, the first poll would have found it and waited 75 s.
    FarmServer server(m_root);
    server.staySilent();
    seamServer = &server;
    QCOMPARE(shutdownTrace(), QStringList{ heading } + polls(10) + waitingAndCountdown(0));
}

// A dry run on a live farm must leave it running: a shutdown request would stop the render
// clients, and a simulated update sends no restart request to bring them back.
void tst_serverCommands::simulatedUpdateAsksTheServerForNothing()
{
    const QByteArray answer = "Clients: 5\nDelay: 100\nClientsApp: 0\n";
    QVERIFY(zqTestFixtures::writeFileAt(m_engine->clientRestartInfoPath, answer));
    // In simulate mode every step below still runs, but should touch neither the autoload folder
    // nor the server.
    m_engine->simulate = true;
    FarmServer server(m_root);
    seamServer = &server;

    QStringList log;
    loggedStep(
            m_engine, [this] { m_engine->deleteClientRestartInfo(true); }, &log);
    log << shutdownTrace();
    loggedStep(
            m_engine, [this] { m_engine->deleteClientRestartInfo(false); }, &log);
    loggedStep(
            m_engine, [this] { m_engine->revertRenames(true); }, &log);

    // The single simulate line is the whole trace: no polls or countdown sleeps appear, and
    // deleting the answer and reverting renames log nothing.
    QCOMPARE(log, QStringList{ "Simulate: would inform ZQ to shutdown service zqClients and "
                               "zqControl if they are not cached locally" });
    QCOMPARE(server.shutdownRequests(), 0);
    QCOMPARE(QDir(hostPath(autoloadFolder())).entryList(QDir::Files),
             QStringList{ "setup_clientRestart.info" });
    // The answer file is left byte for byte as it was written.
    QCOMPARE(fileBytes(m_engine->clientRestartInfoPath), answer);
}

void tst_serverCommands::realServerAnswersAndTakesTheRestart()
{
    // Real pauses for this test only; cleanup restores the same function again.
    zqEnginePauses::setPause(realSleep);
    FarmServer server(m_root);
    server.answer(1, 1, 0);
    // The server works the folder on its own thread, so the engine's real 500 ms polls find the
    // answer as on a farm.
    FarmServerThread serverThread(&server);
    serverThread.start();
    m_engine->packageHasClient = true;
    m_engine->packageHasServer = true;

    QStringList log;
    QElapsedTimer clock;
    clock.start();
    loggedStep(
            m_engine, [this] { m_engine->requestShutdownAndWait(); }, &log);
    const qint64 elapsedMs = clock.elapsed();
    QVERIFY(loggedStep(
            m_engine, [this] { return m_engine->requestRestart(true); }, &log));

    // The answer gives one client with a one-second delay, so the wait truncates to 0 and no
    // countdown lines follow.
    QCOMPARE(log, QStringList() << heading << foundLine(1, 0) << "Client connect delay: 1s"
                                << "Waiting 0 seconds before starting the update"
                                << "Informing ZQ to restart");
    // At least the first real poll, and far from the ten polls of a server that never answered.
    QVERIFY2(elapsedMs >= 500 && elapsedMs < 4000, qPrintable(QString::number(elapsedMs)));
    // The thread reads the restart file on its own schedule, so this comparison is retried until
    // it holds or QTRY_COMPARE's default timeout ends.
    QTRY_COMPARE(server.restartRequests(),
                 QList<QByteArray>{ QByteArray("RestartServerAndClients\r\n\r\n") });
    // Stopped before its failure flag is read, so no later turn can change it.
    serverThread.stop();
    QVERIFY(!serverThread.failed());
    QCOMPARE(server.shutdownRequests(), 1);
}

QTEST_GUILESS_MAIN(tst_serverCommands)
#include "tst_serverCommands.moc"
