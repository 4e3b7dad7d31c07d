#include "zqSetupConsole.h"

#include "rootBoundary.h"

#include "platform/win32.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"

namespace {

const char windowsSentence[] =
        "This is just a dummy file required for testing write access by the updater";
const char linuxSentence[] = "This is just a dummy file for testing write access by the updater";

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

} // namespace

// A program folder that is a link may lead anywhere on the farm: the test writes nothing through
// it, as the copy copies nothing through it.
bool zqSetupConsole::testWriteAccess(const QString &root)
{
    if (!dirExists(toWindowsSeparators(root + QStringLiteral("bin/win64"))) ||
        zqRootBoundary::leadsOutsideRoot(root, QStringLiteral("bin\\win64"))) {
        return true;
    }

    const QString windowsFile =
            toWindowsSeparators(root + QStringLiteral("bin/win64/setupRenameTest.exe"));
    if (!fileExists(windowsFile))
        appendLogLine(windowsFile, CFixedString5000(windowsSentence));
    const bool renamed = renameSingleExeFile(windowsFile, QString(), false);
    const DWORD renameCode = GetLastError();
    appendLogLine(windowsFile, CFixedString5000(windowsSentence));
    const DWORD writeCode = GetLastError();
    // A dummy file that could not be written shows itself by its absence after the renaming.
    if (!renamed || !fileExists(windowsFile)) {
        SetLastError(renamed ? writeCode : renameCode);
        errorText = failureText(windowsFile);
        return false;
    }

    const QString linuxFile =
            toWindowsSeparators(root + QStringLiteral("bin/lx64/setupRenameTest"));
    if (zqRootBoundary::leadsOutsideRoot(root, QStringLiteral("bin\\lx64")))
        return passesUnlessMarkedFailed(root);
    StepFailure linuxStep;
    if (!fileExists(linuxFile))
        linuxStep.note(appendLogLine(linuxFile, CFixedString5000(linuxSentence)));
    linuxStep.note(renameSingleExeFile(linuxFile, QString(), false));
    linuxStep.note(appendLogLine(linuxFile, CFixedString5000(linuxSentence)));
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
