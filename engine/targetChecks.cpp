#include "zqSetupConsole.h"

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

// The root is the package's files folder, or a folder above it, under a name that even the full
// forms do not share: a mapped drive for its share, a link. The folders are compared by what they
// are. A root that is no folder is left to the checks that refuse it with their own words.
bool holdsSetupFiles(const QString &fullTarget, const QString &setupFiles)
{
    FileIdentity root;
    if (!dirExists(fullTarget) || !fileIdentity(fullTarget, &root))
        return false;
    for (QString folder = setupFiles;;) {
        FileIdentity identity;
        if (fileIdentity(folder, &identity) && identity.isSameAs(root))
            return true;
        const QString parent = parentDir(folder);
        if (parent.isEmpty() || parent == folder)
            return false;
        folder = parent;
    }
}

QString fullSetupFiles(const QString &packageFolder)
{
    return fullPathName(toWindowsSeparators(packageFolder + QStringLiteral("files\\")));
}

// Both sides in their full form, so that "x\..\root\" and a relative package folder are seen
// for what they are.
bool isSetupInsideFolder(const QString &packageFolder, const QString &fullTarget)
{
    const QString setupFiles = fullSetupFiles(packageFolder);
    return setupFiles.startsWith(fullTarget, Qt::CaseInsensitive) ||
           holdsSetupFiles(fullTarget, setupFiles);
}

// The package's folder and its files folder as what they are. One that cannot be looked at is left
// out: the emptying could not tell it from another folder either.
QVector<FileIdentity> setupFolders(const QString &packageFolder)
{
    const QString setupFiles = fullSetupFiles(packageFolder);
    QVector<FileIdentity> folders;
    for (const QString &folder : { setupFiles, parentDir(setupFiles) }) {
        FileIdentity identity;
        if (fileIdentity(folder, &identity))
            folders.append(identity);
    }
    return folders;
}

void logSetupInside(zqSetupConsole &engine)
{
    engine.log(QStringLiteral("This setup application cannot be placed inside the ZQ root folder! "
                              "Please copy the setup folder into any other folder.\n"));
}

// The console announces the access rights as the window does, but leaves them as they are: the
// window's install handler asks before it changes them, and the console has no one to ask. False,
// with the reason logged, when the root could not be held to be emptied, or was found replaced.
bool emptyFreshInstallFolder(zqSetupConsole &engine, const QString &target,
                             CFolderEmptying &emptying)
{
    engine.log(QStringLiteral(
            "The installer will change the user access rights for the ZQ folder.\n\n"
            "It will enable the 'inherit permissions for subfolders' flag (highly "
            "recommended/required).\n The users that have access will be set to 'EveryOne' and "
            "'Administrators'.\n"));
    if (!emptying.foundEntries())
        return true;
    engine.log(
            QStringLiteral("Installation folder is not empty.\nSetup will now delete ALL files and "
                           "folders in '") +
            target + QStringLiteral("'!\n(no matter if ZQ files or not)\n"));
    if (engine.simulate) {
        engine.log(QStringLiteral("Simulate: would delete ALL files and folders in '") + target +
                   QLatin1Char('\''));
        return true;
    }
    if (emptying.carryOut() || emptying.refusal().isEmpty())
        return true;
    engine.log(emptying.refusal());
    return false;
}

} // namespace

bool zqSetupConsole::isSetupInside(const QString &target) const
{
    return isSetupInsideFolder(packageFolder, fullTargetFolder(target));
}

// Walking up from the package cannot meet the root when the package is named through a link
// elsewhere or a share of its own: the folders that the emptying would empty are looked at too.
bool zqSetupConsole::prepareEmptying(const QString &target, CFolderEmptying *emptying) const
{
    return emptying->prepare(target, setupFolders(packageFolder));
}

bool zqSetupConsole::checkTarget()
{
    errorText.clear();
    notUpdatedHtml.clear();
    const QString target = targetFolder(root);
    const QString fullTarget = fullTargetFolder(target);

    if (isSetupInsideFolder(packageFolder, fullTarget)) {
        logSetupInside(*this);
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
    if (!isNetworkPath(target)) {
        log(QStringLiteral("'") + target + QStringLiteral("' is not a network path!\n"));
        return false;
    }
    if (isUpdate) {
        if (isInstallation(fullTarget))
            return true;
        log(QStringLiteral("'") + target + QStringLiteral("' is not an Vantoq installation!\n"));
        return false;
    }
    CFolderEmptying emptying;
    if (!prepareEmptying(fullTarget, &emptying)) {
        logSetupInside(*this);
        return false;
    }
    return emptyFreshInstallFolder(*this, target, emptying);
}
