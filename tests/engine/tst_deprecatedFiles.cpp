// A re-install's moving of unlisted configuration files into "deprecated", on a root in a
// temporary folder.
#include "engine/zqSetupConsole.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/listedEntries.h"

#include <QtTest>

namespace {

// Passed to the operation with '/', yet the progress lines and removedHtml show it as
// "render_apps\_config" and join each file name to it with '/', as the expected strings below
// show.
const QString configFolder = QStringLiteral("render_apps/_config");

} // namespace

// Each slot gets a fresh temporary tree and engine from init, so files, copyList and removedHtml
// never carry over from one test to the next.
class tst_deprecatedFiles : public QObject
{
    Q_OBJECT

private slots:
    // Builds the temporary tree and an engine in window mode (consoleMode false, where each log
    // line is emitted as WriteLogSignal rather than written out) with reinstallMode set; QVERIFY
    // stops the test if the temporary root could not be made.
    void init();
    // Both pointers are nulled after deletion, so a cleanup that follows a failed init deletes
    // nothing twice.
    void cleanup();

    void unlistedFileIsMoved();
    void progressLinesNumberTheMovedFiles();
    void onlyTheFirstDotFileStays();
    void pathDifferingInCaseDoesNotProtect();
    void subFoldersAreNeverEntered();
    void nothingToMove_data();
    void nothingToMove();
    void secondReinstallReplacesTheMovedFile();
    void simulateMovesNothing();

private:
    // The only way the slots run the operation: it always works on configFolder and returns the
    // log lines gathered while it ran.
    QStringList moveDeprecated();

    // Owned here, made in init and deleted in cleanup.
    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

void tst_deprecatedFiles::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
    m_engine->reinstallMode = true;
    // Without a trailing backslash: the operation adds it.
    m_engine->root = m_tree->root();
}

void tst_deprecatedFiles::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

QStringList tst_deprecatedFiles::moveDeprecated()
{
    QStringList log;
    // The lambda captures this, so the operation always acts on the engine of the test that is
    // running.
    loggedStep(
            m_engine, [this] { m_engine->moveDeprecatedFiles(configFolder); }, &log);
    return log;
}

// a.cfg is listed (with '\' separators, while the disk uses '/'), b.cfg is not, and the only
// dot-file stays; a deprecated folder is created and b.cfg moves into it with its contents intact.
void tst_deprecatedFiles::unlistedFileIsMoved()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/a.cfg"), "a"));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/b.cfg"), "b"));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/.svn-marker"), "m"));
    m_engine->copyList = { listedFile(QStringLiteral("render_apps\\_config\\a.cfg")) };

    // Progress lines read "counter/total": with one file to move, the line is "      1/  1 Moving
    // …", the counter right-aligned after five spaces in two places and the total in three.
    QCOMPARE(moveDeprecated(), QStringList({ "      1/  1 Moving render_apps\\_config/b.cfg" }));
    // Each moved file also adds one "<li>" line to removedHtml, with the same path text as its
    // progress line.
    QCOMPARE(m_engine->removedHtml, QStringLiteral("    <li> render_apps\\_config/b.cfg</li>\n"));
    QCOMPARE(
            m_tree->entries(),
            QStringList({ "render_apps/", "render_apps/_config/", "render_apps/_config/.svn-marker",
                          "render_apps/_config/a.cfg", "render_apps/_config/deprecated/",
                          "render_apps/_config/deprecated/b.cfg" }));
    QCOMPARE(m_tree->contents(QStringLiteral("render_apps/_config/deprecated/b.cfg")),
             QByteArray("b"));
}

// No copyList is set, so all three files are unlisted; the total, 3, appears on every line, so it
// is known before the first file moves.
void tst_deprecatedFiles::progressLinesNumberTheMovedFiles()
{
    const QStringList names = { "b.cfg", "c.cfg", "d.cfg" };
    for (const QString &name : names)
        QVERIFY(m_tree->makeFile(configFolder + QLatin1Char('/') + name, "x"));

    // The order is the file system's; the numbers are the positions in it.
    const QStringList log = moveDeprecated();
    QCOMPARE(log.size(), 3);
    QStringList moved;
    for (int i = 0; i < log.size(); ++i) {
        // For i = 1 the expected start is "      2/  3 Moving render_apps\_config/", and the rest
        // of the line is the file name.
        const QString start =
                QStringLiteral("      %1/  3 Moving render_apps\\_config/").arg(i + 1);
        QVERIFY2(log.at(i).startsWith(start), qPrintable(log.at(i)));
        moved.append(log.at(i).mid(start.size()));
    }
    // Sorting undoes the listing order, so only the set of names is compared.
    moved.sort();
    QCOMPARE(moved, names);
    QCOMPARE(m_engine->removedHtml.count(QStringLiteral("    <li> render_apps\\_config/")), 3);
}

// Neither dot-file is listed; the test expects the first one the listing yields to stay and every
// later one to move like any other unlisted file.
void tst_deprecatedFiles::onlyTheFirstDotFileStays()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/.first"), "1"));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/.second"), "2"));

    // Which of the two comes first is the file system's order.
    QCOMPARE(moveDeprecated().size(), 1);
    // Whichever of the two stayed decides the other three checks: the one that stayed is absent
    // from deprecated, and the other is found only there.
    const bool firstStayed = m_tree->exists(QStringLiteral("render_apps/_config/.first"));
    QCOMPARE(m_tree->exists(QStringLiteral("render_apps/_config/.second")), !firstStayed);
    QCOMPARE(m_tree->exists(QStringLiteral("render_apps/_config/deprecated/.first")), !firstStayed);
    QCOMPARE(m_tree->exists(QStringLiteral("render_apps/_config/deprecated/.second")), firstStayed);
}

// Each listed path differs from the file on disk only in case, once in the file name and once in
// the folder, and the file is still moved: the match is case-sensitive.
void tst_deprecatedFiles::pathDifferingInCaseDoesNotProtect()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/a.cfg"), "a"));
    m_engine->copyList = { listedFile(QStringLiteral("render_apps\\_config\\A.cfg")),
                           listedFile(QStringLiteral("Render_Apps\\_config\\a.cfg")) };

    QCOMPARE(moveDeprecated(), QStringList({ "      1/  1 Moving render_apps\\_config/a.cfg" }));
    QVERIFY(m_tree->exists(QStringLiteral("render_apps/_config/deprecated/a.cfg")));
    QVERIFY(!m_tree->exists(QStringLiteral("render_apps/_config/a.cfg")));
}

// The existing "site" and "deprecated" folders are left as they are and their files are not
// counted; old.cfg joins older.cfg in the deprecated folder that is already there.
void tst_deprecatedFiles::subFoldersAreNeverEntered()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/old.cfg"), "o"));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/site/site.cfg"), "s"));
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/deprecated/older.cfg"), "d"));

    QCOMPARE(moveDeprecated(), QStringList({ "      1/  1 Moving render_apps\\_config/old.cfg" }));
    QCOMPARE(
            m_tree->entries(),
            QStringList({ "render_apps/", "render_apps/_config/", "render_apps/_config/deprecated/",
                          "render_apps/_config/deprecated/old.cfg",
                          "render_apps/_config/deprecated/older.cfg", "render_apps/_config/site/",
                          "render_apps/_config/site/site.cfg" }));
}

void tst_deprecatedFiles::nothingToMove_data()
{
    QTest::addColumn<QStringList>("files");

    // An empty list means the configuration folder is never created.
    QTest::newRow("folder missing") << QStringList();
    QTest::newRow("every file listed") << QStringList({ "a.cfg", "b.cfg" });
    // The dot-file stays because it is the only one and therefore the first.
    QTest::newRow("a listed file and a dot-file") << QStringList({ "a.cfg", ".svn" });
    QTest::newRow("only sub-folders") << QStringList({ "site/site.cfg" });
}

// Every row lists a.cfg and b.cfg, so none of its files is unlisted; comparing with the snapshot
// shows that not even the deprecated folder is created when nothing moves.
void tst_deprecatedFiles::nothingToMove()
{
    QFETCH(QStringList, files);

    for (const QString &file : files)
        QVERIFY(m_tree->makeFile(configFolder + QLatin1Char('/') + file, "x"));
    m_engine->copyList = { listedFile(QStringLiteral("render_apps\\_config\\a.cfg")),
                           listedFile(QStringLiteral("render_apps\\_config\\b.cfg")) };
    const QStringList before = m_tree->entries();

    QCOMPARE(moveDeprecated(), QStringList());
    QCOMPARE(m_engine->removedHtml, QString());
    QCOMPARE(m_tree->entries(), before);
}

// The second run moves a new b.cfg onto the one already in deprecated; the newer contents replace
// the older without a failure.
void tst_deprecatedFiles::secondReinstallReplacesTheMovedFile()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/b.cfg"), "first"));
    moveDeprecated();
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/b.cfg"), "second"));
    moveDeprecated();

    QCOMPARE(m_tree->contents(QStringLiteral("render_apps/_config/deprecated/b.cfg")),
             QByteArray("second"));
    QVERIFY(!m_tree->exists(QStringLiteral("render_apps/_config/b.cfg")));
}

// With simulate set, the log and removedHtml are the same as in a real run, and the deprecated
// folder is still created, but b.cfg stays where it was.
void tst_deprecatedFiles::simulateMovesNothing()
{
    QVERIFY(m_tree->makeFile(QStringLiteral("render_apps/_config/b.cfg"), "b"));
    m_engine->simulate = true;

    QCOMPARE(moveDeprecated(), QStringList({ "      1/  1 Moving render_apps\\_config/b.cfg" }));
    QCOMPARE(m_engine->removedHtml, QStringLiteral("    <li> render_apps\\_config/b.cfg</li>\n"));
    QCOMPARE(m_tree->entries(),
             QStringList({ "render_apps/", "render_apps/_config/", "render_apps/_config/b.cfg",
                           "render_apps/_config/deprecated/" }));
}

// Gives the test a main with a QCoreApplication, as there is no window.
QTEST_GUILESS_MAIN(tst_deprecatedFiles)
#include "tst_deprecatedFiles.moc"
