// The console's target checks on folders named relative to the current folder, which pass the
// network-path test on Windows and on the stand-in alike.
#include "engine/zqSetupConsole.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"
#include "support/testShare.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Expected log line when the package folder lies inside the root or is the root itself; the rows
// compare the whole log, so the text, final newline included, must match exactly.
const QString insideText = QStringLiteral(
        "This setup application cannot be placed inside the ZQ root folder! Please copy the setup "
        "folder into any other folder.\n");
// Only a fresh install gets this warning: the update row with the same blank root logs no such
// line.
const QString blankText = QStringLiteral(
        "It is recommended to have no spaces in the path to ZQ!\n\n(A plugin or render config "
        "could have problems)\n");
// Triggered by longRootWithBlank(101) but not by the 100-character row, so 100 characters, final
// backslash counted, still passes.
const QString lengthText = QStringLiteral(
        "It is recommended that the base path of ZQ has less than 100 characters.\n");
// Logged on every fresh install that passes, and always before notEmptyText when the folder holds
// anything.
const QString accessRightsText = QStringLiteral(
        "The installer will change the user access rights for the ZQ folder.\n\nIt will enable "
        "the 'inherit permissions for subfolders' flag (highly recommended/required).\n The users "
        "that have access will be set to 'EveryOne' and 'Administrators'.\n");

// Unlike the other texts this has no final newline, and the target appears as the check writes it,
// with a backslash appended: "missing" becomes "missing\\" and "missing/sub" becomes
// "missing\\sub\\".
QString unableText(const QString &target)
{
    return QStringLiteral("Unable to access directory '") + target + QStringLiteral("' !");
}

// The refusal an update gets when the folder holds none of the marker files of
// updateNeedsAnInstallation.
QString notInstallationText(const QString &target)
{
    return QLatin1Char('\'') + target + QStringLiteral("' is not an Vantoq installation!\n");
}

// Logged after accessRightsText when a fresh install finds files; the target appears exactly as
// the root was given.
QString notEmptyText(const QString &target)
{
    return QStringLiteral("Installation folder is not empty.\nSetup will now delete ALL files and "
                          "folders in '") +
           target + QStringLiteral("'!\n(no matter if ZQ files or not)\n");
}

// A folder name of exactly length characters, blank included, final '\' counted.
QString longRootWithBlank(int length)
{
    // Twelve characters with the blank, so the length can be set without touching the blank
    // warning.
    const QString start = QStringLiteral("render farm ");
    // For 101: 12 + 88 'r's + backslash = 101. For 100: 12 + 87 + 1; the row chops the backslash
    // to 99, the check adds it back, giving exactly 100.
    return start + QString(length - start.size() - 1, QLatin1Char('r')) + QLatin1Char('\\');
}

} // namespace

// Each test gets a fresh temporary tree as the current folder and a new console, so roots such as
// "target" resolve inside the tree.
class tst_targetChecks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusals_data();
    void refusals();
    void warningsComeFirstAndTheChecksGoOn_data();
    void warningsComeFirstAndTheChecksGoOn();
    void freshInstallIntoEmptyFolder();
    void freshInstallEmptiesFolder();
    void simulatedFreshInstallDeletesNothing();
    void updateNeedsAnInstallation_data();
    void updateNeedsAnInstallation();
    void refusalLeavesErrorTextsEmpty();
    void packageBehindAShareOfItsOwnIsKept();
    void driveFolderInDeviceFormsIsNoNetworkPath_data();
    void driveFolderInDeviceFormsIsNoNetworkPath();
    void shareInTheLongUncFormIsANetworkPath();

private:
    // Runs the checks in window mode, where every log line arrives as one signal.
    bool check(QStringList *log);

    // Owns the temporary folder; every entries() comparison is relative to it.
    FileTree *m_tree = nullptr;
    // Restored in cleanup before the tree is deleted, so the tree's folder is no longer the
    // current one when it goes.
    QString m_savedCurrent;
    zqSetupConsole *m_engine = nullptr;
};

void tst_targetChecks::init()
{
    // init runs before each row, so files made by one row never reach the next.
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(hostPath(m_tree->root())));
    m_engine = new zqSetupConsole;
    // Window mode: check relies on log lines arriving as signals.
    m_engine->consoleMode = false;
    // A relative package folder outside "target", so rows that do not set their own never meet the
    // inside check.
    m_engine->packageFolder = QStringLiteral("package\\");
}

void tst_targetChecks::cleanup()
{
    // The console goes first, then the current folder is reset, then the tree is removed.
    delete m_engine;
    m_engine = nullptr;
    QDir::setCurrent(m_savedCurrent);
    delete m_tree;
    m_tree = nullptr;
}

bool tst_targetChecks::check(QStringList *log)
{
    // loggedStep collects the lines checkTarget emits while it runs, in order.
    return loggedStep(m_engine, [this] { return m_engine->checkTarget(); }, log);
}

void tst_targetChecks::refusals_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<QString>("packageFolder");
    QTest::addColumn<QStringList>("expectedLog");

    QTest::newRow("package folder inside the root")
            << "target\\" << false << "target\\setup\\" << QStringList{ insideText };
    QTest::newRow("package folder inside the root, other letter case")
            << "TARGET\\" << true << "Target\\Setup\\" << QStringList{ insideText };
    QTest::newRow("package folder is the root")
            << "target" << false << "target\\" << QStringList{ insideText };
    // "target2\\" begins with the text "target" but is not inside "target\\", so the inside check
    // passes and the update check refuses the folder that lacks every marker.
    QTest::newRow("package folder in a sibling whose name begins like the root")
            << "target\\" << true << "target2\\" << QStringList{ notInstallationText("target\\") };
    QTest::newRow("empty root") << "" << false << "package\\" << QStringList{ unableText("\\") };
    // The root "\\" begins every network path, the package's included.
    QTest::newRow("empty root, package on a share")
            << "" << false << "\\\\farm\\setups\\9.2\\" << QStringList{ insideText };
    QTest::newRow("missing folder without final backslash")
            << "missing" << true << "package\\" << QStringList{ unableText("missing\\") };
    QTest::newRow("missing folder written with slashes")
            << "missing/sub" << true << "package\\" << QStringList{ unableText("missing\\sub\\") };
    // The same folders under other names; "<tree>" stands for the current folder's whole path.
    QTest::newRow("root named by a way into the package and back")
            << "target\\setup\\..\\" << false << "target\\setup\\" << QStringList{ insideText };
    QTest::newRow("package named by a way through another folder")
            << "target\\" << true << "other\\..\\target\\setup\\" << QStringList{ insideText };
    QTest::newRow("package named by its whole path")
            << "target" << false << "<tree>\\target\\setup\\" << QStringList{ insideText };
    // An absent folder on a drive letter is first of all not there.
    QTest::newRow("missing folder on a drive letter")
            << "C:\\zqSetupAbsentRoot\\" << false << "package\\"
            << QStringList{ unableText("C:\\zqSetupAbsentRoot\\") };
}

void tst_targetChecks::refusals()
{
    QFETCH(QString, root);
    QFETCH(bool, isUpdate);
    QFETCH(QString, packageFolder);
    QFETCH(QStringList, expectedLog);
    // A file in the target means a passing fresh install would empty it, so the entries check at
    // the end proves a refusal deletes nothing.
    QVERIFY(m_tree->makeFile("target/a.txt", "a"));
    m_engine->root = root;
    // Swaps the "<tree>" mark for the tree's root, giving the package as a whole path.
    m_engine->packageFolder = QString(packageFolder).replace("<tree>", m_tree->root());
    m_engine->isUpdate = isUpdate;

    QStringList log;
    QVERIFY(!check(&log));
    QCOMPARE(log, expectedLog);
    QCOMPARE(m_tree->entries(), QStringList({ "target/", "target/a.txt" }));
}

void tst_targetChecks::warningsComeFirstAndTheChecksGoOn_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("isUpdate");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QStringList>("expectedLog");

    // 101 characters: one over the limit, so both warnings precede the rest of the checks.
    const QString longRoot = longRootWithBlank(101);
    QTest::newRow("fresh install, blank and 101 characters, folder there")
            << longRoot << false << true << QStringList{ blankText, lengthText, accessRightsText };
    QTest::newRow("fresh install, blank and 101 characters, folder absent")
            << longRoot << false << false
            << QStringList{ blankText, lengthText, unableText(longRoot) };
    QTest::newRow("update: no warning for a blank")
            << longRoot << true << false << QStringList{ lengthText, unableText(longRoot) };
    // 99 characters without the backslash: the blank warning still comes, the length warning does
    // not.
    QTest::newRow("100 characters with the final backslash added")
            << longRootWithBlank(100).chopped(1) << false << true
            << QStringList{ blankText, accessRightsText };
}

void tst_targetChecks::warningsComeFirstAndTheChecksGoOn()
{
    QFETCH(QString, root);
    QFETCH(bool, isUpdate);
    QFETCH(bool, exists);
    QFETCH(QStringList, expectedLog);
    // An absent folder lets the warnings through and then fails the access check, which logs last.
    if (exists)
        QVERIFY(m_tree->makeFolder(root));
    m_engine->root = root;
    m_engine->isUpdate = isUpdate;

    QStringList log;
    // The check passes exactly when the folder exists.
    QCOMPARE(check(&log), exists);
    QCOMPARE(log, expectedLog);
}

void tst_targetChecks::freshInstallIntoEmptyFolder()
{
    QVERIFY(m_tree->makeFolder("target"));
    m_engine->root = QStringLiteral("target");

    QStringList log;
    QVERIFY(check(&log));
    // An empty folder gets no notEmptyText, and nothing is created or removed.
    QCOMPARE(log, QStringList{ accessRightsText });
    QCOMPARE(m_tree->entries(), QStringList{ "target/" });
}

// Whether emptied sub-folders go too is shown on a share, by the stand-in's test: a folder named
// relative to the current folder is removed through QDir, which takes the name relative to itself.
void tst_targetChecks::freshInstallEmptiesFolder()
{
    QVERIFY(m_tree->makeFile("target/sub/deeper/a.txt", "a"));
    QVERIFY(m_tree->makeFile("target/b.txt", "b"));
    QVERIFY(m_tree->makeFile("beside/c.txt", "c"));
    m_engine->root = QStringLiteral("target\\");

    QStringList log;
    QVERIFY(check(&log));
    QCOMPARE(log, QStringList({ accessRightsText, notEmptyText("target\\") }));
    // The pattern keeps entries that do not end in '/', that is files only; emptied sub-folders
    // are not judged here.
    const QStringList files = m_tree->entries().filter(QRegularExpression("[^/]$"));
    QCOMPARE(files, QStringList{ "beside/c.txt" });
    // The root folder itself survives its emptying.
    QVERIFY(m_tree->exists("target"));
}

void tst_targetChecks::simulatedFreshInstallDeletesNothing()
{
    QVERIFY(m_tree->makeFile("target/sub/a.txt", "a"));
    QVERIFY(m_tree->makeFolder("target/empty"));
    m_engine->root = QStringLiteral("target\\");
    // In simulation the emptying is only logged, as the third line shows.
    m_engine->simulate = true;
    const QStringList before = m_tree->entries();

    QStringList log;
    QVERIFY(check(&log));
    QCOMPARE(log, QStringList({ accessRightsText, notEmptyText("target\\"),
                                "Simulate: would delete ALL files and folders in 'target\\'" }));
    // The tree, empty sub-folder included, is exactly as before.
    QCOMPARE(m_tree->entries(), before);
}

void tst_targetChecks::updateNeedsAnInstallation_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<bool>("passes");

    // Any one of the three markers makes a folder an installation; another file in cfg_global does
    // not.
    QTest::newRow("no marker") << "" << false;
    QTest::newRow("only another file of the config folder") << "sub/cfg_global/other.ini" << false;
    QTest::newRow("global config") << "sub/cfg_global/globalconfig.ini" << true;
    QTest::newRow("relink config") << "sub/cfg_global/relink_win.cfg" << true;
    QTest::newRow("client program") << "bin/win/zqClient.exe" << true;
}

void tst_targetChecks::updateNeedsAnInstallation()
{
    QFETCH(QString, marker);
    QFETCH(bool, passes);
    // Keeps the folder non-empty, so the unchanged entries show an update never empties it.
    QVERIFY(m_tree->makeFile("target/keep.txt", "k"));
    if (!marker.isEmpty())
        QVERIFY(m_tree->makeFile("target/" + marker, "m"));
    m_engine->root = QStringLiteral("target\\");
    m_engine->isUpdate = true;
    const QStringList before = m_tree->entries();

    QStringList log;
    QCOMPARE(check(&log), passes);
    QCOMPARE(log, passes ? QStringList() : QStringList{ notInstallationText("target\\") });
    QCOMPARE(m_tree->entries(), before);
}

void tst_targetChecks::refusalLeavesErrorTextsEmpty()
{
    // Texts from an earlier failure must not outlive a refusal: the check clears both before it
    // fails.
    m_engine->errorText = QStringLiteral("an earlier failure");
    m_engine->notUpdatedHtml = QStringLiteral("<li>a.txt</li>");
    m_engine->root = QStringLiteral("missing\\");

    QStringList log;
    QVERIFY(!check(&log));
    QVERIFY(m_engine->errorText.isEmpty());
    QVERIFY(m_engine->notUpdatedHtml.isEmpty());
}

// The way up from \\farm\pkgin\ ends at its own share and never meets the root that holds it:
// only the folders that the emptying would empty tell.
void tst_targetChecks::packageBehindAShareOfItsOwnIsKept()
{
    TestShare share;
    // Fails with the share's own message when the test share cannot be reached, not with a check
    // result.
    QVERIFY2(share.isReachable(), TestShare::unreachableText());
    InnerShare packageShare;
    QVERIFY2(packageShare.makeReachable(), InnerShare::unreachableText());
    const QString root = InnerShare::rootOnTestShare() + QLatin1Char('\\');
    zqTestFixtures::PackageBuilder package(InnerShare::folderOnTestShare());
    QVERIFY(package.line("thisVersion=9.1.0").copy("bin/win/zqClient.exe", "exe").write());
    QVERIFY(zqTestFixtures::writeFileAt(root + QStringLiteral("jobs\\a.txt"), "a"));
    m_engine->root = root;
    // Named through its own share, the package folder's way up never meets the root.
    m_engine->packageFolder = InnerShare::name() + QLatin1Char('\\');

    QStringList log;
    QVERIFY(!check(&log));
    // Refused as inside the root; the three existence checks show neither the root's files nor the
    // package was touched.
    QCOMPARE(log, QStringList{ insideText });
    QVERIFY(QFileInfo::exists(hostPath(root + QStringLiteral("jobs\\a.txt"))));
    QVERIFY(QFileInfo::exists(hostPath(package.filePath("bin/win/zqClient.exe"))));
    QVERIFY(QFileInfo::exists(hostPath(package.folder() + QStringLiteral("zqs.dat"))));
}

void tst_targetChecks::driveFolderInDeviceFormsIsNoNetworkPath_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("isUpdate");

    // Both the long-path and the device prefix in front of a local drive path.
    QTest::newRow("long-path form, fresh install") << R"(\\?\)" << false;
    QTest::newRow("device form, fresh install") << R"(\\.\)" << false;
    QTest::newRow("long-path form, update of an installation") << R"(\\?\)" << true;
}

// A fresh install into a folder that passed would empty it.
void tst_targetChecks::driveFolderInDeviceFormsIsNoNetworkPath()
{
    QFETCH(QString, prefix);
    QFETCH(bool, isUpdate);
    QVERIFY(m_tree->makeFile("target/bin/win/zqClient.exe", "client"));
    // A whole local path behind the prefix, which must not count as a network path.
    const QString target = prefix + m_tree->fullRoot() + QStringLiteral("\\target\\");
    m_engine->root = target;
    m_engine->isUpdate = isUpdate;
    const QStringList before = m_tree->entries();

    QStringList log;
    QVERIFY(!check(&log));
    // Refused for update and fresh install alike, and the entries show nothing was emptied.
    QCOMPARE(log, QStringList{ QLatin1Char('\'') + target +
                               QStringLiteral("' is not a network path!\n") });
    QCOMPARE(m_tree->entries(), before);
}

void tst_targetChecks::shareInTheLongUncFormIsANetworkPath()
{
    TestShare share;
    QVERIFY2(share.isReachable(), TestShare::unreachableText());
    FileTree farm(TestShare::name());
    QVERIFY(farm.isValid());
    QVERIFY(farm.makeFile("old/a.txt", "a"));
    // "\\?\UNC" takes the place of the first of the two leading backslashes.
    const QString target = QStringLiteral(R"(\\?\UNC)") + farm.root().mid(1) + QLatin1Char('\\');
    // A share named in the long UNC form passes as a network path.
    m_engine->root = target;

    QStringList log;
    QVERIFY(check(&log));
    QCOMPARE(log, QStringList({ accessRightsText, notEmptyText(target) }));
    // The fresh install went on to empty the share's folder.
    QVERIFY(!farm.exists("old/a.txt"));
}

QTEST_GUILESS_MAIN(tst_targetChecks)
#include "tst_targetChecks.moc"
