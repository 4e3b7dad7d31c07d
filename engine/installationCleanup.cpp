/*
 * Deletes what an update leaves behind under the run's root: log and dump files, the contents of a
 * fixed set of folders, old renamed executables, and the files and folders on the delete list.
 * Every pass shares one LinkCheck, which refuses any way leading out of the root and holds the
 * folders on it; the findings of each folder hold go back into it through note. keptToTheRoot has
 * to come last. It releases the check, logs the folders that were passed over, and turns a
 * replaced folder into errorText and a false result.
 */
#include "zqSetupConsole.h"

#include "copyPhase.h"
#include "rootBoundary.h"

#include "shared/CDirectoryLister.h"
#include "shared/fileOperations.h"
#include "shared/folderCleanup.h"

using zqRootBoundary::LinkCheck;

namespace {

const char *const logFolders[] = { "sub\\log\\", "sub_artists\\log\\" };
const char *const dumpEndings[] = { ".zqdmp9", ".zqdmp8", ".zqdmp", ".dmp" };
// 60 days of 1440 minutes each; log files younger than this are kept.
const int sixtyDaysInMinutes = 86400;

struct FixedFolder
{
    const char *path;
    bool recursive;
    // This is true only for sub\cfg_user, which is emptied only when thisVersionFrom starts with
    // "9.".
    bool onlyFromVersion9;
    // Files that a re-install moved aside are the administrator's to check and to bring back; the
    // re-install never deletes them, and neither does the clean-up after it.
    bool keepsDeprecated = false;
};

// Emptied by every update; rows without a trailing '\' are taken as they are.
const FixedFolder fixedFolders[] = {
    { "sub\\log_ui\\", false, false },
    { "sub_user\\", false, false },
    { "plugins\\_zq_original\\", true, false },
    { "plugins\\python_modules\\python_modules\\zq_original\\", true, false },
    { "render_apps\\_setenv\\lx\\", true, false, true },
    { "render_apps\\_setenv\\mac\\", true, false, true },
    { "render_apps\\_setenv\\win\\", true, false, true },
    { "SDK\\External\\nodeJS\\", true, false },
    { "update_backup\\", true, false },
    { "sub_artists\\Tallyglass\\update_backup\\", true, false },
    { "sub_artists\\cfg\\update_backup\\", true, false },
    { "sub\\update_backup\\", true, false },
    { "sub\\cfg_website_templates", true, false },
    { "sub\\cfg_user", true, true },
    { "sub\\cfg_global\\update_backup\\", true, false },
    { "SDK\\External\\Python\\update_backup\\", true, false },
    { "SDK\\External\\Python\\zq_python_utils\\update_backup\\", true, false },
    { "render_apps\\_prepost_scripts\\additional\\update_backup\\", true, false },
    { "render_apps\\_install_paths\\update_backup\\", true, false },
    { "render_apps\\renderer_exe\\maya\\update_backup\\", true, false },
    { "render_apps\\renderer_exe\\nuke\\update_backup\\", true, false },
    { "render_apps\\renderer_exe\\softimage\\update_backup\\", true, false },
    { "bin\\python39\\lx64\\cloud\\", true, false },
    { "bin\\python39\\mac64\\cloud\\", true, false },
    { "bin\\python39\\win64\\cloud\\", true, false },
};

const char *const updFolders[] = {
    "bin/win/",
    "bin/win64/",
    "bin/lx64/",
    "bin/lxArm/",
    "bin/mac/",
    "bin/mac64/",
    "bin/macArm/",
    "plugins/image",
    "plugins/submitter_sceneparser",
    "plugins/server_jobs",
    "plugins/server_notify",
    "plugins64/image",
    "plugins64/submitter_sceneparser",
    "plugins64/server_jobs",
    "plugins64/server_notify",
    "pluginsArm/image",
    "pluginsArm/submitter_sceneparser",
    "pluginsArm/server_jobs",
    "pluginsArm/server_notify",
    "render_apps/_config",
    "render_apps/_setenv",
    "render_apps/_submitplugins",
    "render_apps/renderer_prefs",
    "render_apps/scripts",
    "help",
};

const QString pristineMarker = QStringLiteral("zq_original");
const QString deprecatedFolderName = QStringLiteral("deprecated");

// Nothing is deleted below a folder seen missing: one made there since by someone else may be a
// link, and the walk went no further to see. The folder cleaned holds itself; the way to it is
// held by links.
bool cleanFolder(LinkCheck &links, const QString &root, const QString &relative, bool removeFolder,
                 bool recursive, int minAgeMinutes, const QStringList *nameEndings = nullptr)
{
    zqRootBoundary::PathPart folder;
    // A way that leads outside the root counts as a failure, while a missing folder counts as
    // done. So a listed folder that is already gone is not reported as NOT removed.
    if (links.leadsOutsideRoot(relative, &folder))
        return false;
    if (folder.isMissing())
        return true;
    FolderHoldFindings findings;
    const bool removed = deleteFolderContents(root + relative, removeFolder, recursive,
                                              minAgeMinutes, nameEndings, &findings);
    links.note(findings);
    return removed;
}

void cleanSparingDeprecated(LinkCheck &links, const QString &root, const QString &relative)
{
    zqRootBoundary::PathPart folder;
    if (links.leadsOutsideRoot(relative, &folder) || folder.isMissing())
        return;
    FolderHoldFindings findings;
    deleteFolderContentsSparing(root + relative, deprecatedFolderName, &findings);
    links.note(findings);
}

void clearLogFolders(LinkCheck &links, const QString &root, int minAgeMinutes)
{
    for (const char *folder : logFolders)
        cleanFolder(links, root, QString::fromLatin1(folder), false, false, minAgeMinutes);
}

void deleteDumpFiles(CDirectoryLister &lister, LinkCheck &links, const QString &root,
                     const QString &relative)
{
    bool whole = false;
    // Dumps are deleted only when the way to the folder is held as a whole and holdWay reports no
    // refusal text.
    if (!links.holdWay(relative, &whole).isEmpty() || !whole)
        return;
    lister.open(root + relative, false, true, false, false);
    while (lister.next()) {
        // Entries that are links are skipped rather than deleted through.
        if (!lister.isLink())
            deleteFile(lister.fullPath());
    }
}

void clearAllDumpFiles(LinkCheck &links, const QString &root)
{
    CDirectoryLister lister;
    // One lister carries the name-ending filters for both log folders, so it opens only dump
    // files.
    for (const char *ending : dumpEndings)
        lister.addNameEndingFilter(QString::fromLatin1(ending));
    for (const char *folder : logFolders)
        deleteDumpFiles(lister, links, root, QString::fromLatin1(folder));
}

void clearFixedFolders(LinkCheck &links, const QString &root, const QString &thisVersionFrom)
{
    const bool fromVersion9 = thisVersionFrom.startsWith(QLatin1String("9."));
    for (const FixedFolder &folder : fixedFolders) {
        if (folder.onlyFromVersion9 && !fromVersion9)
            continue;
        const QString relative = QString::fromLatin1(folder.path);
        // Rows marked keepsDeprecated are emptied except for their deprecated folder; every other
        // row is removed with its folder, recursively when the row says so.
        if (!folder.keepsDeprecated)
            cleanFolder(links, root, relative, true, folder.recursive, -1);
        else
            cleanSparingDeprecated(links, root, relative);
    }
}

QString progressLine(const char *format, int position, int total, const QString &path)
{
    // The counts are right-aligned to width 3, so position 7 of 120 reads "  7/120".
    return QString::fromLatin1(format).arg(position, 3).arg(total, 3).arg(path);
}

} // namespace

// One boundary for the whole clean-up: it deletes, and never makes a folder or a link. A folder
// found replaced by a link while the clean-up worked in it ends the run: what was deleted there
// may have been anywhere on the farm.
bool zqSetupConsole::cleanUpInstallation(const zqRunPaths &paths)
{
    LinkCheck links(paths.root, zqRootBoundary::FolderChanges::none);
    if (clearLogFiles) {
        log(QStringLiteral("Clear ALL log and ALL dump files"), false, true);
        // With -1 the log folders are emptied without an age limit, dumps included, so the
        // separate dump pass is only needed in the age-limited branch.
        clearLogFolders(links, paths.root, -1);
    } else {
        log(QStringLiteral("Clear OLD log and ALL dump files"), false, true);
        clearLogFolders(links, paths.root, sixtyDaysInMinutes);
        clearAllDumpFiles(links, paths.root);
    }

    clearFixedFolders(links, paths.root, thisVersionFrom);

    log(QStringLiteral("Clear old .upd files"), false, true);
    for (const char *folder : updFolders) {
        const QString relative = QString::fromLatin1(folder);
        bool whole = false;
        // Old .upd files are cleared only in folders whose whole way is held; the holds taken
        // while walking them are reported back through note.
        if (links.holdWay(relative, &whole).isEmpty() && whole) {
            FolderHoldFindings findings;
            clearOldUpdFiles(paths.root + relative, &findings);
            links.note(findings);
        }
    }
    return keptToTheRoot(links, paths);
}

// The folders that the phase left as it could not hold them are named, as nothing else shows that
// they were passed over.
bool zqSetupConsole::keptToTheRoot(zqRootBoundary::LinkCheck &links, const zqRunPaths &paths)
{
    // Release comes first, because a folder that was replaced while it was held only shows up when
    // it is let go.
    links.release();
    for (const QString &text : links.passedOver())
        log(text, false, false);
    if (links.replacedFolder().isEmpty())
        return true;
    errorText = zqRootBoundary::replacedFolderText(paths.root, links.replacedFolder());
    return false;
}

bool zqSetupConsole::removeListedEntries(const zqRunPaths &paths)
{
    const QString &rootPath = paths.root;
    const int total = deleteList.size();
    int handled = 0;
    // One boundary for the whole removal, which deletes as the clean-up does.
    LinkCheck links(rootPath, zqRootBoundary::FolderChanges::none);

    log(QStringLiteral("Removing files..."), false, true);
    // The delete list is walked from its end, and position counts from there: i = total - 1 shows
    // as 1/total. handled runs across both passes, so progress is logged on every tenth file or
    // folder handled.
    for (int i = total - 1; i >= 0; --i) {
        const zqFileEntry &entry = deleteList.at(i);
        if (entry.isFolder)
            continue;
        ++handled;
        if (handled % 10 == 9)
            log(progressLine("     %1/%2 Remove %3", total - i, total, entry.path), true, false);
        // A protected entry is skipped as a whole, its pristine copy included.
        if (isProtectedEntry(entry.path, zqListedFor::Delete, reinstallMode))
            continue;
        zqRootBoundary::PathPart file;
        if (!links.leadsOutsideRoot(entry.path, &file) && !file.isMissing()) {
            const QString error = deleteFile(rootPath + entry.path);
            if (!error.isEmpty()) {
                // A failed delete is logged with its error cut to 250 characters, and the removal
                // goes on.
                log(QStringLiteral("Unable to delete file\n '") + rootPath + entry.path +
                    QStringLiteral("' !\n") + error.left(250) +
                    QStringLiteral(" \n Installation continues...!"));
            }
        }
        // The pristine copy is deleted whether or not the listed file itself went.
        const QString pristine = pristineCopyPath(entry.path, pristineMarker);
        if (!links.leadsOutsideRoot(pristine, &file) && !file.isMissing())
            deleteFile(rootPath + pristine);
    }

    // Marker files and pristine copies would keep a listed folder alive; nothing else may go.
    const QStringList folderLeftovers = { QStringLiteral(".folder"), pristineMarker };
    log(QStringLiteral("Removing folders..."), false, true);
    for (int i = total - 1; i >= 0; --i) {
        const zqFileEntry &entry = deleteList.at(i);
        if (!entry.isFolder)
            continue;
        ++handled;
        // Folders are not checked against the protected list. The removal goes recursively but
        // deletes only names that end in folderLeftovers, so a folder holding anything else stays
        // and is logged as NOT removed, every time rather than only every tenth one.
        const bool removed =
                cleanFolder(links, rootPath, entry.path, true, true, -1, &folderLeftovers);
        if (!removed)
            log(progressLine("     %1/%2 NOT removed [%3]", total - i, total, entry.path), true,
                false);
        else if (handled % 10 == 9)
            log(progressLine("     %1/%2 Removed [%3]", total - i, total, entry.path), true, false);
        cleanFolder(links, rootPath, pristineCopyPath(entry.path, pristineMarker), true, true, -1,
                    &folderLeftovers);
    }
    return keptToTheRoot(links, paths);
}
