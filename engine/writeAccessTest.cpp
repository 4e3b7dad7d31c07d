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
const QString windowsDummy = QStringLiteral("bin\\win64\\setupRenameTest.exe");
const QString linuxDummy = QStringLiteral("bin\\lx64\\setupRenameTest");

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
// (in simulate mode it is not renamed first): the test fails on it before it writes anything.
// The dummies are written in the long-path form, so that every root that the copy can fill can
// be tested.
bool zqSetupConsole::testWriteAccess(const QString &root)
{
    const QString windowsLink = zqRootBoundary::linkOnTheWay(root, windowsDummy);
    if (!dirExists(toWindowsSeparators(root + QStringLiteral("bin/win64"))) ||
        isFolderLink(windowsLink, windowsDummy)) {
        return true;
    }
    const QString linuxLink = zqRootBoundary::linkOnTheWay(root, linuxDummy);
    const QString linkedDummy = windowsLink == windowsDummy ? windowsDummy
                                : linuxLink == linuxDummy   ? linuxDummy
                                                            : QString();
    if (!linkedDummy.isEmpty()) {
        errorText = linkRefusalText(root, linkedDummy, linkedDummy);
        return false;
    }

    const QString windowsFile = toWindowsSeparators(root + windowsDummy);
    if (!fileExists(windowsFile))
        appendLogLineW(windowsFile, CFixedString5000(windowsSentence));
    const bool renamed = renameSingleExeFile(windowsFile, QString(), false);
    const DWORD renameCode = GetLastError();
    appendLogLineW(windowsFile, CFixedString5000(windowsSentence));
    const DWORD writeCode = GetLastError();
    // A dummy file that could not be written shows itself by its absence after the renaming.
    if (!renamed || !fileExists(windowsFile)) {
        SetLastError(renamed ? writeCode : renameCode);
        errorText = failureText(windowsFile);
        return false;
    }

    const QString linuxFile = toWindowsSeparators(root + linuxDummy);
    if (isFolderLink(linuxLink, linuxDummy))
        return passesUnlessMarkedFailed(root);
    StepFailure linuxStep;
    if (!fileExists(linuxFile))
        linuxStep.note(appendLogLineW(linuxFile, CFixedString5000(linuxSentence)));
    linuxStep.note(renameSingleExeFile(linuxFile, QString(), false));
    linuxStep.note(appendLogLineW(linuxFile, CFixedString5000(linuxSentence)));
    if (linuxStep.failed) {
        SetLastError(linuxStep.code);
        errorText = failureText(linuxFile);
        return false;
    }

    return passesUnlessMarkedFailed(root);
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
