/*
 * Checks isInstallationRoot on folders made in a FileTree. Each markers row places one file or
 * folder under farm/. It then asks whether farm, written with or without a trailing backslash,
 * counts as an installation root. Further tests cover a debug root that holds no marker but whose
 * release sibling does, and the empty string.
 */
#include "shared/installationRoot.h"
#include "support/fileTree.h"

#include <QtTest>

class tst_installationRoot : public QObject
{
    Q_OBJECT

private slots:
    void markers_data();
    void markers();
    void debugRootFindsReleaseConfiguration();
    void emptyRoot();
};

void tst_installationRoot::markers_data()
{
    QTest::addColumn<QString>("marker"); // a file, or a folder when it ends with '/'
    QTest::addColumn<bool>("withBackslash");
    QTest::addColumn<bool>("expected");

    QTest::newRow("global configuration") << "sub/cfg_global/globalconfig.ini" << true << true;
    QTest::newRow("empty configuration folder") << "sub/cfg_global/" << true << true;
    QTest::newRow("client console") << "bin/win64/zqClientconsole.exe" << true << true;
    QTest::newRow("server console") << "bin/win64/zqServerconsole.exe" << true << true;
    QTest::newRow("control program") << "bin/win64/zqControl.exe" << true << true;
    QTest::newRow("relink configuration") << "sub/cfg_global/relink_win.cfg" << true << true;
    QTest::newRow("the engine's client marker is none") << "bin/win/zqClient.exe" << true << false;
    // A folder at a program's path does not count; the marker must be a file.
    QTest::newRow("a folder named like a program is none")
            << "bin/win64/zqControl.exe/" << true << false;
    QTest::newRow("nothing") << "other/readme.txt" << true << false;
    // The marker that passes in the first row fails once the trailing backslash is left off.
    QTest::newRow("root without its trailing backslash")
            << "sub/cfg_global/globalconfig.ini" << false << false;
}

void tst_installationRoot::markers()
{
    QFETCH(QString, marker);
    QFETCH(bool, withBackslash);
    QFETCH(bool, expected);
    FileTree tree;
    QVERIFY(tree.isValid());
    const QString inFarm = QStringLiteral("farm/") + marker;
    // A trailing '/' on the marker selects makeFolder; any other marker is made as a file.
    QVERIFY(marker.endsWith(QLatin1Char('/')) ? tree.makeFolder(inFarm) : tree.makeFile(inFarm));

    const QString root = tree.path("farm") + (withBackslash ? QStringLiteral("\\") : QString());
    QCOMPARE(isInstallationRoot(root), expected);
}

void tst_installationRoot::debugRootFindsReleaseConfiguration()
{
    FileTree tree;
    QVERIFY(tree.isValid());
    // farm_debug holds only bin and no marker. A true result must therefore come from the
    // configuration file in the sibling farm_release.
    QVERIFY(tree.makeFolder("farm_debug/bin"));
    QVERIFY(tree.makeFile("farm_release/sub/cfg_global/relink_win.cfg"));

    QVERIFY(isInstallationRoot(tree.path("farm_debug\\")));
    // The replacement heeds case.
    QVERIFY(!isInstallationRoot(tree.path("farm_Debug\\")));
}

void tst_installationRoot::emptyRoot()
{
    QVERIFY(!isInstallationRoot(QString()));
}

QTEST_GUILESS_MAIN(tst_installationRoot)
#include "tst_installationRoot.moc"
