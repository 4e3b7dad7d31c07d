#include "zqSetupConsole.h"

#include "copyPhase.h"
#include "rootBoundary.h"

#include "platform/win32.h"
#include "shared/CDirectoryLister.h"
#include "shared/CTimeValue.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/fileRenames.h"
#include "shared/folderCleanup.h"
#include "shared/folderHold.h"
#include "shared/paths.h"

#include <cstdlib>

namespace {

constexpr int renamedFileMaxAgeSeconds = 28800;
const QLatin1String renamedMark(".upd");

// Judged on the name alone: a root such as \\srv\zq.update\ holds executables like any other.
bool isRenamedOrExempt(const QString &path)
{
    return fileNameOfPath(path).contains(renamedMark, Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".py"), Qt::CaseInsensitive);
}

// Judged on the name alone: under a root such as \\srv\zq.upd01\ every old file would match.
bool isOldRenamedName(const QString &name)
{
    const int mark = name.indexOf(renamedMark);
    if (mark < 1 || mark + renamedMark.size() + 2 > name.size())
        return false;
    return name.at(mark + renamedMark.size()).isDigit() &&
           name.at(mark + renamedMark.size() + 1).isDigit();
}

// The rename refuses a taken newPath and never falls back to a copy: a file in use must stay
// whole. The age that clears the renamed file counts from the rename.
bool renameInPlace(const QString &path, const QString &newPath)
{
    return zqFileOperations::renameStamped(path, newPath, CTimeValue(true));
}

// A pass renames many files within one second: each second's stamp is worked out once, since
// every local-time look asks the system about its time zone.
QString stampOfNow()
{
    thread_local qint64 stampedSecond = 0;
    thread_local QString stamp;
    const CTimeValue now(true);
    if (now.seconds != stampedSecond || stamp.isEmpty()) {
        stamp = now.toFileNameStamp();
        stampedSecond = now.seconds;
    }
    return stamp;
}

QString renameQuestion(const QString &path)
{
    const QString folder = parentDir(path);
    const QString folderWithoutBackslash = folder.left(folder.size() - 1);
    return QStringLiteral("Unable to rename/access file \n'") + path +
           QStringLiteral("'\n\nPlease retry in a few seconds\n\n\nIf [Retry] does not work, you "
                          "may try this workaround: \n1. Please rename the folder\n     '") +
           folder + QStringLiteral("' \n to  '") + folderWithoutBackslash +
           QStringLiteral("_old'.\n2. Create a new folder with the original name \n'") + folder +
           QStringLiteral(
                   "' .\n3. Copy all files from the '_old' folder to the new folder. \n4. Continue "
                   "with [Retry] or completely restart this update again. \n\nIf the workaround "
                   "does not work:\n - Please take a look into the zqUpdate log at the bottom of "
                   "this updater Search for\n   'zqServer found xx zqClients that are not started "
                   "with local app cache'\n   If it states AppMode clients, then please shut them "
                   "down\n   (and change it to use the shell scripts ZQ/win_zqClient or "
                   "ZQ/lx_zqClient for the future)\n - You may close any ZQ app started on any "
                   "workstation (not the background services).\n - You may try to start the "
                   "updater on the fileserver itself.\n - You may disconnect open file "
                   "connections to the share in the fileserver OS.\n - You may temporaly disable "
                   "the share to disconnect all applications that are running.\n");
}

QString refusedRenameText(const QString &path, DWORD code)
{
    return QStringLiteral("Unable to rename/access file\n '") + path + QStringLiteral("' !\n") +
           errorTextW(static_cast<int>(code)).toQString() + QStringLiteral("\n Aborting!");
}

QString drawnRenamedPath(const QString &path, const QString &stamp)
{
    return path + renamedMark + stamp + QString::number(std::rand() % 999);
}

// Two renames of one file within the same second draw from the same 999 numbers: a name that is
// taken is drawn again, so that the rename does not fail on a name of its own making.
constexpr int maxDraws = 50;

// Simulate mode moves nothing, so the name it tells is asked to be free.
QString freeRenamedPath(const QString &path, const QString &stamp)
{
    QString newPath;
    for (int draw = 0; draw < maxDraws; ++draw) {
        newPath = drawnRenamedPath(path, stamp);
        if (!fileExists(newPath))
            break;
    }
    return newPath;
}

// The rename itself refuses a name that is taken: that refusal, not a look before it, sends the
// draw on, so a free name costs no look at the share.
bool renameToFreeName(const QString &path, const QString &stamp, QString *newPath)
{
    for (int draw = 0; draw < maxDraws; ++draw) {
        *newPath = drawnRenamedPath(path, stamp);
        if (renameInPlace(path, *newPath))
            return true;
        const DWORD code = GetLastError();
        if (code != ERROR_ALREADY_EXISTS && code != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}

// Moves renamed back to name, over the new file there where mayReplace; empty when it went, else
// why not. Nothing is deleted first.
QString moveBackRefusal(zqRootBoundary::LinkCheck &links, const QString &renamed,
                        const QString &name, bool mayReplace)
{
    const QString &root = links.root();
    if (!name.startsWith(root))
        return QStringLiteral("The file lies outside the root folder '%1'.").arg(root);
    const QString relative = name.mid(root.size());
    const QString link = links.linkOnTheWay(relative);
    if (!link.isEmpty())
        return zqRootBoundary::linkOnTheWayText(root, relative, link).trimmed();
    if (mayReplace ? replaceFile(renamed, name) : moveToFreeName(renamed, name))
        return QString();
    return errorTextW(static_cast<int>(GetLastError())).toQString();
}

} // namespace

bool zqSetupConsole::keepsItsName(const QString &path)
{
    return isRenamedOrExempt(path);
}

// The name is judged first: a file that keeps its name costs no look at the share.
bool zqSetupConsole::renameSingleExeFile(const QString &path, QString stamp,
                                         const bool &askOnFailure)
{
    if (isRenamedOrExempt(path) || !fileExists(path))
        return true;
    return renameFoundExeFile(path, stamp, askOnFailure);
}

bool zqSetupConsole::renameFoundExeFile(const QString &path, QString stamp,
                                        const bool &askOnFailure)
{
    if (isRenamedOrExempt(path))
        return true;
    if (stamp.isEmpty())
        stamp = stampOfNow();

    if (simulate) {
        const QString newPath = freeRenamedPath(path, stamp);
        log(QStringLiteral("   renameSingleExeFile  %1 => %2 ").arg(path, newPath), false, false);
        recordRename(path, newPath);
        setFileTimes(newPath, nullptr);
        return true;
    }
    QString newPath;
    if (renameToFreeName(path, stamp, &newPath)) {
        recordRename(path, newPath);
        return true;
    }
    // Gone since it was seen: a file that is not there counts as renamed.
    if (GetLastError() == ERROR_FILE_NOT_FOUND)
        return true;
    if (!askOnFailure)
        return false;

    // Taken before the question, whose answer may log over it. A refusal ends the run, whose
    // front end then names the file and the reason.
    const DWORD code = GetLastError();
    bool retry = false;
    releaseHeldWays();
    emit showMessageBox(renameQuestion(path), QStringLiteral("Retry"), QStringLiteral("Abort"),
                        &retry);
    if (retry)
        return wayKeptForRetry(path) && renameSingleExeFile(path, stamp, askOnFailure);
    errorText = refusedRenameText(path, code);
    return false;
}

// The user's workaround may have replaced a folder on the way by a link, and the retry renames by
// path: the way is walked again, and held, before it.
bool zqSetupConsole::wayKeptForRetry(const QString &path)
{
    if (!heldWays || !path.startsWith(heldWays->root()))
        return true;
    const QString relative = path.mid(heldWays->root().size());
    const QString link = heldWays->linkOnTheWay(relative);
    if (link.isEmpty())
        return true;
    errorText = heldWays->wayRefusalText(relative, link);
    return false;
}

void zqSetupConsole::recordRename(const QString &before, const QString &after)
{
    renamedFiles.append(qMakePair(before, after));
}

// The renamed file takes its name back in one step, over the new file, which nothing deletes
// first: a move back that fails leaves the new program under the name rather than none, and says
// so. Every rename of a run lies below its root, and a move back goes nowhere through a link,
// the name itself included, since a link may lead anywhere on the farm.
bool zqSetupConsole::revertRenames(const bool &revert)
{
    deleteClientRestartInfo(false);
    if (!revert)
        return false;

    zqRootBoundary::LinkCheck links(runPaths().root, zqRootBoundary::FolderChanges::none);
    // On a share that tells names apart by case, twins of one program were renamed each under its
    // own name; Windows reaches the first one moved back by every other spelling, and a twin moved
    // over it would take its place. The later ones stay under their new names and are reported.
    // Two renames of one name, spelt alike, go back in their order, the later over the earlier.
    QHash<QString, QString> movedBack; // case-folded name -> as spelt
    const auto mayReplace = [&](const QString &name) {
        const auto spelt = movedBack.constFind(name.toCaseFolded());
        return spelt == movedBack.constEnd() || spelt.value() == name;
    };
    const int count = renamedFiles.size();
    for (int i = 0; i < count; ++i) {
        if (i % 25 == 24)
            log(QStringLiteral("Reverting file (%1/%2)").arg(i).arg(count), false, true);
        const QString &before = renamedFiles.at(i).first;
        const QString &after = renamedFiles.at(i).second;
        if (!fileExistsW(CFixedStringW500(after)))
            continue;
        const QString reason = moveBackRefusal(links, after, before, mayReplace(before));
        if (reason.isEmpty()) {
            movedBack.insert(before.toCaseFolded(), before);
            continue;
        }
        const QString failure =
                QStringLiteral("Error renaming %1 to %2: %3").arg(after, before, reason);
        log(failure, false, true);
        noteRevertFailure(failure);
    }
    // A folder found replaced when it was let go was no hold: the moves there may have gone
    // anywhere.
    links.release();
    if (!links.replacedFolder().isEmpty())
        noteRevertFailure(zqRootBoundary::replacedFolderText(links.root(), links.replacedFolder()));
    return false;
}

// After the reason the run ended for, so that the front end shows both.
void zqSetupConsole::noteRevertFailure(const QString &text)
{
    if (!errorText.isEmpty())
        errorText += QLatin1Char('\n');
    errorText += text;
}

// Renamed away, a file the administrator keeps would be replaced by the package's version or, left
// under its renamed name, deleted by a later clean-up: such files keep their names, as in the
// renaming passes of an update.
bool zqSetupConsole::renameFolderFiles(const QString &root, QString relativeFolder)
{
    // One stamp for the whole folder: its renamed files sort together.
    const QString stamp = stampOfNow();
    relativeFolder = toWindowsSeparators(relativeFolder);
    if (!relativeFolder.endsWith(QLatin1Char('\\')))
        relativeFolder += QLatin1Char('\\');
    CDirectoryLister lister;
    lister.open(root + relativeFolder, false, true, false, false);
    // The listing has seen each file: it is not asked about again before its rename.
    while (lister.next()) {
        const QString relative = relativeFolder + lister.name();
        if (isProtectedEntry(relative, zqListedFor::Copy, reinstallMode) ||
            isProtectedEntry(relative, zqListedFor::Delete, reinstallMode)) {
            continue;
        }
        if (!renameFoundExeFile(lister.fullPath(), stamp, true))
            return false;
    }
    return true;
}

// A sub-folder that cannot be held is left as it is: nothing would keep it from being replaced by a
// link while its files are deleted.
void zqSetupConsole::clearHeldSubFolder(const QString &folder, FolderHoldFindings *findings)
{
    FolderHold hold;
    const FolderHold::Entry entry = hold.take(folder);
    if (entry == FolderHold::Entry::Unknown && findings)
        findings->notePassedOver(hold);
    if (entry != FolderHold::Entry::Folder)
        return;
    clearOldUpdFiles(folder, findings);
    if (!hold.release() && findings)
        findings->noteReplaced(hold.path());
}

// Each sub-folder is held while it is walked, so that it cannot be replaced by a link meanwhile;
// one found replaced after all (a host that does not keep to the hold) goes to findings, as the
// folders of update_backup do.
bool zqSetupConsole::clearOldUpdFiles(QString folder, FolderHoldFindings *findings)
{
    const CTimeValue now(true);
    folder = toWindowsSeparators(folder);
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');

    CDirectoryLister lister;
    lister.open(folder, true, true, false, false);
    while (lister.next()) {
        // A link to a folder may lead out of the root: it is never walked or emptied.
        if (lister.isDir() && lister.isLink())
            continue;
        if (lister.isDir()) {
            if (lister.name() == QLatin1String("update_backup"))
                deleteFolderContents(lister.fullPath(), true, true, -1, nullptr, findings);
            else
                clearHeldSubFolder(folder + lister.name(), findings);
        } else if (lister.fileTime().secondsTo(now) >= renamedFileMaxAgeSeconds &&
                   isOldRenamedName(lister.name())) {
            deleteFile(lister.fullPath());
        }
    }
    return true;
}
