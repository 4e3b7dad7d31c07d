#include "zqSetupConsole.h"

#include "shared/CDirectoryLister.h"
#include "shared/fileOperations.h"
#include "shared/folderCleanup.h"
#include "shared/paths.h"

#include <QStringList>
#include <QVector>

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

// Where the names of a path begin: behind the server and share of a network path, behind a drive
// and its '\', behind the '\' of a rooted path; 0 for a path relative to the current folder.
int namesStart(const QString &path)
{
    const QChar separator = QLatin1Char('\\');
    if (path.startsWith(QStringLiteral("\\\\"))) {
        const int serverEnd = path.indexOf(separator, 2);
        const int shareEnd = serverEnd < 0 ? -1 : path.indexOf(separator, serverEnd + 1);
        return shareEnd < 0 ? path.size() : shareEnd + 1;
    }
    if (path.size() >= 2 && path.at(1) == QLatin1Char(':'))
        return path.size() > 2 && path.at(2) == separator ? 3 : 2;
    return path.startsWith(separator) ? 1 : 0;
}

QString currentFolder()
{
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    QVector<WCHAR> name(int(size) + 1);
    if (size == 0 || GetCurrentDirectoryW(DWORD(name.size()), name.data()) == 0)
        return QString();
    return QString::fromUtf16(reinterpret_cast<const ushort *>(name.constData()));
}

// The path as Windows reads it before it looks for anything: whole from the current folder on,
// without "." names, each ".." taking the name before it away, never the share or the drive.
QString wholePath(const QString &path)
{
    QString whole = path;
    if (namesStart(path) == 0)
        whole = currentFolder() + QLatin1Char('\\') + path;
    const int start = namesStart(whole);
    QStringList names;
    for (const QString &name : whole.mid(start).split(QLatin1Char('\\'), Qt::SkipEmptyParts)) {
        if (name == QLatin1String("..")) {
            if (!names.isEmpty())
                names.removeLast();
        } else if (name != QLatin1String(".")) {
            names.append(name);
        }
    }
    return whole.left(start) + names.join(QLatin1Char('\\'));
}

// The root is the package's files folder, or a folder above it, under any spelling: another
// letter case, a mapped drive for its share, a way through ".." or a link. The folders are
// compared by what they are, not by their names. A root that is no folder is left to the checks
// that refuse it with their own words.
bool holdsSetupFiles(const QString &target, const QString &setupFiles)
{
    FileIdentity root;
    if (!dirExists(target) || !fileIdentity(target, &root))
        return false;
    QString folder = wholePath(setupFiles);
    for (;;) {
        FileIdentity identity;
        if (fileIdentity(folder, &identity) && identity.isSameAs(root))
            return true;
        const QString parent = parentDir(folder);
        if (parent.isEmpty() || parent == folder)
            return false;
        folder = parent;
    }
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
void prepareFreshInstallFolder(zqSetupConsole &engine, const QString &target)
{
    engine.log(QStringLiteral(
            "The installer will change the user access rights for the ZQ folder.\n\n"
            "It will enable the 'inherit permissions for subfolders' flag (highly "
            "recommended/required).\n The users that have access will be set to 'EveryOne' and "
            "'Administrators'.\n"));
    if (!hasEntries(target))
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
    deleteFolderContents(target, false, true, -1, nullptr);
}

} // namespace

bool zqSetupConsole::isSetupInside(const QString &target) const
{
    const QString setupFiles = toWindowsSeparators(packageFolder + QStringLiteral("files\\"));
    return setupFiles.startsWith(target, Qt::CaseInsensitive) ||
           holdsSetupFiles(target, setupFiles);
}

bool zqSetupConsole::checkTarget()
{
    errorText.clear();
    notUpdatedHtml.clear();
    const QString target = targetFolder(root);

    if (isSetupInside(target)) {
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
    if (!dirExists(target)) {
        log(QStringLiteral("Unable to access directory '") + target + QStringLiteral("' !"));
        return false;
    }
    if (isNoNetworkPath(target)) {
        log(QStringLiteral("'") + target + QStringLiteral("' is not a network path!\n"));
        return false;
    }
    if (isUpdate) {
        if (isInstallation(target))
            return true;
        log(QStringLiteral("'") + target + QStringLiteral("' is not an Vantoq installation!\n"));
        return false;
    }
    prepareFreshInstallFolder(*this, target);
    return true;
}
