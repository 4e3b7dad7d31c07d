#include "updateReport.h"

#include "rootBoundary.h"
#include "zqSetupConsole.h"

#include "shared/CTimeValue.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/smallFiles.h"

#include <QRegularExpression>

namespace {

constexpr int lastReportNumber = 9;

QString reportHead(const zqSetupConsole &engine)
{
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<body>\n<br>\n######################### ") +
           CTimeValue(true).toDisplayText() +
           QStringLiteral(" #########################\n\n<table border=\"0\">\n<tr><td>Installed "
                          "ZQ version was:</td><td> ") +
           engine.installedVersion.toHtmlEscaped() +
           QStringLiteral("</td></tr>\n<tr><td>Applied update: </td><td> ") +
           engine.thisVersionFrom.toHtmlEscaped() + QStringLiteral(" to ") +
           engine.thisVersion.toHtmlEscaped() + QStringLiteral("</td></tr>\n</table><br><br>\n\n");
}

// removedHtml arrives as finished list lines, escaped where they were made, so it is taken as it
// is.
QString removedFilesSection(const QString &removedHtml)
{
    return QStringLiteral(
                   "<hr>\n<h2>IMPORTANT ------ Files removed ------ IMPORTANT</h2>\n<hr>\nThe "
                   "following files have been removed because they do not exist inside the Vantoq "
                   "installation.<br>\nThey might be have been deprecated or they are custom files "
                   "that your company created.<br>\nThe files have been copied into a subfolder "
                   "'deprecated'.<br>\nPlease check the files and copy required files "
                   "back.<br>\n<ul "
                   "style=\"list-style-type:square\">\n") +
           removedHtml + QStringLiteral("</ul><br><br>\n\n");
}

// A file inside a plug-in's own folder stands for that folder; a file directly in
// "_submitplugins/" stands for itself.
QString pluginFolderOf(const QString &path)
{
    const QString marker = QStringLiteral("_submitplugins/");
    const int markerStart = path.indexOf(marker);
    if (markerStart < 0)
        return path;
    const int markerEnd = markerStart + marker.size() - 1;
    const int folderEnd = path.indexOf(QLatin1Char('/'), markerEnd + 1);
    return folderEnd > 0 ? path.left(folderEnd) : path;
}

QString pluginLine(QString folder)
{
    folder.replace(QStringLiteral("_submitplugins/"), QStringLiteral("_submitplugins/   "));
    folder.remove(QStringLiteral("zqSubmit_"));
    return QStringLiteral("    <li> ") + folder.toHtmlEscaped() + QStringLiteral(" </li>\n");
}

QString submitPluginSection(const QStringList &updatedSubmitPlugins)
{
    QString section = QStringLiteral(
            "<hr>\n<h2>zqSubmission plugins updated</h2>\n<hr>\nSome submission plugins have been "
            "updated.<br>\n If you use one of the following applications, then please "
            "execute<br>\nzqWorkstationInstaller on the artists workstations and check 'Submission "
            "Plugins' only.<br><br>\n\nOR you can send a command job via "
            "zqControl/Clients/CommandJob "
            " in case the zqClient is running on artists workstations.<br><br>\n\nThese "
            "zqSubmission plugins have been updated:<br>\n<ul style=\"list-style-type:square\">\n");
    QStringList shownFolders;
    for (const QString &path : updatedSubmitPlugins) {
        const QString folder = pluginFolderOf(path);
        if (shownFolders.contains(folder))
            continue;
        shownFolders.append(folder);
        section += pluginLine(folder);
    }
    return section + QStringLiteral("</ul><br><br>\n\n");
}

QString notUpdatedSection(const QString &notUpdatedHtml)
{
    return QStringLiteral("<hr>\n<h2>Files NOT updated</h2>\n<hr>\nThe following files have *NOT* "
                          "been updated because they have been customized by your company.\nThe "
                          "new version of each file was copied into a subfolder "
                          "'zq_original'.\n\n<ul style=\"list-style-type:square\">\n") +
           notUpdatedHtml + QStringLiteral("</ul><br><br>\n\n");
}

QString reportPage(const zqSetupConsole &engine)
{
    QString page = reportHead(engine);
    if (!engine.simulate && !engine.removedHtml.isEmpty())
        page += removedFilesSection(engine.removedHtml);
    if (!engine.updatedSubmitPlugins.isEmpty())
        page += submitPluginSection(engine.updatedSubmitPlugins);
    if (!engine.simulate && !engine.notUpdatedHtml.isEmpty())
        page += notUpdatedSection(engine.notUpdatedHtml);
    return page + QStringLiteral("</body>\n</html>\n");
}

QString withoutTags(QString page)
{
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return page.remove(tag);
}

// Whatever bears the name takes it, a folder too, which no report can be written into; a name that
// is a link is taken as well: whatever it leads to is not the installation's to write. A name that
// cannot be looked at may be either.
bool isTaken(const QString &rootPath, const QString &fileName)
{
    zqRootBoundary::PathPart entry;
    return zqRootBoundary::LinkCheck(rootPath).leadsOutsideRoot(fileName, &entry) ||
           !entry.isMissing();
}

// The number goes before the name's own ".htm" only, never into a folder of the root. After the
// ninth report of a day the ninth file takes the rest.
QString reportFileName(const QString &rootPath)
{
    const QString base = QStringLiteral("UpdateInfo_") + CTimeValue(true).toDateText();
    QString name = base + QStringLiteral(".htm");
    for (int number = 2; number <= lastReportNumber && isTaken(rootPath, name); ++number)
        name = base + QStringLiteral("_%1.htm").arg(number);
    return name;
}

// Every line end is stored as CR LF, as a Windows text-mode file has it, on every platform. The
// text of the failure, empty when the page is stored.
QString appendReportFile(const QString &path, const QString &page)
{
    const QByteArray bytes =
            QString(page).replace(QLatin1Char('\n'), QStringLiteral("\r\n")).toLatin1();
    if (zqFileOperations::appendToFile(path, bytes))
        return QString();
    return errorTextW(-1).toQString();
}

QString listLine(const QString &text, const QString &ending)
{
    return QStringLiteral("    <li> ") + text.toHtmlEscaped() + ending;
}

} // namespace

QString notUpdatedLine(const QString &path)
{
    if (path.contains(QLatin1String("_inhouse")))
        return listLine(QStringLiteral("Not updated: ") + path,
                        QStringLiteral("      (IMPORTANT NOTE: This is an 'inhouse' file. You "
                                       "have probably modified it on purpose) </li>\n"));
    return listLine(QStringLiteral("Not updated: ") + path, QStringLiteral(" </li> \n"));
}

QString removedLine(const QString &shownPath)
{
    return listLine(shownPath, QStringLiteral("</li>\n"));
}

// When even the ninth name of the day is a link, the day's reports have no room left in the root:
// the page is in the log, and the window shows no report file.
void zqSetupConsole::writeUpdateReport(const zqRunPaths &paths)
{
    reportHtml = reportPage(*this);
    log(withoutTags(reportHtml), false, false);
    if (!isUpdate && !reinstallMode)
        return;
    const QString name = reportFileName(paths.root);
    if (zqRootBoundary::leadsOutsideRoot(paths.root, name)) {
        log(QStringLiteral("Update report not written: '") + paths.root + name +
                    QStringLiteral("' is a link."),
            false, false);
        return;
    }
    reportFilePath = paths.root + name;
    const QString failure = appendReportFile(reportFilePath, reportHtml);
    if (!failure.isEmpty()) {
        log(QStringLiteral("Update report not written: '") + reportFilePath +
                    QStringLiteral("': ") + failure,
            false, false);
    }
}
