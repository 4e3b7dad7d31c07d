// The program as a user starts it: its output and exit code.
#include "app/helpText.h"
#include "support/standardOutput.h"

#include <QtTest>

class tst_consoleStart : public QObject
{
    Q_OBJECT

private slots:
    void helpText_data();
    void helpText();
    void consoleFailureGivesErrorAndMinusOne();

private:
    struct Result
    {
        int exitCode = 0;
        QByteArray out;
    };
    Result runProgram(const QStringList &arguments);
};

// Both outputs go to files: the program then keeps them, as it would attach to a console its
// parent has (and a test runner on Windows has one).
tst_consoleStart::Result tst_consoleStart::runProgram(const QStringList &arguments)
{
    QTemporaryDir dir;
    QProcess process;
    process.setProgram(QStringLiteral(ZQSETUP_EXE));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(dir.filePath("out.txt"));
    process.setStandardErrorFile(dir.filePath("err.txt"));
    process.start();
    [&] { QVERIFY(process.waitForFinished(30000)); }();
    QFile out(dir.filePath("out.txt"));
    out.open(QIODevice::ReadOnly);
    return { process.exitCode(), withLineFeeds(out.readAll()) };
}

static const char expectedHelp[] =
        "\n"
        "----------------------------------------------------------------\n"
        "zqSetup\n"
        "Installs and updates the Vantoq render-farm package.\n"
        "----------------------------------------------------------------\n"
        "\n"
        "Installation:\n"
        "You have to start zqSetup without any commandline parameter.\n"
        "It will then start with an user interface.\n"
        "\n"
        "\n"
        "Update:\n"
        "By default, this application starts in an UI mode.\n"
        "If you specify the -console flag, zqSetup does not start any UI (Linux note: It still "
        "requires UI libs to be installed on your system to be allowed to be started).\n"
        "Optional: -zqRoot [Path] (otherwise the setup reads the environment ZQ_ROOT.\n"
        "    \n"
        "    \n";

void tst_consoleStart::helpText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("lower case") << QStringList{ "--help" };
    QTest::newRow("capitals") << QStringList{ "--HELP" };
    QTest::newRow("followed by other options") << QStringList{ "--help", "-console" };
}

void tst_consoleStart::helpText()
{
    QFETCH(QStringList, arguments);
    const Result result = runProgram(arguments);
    QCOMPARE(result.exitCode, 0);
    QCOMPARE(result.out, QByteArray(expectedHelp));
    QCOMPARE(::helpText(true).toLatin1(), QByteArray(expectedHelp) + "(Please press return)\n");
}

void tst_consoleStart::consoleFailureGivesErrorAndMinusOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Result result = runProgram({ "-console", "-db", dir.path() });
    // -1 is 255 to a Linux parent and 0xFFFFFFFF to a Windows one.
    QCOMPARE(result.exitCode & 0xFF, 255);
    QVERIFY2(result.out.startsWith("ERROR:\n"), result.out.constData());
    QVERIFY(result.out.endsWith('\n'));
    QVERIFY(!result.out.contains("(Please press return)"));
}

QTEST_GUILESS_MAIN(tst_consoleStart)
#include "tst_consoleStart.moc"
