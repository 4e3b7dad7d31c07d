/*
 * Checks how the command-line parser turns argument lists into the help, console and simulate
 * flags and the root and package folder values. Each row of options_data gives arguments and the
 * five expected results, and options compares every field of the parsed result with them.
 */
#include "app/commandLine.h"

#include <QtTest>

class tst_commandLine : public QObject
{
    Q_OBJECT

private slots:
    void options_data();
    void options();
};

namespace {

// Prepends a program name, so the parser sees the arguments as the program receives them and rows
// list only what follows that name.
zqCommandLine parse(const QStringList &arguments)
{
    return parseCommandLine(QStringList{ "zqSetup" } + arguments);
}

} // namespace

void tst_commandLine::options_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("console");
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("packageFolder");

    // A default QString marks a folder the arguments leave unset, which differs from the "\\" that
    // an empty value produces.
    const QString none;
    QTest::newRow("no arguments") << QStringList() << false << false << false << none << none;
    QTest::newRow("help") << QStringList{ "--help" } << true << false << false << none << none;
    QTest::newRow("help in capitals") << QStringList{ "--HELP" } << true << false << false << none
                                      << none;
    // --help counts only as the first argument; after -console it sets nothing, while console
    // still applies.
    QTest::newRow("help later is ignored")
            << QStringList{ "-console", "--help" } << false << true << false << none << none;
    QTest::newRow("options in mixed case")
            << QStringList{ "-CONSOLE", "-Simulate", "-ZQROOT", "\\\\srv\\zq\\", "-DB", "C:\\pkg" }
            << false << true << true << QString("\\\\srv\\zq\\") << QString("C:\\pkg\\");
    QTest::newRow("option prefix is not an option")
            << QStringList{ "-consoleX", "-simulated", "-d" } << false << false << false << none
            << none;
    // Each '/' becomes '\' and a final '\' is added when missing: "//srv/zq/farm" gives
    // "\\srv\zq\farm\", and "/srv/pkg/" already ends in one.
    QTest::newRow("slashes become backslashes and a backslash ends the value")
            << QStringList{ "-zqRoot", "//srv/zq/farm", "-db", "/srv/pkg/" } << false << false
            << false << QString("\\\\srv\\zq\\farm\\") << QString("\\srv\\pkg\\");
    QTest::newRow("unc root that already ends with a backslash is unchanged")
            << QStringList{ "-zqRoot", "\\\\srv\\share\\" } << false << false << false
            << QString("\\\\srv\\share\\") << none;
    // The word after -zqRoot is always taken as its value, so "-console" becomes the root and
    // console stays false.
    QTest::newRow("value is consumed, not read as an option")
            << QStringList{ "-zqRoot", "-console" } << false << false << false
            << QString("-console\\") << none;
    QTest::newRow("second root replaces the first")
            << QStringList{ "-zqRoot", "a", "-zqRoot", "b" } << false << false << false
            << QString("b\\") << none;
    // An option that needs a value but comes last sets nothing, while the options before it still
    // hold.
    QTest::newRow("root as the last argument is ignored")
            << QStringList{ "-console", "-zqRoot" } << false << true << false << none << none;
    QTest::newRow("db as the last argument is ignored")
            << QStringList{ "-db" } << false << false << false << none << none;
    QTest::newRow("empty value gives a backslash")
            << QStringList{ "-db", "" } << false << false << false << none << QString("\\");
    QTest::newRow("unknown arguments are ignored")
            << QStringList{ "hello", "-x", "-console" } << false << true << false << none << none;
    QTest::newRow("utf-8 value")
            << QStringList{ "-zqRoot", QString::fromUtf8("\\\\srv\\caf\xc3\xa9") } << false
            << false << false << QString::fromUtf8("\\\\srv\\caf\xc3\xa9\\") << none;
}

// QTEST compares each field with the column of the same name in the current row.
void tst_commandLine::options()
{
    QFETCH(QStringList, arguments);
    const zqCommandLine options = parse(arguments);
    QTEST(options.help, "help");
    QTEST(options.console, "console");
    QTEST(options.simulate, "simulate");
    QTEST(options.root, "root");
    QTEST(options.packageFolder, "packageFolder");
}

QTEST_APPLESS_MAIN(tst_commandLine)
#include "tst_commandLine.moc"
