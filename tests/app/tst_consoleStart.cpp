// The program as a user starts it: its output and exit code.
#include "app/helpText.h"

#include <QtTest>

class tst_consoleStart : public QObject
{
    Q_OBJECT

private slots:
    void helpText_data();
    void helpText();
    void helpTextWithOutputsRedirectedToFiles();
    void consoleFailureGivesErrorAndMinusOne();

private:
    struct Result
    {
        int exitCode = 0;
        QByteArray out;
    };
    Result runProgram(const QStringList &arguments);
};

tst_consoleStart::Result tst_consoleStart::runProgram(const QStringList &arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral(ZQSETUP_EXE));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    [&] { QVERIFY(process.waitForFinished(30000)); }();
    return { process.exitCode(), process.readAllStandardOutput() };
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

void tst_consoleStart::helpTextWithOutputsRedirectedToFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess process;
    process.setProgram(QStringLiteral(ZQSETUP_EXE));
    process.setArguments({ "--help" });
    process.setStandardOutputFile(dir.filePath("out.txt"));
    process.setStandardErrorFile(dir.filePath("err.txt"));
    process.start();
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    QFile out(dir.filePath("out.txt"));
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll(), QByteArray(expectedHelp));
}

void tst_consoleStart::consoleFailureGivesErrorAndMinusOne()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Result result = runProgram({ "-console", "-db", dir.path() });
    QCOMPARE(result.exitCode, 255);
    QVERIFY2(result.out.startsWith("ERROR:\n"), result.out.constData());
    QVERIFY(result.out.endsWith('\n'));
    QVERIFY(!result.out.contains("(Please press return)"));
}

QTEST_GUILESS_MAIN(tst_consoleStart)
#include "tst_consoleStart.moc"
