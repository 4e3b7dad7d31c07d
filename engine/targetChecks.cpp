#include "zqSetupConsole.h"

#include "shared/CDirectoryLister.h"
#include "shared/fileOperations.h"
#include "shared/folderCleanup.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"

namespace {

constexpr int recommendedPathLength = 100;

// The root as the run will use it, so that the checks test the folder the run writes into.
QString targetFolder(const QString &root)
{
    QString target = toWindowsSeparators(root);
    if (!target.endsWith(QLatin1Char('\\')))
        target += QLatin1Char('\\');
    return target;
}

// Where the checks look and what a fresh install empties: a rooted or relative root of 240
// characters or more would otherwise reach Windows in a long-path form that it refuses. "\\" is
// what an empty root value gives; its full form would be the current drive.
QString fullTargetFolder(const QString &target)
{
    return target == QLatin1String("\\") ? target : fullPathName(target);
}

// Both sides in their full form, so that "x\..\root\" and a relative package folder are seen
// for what they are.
bool isSetupInside(const QString &packageFolder, const QString &fullTarget)
{
    const QString setupFiles =
            fullPathName(toWindowsSeparators(packageFolder + QStringLiteral("files\\")));
    return setupFiles.startsWith(fullTarget, Qt::CaseInsensitive);
}

bool isNoNetworkPath(const QString &target)
{
    return target.size() < 2 || target.at(1) == QLatin1Char(':');
}

bool hasEntries(const QString &folder)
{
    CDirectoryLister lister;
    lister.open(folder, true, true, false, false);
    return lister.next();
}

// The console announces the access rights as the window does, but leaves them as they are: the
// window's install handler asks before it changes them, and the console has no one to ask.
void prepareFreshInstallFolder(zqSetupConsole &engine, const QString &target,
                               const QString &fullTarget)
{
    engine.log(QStringLiteral(
            "The installer will change the user access rights for the ZQ folder.\n\n"
            "It will enable the 'inherit permissions for subfolders' flag (highly "
            "recommended/required).\n The users that have access will be set to 'EveryOne' and "
            "'Administrators'.\n"));
    if (!hasEntries(fullTarget))
        return;
    engine.log(
            QStringLiteral("Installation folder is not empty.\nSetup will now delete ALL files and "
                           "folders in '") +
            target + QStringLiteral("'!\n(no matter if ZQ files or not)\n"));
    if (engine.simulate) {
        engine.log(QStringLiteral("Simulate: would delete ALL files and folders in '") + target +
                   QLatin1Char('\''));
        return;
    }
    deleteFolderContents(fullTarget, false, true, -1, nullptr);
}

} // namespace

bool zqSetupConsole::checkTarget()
{
    errorText.clear();
    notUpdatedHtml.clear();
    const QString target = targetFolder(root);
    const QString fullTarget = fullTargetFolder(target);

    if (isSetupInside(packageFolder, fullTarget)) {
        log(QStringLiteral("This setup application cannot be placed inside the ZQ root folder! "
                           "Please copy the setup folder into any other folder.\n"));
        return false;
    }
    if (!isUpdate && target.contains(QLatin1Char(' '))) {
        log(QStringLiteral("It is recommended to have no spaces in the path to ZQ!\n\n"
                           "(A plugin or render config could have problems)\n"));
    }
    if (target.size() > recommendedPathLength) {
        log(QStringLiteral(
                "It is recommended that the base path of ZQ has less than 100 characters.\n"));
    }
    if (!dirExists(fullTarget)) {
        log(QStringLiteral("Unable to access directory '") + target + QStringLiteral("' !"));
        return false;
    }
    if (isNoNetworkPath(target)) {
        log(QStringLiteral("'") + target + QStringLiteral("' is not a network path!\n"));
        return false;
    }
    if (isUpdate) {
        if (isInstallation(fullTarget))
            return true;
        log(QStringLiteral("'") + target + QStringLiteral("' is not an Vantoq installation!\n"));
        return false;
    }
    prepareFreshInstallFolder(*this, target, fullTarget);
    return true;
}
