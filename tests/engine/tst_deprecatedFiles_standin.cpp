// A re-install's moving of configuration files where the copy fails, through the fault seam, and
// where symbolic links inside the root lead out of it. Links to files stay here: Wine shows them
// as files.
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "support/engineLog.h"
#include "support/linksOutOfRoot.h"

#include <QtTest>

#include <memory>

// Runs the operation in a root that has an outside tree beside it, so each test can check that
// nothing outside the root changes.
class tst_deprecatedFiles_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void failedCopyLeavesTheFileUnreported();
    void linksLeadingOutOfTheRoot_data();
    void linksLeadingOutOfTheRoot();

private:
    QStringList moveDeprecated();

    // Holds the engine, the tree inside the root and the tree outside it; reset in cleanup, so
    // each slot starts from a new root.
    std::unique_ptr<RootWithOutside> m_root;
};

void tst_deprecatedFiles_standin::init()
{
    m_root = std::make_unique<RootWithOutside>();
    QVERIFY(m_root->isValid());
    m_root->engine.reinstallMode = true;
    m_root->engine.root = m_root->tree.root();
}

void tst_deprecatedFiles_standin::cleanup()
{
    // Faults are cleared before the root goes, so a failing call set up by one test never reaches
    // the next.
    zqFaults::clear();
    m_root.reset();
}

QStringList tst_deprecatedFiles_standin::moveDeprecated()
{
    QStringList log;
    loggedStep(
            &m_root->engine,
            [this] { m_root->engine.moveDeprecatedFiles(QStringLiteral("render_apps/_config")); },
            &log);
    return log;
}

void tst_deprecatedFiles_standin::failedCopyLeavesTheFileUnreported()
{
    QVERIFY(m_root->tree.makeFile(QStringLiteral("render_apps/_config/b.cfg"), "b"));
    QVERIFY(m_root->tree.makeFile(QStringLiteral("render_apps/_config/c.cfg"), "c"));
    // CreateFileW fails with ERROR_ACCESS_DENIED for the copy to deprecated\b.cfg, so b.cfg cannot
    // be moved while c.cfg still can.
    zqFaults::failCall("CreateFileW", u"deprecated\\b.cfg", ERROR_ACCESS_DENIED);

    // Numbered by the file system's order, in which b.cfg may come first or last.
    const QStringList log = moveDeprecated();
    // The failed file uses up its number and leaves no line, while the total still counts it: if
    // b.cfg comes first, c.cfg's line reads "      2/  2 …".
    QCOMPARE(log.size(), 1);
    // \A and \z anchor the whole line; [12] allows either place in the listing order.
    QVERIFY2(QRegularExpression(
                     QStringLiteral("\\A      [12]/  2 Moving render_apps\\\\_config/c\\.cfg\\z"))
                     .match(log.at(0))
                     .hasMatch(),
             qPrintable(log.at(0)));
    QCOMPARE(m_root->engine.removedHtml,
             QStringLiteral("    <li> render_apps\\_config/c.cfg</li>\n"));
    // b.cfg stays in place with its contents, and nothing of it reaches deprecated or removedHtml.
    QCOMPARE(m_root->tree.contents(QStringLiteral("render_apps/_config/b.cfg")), QByteArray("b"));
    QVERIFY(!m_root->tree.exists(QStringLiteral("render_apps/_config/deprecated/b.cfg")));
    QVERIFY(!m_root->tree.exists(QStringLiteral("render_apps/_config/c.cfg")));
    QCOMPARE(m_root->tree.contents(QStringLiteral("render_apps/_config/deprecated/c.cfg")),
             QByteArray("c"));
}

// The link is a path inside the root and linkTarget a path in the outside tree; moved names the
// files expected to move, in the order of their progress lines.
void tst_deprecatedFiles_standin::linksLeadingOutOfTheRoot_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("linkTarget");
    QTest::addColumn<QStringList>("moved");

    // Following the link would reach folder/old.cfg, an unlisted file outside the root; the
    // expected result is that nothing moves.
    QTest::newRow("configuration folder is a link") << QStringList() << "render_apps/_config"
                                                    << "folder" << QStringList();
    QTest::newRow("render_apps is a link") << QStringList() << "render_apps"
                                           << "apps" << QStringList();
    // b.cfg is expected to stay in place, since its move would land outside the root.
    QTest::newRow("deprecated folder is a link")
            << QStringList({ "b.cfg" }) << "render_apps/_config/deprecated"
            << "folder" << QStringList();
    QTest::newRow("moved file's place is a link")
            << QStringList({ "b.cfg" }) << "render_apps/_config/deprecated/b.cfg"
            << "folder/b.cfg" << QStringList();
    // linked.cfg is a link to a file, which Wine shows as a file; only c.cfg is expected to move,
    // and the link stays where it is.
    QTest::newRow("file is a link") << QStringList({ "c.cfg" }) << "render_apps/_config/linked.cfg"
                                    << "folder/b.cfg" << QStringList({ "c.cfg" });
}

void tst_deprecatedFiles_standin::linksLeadingOutOfTheRoot()
{
    QFETCH(QStringList, files);
    QFETCH(QString, link);
    QFETCH(QString, linkTarget);
    QFETCH(QStringList, moved);

    // These outside files are what a move that followed a link would reach, and the snapshot taken
    // below shows that none of them is touched.
    QVERIFY(m_root->outside.makeFile(QStringLiteral("folder/b.cfg"), "outside"));
    QVERIFY(m_root->outside.makeFile(QStringLiteral("folder/old.cfg"), "outside"));
    QVERIFY(m_root->outside.makeFile(QStringLiteral("apps/_config/old.cfg"), "outside"));
    for (const QString &file : files)
        QVERIFY(m_root->tree.makeFile("render_apps/_config/" + file, "inside"));
    QVERIFY(m_root->makeLink(link, linkTarget));
    const QStringList outsideBefore = m_root->outside.entries();

    const QStringList log = moveDeprecated();
    QCOMPARE(log.size(), moved.size());
    for (int i = 0; i < moved.size(); ++i) {
        // Five spaces, the counter in two places and the total in three: one file gives "      1/
        // 1 Moving render_apps\_config/c.cfg".
        QCOMPARE(log.at(i), QStringLiteral("     %1/%2 Moving render_apps\\_config/%3")
                                    .arg(i + 1, 2)
                                    .arg(moved.size(), 3)
                                    .arg(moved.at(i)));
    }
    QCOMPARE(m_root->outside.entries(), outsideBefore);
    QCOMPARE(m_root->outside.contents(QStringLiteral("folder/b.cfg")), QByteArray("outside"));
    // The link itself must still be a link: it is not moved and not replaced.
    QVERIFY(m_root->isLink(link));
    for (const QString &file : files) {
        QCOMPARE(m_root->tree.exists("render_apps/_config/" + file), !moved.contains(file));
    }
}

QTEST_GUILESS_MAIN(tst_deprecatedFiles_standin)
#include "tst_deprecatedFiles_standin.moc"
