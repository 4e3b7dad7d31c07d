#include "zqSetupConsole.h"

#include "copyPhase.h"
#include "enginePauses.h"
#include "folderNames.h"
#include "rootBoundary.h"

#include "shared/accessRights.h"
#include "shared/constants.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"

#include <QSet>

#include <functional>

namespace {

// Configuration folders whose unlisted files a re-install moves aside.
const char *const deprecatedConfigFolders[] = { "render_apps/_config", "render_apps/_setenv/win",
                                                "render_apps/_setenv/lx",
                                                "render_apps/_setenv/mac" };

// The folders that hold programs: renamed whole by a re-install, cleared of download marks.
const char *const programFolders[] = { "bin/win/",
                                       "bin/win64/",
                                       "bin/lx64/",
                                       "bin/mac/",
                                       "bin/mac64/",
                                       "plugins/image",
                                       "plugins/submitter_sceneparser",
                                       "plugins/server_jobs",
                                       "plugins/server_notify",
                                       "plugins64/image",
                                       "plugins64/submitter_sceneparser",
                                       "plugins64/server_jobs",
                                       "plugins64/server_notify" };

constexpr int pauseAfterRemovalMs = 2000;

QString withFinalSeparator(QString path)
{
    if (!path.endsWith(QLatin1Char('\\')))
        path += QLatin1Char('\\');
    return path;
}

bool isSharedLibraryEntry(const QString &path)
{
    return path.contains(QLatin1String("zqShared.")) || path.contains(QLatin1String("zqSharedUI."));
}

bool isScript(const QString &path)
{
    return path.endsWith(QLatin1String(".py")) || path.endsWith(QLatin1String(".pyd"));
}

bool isProgramPath(const QString &path)
{
    return path.startsWith(QLatin1String("bin\\")) || path.startsWith(QLatin1String("plugins64\\"));
}

// How one pass over a list treats its entries.
struct RenamePass
{
    zqListedFor list = zqListedFor::Copy;
    bool backwards = false;
    bool counted = false;
    int progressEvery = 0; // a progress line when count % progressEvery == progressEvery - 1
    bool askOnFailure = false;
};

// The boundary's walk joins the parts of a path as written; a path with empty parts reaches its
// file by another spelling, which the rename asks about itself.
bool isWalkedAsWritten(const QString &relativePath)
{
    return !relativePath.isEmpty() && !relativePath.startsWith(QLatin1Char('\\')) &&
           !relativePath.endsWith(QLatin1Char('\\')) &&
           !relativePath.contains(QLatin1String("\\\\"));
}

// Whether the file's folder holds its name once, in whatever case: only then does the path lead
// nowhere once the file is renamed.
bool holdsNameOnce(zqFolderListings &folders, const QString &path)
{
    return folders.of(parentDir(path)).entry(fileNameOfPath(path)) == zqFolderNames::Entry::File;
}

} // namespace

zqRunPaths zqSetupConsole::runPaths() const
{
    zqRunPaths paths;
    // A rooted or relative root would reach the long-path rule as "\\?\\..." or "\\?\run\...",
    // which Windows refuses: the run works on the absolute form only.
    const QString fullRoot = fullPathName(toWindowsSeparators(root));
    paths.root = withFinalSeparator(fullRoot);
    paths.packageFiles =
            toWindowsSeparators(packageFolder + QStringLiteral("files") + pathSeparator);
    paths.windowsRoot = convertSeparators(fullRoot, 1).trimmed();
    paths.linuxRoot = convertSeparators(shRoot, 2).trimmed();
    return paths;
}

// A failed rename in a pass over the copy list ends the run; in a pass over the delete list it is
// passed over. Passes 3 and 4 share one count and retry what passes 1 and 2 left in place.
//
// Each path is looked at once per pass, by the boundary's walk, which tells both whether a link is
// on its way and whether a file is there to rename. A path that a pass found missing, renamed, or
// will never rename is settled: the phase itself puts nothing at a path, so a later pass has
// nothing to retry there and does not ask again. A renamed path is settled only where its folder
// held no other name that differs from it in case alone: on a case-sensitive share the path
// reaches that twin once the file is renamed, and the twin goes out of the copy's way as well.
bool zqSetupConsole::renameExecutables(const zqRunPaths &paths)
{
    log(QStringLiteral("Renaming Executables"), false, true);
    const int total = deleteList.size() + copyList.size();
    const auto progress = [&](int count) {
        log(QStringLiteral("Renaming Executables (%1/%2)").arg(count).arg(total), false, true);
    };
    progress(0);

    // Renamed away behind a link, a program would be gone for good: the copy writes nothing there
    // to take its place. The passes obey the copy phase's boundary. They rename files only, so a
    // folder seen missing stays missing.
    zqRootBoundary::LinkCheck links(paths.root, zqRootBoundary::FolderChanges::none);
    QSet<QString> settled;
    // Each folder is listed before its first rename, while it still shows every twin.
    zqFolderListings folders;
    // A question hands the share to the user, whose workaround makes folders anew: what the
    // passes saw before it no longer holds.
    const QMetaObject::Connection forgetOnQuestion = connect(
            this, &zqSetupConsole::showMessageBox, this,
            [&] {
                links.release();
                settled.clear();
                folders = zqFolderListings();
            },
            Qt::DirectConnection);
    const auto renameInPass = [&](const QString &relativePath, bool askOnFailure) {
        const QString path = paths.root + relativePath;
        zqRootBoundary::PathPart file;
        if (keepsItsName(path) || links.leadsOutsideRoot(relativePath, &file) || file.isMissing() ||
            file.isFolder()) {
            settled.insert(relativePath);
            return true;
        }
        // A look that told nothing for certain is left to the rename, which asks again, every pass.
        if (!isWalkedAsWritten(relativePath) || !file.isFile())
            return renameSingleExeFile(path, QString(), askOnFailure);
        // A simulated rename leaves the file in place, and each pass tells again what it would do.
        const bool settles = !simulate && holdsNameOnce(folders, path);
        // Twins whose names differ in case alone, on a share that tells them apart, each go by
        // the name it bears, under which it is recorded, so that a revert moves each back to its
        // own name instead of all of them over one another.
        const QStringList twins =
                simulate ? QStringList()
                         : folders.of(parentDir(path)).spellingsOf(fileNameOfPath(path));
        bool renamed = true;
        if (twins.size() < 2) {
            renamed = renameFoundExeFile(path, QString(), askOnFailure);
        } else {
            for (int twin = 0; renamed && twin < twins.size(); ++twin)
                renamed = renameFoundExeFile(parentDir(path) + twins.at(twin), QString(),
                                             askOnFailure);
        }
        if (renamed && settles)
            settled.insert(relativePath);
        return renamed;
    };
    int count = 0;
    const auto runPass = [&](const QList<zqFileEntry> &entries, const RenamePass &pass) {
        for (int i = 0; i < entries.size(); ++i) {
            const zqFileEntry &entry = entries.at(pass.backwards ? entries.size() - 1 - i : i);
            if (isSharedLibraryEntry(entry.path))
                continue;
            if (pass.counted && ++count % pass.progressEvery == pass.progressEvery - 1)
                progress(count);
            // Renamed away, a file the administrator keeps would look absent to the copy phase,
            // which would write the package's version in its place, or to the removal.
            if (entry.isFolder || isScript(entry.path) || !isProgramPath(entry.path) ||
                isProtectedEntry(entry.path, pass.list, reinstallMode) ||
                settled.contains(entry.path)) {
                continue;
            }
            if (!renameInPass(entry.path, pass.askOnFailure) && pass.askOnFailure)
                return false;
        }
        return true;
    };
    const auto runPasses = [&] {
        runPass(deleteList, { zqListedFor::Delete, true, false, 0, false });
        if (!runPass(copyList, { zqListedFor::Copy, false, false, 0, true }))
            return false;
        runPass(deleteList, { zqListedFor::Delete, true, true, 25, false });
        return runPass(copyList, { zqListedFor::Copy, false, true, 50, true });
    };
    heldWays = &links;
    const bool renamed = runPasses();
    heldWays = nullptr;
    disconnect(forgetOnQuestion);
    return keptToTheRoot(links, paths) && renamed;
}

void zqSetupConsole::releaseHeldWays()
{
    if (heldWays)
        heldWays->release();
}

bool zqSetupConsole::prepareReinstall(const zqRunPaths &paths)
{
    for (const char *folder : deprecatedConfigFolders) {
        if (!moveDeprecatedFiles(QString::fromLatin1(folder)))
            return false;
    }
    return renameProgramFolders(paths);
}

// A program folder that is a link, or lies behind one, may lead anywhere on the farm: its files are
// not the installation's to rename. Each folder is held while its files are renamed, so that it
// cannot be replaced by a link meanwhile; the rename question lets it go, as the renaming passes'
// does, and the retry walks the way again.
bool zqSetupConsole::renameProgramFolders(const zqRunPaths &paths)
{
    zqRootBoundary::LinkCheck links(paths.root, zqRootBoundary::FolderChanges::none);
    heldWays = &links;
    bool renamed = true;
    for (const char *folder : programFolders) {
        const QString relative = QString::fromLatin1(folder);
        bool whole = false;
        if (links.holdWay(relative, &whole).isEmpty() && whole &&
            !renameFolderFiles(paths.root, relative)) {
            renamed = false;
            break;
        }
    }
    heldWays = nullptr;
    return keptToTheRoot(links, paths) && renamed;
}

// Each program folder is held while its files lose their marks: replaced by a link meanwhile, it
// would let the deletions reach the streams of files anywhere on the farm.
bool zqSetupConsole::removeDownloadMarksOfProgramFolders(const zqRunPaths &paths)
{
    int counter = 0;
    removeDownloadMarks(counter, paths.root);
    zqRootBoundary::LinkCheck links(paths.root, zqRootBoundary::FolderChanges::none);
    for (const char *folder : programFolders) {
        const QString relative = QString::fromLatin1(folder);
        bool whole = false;
        if (links.holdWay(relative, &whole).isEmpty() && whole)
            removeDownloadMarks(counter, paths.root + relative);
    }
    return keptToTheRoot(links, paths);
}

bool zqSetupConsole::run()
{
    reportFilePath.clear();
    errorText.clear();
    notUpdatedHtml.clear();
    // A second run must not report the moves of the first.
    removedHtml.clear();
    const zqRunPaths paths = runPaths();
    log(QStringLiteral("Package list: ") + packageFolder + QStringLiteral("zqs.dat"), false, true);
    zqRootBoundary::HeldRoot heldRoot(paths.root);
    const auto held = [&](const std::function<bool()> &phase) {
        return heldRoot.run(phase, &errorText);
    };

    if (!held([&] {
            return testCopyTargetsInsideRoot(paths) && testServerFilesInsideRoot(paths) &&
                   testWriteAccess(paths.root);
        })) {
        return false;
    }
    clientRestartInfoPath = paths.root + QStringLiteral("autoload") + pathSeparator +
                            QStringLiteral("setup_clientRestart.info");
    bool clientsShutDown = false;
    if (!held([&] {
            deleteClientRestartInfo(true);
            renamedFiles.clear();
            clientsShutDown = isUpdate && requestShutdownAndWait();
            return true;
        })) {
        return false;
    }

    if (!held([&] { return renameExecutables(paths); }))
        return revertRenames(true);
    if (reinstallMode && !held([&] { return prepareReinstall(paths); }))
        return revertRenames(true);

    if (!simulate) {
        if (!held([&] { return cleanUpInstallation(paths) && removeListedEntries(paths); }))
            return revertRenames(true);
        zqEnginePauses::pause(pauseAfterRemovalMs);
    }
    if (!held([&] { return verifyMacAppBundles(paths.root); }))
        return revertRenames(true);
    if (!held([&] {
            deleteClientRestartInfo(false);
            return copyNewFiles(paths);
        })) {
        return revertRenames(true);
    }

    bool restartRequested = true;
    bool marksRemoved = true;
    if (!simulate) {
        log(QStringLiteral("Set Executable rights"), false, true);
        setExecutableRights(paths.root);
        // The clients shut down are asked back even so: the update is in place.
        marksRemoved = held([&] { return removeDownloadMarksOfProgramFolders(paths); });
        if (isUpdate && (packageHasClient || packageHasServer))
            restartRequested = held([&] { return requestRestart(clientsShutDown); });
    }
    // The update is in place even when the server was not told: the report says what it did.
    const bool reported = held([&] {
        writeUpdateReport(paths);
        return true;
    });
    if (!restartRequested || !marksRemoved || !reported)
        return false;
    log(QStringLiteral("Installation Done."), false, false);
    return true;
}
