// A re-install through the engine's run: configuration files that the package does not list are
// moved aside, the program folders are renamed whole, configuration is reset to the package's, and
// the report tells what was moved.
#include "engine/enginePauses.h"
#include "engine/zqSetupConsole.h"
#include "shared/CTimeValue.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"

#include <QtTest>

#include <memory>

using zqTestFixtures::PackageBuilder;

class tst_reinstall : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void unlistedConfigurationIsMovedAside();

private:
    std::unique_ptr<FileTree> m_tree;
    std::unique_ptr<PackageBuilder> m_package;
    std::unique_ptr<zqSetupConsole> m_engine;
    zqEnginePauses::PauseFunction m_previousPause = nullptr;
};

void tst_reinstall::init()
{
    m_tree = std::make_unique<FileTree>();
    QVERIFY(m_tree->isValid());
    m_package = std::make_unique<PackageBuilder>(m_tree->path("package"));
    m_engine = std::make_unique<zqSetupConsole>();
    m_engine->consoleMode = false;
    m_engine->root = m_tree->path("root") + QLatin1Char('\\');
    m_engine->packageFolder = m_package->folder();
    m_previousPause = zqEnginePauses::setPause([](int) {});
}

void tst_reinstall::cleanup()
{
    zqEnginePauses::setPause(m_previousPause);
    m_engine.reset();
    m_package.reset();
    m_tree.reset();
}

void tst_reinstall::unlistedConfigurationIsMovedAside()
{
    struct Installed
    {
        const char *path;
        const char *bytes;
    };
    const Installed installed[] = {
        { "root/sub/cfg_global/globalconfig.ini", "global" },
        { "root/bin/lx64/zqClient", "client" },
        { "root/bin/win/zqTool.exe", "tool v1" },
        { "root/render_apps/_config/listed.cfg", "edited" },
        { "root/render_apps/_config/zq_original/listed.cfg", "old" },
        { "root/render_apps/_config/unlisted.cfg", "ours" },
        { "root/render_apps/_config/.svn-marker", "marker" },
        { "root/sub/cfg_user/u.ini", "edited" },
        { "root/sub/cfg_user/zq_original/u.ini", "old" },
        { "root/render_apps/_setenv/win/listed.bat", "edited" },
        { "root/render_apps/_setenv/win/unlisted.bat", "ours" },
        { "root/render_apps/_setenv/lx/unlisted.sh", "ours" },
        { "root/render_apps/_setenv/mac/deprecated/earlier.sh", "moved by an earlier re-install" },
    };
    for (const Installed &file : installed)
        QVERIFY(m_tree->makeFile(file.path, file.bytes));
    QVERIFY(m_tree->makeFolder("root/bin/win64"));
    m_package->line("Update=1")
            .copy("render_apps/_config/listed.cfg", "new")
            .copy("sub/cfg_user/u.ini", "new")
            .copy("render_apps/_setenv/win/listed.bat", "new")
            .copy("bin/win/zqTool.exe", "tool v2");
    QVERIFY(m_package->write());
    QVERIFY(m_engine->readPackageList("zqSetup.exe"));
    m_engine->reinstallMode = true;

    QStringList log;
    QVERIFY(loggedStep(
            m_engine.get(), [this] { return m_engine->run(); }, &log));
    QCOMPARE(log.last(), QStringLiteral("Installation Done."));

    QCOMPARE(m_tree->entries().filter(QRegularExpression("^root/render_apps/_config/[^/]+$")),
             QStringList({ "root/render_apps/_config/.svn-marker",
                           "root/render_apps/_config/listed.cfg" }));
    QCOMPARE(m_tree->contents("root/render_apps/_config/deprecated/unlisted.cfg"),
             QByteArray("ours"));
    QCOMPARE(m_tree->contents("root/render_apps/_config/listed.cfg"), QByteArray("new"));
    // The update's own clean-up empties the environment folders, but not of what was moved aside.
    QCOMPARE(m_tree->entries().filter(QRegularExpression("^root/render_apps/_setenv/.*[^/]$")),
             QStringList({ "root/render_apps/_setenv/lx/deprecated/unlisted.sh",
                           "root/render_apps/_setenv/mac/deprecated/earlier.sh",
                           "root/render_apps/_setenv/win/deprecated/unlisted.bat",
                           "root/render_apps/_setenv/win/listed.bat" }));
    QCOMPARE(m_tree->contents("root/render_apps/_setenv/win/deprecated/unlisted.bat"),
             QByteArray("ours"));
    QCOMPARE(m_tree->contents("root/render_apps/_setenv/win/listed.bat"), QByteArray("new"));
    QCOMPARE(m_tree->contents("root/sub/cfg_user/u.ini"), QByteArray("edited"));
    QCOMPARE(m_tree->contents("root/bin/win/zqTool.exe"), QByteArray("tool v2"));
    QCOMPARE(
            m_tree->entries().filter(QRegularExpression("^root/bin/win/zqTool\\.exe\\.upd")).size(),
            1);

    const QString reportName = QStringLiteral("root/UpdateInfo_") + CTimeValue(true).toDateText() +
                               QStringLiteral(".htm");
    QCOMPARE(m_engine->reportFilePath, fullPathName(m_tree->path(reportName)));
    const QByteArray report = m_tree->contents(reportName);
    QVERIFY(report.contains("<h2>IMPORTANT ------ Files removed ------ IMPORTANT</h2>"));
    QVERIFY(report.contains("    <li> render_apps\\_config/unlisted.cfg</li>\r\n"));
    QVERIFY(report.contains("    <li> render_apps\\_setenv\\win/unlisted.bat</li>\r\n"));
    QVERIFY(report.contains("    <li> render_apps\\_setenv\\lx/unlisted.sh</li>\r\n"));
    QVERIFY(report.contains("    <li> Not updated: sub\\cfg_user\\u.ini </li> \r\n"));
}

QTEST_GUILESS_MAIN(tst_reinstall)
#include "tst_reinstall.moc"
