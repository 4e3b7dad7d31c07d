#include "zqSetupConsole.h"

#include "copyPhase.h"
#include "linkRefusal.h"
#include "rootBoundary.h"

#include "platform/win32.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"

namespace {

const char windowsSentence[] =
        "This is just a dummy file required for testing write access by the updater";
const char linuxSentence[] = "This is just a dummy file for testing write access by the updater";
const QString windowsFolder = QStringLiteral("bin\\win64");
const QString linuxFolder = QStringLiteral("bin\\lx64");
const QString windowsDummy = windowsFolder + QStringLiteral("\\setupRenameTest.exe");
const QString linuxDummy = linuxFolder + QStringLiteral("\\setupRenameTest");

// The first failure of a step, with the Windows error it left, so that later calls of the same
// step cannot replace the cause the user is shown.
struct StepFailure
{
    bool failed = false;
    DWORD code = ERROR_SUCCESS;

    void note(bool succeeded)
    {
        const DWORD lastCode = GetLastError();
        if (succeeded || failed)
            return;
        failed = true;
        code = lastCode;
    }
};

QString failureText(const QString &file)
{
    return QStringLiteral("Testing write access failed. Upate cancelled.\n\nUnable to "
                          "rename/access file '") +
           file + QStringLiteral("'\n") + lastErrorText().toQString() +
           QStringLiteral("\nPlease try to rename the file yourself to verify write access.\n(If "
                          "write access is only allowed for the admins group, please try to "
                          "execute this app with admin rights)\n");
}

bool isPlainFile(const QString &path)
{
    const zqRootBoundary::PathPart part = zqRootBoundary::pathPartAt(path);
    return part.isFile() && !part.isLink;
}

// A link on the way to a dummy file other than the dummy itself is a program folder that is one.
bool isFolderLink(const QString &link, const QString &dummy)
{
    return !link.isEmpty() && link != dummy;
}

} // namespace

// Programs renamed away behind a link would leave the farm without them, and a link cannot be
// written through: every file of the list must be one that the copy phase writes.
bool zqSetupConsole::testCopyTargetsInsideRoot(const zqRunPaths &paths)
{
    CopyTargetCheck check(paths.root);
    for (const zqFileEntry &entry : qAsConst(copyList)) {
        if (entry.isFolder)
            continue;
        const QString link = check.linkOnTheWay(entry.path, reinstallMode);
        if (!link.isEmpty()) {
            errorText = check.refusalText(entry.path, link);
            return false;
        }
    }
    return true;
}

// A program folder that is a link may lead anywhere on the farm: the test writes nothing through
// it, as the copy copies nothing through it. A dummy file that is a link would be written through
// (in simulate mode it is not renamed first): the test fails on it before it writes anything, and a
// link that takes a dummy's name later is refused by the write. Each program folder is held from
// its first look to the end of the test, so that the writes and renames by path stay in it. The
// dummies are written in the long-path form, so that every root that the copy can fill can be
// tested.
bool zqSetupConsole::testWriteAccess(const QString &root)
{
    zqRootBoundary::LinkCheck windowsWay(root);
    zqRootBoundary::LinkCheck linuxWay(root);
    // A folder found replaced by a link when it is let go may have taken the test's writes.
    const auto ended = [&](bool passed) {
        for (zqRootBoundary::LinkCheck *way : { &windowsWay, &linuxWay }) {
            way->release();
            if (!way->replacedFolder().isEmpty()) {
                errorText = zqRootBoundary::replacedFolderText(root, way->replacedFolder());
                return false;
            }
        }
        return passed;
    };

    // A program folder that cannot be held is no folder to test in, and the renaming would meet it
    // too: the run ends before it changes anything, saying why.
    const auto unheld = [&](zqRootBoundary::LinkCheck &way, const QString &folder,
                            const QString &link) {
        if (!way.isUnheld(link))
            return false;
        errorText = unheldRefusalText(way.wayRefusalText(folder, link));
        return true;
    };

    bool windowsWhole = false;
    const QString windowsFolderLink = windowsWay.holdWay(windowsFolder, &windowsWhole);
    if (unheld(windowsWay, windowsFolder, windowsFolderLink))
        return ended(false);
    if (!windowsFolderLink.isEmpty() || !windowsWhole)
        return true;
    bool linuxWhole = false;
    const QString linuxFolderLink = linuxWay.holdWay(linuxFolder, &linuxWhole);
    if (unheld(linuxWay, linuxFolder, linuxFolderLink))
        return ended(false);
    const QString windowsLink = windowsWay.linkOnTheWay(windowsDummy);
    const QString linuxLink = !linuxFolderLink.isEmpty() ? linuxFolderLink
                              : linuxWhole               ? linuxWay.linkOnTheWay(linuxDummy)
                                                         : QString();
    const QString linkedDummy = windowsLink == windowsDummy ? windowsDummy
                                : linuxLink == linuxDummy   ? linuxDummy
                                                            : QString();
    if (!linkedDummy.isEmpty()) {
        errorText = linkRefusalText(root, linkedDummy, linkedDummy);
        return ended(false);
    }

    const QString windowsFile = toWindowsSeparators(root + windowsDummy);
    if (!fileExists(windowsFile))
        appendLogLineW(windowsFile, CFixedString5000(windowsSentence));
    const bool renamed = renameSingleExeFile(windowsFile, QString(), false);
    const DWORD renameCode = GetLastError();
    appendLogLineW(windowsFile, CFixedString5000(windowsSentence));
    const DWORD writeCode = GetLastError();
    // A dummy file that could not be written shows itself by its absence after the renaming; a
    // link in its place is none.
    if (!renamed || !isPlainFile(windowsFile)) {
        SetLastError(renamed ? writeCode : renameCode);
        errorText = failureText(windowsFile);
        return ended(false);
    }

    const QString linuxFile = toWindowsSeparators(root + linuxDummy);
    if (isFolderLink(linuxLink, linuxDummy))
        return ended(passesUnlessMarkedFailed(root));
    StepFailure linuxStep;
    if (!fileExists(linuxFile))
        linuxStep.note(appendLogLineW(linuxFile, CFixedString5000(linuxSentence)));
    linuxStep.note(renameSingleExeFile(linuxFile, QString(), false));
    linuxStep.note(appendLogLineW(linuxFile, CFixedString5000(linuxSentence)));
    if (linuxStep.failed) {
        SetLastError(linuxStep.code);
        errorText = failureText(linuxFile);
        return ended(false);
    }

    return ended(passesUnlessMarkedFailed(root));
}

bool zqSetupConsole::passesUnlessMarkedFailed(const QString &root)
{
    const QString marker =
            toWindowsSeparators(root + QStringLiteral("bin/win64/setupRenameTest.exe.failed"));
    if (!fileExists(marker))
        return true;
    errorText = failureText(marker);
    return false;
}
