// The check of the Mac application bundles: which bundles it examines and which of their files it
// keeps, deletes or, in simulate mode, reports.
#include "engine/zqSetupConsole.h"
#include "support/engineLog.h"
#include "support/fileTree.h"

#include <QtTest>

namespace {

// Runs verifyMacAppBundles over a temporary FileTree and judges it by the log it writes and by the
// tree's entries afterwards. Each test fills macFileList with byte lines, creates files under the
// tree root and calls verify(), which runs the check on the root with a trailing backslash and
// collects the log. In the cases shown, zqClient.app bundles named by a line are examined and
// their unlisted files deleted. Bundles and files that no line names are left alone. In simulate
// mode the check logs each deletion it would make and leaves the tree as it was.
const QByteArray infoPlist = "bin/mac64/zqClient.app/Contents/Info.plist";
const QByteArray clientProgram = "bin/mac64/zqClient.app/Contents/MacOS/zqClient";
const QString heading = QStringLiteral("Verify Mac AppBundles...");

// Turns each line into UTF-8 bytes, so the data rows can be written as QStrings while macFileList
// holds byte lines; a name outside Latin-1 reaches the engine in its multi-byte UTF-8 form.
QList<QByteArray> utf8Lines(const QStringList &lines)
{
    QList<QByteArray> bytes;
    for (const QString &line : lines)
        bytes.append(line.toUtf8());
    return bytes;
}

} // namespace

class tst_macBundles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unlistedFileOfAKnownBundleIsDeleted();
    void bundlesKeepTheirListedFiles_data();
    void bundlesKeepTheirListedFiles();
    void simulateReportsEachUnlistedFileAndChangesNothing();

private:
    QStringList verify();
    bool makeFiles(const QStringList &files);

    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
};

// Each test function gets a fresh tree and engine; a failed QVERIFY here makes QtTest skip the
// test function, so the tests can rely on a valid m_tree.
void tst_macBundles::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
}

void tst_macBundles::cleanup()
{
    // The engine is freed before the tree, and both pointers are nulled so the next init starts
    // with nothing left over.
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

// Returns the lines loggedStep gathers while the check runs. The check gets the root plus a
// backslash, so a path it reports reads root\bin/..., as the simulate test expects; in every case
// compared here the heading comes first.
QStringList tst_macBundles::verify()
{
    QStringList log;
    loggedStep(
            m_engine, [this] { m_engine->verifyMacAppBundles(m_tree->root() + QLatin1Char('\\')); },
            &log);
    return log;
}

// Every file gets the content "data"; the loop stops at the first file the tree refuses and
// returns false, so the caller's QVERIFY fails.
bool tst_macBundles::makeFiles(const QStringList &files)
{
    for (const QString &file : files) {
        if (!m_tree->makeFile(file, "data"))
            return false;
    }
    return true;
}

void tst_macBundles::unlistedFileOfAKnownBundleIsDeleted()
{
    // The trailing empty line is what a zqs_mac.dat that ends in a line end yields. Other.app is
    // named by no line, so it is not examined and keeps its Info.plist, while old.dylib inside
    // zqClient.app goes.
    m_engine->macFileList = { infoPlist, clientProgram, QByteArray() };
    QVERIFY(makeFiles({ infoPlist, clientProgram, "bin/mac64/zqClient.app/Contents/MacOS/old.dylib",
                        "bin/mac64/Other.app/Contents/Info.plist" }));

    const QStringList log = verify();

    // The log holds the heading alone, so a real deletion adds no line to it.
    QCOMPARE(log, QStringList{ heading });
    // The expected list is sorted, with folders marked by a trailing slash; old.dylib is the only
    // entry missing from it.
    QCOMPARE(m_tree->entries(),
             QStringList({ "bin/", "bin/mac64/", "bin/mac64/Other.app/",
                           "bin/mac64/Other.app/Contents/",
                           "bin/mac64/Other.app/Contents/Info.plist", "bin/mac64/zqClient.app/",
                           "bin/mac64/zqClient.app/Contents/",
                           "bin/mac64/zqClient.app/Contents/Info.plist",
                           "bin/mac64/zqClient.app/Contents/MacOS/",
                           "bin/mac64/zqClient.app/Contents/MacOS/zqClient" }));
}

void tst_macBundles::bundlesKeepTheirListedFiles_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("deleted");

    // junk.txt is named by no row's line, so it stays only where its bundle is not examined.
    const QString junk = QStringLiteral("bin/mac64/zqClient.app/Contents/junk.txt");

    // The folder ends in upper-case .APP, so the check does not examine it and junk.txt stays,
    // although a line names the bundle.
    QTest::newRow("bundle ending in upper-case APP is never examined")
            << QStringList{ "bin/mac64/zqClient.APP/Contents/Info.plist" }
            << QStringList{ "bin/mac64/zqClient.APP/Contents/junk.txt" } << QStringList();
    // Lines are matched to paths without regard to case: the upper-case line makes zqClient.app
    // known and keeps Info.plist, and only junk.txt is deleted.
    QTest::newRow("line of other case knows the bundle and keeps the file")
            << QStringList{ "BIN/MAC64/ZQCLIENT.APP/CONTENTS/INFO.PLIST" }
            << QStringList{ infoPlist, junk } << QStringList{ junk };
    // With no line naming a bundle nothing is examined and junk.txt survives; a single empty line,
    // as an empty zqs_mac.dat gives, counts the same.
    QTest::newRow("empty list leaves every bundle")
            << QStringList() << QStringList{ infoPlist, junk } << QStringList();
    QTest::newRow("list of one empty line leaves every bundle")
            << QStringList{ "" } << QStringList{ infoPlist, junk } << QStringList();
    // The line names the Contents folder, which makes zqClient.app known, but no file equals the
    // line, so both files are deleted.
    QTest::newRow("line naming a folder knows the bundle but keeps no file")
            << QStringList{ "bin/mac64/zqClient.app/Contents" } << QStringList{ infoPlist, junk }
            << QStringList{ infoPlist, junk };
    // The listed name, outside Latin-1, survives in its UTF-8 form, while the unlisted sibling in
    // another .lproj folder is deleted.
    QTest::newRow("listed name outside Latin-1 stays")
            << QStringList{ QString::fromUtf8("bin/mac64/zqClient.app/Contents/Resources/"
                                              "\xe6\x97\xa5\xe6\x9c\xac.lproj/Main.strings") }
            << QStringList{ QString::fromUtf8("bin/mac64/zqClient.app/Contents/Resources/"
                                              "\xe6\x97\xa5\xe6\x9c\xac.lproj/Main.strings"),
                            QString::fromUtf8("bin/mac64/zqClient.app/Contents/Resources/"
                                              "\xce\xb5\xce\xbb.lproj/Main.strings") }
            << QStringList{ QString::fromUtf8("bin/mac64/zqClient.app/Contents/Resources/"
                                              "\xce\xb5\xce\xbb.lproj/Main.strings") };
    // Bundles under bin/macArm are examined just as those under bin/mac64.
    QTest::newRow("bundle of the arm folder is examined too")
            << QStringList{ "bin/macArm/zqClient.app/Contents/Info.plist" }
            << QStringList{ "bin/macArm/zqClient.app/Contents/Info.plist",
                            "bin/macArm/zqClient.app/Contents/old.dylib" }
            << QStringList{ "bin/macArm/zqClient.app/Contents/old.dylib" };
    // Only files inside a .app folder are judged: the readme, the tools script and a file whose
    // name merely begins with the bundle's name all stay.
    QTest::newRow("files beside the bundles are never touched")
            << QStringList{ "bin/mac64/zqClient.app/Contents/Info.plist" }
            << QStringList{ infoPlist, "bin/mac64/readme.txt", "bin/mac64/tools/x.sh",
                            "bin/mac64/zqClient.app.txt" }
            << QStringList();
    // A line must equal the path: Info.plist.bak makes the bundle known but does not keep
    // Info.plist.
    QTest::newRow("line that only begins like the file keeps nothing")
            << QStringList{ "bin/mac64/zqClient.app/Contents/Info.plist.bak" }
            << QStringList{ infoPlist } << QStringList{ infoPlist };
}

void tst_macBundles::bundlesKeepTheirListedFiles()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, files);
    QFETCH(QStringList, deleted);
    m_engine->macFileList = utf8Lines(lines);
    QVERIFY(makeFiles(files));

    const QStringList log = verify();

    QCOMPARE(log, QStringList{ heading });
    // A file in deleted must be gone and any other file must still exist; the file's path is the
    // failure message.
    for (const QString &file : files)
        QVERIFY2(m_tree->exists(file) != deleted.contains(file), qPrintable(file));
}

void tst_macBundles::simulateReportsEachUnlistedFileAndChangesNothing()
{
    // With simulate set, the check reports deletions instead of making them.
    m_engine->simulate = true;
    m_engine->macFileList = { infoPlist };
    QVERIFY(makeFiles({ infoPlist, "bin/mac64/zqClient.app/Contents/MacOS/old.dylib" }));
    const QStringList before = m_tree->entries();

    const QStringList log = verify();

    // The report names the full path: root, a backslash, then the relative path with its slashes,
    // after the prefix "verifyMacAppFiles:".
    QCOMPARE(log,
             QStringList({ heading, "verifyMacAppFiles: Would delete file " + m_tree->root() +
                                            "\\bin/mac64/zqClient.app/Contents/MacOS/old.dylib" }));
    QCOMPARE(m_tree->entries(), before);
}

QTEST_GUILESS_MAIN(tst_macBundles)
#include "tst_macBundles.moc"
