// The update report: the page, its sections by the kind of run, the text that reaches the log and
// the file in the root, with its name by the reports already written that day.
#include "engine/zqSetupConsole.h"
#include "shared/CTimeValue.h"
#include "shared/errorTexts.h"
#include "shared/hostPaths.h"
#include "shared/paths.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/packageBuilder.h"
#include "support/testShare.h"

#include <QtTest>

namespace {

// Head of the removed-files section; the list items that follow come from removedHtml unchanged.
const QString removedHead = QStringLiteral(
        "<hr>\n<h2>IMPORTANT ------ Files removed ------ IMPORTANT</h2>\n<hr>\nThe following files "
        "have been removed because they do not exist inside the Vantoq installation.<br>\nThey "
        "might be have been deprecated or they are custom files that your company "
        "created.<br>\nThe "
        "files have been copied into a subfolder 'deprecated'.<br>\nPlease check the files and "
        "copy "
        "required files back.<br>\n<ul style=\"list-style-type:square\">\n");

// Head of the plug-in section; its items are built from updatedSubmitPlugins, one per plug-in
// folder.
const QString pluginHead = QStringLiteral(
        "<hr>\n<h2>zqSubmission plugins updated</h2>\n<hr>\nSome submission plugins have been "
        "updated.<br>\n If you use one of the following applications, then please execute<br>\n"
        "zqWorkstationInstaller on the artists workstations and check 'Submission Plugins' "
        "only.<br><br>\n\nOR you can send a command job via zqControl/Clients/CommandJob  in case "
        "the zqClient is running on artists workstations.<br><br>\n\nThese zqSubmission plugins "
        "have been updated:<br>\n<ul style=\"list-style-type:square\">\n");

// Head of the section for files kept because they were customized; its items come from
// notUpdatedHtml.
const QString notUpdatedHead = QStringLiteral(
        "<hr>\n<h2>Files NOT updated</h2>\n<hr>\nThe following files have *NOT* been updated "
        "because they have been customized by your company.\nThe new version of each file was "
        "copied into a subfolder 'zq_original'.\n\n<ul style=\"list-style-type:square\">\n");

// Closes the list of every section.
const QString sectionEnd = QStringLiteral("</ul><br><br>\n\n");
const QString pageEnd = QStringLiteral("</body>\n</html>\n");

// Builds the expected page head from the time and three version texts, inserted unescaped, so
// callers pass texts without markup.
QString pageHead(const QString &time, const QString &installed, const QString &from,
                 const QString &to)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<body>\n<br>\n######################### ") +
           time +
           QStringLiteral(" #########################\n\n<table border=\"0\">\n<tr><td>Installed "
                          "ZQ version was:</td><td> ") +
           installed + QStringLiteral("</td></tr>\n<tr><td>Applied update: </td><td> ") + from +
           QStringLiteral(" to ") + to + QStringLiteral("</td></tr>\n</table><br><br>\n\n");
}

// The time line of a page, so that a page can be compared whole; whether it is the time of the
// run is checked apart.
QString timeOfPage(const QString &page)
{
    // The time sits between two runs of 25 '#'; with no match the captured text is empty and the
    // comparison fails.
    const QRegularExpression timeLine(QStringLiteral("\n#{25} (.*) #{25}\n"));
    return timeLine.match(page).captured(1);
}

QByteArray storedAsWindowsText(const QString &page)
{
    // Expected file bytes: each "\n" becomes "\r\n" and the text is encoded as Latin-1, where
    // characters outside it become '?'.
    return QString(page).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toLatin1();
}

} // namespace

// Each test gets a new tree as root and an engine with fixed versions "1.0.12", "1.0.10(+ all
// higher versions)" and "1.1.0".
class tst_updateReport : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshInstallLogsThePageWithoutTagsAndWritesNoFile();
    void sectionsFollowTheRun_data();
    void sectionsFollowTheRun();
    void pluginLinesNameEachFolderOnce_data();
    void pluginLinesNameEachFolderOnce();
    void textsFromFilesAreEscaped();
    void listedPathsAreEscapedOnce_data();
    void listedPathsAreEscapedOnce();
    void reportNameCountsTheDaysReports_data();
    void reportNameCountsTheDaysReports();
    void reinstallWritesTheFile();
    void fileIsLatin1WithCrLf();
    void numberGoesIntoTheFileNameOnly();
    void unwritableFileIsLoggedWithTheReason();
    void anyEntryOfTheNameIsTaken_data();
    void anyEntryOfTheNameIsTaken();

private:
    QStringList writeReport();
    // Expected report path, e.g. root + "UpdateInfo_" + date + "_2.htm"; it follows m_paths.root,
    // so tests that move the root move this too.
    QString reportName(const QString &suffix) const
    {
        return m_paths.root + QStringLiteral("UpdateInfo_") + m_date + suffix;
    }

    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
    // Handed to writeUpdateReport; its root decides where the report file goes, and tests set it
    // apart from the engine's root.
    zqRunPaths m_paths;
    // Date text of the day, taken once in init, as it appears in report names.
    QString m_date;
};

void tst_updateReport::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
    m_engine->installedVersion = QStringLiteral("1.0.12");
    m_engine->thisVersionFrom = QStringLiteral("1.0.10(+ all higher versions)");
    m_engine->thisVersion = QStringLiteral("1.1.0");
    // The root ends in a backslash, so names are appended straight to it.
    m_engine->root = m_tree->root() + QLatin1Char('\\');
    m_paths.root = m_engine->root;
    m_date = CTimeValue(true).toDateText();
}

void tst_updateReport::cleanup()
{
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

QStringList tst_updateReport::writeReport()
{
    QStringList log;
    // Runs writeUpdateReport in loggedStep and returns only the lines it logged; the step has no
    // result to check.
    loggedStep(
            m_engine, [this] { m_engine->writeUpdateReport(m_paths); }, &log);
    return log;
}

// Neither isUpdate nor reinstallMode is set, so the page only reaches the log.
void tst_updateReport::freshInstallLogsThePageWithoutTagsAndWritesNoFile()
{
    // The clock is read before and after, since the second may turn during the call; the logged
    // time must equal one of them.
    const QString before = CTimeValue(true).toDisplayText();
    const QStringList log = writeReport();
    const QString after = CTimeValue(true).toDisplayText();

    // The logged form is the page with its tags removed, leaving the blank lines seen here.
    const auto loggedPage = [](const QString &time) {
        return QStringLiteral("\n\n\n\n######################### ") + time +
               QStringLiteral(" #########################\n\n\nInstalled ZQ version was: "
                              "1.0.12\nApplied update:  1.0.10(+ all higher versions) to "
                              "1.1.0\n\n\n\n\n");
    };
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first() == loggedPage(before) || log.first() == loggedPage(after),
             qPrintable(log.first()));
    QVERIFY(m_engine->reportFilePath.isEmpty());
    QCOMPARE(m_tree->entries(), QStringList());
}

void tst_updateReport::sectionsFollowTheRun_data()
{
    QTest::addColumn<bool>("simulate");
    QTest::addColumn<QString>("removedHtml");
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QString>("notUpdatedHtml");
    QTest::addColumn<QString>("sections");

    const QString removed = QStringLiteral("    <li> render_apps/_config/old.ini </li>\n");
    const QString notUpdated = QStringLiteral("    <li> render_apps/_config/farm.ini </li>\n");
    const QStringList plugins{ QStringLiteral("render_apps/_submitplugins/zqSubmit_Maya/a.py") };
    // "…/zqSubmit_Maya/a.py" lists as "render_apps/_submitplugins/   Maya": the prefix "zqSubmit_"
    // and the file part are dropped.
    const QString pluginSection =
            pluginHead + QStringLiteral("    <li> render_apps/_submitplugins/   Maya </li>\n") +
            sectionEnd;

    QTest::newRow("update shows every section")
            << false << removed << plugins << notUpdated
            << removedHead + removed + sectionEnd + pluginSection + notUpdatedHead + notUpdated +
                       sectionEnd;
    // Empty lists give no section at all: the head is followed straight by the page end.
    QTest::newRow("update without lists shows the head only")
            << false << QString() << QStringList() << QString() << QString();
    QTest::newRow("simulate keeps the plug-in section only")
            << true << removed << plugins << notUpdated << pluginSection;
    QTest::newRow("simulate without plug-ins shows the head only")
            << true << removed << QStringList() << notUpdated << QString();
}

void tst_updateReport::sectionsFollowTheRun()
{
    QFETCH(bool, simulate);
    QFETCH(QString, removedHtml);
    QFETCH(QStringList, plugins);
    QFETCH(QString, notUpdatedHtml);
    QFETCH(QString, sections);
    m_engine->isUpdate = true;
    m_engine->simulate = simulate;
    m_engine->removedHtml = removedHtml;
    m_engine->updatedSubmitPlugins = plugins;
    m_engine->notUpdatedHtml = notUpdatedHtml;

    const QString before = CTimeValue(true).toDisplayText();
    writeReport();
    const QString after = CTimeValue(true).toDisplayText();

    // The time is read from the page itself, so the whole page can be compared in one step.
    const QString time = timeOfPage(m_engine->reportHtml);
    QVERIFY2(time == before || time == after, qPrintable(time));
    const QString page =
            pageHead(time, QStringLiteral("1.0.12"),
                     QStringLiteral("1.0.10(+ all higher versions)"), QStringLiteral("1.1.0")) +
            sections + pageEnd;
    QCOMPARE(m_engine->reportHtml, page);
    // With no earlier report that day, the first name ".htm" is taken.
    QCOMPARE(m_engine->reportFilePath, reportName(QStringLiteral(".htm")));
    QCOMPARE(m_tree->contents(m_tree->relativeName(m_engine->reportFilePath)),
             storedAsWindowsText(page));
}

void tst_updateReport::pluginLinesNameEachFolderOnce_data()
{
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QString>("lines");

    // Rows give the plug-in files of one run and the list lines they must yield.
    QTest::newRow("files of one plug-in folder give one line")
            << QStringList{ "render_apps/_submitplugins/zqSubmit_Maya/a.py",
                            "render_apps/_submitplugins/zqSubmit_Maya/b.py" }
            << "    <li> render_apps/_submitplugins/   Maya </li>\n";
    QTest::newRow("file directly in the plug-ins folder is shown whole")
            << QStringList{ "render_apps/_submitplugins/readme.txt" }
            << "    <li> render_apps/_submitplugins/   readme.txt </li>\n";
    // Lines follow the first file of each folder: Nuke from lib/x.py first, then Maya; the second
    // Nuke file adds nothing.
    QTest::newRow("folders keep the order of their first file")
            << QStringList{ "render_apps/_submitplugins/zqSubmit_Nuke/lib/x.py",
                            "render_apps/_submitplugins/zqSubmit_Maya/a.py",
                            "render_apps/_submitplugins/zqSubmit_Nuke/y.py" }
            << "    <li> render_apps/_submitplugins/   Nuke </li>\n"
               "    <li> render_apps/_submitplugins/   Maya </li>\n";
    // "_SubmitPlugins" does not match the marker's case, so the path stays whole with no gap,
    // though "zqSubmit_" is still removed.
    QTest::newRow("marker of other case leaves the path whole")
            << QStringList{ "render_apps/_SubmitPlugins/zqSubmit_Max/a.ms" }
            << "    <li> render_apps/_SubmitPlugins/Max/a.ms </li>\n";
    QTest::newRow("folder name with markup is escaped")
            << QStringList{ "render_apps/_submitplugins/zqSubmit_<b>&Co/a.py" }
            << "    <li> render_apps/_submitplugins/   &lt;b&gt;&amp;Co </li>\n";
}

void tst_updateReport::pluginLinesNameEachFolderOnce()
{
    QFETCH(QStringList, plugins);
    QFETCH(QString, lines);
    m_engine->updatedSubmitPlugins = plugins;

    writeReport();

    // The plug-in section must be the last one, directly before the page end.
    QVERIFY2(m_engine->reportHtml.contains(pluginHead + lines + sectionEnd + pageEnd),
             qPrintable(m_engine->reportHtml));
}

// Versions come from files that anyone can edit; the list lines of the other steps are HTML
// already.
void tst_updateReport::textsFromFilesAreEscaped()
{
    m_engine->installedVersion = QStringLiteral("<b>1.0</b>");
    m_engine->thisVersionFrom = QStringLiteral("0.9 & \"up\"");
    m_engine->thisVersion = QStringLiteral("1.1<script>");
    // removedHtml is HTML already and must reach the page unchanged, not escaped a second time.
    m_engine->removedHtml = QStringLiteral("    <li> a&amp;b.ini </li>\n");

    const QStringList log = writeReport();

    const QString page = m_engine->reportHtml;
    // Escaping covers '<', '>', '&' and '"' in each version text.
    QVERIFY(page.contains(QStringLiteral("<td> &lt;b&gt;1.0&lt;/b&gt;</td>")));
    QVERIFY(page.contains(
            QStringLiteral("<td> 0.9 &amp; &quot;up&quot; to 1.1&lt;script&gt;</td>")));
    QVERIFY(page.contains(removedHead + QStringLiteral("    <li> a&amp;b.ini </li>\n")));
    // The log line keeps the entities and loses only the tags, so "<li> a&amp;b.ini </li>" logs as
    // "     a&amp;b.ini ".
    QCOMPARE(log.size(), 1);
    QVERIFY(log.first().contains(
            QStringLiteral("Installed ZQ version was: &lt;b&gt;1.0&lt;/b&gt;\n")));
    QVERIFY(log.first().contains(QStringLiteral("\n     a&amp;b.ini \n")));
}

// The lists are made by the re-install and the copy phase from names in the root and in the
// package, which users choose: a name with markup characters reaches the page escaped, once.
void tst_updateReport::listedPathsAreEscapedOnce_data()
{
    // kept is a customized file that stays, moved is a root file absent from the package, and the
    // last two are the list lines they must give.
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("moved");
    QTest::addColumn<QString>("notUpdatedLine");
    QTest::addColumn<QString>("removedLine");

    // The not-updated line shows every separator as a backslash; the removed line only the first.
    QTest::newRow("ampersand") << "render_apps/_config/R&D.cfg"
                               << "render_apps/_config/Old&New.cfg"
                               << "    <li> Not updated: render_apps\\_config\\R&amp;D.cfg </li> \n"
                               << "    <li> render_apps\\_config/Old&amp;New.cfg</li>\n";
    // The package list takes no ';' in a path.
    QTest::newRow("names that look escaped already")
            << "render_apps/_config/a&amp.cfg"
            << "render_apps/_config/&lt;old&gt;.cfg"
            << "    <li> Not updated: render_apps\\_config\\a&amp;amp.cfg </li> \n"
            << "    <li> render_apps\\_config/&amp;lt;old&amp;gt;.cfg</li>\n";
    // A path with "_inhouse" gets no pristine copy and carries the in-house note in its line.
    QTest::newRow("in-house file")
            << "sub/R&D_inhouse/t.cfg"
            << "render_apps/_config/x&y.cfg"
            << "    <li> Not updated: sub\\R&amp;D_inhouse\\t.cfg      (IMPORTANT NOTE: This is an "
               "'inhouse' file. You have probably modified it on purpose) </li>\n"
            << "    <li> render_apps\\_config/x&amp;y.cfg</li>\n";
}

void tst_updateReport::listedPathsAreEscapedOnce()
{
    QFETCH(QString, kept);
    QFETCH(QString, moved);
    QFETCH(QString, notUpdatedLine);
    QFETCH(QString, removedLine);
    // Edited since its pristine copy (or, in-house, without one): the copy phase keeps it.
    QVERIFY(m_tree->makeFile(kept, "edited"));
    // Pristine copy sits under zq_original, e.g. "render_apps/_config/zq_original/R&D.cfg", with
    // content differing from the kept file's.
    if (!kept.contains(QLatin1String("_inhouse")))
        QVERIFY(m_tree->makeFile(QString(kept).replace(QStringLiteral("_config/"),
                                                       QStringLiteral("_config/zq_original/")),
                                 "old"));
    // A file in the root that the package does not list, so the move step takes it out.
    QVERIFY(m_tree->makeFile(moved, "ours"));
    zqTestFixtures::PackageBuilder package(m_tree->path(QStringLiteral("package")));
    package.line("Update=1").copy(kept.toUtf8(), "new");
    QVERIFY(package.write());
    m_engine->packageFolder = package.folder();
    // The package list must be read before the copy phase can compare against it.
    QVERIFY(m_engine->readPackageList("zqSetup.exe"));
    m_engine->isUpdate = true;
    // Package files are looked for in the "files" folder of the package.
    m_paths.packageFiles = package.folder() + QStringLiteral("files\\");

    QStringList log;
    QVERIFY(loggedStep(
            m_engine,
            [this] {
                // The move step runs before the copy phase, and the step succeeds only if
                // copyNewFiles returns true.
                m_engine->moveDeprecatedFiles(QStringLiteral("render_apps/_config"));
                return m_engine->copyNewFiles(m_paths);
            },
            &log));
    // The report is written after both steps, so the lists they filled reach the page.
    writeReport();

    QVERIFY2(m_engine->reportHtml.contains(removedHead + removedLine + sectionEnd),
             qPrintable(m_engine->reportHtml));
    QVERIFY2(m_engine->reportHtml.contains(notUpdatedHead + notUpdatedLine + sectionEnd),
             qPrintable(m_engine->reportHtml));
}

void tst_updateReport::reportNameCountsTheDaysReports_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("expected");

    // ".htm", then "_2.htm" up to "_9.htm": the nine names a day can use.
    QStringList allNine{ ".htm" };
    for (int number = 2; number <= 9; ++number)
        allNine << QStringLiteral("_%1.htm").arg(number);

    QTest::newRow("no report yet that day") << QStringList() << ".htm";
    QTest::newRow("first report present") << QStringList{ ".htm" } << "_2.htm";
    QTest::newRow("reports up to the fourth present")
            << QStringList{ ".htm", "_2.htm", "_3.htm", "_4.htm" } << "_5.htm";
    // With all nine taken there is no tenth: the page is appended to "_9.htm".
    QTest::newRow("all nine present appends to the ninth") << allNine << "_9.htm";
    // Only "_2.htm" exists, so the first name ".htm" is still free and is taken.
    QTest::newRow("gap is not filled") << QStringList{ "_2.htm" } << ".htm";
}

void tst_updateReport::reportNameCountsTheDaysReports()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    const QByteArray earlier = "earlier report\r\n";
    for (const QString &suffix : present)
        QVERIFY(m_tree->makeFile(QStringLiteral("UpdateInfo_") + m_date + suffix, earlier));
    m_engine->isUpdate = true;

    writeReport();

    QCOMPARE(m_engine->reportFilePath, reportName(expected));
    // Only when the chosen name already existed, as with the ninth, must the earlier bytes come
    // first, followed by the new page.
    const QByteArray previous = present.contains(expected) ? earlier : QByteArray();
    QCOMPARE(m_tree->contents(m_tree->relativeName(m_engine->reportFilePath)),
             previous + storedAsWindowsText(m_engine->reportHtml));
}

void tst_updateReport::reinstallWritesTheFile()
{
    m_engine->reinstallMode = true;

    writeReport();

    QCOMPARE(m_engine->reportFilePath, reportName(QStringLiteral(".htm")));
    QVERIFY(m_tree->exists(m_tree->relativeName(m_engine->reportFilePath)));
}

void tst_updateReport::fileIsLatin1WithCrLf()
{
    m_engine->isUpdate = true;
    // "é" is in Latin-1 and is kept as byte 0xE9; "€" is not and must be stored as '?'.
    m_engine->installedVersion = QStringLiteral("1.0 caf\u00e9 \u20ac");

    writeReport();

    // The page in memory keeps bare "\n"; only the file gets "\r\n".
    QVERIFY(!m_engine->reportHtml.contains(QLatin1Char('\r')));
    const QByteArray bytes = m_tree->contents(m_tree->relativeName(m_engine->reportFilePath));
    QVERIFY(bytes.contains("<td> 1.0 caf\xe9 ?</td></tr>\r\n"));
    // Equal counts of "\n", all of them inside "\r\n", prove each line end gained exactly one
    // "\r".
    QCOMPARE(bytes.count('\n'), m_engine->reportHtml.count(QLatin1Char('\n')));
    QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
}

void tst_updateReport::numberGoesIntoTheFileNameOnly()
{
    // The folder's own name contains ".htm", e.g. "x.htm.d-ab12CD", so the number must go before
    // the file's ending, not into the folder part.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/x.htm.d-XXXXXX"));
    QVERIFY(folder.isValid());
    m_paths.root = toWindowsSeparators(folder.path()) + QLatin1Char('\\');
    m_engine->isUpdate = true;

    writeReport();
    QCOMPARE(m_engine->reportFilePath, reportName(QStringLiteral(".htm")));
    // The second report of the day finds ".htm" taken and gets "_2.htm".
    writeReport();
    QCOMPARE(m_engine->reportFilePath, reportName(QStringLiteral("_2.htm")));
    QVERIFY(QFileInfo::exists(hostPath(m_engine->reportFilePath)));
}

// The run still succeeds: the page is in the log, and the log tells why there is no file.
void tst_updateReport::unwritableFileIsLoggedWithTheReason()
{
    // The "missing" folder is never made, so opening the file fails with path not found.
    m_paths.root = m_tree->path(QStringLiteral("missing")) + QLatin1Char('\\');
    m_engine->isUpdate = true;

    const QStringList log = writeReport();

    // Two lines: the page, then the failure with the system's error text.
    QCOMPARE(log.size(), 2);
    // The path is set to the name tried even though no file was written.
    QCOMPARE(m_engine->reportFilePath, reportName(QStringLiteral(".htm")));
    QCOMPARE(log.at(1), QStringLiteral("Update report not written: '") + m_engine->reportFilePath +
                                QStringLiteral("': ") +
                                errorTextW(ERROR_PATH_NOT_FOUND).toQString());
    QVERIFY(!QFileInfo::exists(hostPath(m_engine->reportFilePath)));
}

void tst_updateReport::anyEntryOfTheNameIsTaken_data()
{
    QTest::addColumn<QStringList>("present"); // a final '/' stands for a folder
    QTest::addColumn<QString>("expected");

    // A folder named "UpdateInfo_<date>.htm" takes the first name just as a file would, so
    // "_2.htm" follows.
    QTest::newRow("folder of the first name") << QStringList{ ".htm/" } << "_2.htm";
    QTest::newRow("report, then a folder") << QStringList{ ".htm", "_2.htm/" } << "_3.htm";
}

// A folder cannot take the report: the next name of the day does, on the share where roots lie.
void tst_updateReport::anyEntryOfTheNameIsTaken()
{
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    TestShare share;
    // Fails with TestShare's text when the share cannot be reached, rather than passing untested.
    QVERIFY2(share.isReachable(), TestShare::unreachableText());
    FileTree farm(TestShare::name());
    QVERIFY(farm.isValid());
    m_paths.root = farm.root() + QLatin1Char('\\');
    for (const QString &suffix : present) {
        const QString name = QStringLiteral("UpdateInfo_") + m_date + suffix;
        // Names with a final '/' are made as folders, the rest as earlier reports.
        QVERIFY(name.endsWith(QLatin1Char('/')) ? farm.makeFolder(name)
                                                : farm.makeFile(name, "earlier report\r\n"));
    }
    m_engine->isUpdate = true;

    const QStringList log = writeReport();

    // One log line only: the report was written, with no failure line.
    QCOMPARE(log.size(), 1);
    QCOMPARE(m_engine->reportFilePath, reportName(expected));
    QCOMPARE(farm.contents(farm.relativeName(m_engine->reportFilePath)),
             storedAsWindowsText(m_engine->reportHtml));
}

QTEST_GUILESS_MAIN(tst_updateReport)
#include "tst_updateReport.moc"
