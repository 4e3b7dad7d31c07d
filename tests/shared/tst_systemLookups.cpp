/*
 * Checks the path, environment and sleep helpers from shared/systemLookups.h against tables of
 * expected results. initTestCase saves the two Program Files variables, and cleanupTestCase writes
 * them back through setVariable after the last test function. Each data function feeds rows to the
 * test function of the same name. That function wraps the row's QString in CFixedString250 and
 * compares the returned text, so the tables describe the rules the helpers must keep. The
 * redirection tests set both variables themselves, so their outcome does not depend on the
 * machine's environment.
 */
#include "shared/systemLookups.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtTest>

namespace {

// The native Program Files variable. The redirection rows expect a ProgramFiles lookup to return
// its value whenever it is set and not empty.
const char *const nativeFolderVariable = "ProgramW6432";
const char *const programFilesVariable = "ProgramFiles";

// A null value unsets the variable; an empty one sets it empty.
void setVariable(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

// Turns a fixed-length result into QString, so QCOMPARE and QTEST can compare it and print it on
// failure.
QString text(const CFixedString250 &path)
{
    return path.toQString();
}

} // namespace

class tst_systemLookups : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void programFolderHoldsTheProgram();
    void programFolderIgnoresStartPath();
    void folderPart_data();
    void folderPart();
    void resolveStartPath_data();
    void resolveStartPath();
    void fullPathName_data();
    void fullPathName();

    void programFilesRedirection_data();
    void programFilesRedirection();
    void caseFoldingIsAsciiOnly();
    void namesWithoutRegardToCase();
    void unsetVariableIsEmpty();

    void sleepMsReturnsAtOnceForNoTime_data();
    void sleepMsReturnsAtOnceForNoTime();
    void sleepMsSleeps();

private:
    QByteArray m_savedNativeFolder;
    QByteArray m_savedProgramFiles;
};

void tst_systemLookups::initTestCase()
{
    // Reading only variables that are set keeps the saved value null for an unset one. setVariable
    // then unsets it again in cleanupTestCase instead of setting it empty.
    if (qEnvironmentVariableIsSet(nativeFolderVariable))
        m_savedNativeFolder = qgetenv(nativeFolderVariable);
    if (qEnvironmentVariableIsSet(programFilesVariable))
        m_savedProgramFiles = qgetenv(programFilesVariable);
}

void tst_systemLookups::cleanupTestCase()
{
    setVariable(nativeFolderVariable, m_savedNativeFolder);
    setVariable(programFilesVariable, m_savedProgramFiles);
}

void tst_systemLookups::programFolderHoldsTheProgram()
{
    const QString expected =
            QCoreApplication::applicationDirPath().replace(QLatin1Char('/'), QLatin1Char('\\')) +
            QLatin1Char('\\');

    // A null start path must yield the folder of the running test executable.
    QCOMPARE(text(programFolder(nullptr)), expected);
}

void tst_systemLookups::programFolderIgnoresStartPath()
{
    // Naming another program as the start path must not change the result: it must equal the null
    // case.
    QCOMPARE(text(programFolder("C:\\elsewhere\\setup.exe")), text(programFolder(nullptr)));
}

// The rows expect folderPart to cut after the last backslash that is not the final character. A
// drive root or a \\server\share root is kept whole, and a share root missing its final backslash
// gains one. A name without any backslash gets one appended, and input under three characters is
// returned as it was.
void tst_systemLookups::folderPart_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");

    // clang-format off
    QTest::newRow("file in a folder")
            << "C:\\x\\setup.exe"             << "C:\\x\\";
    QTest::newRow("file in a drive root")
            << "C:\\setup.exe"                << "C:\\";
    QTest::newRow("folder one level up")
            << "C:\\x\\y\\"                   << "C:\\x\\";
    QTest::newRow("drive root has no parent")
            << "C:\\"                         << "C:\\";
    QTest::newRow("file in a share root")
            << "\\\\srv\\share\\setup.exe"    << "\\\\srv\\share\\";
    QTest::newRow("file deeper in a share")
            << "\\\\srv\\share\\x\\setup.exe" << "\\\\srv\\share\\x\\";
    QTest::newRow("share root has no parent")
            << "\\\\srv\\share\\"             << "\\\\srv\\share\\";
    QTest::newRow("share root without backslash")
            << "\\\\srv\\share"               << "\\\\srv\\share\\";
    QTest::newRow("rooted path without drive")
            << "\\usr\\bin\\tool"             << "\\usr\\bin\\";
    QTest::newRow("bare name gains a backslash")
            << "setup.exe"                    << "setup.exe\\";
    QTest::newRow("under three characters unchanged")
            << "C:"                           << "C:";
    // clang-format on
}

void tst_systemLookups::folderPart()
{
    QFETCH(QString, path);

    QTEST(text(zqSystemLookups::folderPart(CFixedString250(path))), "expected");
}

// Rows for joining a relative start path to the current folder. Each parent step, written as two
// or more dots, climbs one folder but never above the drive or share root. Whatever precedes the
// last parent step is dropped. Paths with a drive, rooted paths, share paths and paths without a
// backslash come back as given.
void tst_systemLookups::resolveStartPath_data()
{
    QTest::addColumn<QString>("startPath");
    QTest::addColumn<QString>("currentFolder");
    QTest::addColumn<QString>("expected");

    // "C:\" plus 240 characters is 243, and joining "\bin\setup.exe" adds 14 more, giving 257. So
    // the last row expects the joined path cut to its first 250 characters.
    const QString deepFolder = "C:\\" + QString(240, QLatin1Char('d'));

    // clang-format off
    QTest::newRow("relative below the current folder")
            << "bin\\setup.exe"            << "C:\\work"          << "C:\\work\\bin\\setup.exe";
    QTest::newRow("current folder already ends in a backslash")
            << "bin\\setup.exe"            << "C:\\work\\"        << "C:\\work\\bin\\setup.exe";
    QTest::newRow("two levels up")
            << "..\\..\\bin\\setup.exe"    << "C:\\work\\sub"     << "C:\\bin\\setup.exe";
    QTest::newRow("up from a drive root stays there")
            << "..\\..\\setup.exe"         << "C:\\work"          << "C:\\setup.exe";
    QTest::newRow("up from a share root stays there")
            << "..\\..\\setup.exe"         << "\\\\srv\\share\\x" << "\\\\srv\\share\\setup.exe";
    QTest::newRow("only the part behind the last parent step is kept")
            << "sub\\..\\setup.exe"        << "C:\\work\\x"       << "C:\\work\\setup.exe";
    QTest::newRow("three dots hold a parent step")
            << "...\\setup.exe"            << "C:\\work\\x"       << "C:\\work\\setup.exe";
    QTest::newRow("absolute with drive unchanged")
            << "D:\\x\\setup.exe"          << "C:\\work"          << "D:\\x\\setup.exe";
    QTest::newRow("rooted unchanged")
            << "\\x\\setup.exe"            << "C:\\work"          << "\\x\\setup.exe";
    QTest::newRow("share path unchanged")
            << "\\\\srv\\share\\setup.exe" << "C:\\work"          << "\\\\srv\\share\\setup.exe";
    QTest::newRow("no backslash unchanged")
            << "setup.exe"                 << "C:\\work"          << "setup.exe";
    // A current folder of three characters, such as a bare drive root, is not used for joining.
    QTest::newRow("current folder of three characters leaves it unchanged")
            << "..\\bin\\setup.exe"        << "C:\\"              << "..\\bin\\setup.exe";
    QTest::newRow("no current folder leaves it unchanged")
            << "..\\bin\\setup.exe"        << QString()           << "..\\bin\\setup.exe";
    // "a\b" holds a backslash but has only three characters, so the result must be empty rather
    // than unchanged.
    QTest::newRow("under four characters gives nothing")
            << "a\\b"                      << "C:\\work"          << QString();
    // clang-format on
    QTest::newRow("cut at 250 characters")
            << "bin\\setup.exe" << deepFolder << (deepFolder + "\\bin\\setup.exe").left(250);
}

void tst_systemLookups::resolveStartPath()
{
    QFETCH(QString, startPath);
    QFETCH(QString, currentFolder);

    QTEST(text(zqSystemLookups::resolveStartPath(CFixedString250(startPath),
                                                 CFixedString250(currentFolder))),
          "expected");
}

// The root and the package folder reach the long-path rule only in these forms; the trailing '\\'
// that every folder value has stays.
void tst_systemLookups::fullPathName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("network folder") << "\\\\srv\\zq\\" << "\\\\srv\\zq\\";
    // Backslash-separated "." and ".." steps must be folded away, with the trailing backslash
    // kept.
    QTest::newRow("network folder with steps")
            << "\\\\srv\\zq\\a\\..\\b\\.\\" << "\\\\srv\\zq\\b\\";
    QTest::newRow("drive folder") << "C:\\farm\\zq\\" << "C:\\farm\\zq\\";
    // A trailing blank on the last name is dropped, and no backslash is added in its place.
    QTest::newRow("last name with a trailing blank") << "C:\\farm\\zq " << "C:\\farm\\zq";
    QTest::newRow("long-path form stays") << "\\\\?\\UNC\\srv\\zq\\" << "\\\\?\\UNC\\srv\\zq\\";
    QTest::newRow("empty stays empty") << "" << "";
}

void tst_systemLookups::fullPathName()
{
    QFETCH(QString, path);
    // Takes and returns QString, unlike the CFixedString250 helpers above.
    QTEST(::fullPathName(path), "expected");
}

// Each row sets ProgramW6432 from its first column and ProgramFiles to the x86 folder. A
// ProgramFiles lookup in any letter case must return the native folder when it is set and not
// empty, and the ProgramFiles value otherwise.
void tst_systemLookups::programFilesRedirection_data()
{
    QTest::addColumn<QByteArray>("nativeFolder");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    // Default-constructed, hence null, so setVariable unsets the native folder for that row.
    // QByteArray("") in the next row sets it to empty instead.
    const QByteArray unset;
    QTest::newRow("lower case name, native folder set")
            << QByteArray("C:\\Program Files") << "programfiles"
            << "C:\\Program Files";
    QTest::newRow("upper case name, native folder set")
            << QByteArray("C:\\Program Files") << "PROGRAMFILES"
            << "C:\\Program Files";
    QTest::newRow("native folder unset") << unset << "programfiles"
                                         << "C:\\Program Files (x86)";
    QTest::newRow("native folder empty") << QByteArray("") << "programfiles"
                                         << "C:\\Program Files (x86)";
    // Looking up ProgramW6432 by name gives its own value, which is the same text as a redirected
    // lookup.
    QTest::newRow("native folder itself") << QByteArray("C:\\Program Files") << "ProgramW6432"
                                          << "C:\\Program Files";
}

void tst_systemLookups::programFilesRedirection()
{
    QFETCH(QByteArray, nativeFolder);
    QFETCH(QString, name);
    setVariable(nativeFolderVariable, nativeFolder);
    // Set on every row, so the fallback value in the expected column never comes from the machine.
    setVariable(programFilesVariable, "C:\\Program Files (x86)");

    QTEST(getEnv(name), "expected");
}

// U+017F, the long s, upper-cases to 'S' in Unicode; a name holding it is not "ProgramFiles".
void tst_systemLookups::caseFoldingIsAsciiOnly()
{
    setVariable(nativeFolderVariable, "C:\\Program Files");
    setVariable(programFilesVariable, "C:\\Program Files (x86)");
    // With full Unicode case rules this name would match ProgramFiles and be redirected to the
    // native folder, which the check rules out.
    const QString name = QStringLiteral("ProgramFile") + QChar(0x017F);

    QVERIFY(getEnv(name) != QLatin1String("C:\\Program Files"));
}

void tst_systemLookups::namesWithoutRegardToCase()
{
    // Set in upper case and looked up in mixed case: the lookup must ignore case for any name, not
    // only for ProgramFiles.
    qputenv("ZQ_LOOKUP_TEST", "value");

    QCOMPARE(getEnv(QStringLiteral("zq_Lookup_Test")), QStringLiteral("value"));
    qunsetenv("ZQ_LOOKUP_TEST");
}

void tst_systemLookups::unsetVariableIsEmpty()
{
    qunsetenv("ZQ_LOOKUP_UNSET");

    // An absent variable yields an empty string.
    QVERIFY(getEnv(QStringLiteral("ZQ_LOOKUP_UNSET")).isEmpty());
}

void tst_systemLookups::sleepMsReturnsAtOnceForNoTime_data()
{
    QTest::addColumn<int>("milliseconds");

    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -5;
}

// A negative time handed on to Sleep would be some 49 days.
void tst_systemLookups::sleepMsReturnsAtOnceForNoTime()
{
    QFETCH(int, milliseconds);
    QElapsedTimer timer;
    timer.start();

    sleepMs(milliseconds);
    // One second is far more than a prompt return needs.
    QVERIFY(timer.elapsed() < 1000);
}

void tst_systemLookups::sleepMsSleeps()
{
    QElapsedTimer timer;
    timer.start();

    sleepMs(50);
    // Allows ten milliseconds of slack below the 50 requested.
    QVERIFY(timer.elapsed() >= 40);
}

// QTEST_GUILESS_MAIN creates a QCoreApplication, which applicationDirPath in
// programFolderHoldsTheProgram needs.
QTEST_GUILESS_MAIN(tst_systemLookups)
#include "tst_systemLookups.moc"
