// The exchange with the farm server where the root's "autoload" folder or its files are links that
// lead out of the root, and where writing a command or the report fails at the disk: the fault
// seam plays a full disk and a file server that cannot store what it took. Links stay here: Wine
// does not show the stand-in's links as links.
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/CTimeValue.h"
#include "shared/errorTexts.h"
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

} // namespace

Q_DECLARE_METATYPE(Fault)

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
    void fullDiskAtTheEndFailsTheRunAndSaysWhy();

private:
    QString runRoot() const { return m_root->tree.fullRoot() + QLatin1Char('\\'); }
    bool run(QStringList *log);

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

QTEST_GUILESS_MAIN(tst_serverCommands_standin)
#include "tst_serverCommands_standin.moc"
