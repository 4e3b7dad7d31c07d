// The write-access test on a root in a temporary folder: which folders and files it needs, what
// it leaves behind and the text it fails with.
#include "engine/zqSetupConsole.h"
#include "support/fileTree.h"

#include <QRegularExpression>
#include <QtTest>

namespace {

// Start and end of the failure text; the part between them holds the path of the file named and
// what follows it.
const QString failurePrefix = QStringLiteral(
        "Testing write access failed. Upate cancelled.\n\nUnable to rename/access file '");
const QString failureSuffix = QStringLiteral(
        "\nPlease try to rename the file yourself to verify write access.\n(If write access is "
        "only allowed for the admins group, please try to execute this app with admin rights)\n");

// One line of the text-line writer as it reaches the disk: CR LF on every platform.
QRegularExpression dummyLines(const char *sentence, int lines)
{
    // One stamp of the form dd.dd. dd:dd.dd, then ": ", then the sentence matched literally.
    const QString line = QStringLiteral("\\d\\d\\.\\d\\d\\. \\d\\d:\\d\\d\\.\\d\\d: ") +
                         QRegularExpression::escape(QLatin1String(sentence)) +
                         QStringLiteral("\\r\\n");
    // \A and \z anchor the whole contents and {lines} demands exactly that many lines, so matching
    // 2 lines fails on a file holding 1 or 3.
    return QRegularExpression(QStringLiteral("\\A(%1){%2}\\z").arg(line).arg(lines));
}

bool matches(const QRegularExpression &pattern, const QByteArray &bytes)
{
    // Latin-1 maps each byte to one character, so the CR and LF bytes reach the pattern as they
    // are.
    return pattern.match(QString::fromLatin1(bytes)).hasMatch();
}

// The two sentences differ by "required", so a check also tells which dummy received which text.
const char windowsSentence[] =
        "This is just a dummy file required for testing write access by the updater";
const char linuxSentence[] = "This is just a dummy file for testing write access by the updater";

} // namespace

// Runs testWriteAccess on a real temporary root and checks its result, its error text, the dummy
// files it writes and the renames it records.
class tst_writeAccessTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void outcome_data();
    void outcome();
    void passingTestLeavesFreshDummiesAndRenamedOnes();
    void secondRunRenamesTheFreshDummies();
    void simulatedTestExtendsTheDummies();
    void longRootIsTested();

private:
    // The engine takes the root with a trailing backslash.
    QString root() const { return m_tree->root() + QLatin1Char('\\'); }

    // Both are created in init and deleted in cleanup, the engine first, so each row starts from
    // an empty tree and a new engine.
    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

void tst_writeAccessTest::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
}

void tst_writeAccessTest::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

void tst_writeAccessTest::outcome_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("namedFile");

    // Without bin/win64 the test passes and writes nothing, as the check at the end of outcome
    // confirms.
    QTest::newRow("no bin win64 folder: not needed, nothing written")
            << QStringList({ "bin/lx64" }) << QStringList() << true << QString();
    QTest::newRow("both program folders")
            << QStringList({ "bin/win64", "bin/lx64" }) << QStringList() << true << QString();
    // bin/lx64 is missing, so the failure names the Linux dummy's path in it.
    QTest::newRow("missing bin lx64") << QStringList({ "bin/win64" }) << QStringList() << false
                                      << QStringLiteral("bin\\lx64\\setupRenameTest");
    // A ".failed" marker already in bin/win64 fails the test, and the failure names the marker.
    QTest::newRow("failed marker")
            << QStringList({ "bin/win64", "bin/lx64" })
            << QStringList({ "bin/win64/setupRenameTest.exe.failed" }) << false
            << QStringLiteral("bin\\win64\\setupRenameTest.exe.failed");
}

void tst_writeAccessTest::outcome()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(bool, passed);
    QFETCH(QString, namedFile);
    for (const QString &folder : folders)
        QVERIFY(m_tree->makeFolder(folder));
    for (const QString &file : files)
        QVERIFY(m_tree->makeFile(file));
    // Taken before the call, for rows in which nothing may be written.
    const QStringList before = m_tree->entries();

    QCOMPARE(m_engine->testWriteAccess(root()), passed);

    if (passed) {
        QVERIFY(m_engine->errorText.isEmpty());
    } else {
        // QVERIFY2 prints the whole error text if its start does not match.
        QVERIFY2(m_engine->errorText.startsWith(failurePrefix + m_tree->path(namedFile) +
                                                QStringLiteral("'\n")),
                 qPrintable(m_engine->errorText));
        QVERIFY(m_engine->errorText.endsWith(failureSuffix));
    }
    // Only without bin/win64 is the tree unchanged; with it, dummies are written.
    if (!folders.contains(QStringLiteral("bin/win64")))
        QCOMPARE(m_tree->entries(), before);
}

void tst_writeAccessTest::passingTestLeavesFreshDummiesAndRenamedOnes()
{
    QVERIFY(m_tree->makeFolder("bin/win64"));
    QVERIFY(m_tree->makeFolder("bin/lx64"));

    QVERIFY(m_engine->testWriteAccess(root()));

    // Both dummies are fresh, holding one stamped line each.
    QVERIFY(matches(dummyLines(windowsSentence, 1),
                    m_tree->contents("bin/win64/setupRenameTest.exe")));
    QVERIFY(matches(dummyLines(linuxSentence, 1), m_tree->contents("bin/lx64/setupRenameTest")));
    // Each pair holds the old path and the new name, Windows first, then Linux.
    QCOMPARE(m_engine->renamedFiles.size(), 2);
    // A new name ends in ".upd", four digits, "_", six digits and one to three more digits.
    const QRegularExpression renamedName(QStringLiteral("\\.upd\\d{4}_\\d{6}\\d{1,3}\\z"));
    QCOMPARE(m_engine->renamedFiles.at(0).first, m_tree->path("bin\\win64\\setupRenameTest.exe"));
    QCOMPARE(m_engine->renamedFiles.at(1).first, m_tree->path("bin\\lx64\\setupRenameTest"));
    for (const auto &rename : qAsConst(m_engine->renamedFiles)) {
        QVERIFY(renamedName.match(rename.second).hasMatch());
        QVERIFY(rename.second.startsWith(rename.first + QStringLiteral(".upd")));
        QVERIFY(m_tree->exists(m_tree->relativeName(rename.second)));
    }
    // The renamed Linux dummy also holds one line: it was created, renamed and then written anew.
    QVERIFY(matches(dummyLines(linuxSentence, 1),
                    m_tree->contents(m_tree->relativeName(m_engine->renamedFiles.at(1).second))));
}

void tst_writeAccessTest::secondRunRenamesTheFreshDummies()
{
    QVERIFY(m_tree->makeFolder("bin/win64"));
    QVERIFY(m_tree->makeFolder("bin/lx64"));
    QVERIFY(m_engine->testWriteAccess(root()));
    QVERIFY(m_engine->testWriteAccess(root()));

    // Entries are appended across calls, so two runs leave four, two for each dummy.
    QCOMPARE(m_engine->renamedFiles.size(), 4);
    QCOMPARE(m_tree->entries().filter(QStringLiteral("setupRenameTest.exe.upd")).size(), 2);
    // "setupRenameTest.upd" does not occur in "setupRenameTest.exe.upd", so the two filters count
    // separate files.
    QCOMPARE(m_tree->entries().filter(QStringLiteral("setupRenameTest.upd")).size(), 2);
}

void tst_writeAccessTest::simulatedTestExtendsTheDummies()
{
    QVERIFY(m_tree->makeFolder("bin/win64"));
    QVERIFY(m_tree->makeFolder("bin/lx64"));
    m_engine->simulate = true;

    QVERIFY(m_engine->testWriteAccess(root()));

    // In simulation no ".upd" file is left in the tree, yet two renames are recorded.
    QCOMPARE(m_tree->entries(), QStringList({ "bin/", "bin/lx64/", "bin/lx64/setupRenameTest",
                                              "bin/win64/", "bin/win64/setupRenameTest.exe" }));
    // Each dummy is written twice in simulation, so each holds two stamped lines.
    QVERIFY(matches(dummyLines(windowsSentence, 2),
                    m_tree->contents("bin/win64/setupRenameTest.exe")));
    QVERIFY(matches(dummyLines(linuxSentence, 2), m_tree->contents("bin/lx64/setupRenameTest")));
    QCOMPARE(m_engine->renamedFiles.size(), 2);
}

// A renamed dummy's path is some 45 characters longer than the root: a root that the copy fills
// in the long-path form must not fail the test at the narrow form's 250 characters.
void tst_writeAccessTest::longRootIsTested()
{
    // A 230-character root plus about 45 characters of a renamed dummy comes to some 275, beyond
    // 250.
    const QString longRoot = m_tree->pathOfLength(230, QLatin1Char('r'));
    const QString relativeRoot = m_tree->relativeName(longRoot);
    QVERIFY(m_tree->makeFolder(relativeRoot + QStringLiteral("/bin/win64")));
    QVERIFY(m_tree->makeFolder(relativeRoot + QStringLiteral("/bin/lx64")));

    // QVERIFY2 prints the engine's error text if the long root fails.
    QVERIFY2(m_engine->testWriteAccess(longRoot + QLatin1Char('\\')),
             qPrintable(m_engine->errorText));

    QVERIFY(matches(
            dummyLines(windowsSentence, 1),
            m_tree->contents(relativeRoot + QStringLiteral("/bin/win64/setupRenameTest.exe"))));
    QVERIFY(matches(dummyLines(linuxSentence, 1),
                    m_tree->contents(relativeRoot + QStringLiteral("/bin/lx64/setupRenameTest"))));
    QCOMPARE(m_engine->renamedFiles.size(), 2);
}

QTEST_GUILESS_MAIN(tst_writeAccessTest)
#include "tst_writeAccessTest.moc"
