// The engine's log and its console answer to questions. Console output is checked in a child
// process of this test, so that the test's own output stays apart.
#include "engine/zqSetupConsole.h"
#include "support/childProcess.h"
#include "support/standardOutput.h"

#include <QtTest>

// Tests the engine in both modes; console output comes from a second run of this program, chosen
// by an environment variable.
class tst_engineLog : public QObject
{
    Q_OBJECT

private slots:
    void newEngineIsEmpty();
    void consoleWritesPlainLinesAndDropsDetail();
    void consoleQuestionKeepsThePresetAnswer_data();
    void consoleQuestionKeepsThePresetAnswer();
    void windowModeEmitsEveryLineOnce();
    void windowModeProcessesEventsOnlyWhenAsked();

private:
    QByteArray childOutput(const QByteArray &scenario);
};

namespace {

// When this variable is set, main runs the named scenario instead of the tests.
const char childVariable[] = "ZQ_ENGINE_LOG_CHILD";

// Runs one scenario in the child and writes to the console, which childOutput then reads.
int runChild(const QByteArray &scenario)
{
    zqSetupConsole engine;
    if (scenario == "lines") {
        // The printf-like signs must come out as written, which the expected output shows.
        engine.log(QStringLiteral("first %s %d %n 100%"));
        engine.log(QStringLiteral("detail only"), true);
        // The expected output has é as the single byte E9 and € as '?'.
        engine.log(QStringLiteral("caf\u00e9 \u20ac"), false, true);
        engine.log(QString());
        return 0;
    }
    // A direct connection runs onShowMessageBox inside the emit, so answer is settled before the
    // next line logs it.
    QObject::connect(&engine, &zqSetupConsole::showMessageBox, &engine,
                     &zqSetupConsole::onShowMessageBox, Qt::DirectConnection);
    // The answer is set before asking; the console run leaves it as it was.
    bool answer = scenario == "preset true";
    emit engine.showMessageBox(QStringLiteral("Rename failed. Retry?"), QStringLiteral("Retry"),
                               QStringLiteral("Abort"), &answer);
    engine.log(answer ? QStringLiteral("answer true") : QStringLiteral("answer false"));
    return 0;
}

} // namespace

QByteArray tst_engineLog::childOutput(const QByteArray &scenario)
{
    // The child runs this same program with the scenario in its environment, and the test waits up
    // to 30 seconds for it.
    QProcess &child = childProcess();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(childVariable, QString::fromLatin1(scenario));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    // On a time-out or a non-zero exit, the child's error output is returned instead, so the
    // failing QCOMPARE shows it.
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return "child failed: " + child.readAllStandardError();
    return withLineFeeds(child.readAllStandardOutput());
}

// Defaults: console mode on, every other flag off, every text and list empty, and no parent.
void tst_engineLog::newEngineIsEmpty()
{
    zqSetupConsole engine;
    QVERIFY(engine.consoleMode);
    QVERIFY(!engine.isUpdate && !engine.simulate && !engine.reinstallMode);
    QVERIFY(!engine.packageHasClient && !engine.packageHasServer && !engine.clearLogFiles);
    QVERIFY(engine.root.isEmpty() && engine.errorText.isEmpty() && engine.packageFolder.isEmpty());
    QVERIFY(engine.copyList.isEmpty() && engine.deleteList.isEmpty());
    QVERIFY(engine.macFileList.isEmpty() && engine.renamedFiles.isEmpty());
    QVERIFY(engine.envPluginPatterns.isEmpty() && engine.updatedSubmitPlugins.isEmpty());
    QVERIFY(engine.parent() == nullptr);
}

void tst_engineLog::consoleWritesPlainLinesAndDropsDetail()
{
    // The detail line is dropped and the empty line becomes a bare line feed.
    QCOMPARE(childOutput("lines"), QByteArray("first %s %d %n 100%\ncaf\xe9 ?\n\n"));
}

void tst_engineLog::consoleQuestionKeepsThePresetAnswer_data()
{
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("preset true") << QByteArray("preset true") << QByteArray("answer true");
    QTest::newRow("preset false") << QByteArray("preset false") << QByteArray("answer false");
}

void tst_engineLog::consoleQuestionKeepsThePresetAnswer()
{
    QFETCH(QByteArray, scenario);
    QFETCH(QByteArray, answer);
    // The question is written with its first button in brackets, and the answer keeps its preset
    // value.
    QCOMPARE(childOutput(scenario), "Rename failed. Retry?\n\n[Retry]\n\n" + answer + "\n");
}

// In window mode even the detail line is emitted, each line once, as the first argument of
// WriteLogSignal.
void tst_engineLog::windowModeEmitsEveryLineOnce()
{
    zqSetupConsole engine;
    engine.consoleMode = false;
    QSignalSpy spy(&engine, &zqSetupConsole::WriteLogSignal);
    engine.log(QStringLiteral("plain"));
    engine.log(QStringLiteral("detail"), true);
    engine.log(QStringLiteral("100% done"), false, true);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("plain"));
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("detail"));
    QCOMPARE(spy.at(2).at(0).toString(), QStringLiteral("100% done"));
}

void tst_engineLog::windowModeProcessesEventsOnlyWhenAsked()
{
    zqSetupConsole engine;
    engine.consoleMode = false;
    int delivered = 0;
    // A queued call runs only when the event loop runs, so `delivered` shows whether log processed
    // pending events.
    QMetaObject::invokeMethod(&engine, [&] { ++delivered; }, Qt::QueuedConnection);
    engine.log(QStringLiteral("no events"), false, false);
    QCOMPARE(delivered, 0);
    engine.log(QStringLiteral("events"), false, true);
    QCOMPARE(delivered, 1);
}

// A child run returns before the application and test object are made, so only the scenario's
// output reaches standard output.
int main(int argc, char **argv)
{
    const QByteArray scenario = qgetenv(childVariable);
    if (!scenario.isEmpty())
        return runChild(scenario);
    QCoreApplication application(argc, argv);
    tst_engineLog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_engineLog.moc"
