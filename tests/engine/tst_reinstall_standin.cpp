// A re-install meets links in the folders it moves files out of, renames whole, clears of download
// marks and checks for Mac bundles: nothing behind a link that leads out of the root changes, and
// the links stay links. Links to files stay here: Wine shows them as files.
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"

#include <QtTest>

#include <memory>

using zqTestFixtures::PackageBuilder;

class tst_reinstall_standin : public QObject
{
    Q_OBJECT

private slots:
    void linksLeadingOutOfTheRootSurvive();

private:
    bool makeOutsideLink(const QString &rootRelative, const QString &outsideRelative) const
    {
        const QString link = hostPath(m_tree.path("root/" + rootRelative));
        return QDir().mkpath(QFileInfo(link).absolutePath()) &&
               QFile::link(hostPath(m_tree.path("outside/" + outsideRelative)), link);
    }
    bool isLink(const QString &rootRelative) const
    {
        return QFileInfo(hostPath(m_tree.path("root/" + rootRelative))).isSymLink();
    }

    FileTree m_tree;
};

void tst_reinstall_standin::linksLeadingOutOfTheRootSurvive()
{
    QVERIFY(m_tree.isValid());
    for (const char *file :
         { "outside/config.cfg", "outside/configs/a.cfg", "outside/deprecated/b.cfg",
           "outside/env/c.bat", "outside/tool.exe" }) {
        QVERIFY(m_tree.makeFile(file, "outside"));
    }
    QVERIFY(m_tree.makeFile("root/sub/cfg_global/globalconfig.ini", "global"));
    QVERIFY(m_tree.makeFolder("root/bin/win64"));
    QVERIFY(m_tree.makeFolder("root/bin/lx64"));
    QVERIFY(m_tree.makeFile("root/render_apps/_config/unlisted.cfg", "ours"));
    QVERIFY(makeOutsideLink("render_apps/_config/linked.cfg", "config.cfg"));
    QVERIFY(makeOutsideLink("render_apps/_config/shared", "configs"));
    QVERIFY(makeOutsideLink("render_apps/_setenv/lx/deprecated", "deprecated"));
    QVERIFY(m_tree.makeFile("root/render_apps/_setenv/lx/old.sh", "ours"));
    QVERIFY(makeOutsideLink("render_apps/_setenv/mac", "env"));
    QVERIFY(makeOutsideLink("bin/win/tool.exe", "tool.exe"));
    QVERIFY(makeOutsideLink("bin/mac", "configs"));
    QVERIFY(makeOutsideLink("bin/macArm", "bundles"));
    const QStringList outsideBefore = m_tree.entries().filter(QRegularExpression("^outside/"));

    PackageBuilder package(m_tree.path("package"));
    package.line("Update=1")
            .copy("render_apps/_config/listed.cfg", "new")
            .macList("bin/macArm/X.app/Contents/Info.plist\n");
    QVERIFY(package.write());
    zqSetupConsole engine;
    engine.consoleMode = false;
    engine.root = m_tree.path("root") + QLatin1Char('\\');
    engine.packageFolder = package.folder();
    QVERIFY(engine.readPackageList("zqSetup.exe"));
    engine.reinstallMode = true;
    const zqEnginePauses::PauseFunction previous = zqEnginePauses::setPause([](int) {});
    QStringList log;
    const bool passed = loggedStep(
            &engine, [&engine] { return engine.run(); }, &log);
    zqEnginePauses::setPause(previous);

    QVERIFY(passed);
    QCOMPARE(m_tree.entries().filter(QRegularExpression("^outside/")), outsideBefore);
    for (const QString &file : outsideBefore.filter(QRegularExpression("[^/]$")))
        QCOMPARE(m_tree.contents(file), QByteArray("outside"));
    for (const char *link : { "render_apps/_config/linked.cfg", "render_apps/_config/shared",
                              "render_apps/_setenv/mac", "bin/mac", "bin/macArm" }) {
        QVERIFY2(isLink(link), link);
    }
    QCOMPARE(m_tree.contents("root/render_apps/_config/deprecated/unlisted.cfg"),
             QByteArray("ours"));
    // The program folder's link is renamed as any of its files, and leads where it led.
    const QStringList renamed =
            m_tree.entries().filter(QRegularExpression("^root/bin/win/tool\\.exe\\.upd"));
    QCOMPARE(renamed.size(), 1);
    QVERIFY(QFileInfo(hostPath(m_tree.path(renamed.first()))).isSymLink());
}

QTEST_GUILESS_MAIN(tst_reinstall_standin)
#include "tst_reinstall_standin.moc"
