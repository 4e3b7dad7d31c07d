#include "zqSetupConsole.h"

#include "packageListFile.h"
#include "packageListParser.h"
#include "platform/win32.h"
#include "programFolderLookup.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"

namespace {

zqEngineStart::ProgramFolderLookup programFolderLookup = nullptr;

// A program started from a mapped drive names its package by the share, which every machine of
// the farm reaches under that name whatever drive letters it maps. A drive without a share's name
// keeps its own form.
QString networkFormOf(const QString &folder)
{
    const QString local = toWindowsSeparators(folder);
    const QString share = driveShareName(local);
    return share.isEmpty() ? local : share + local.mid(2);
}

QString startFolder(const char *programPath)
{
    const QString folder = zqEngineStart::runningProgramFolder(programPath).toQString();
    if (folder.size() >= 2 && folder.at(1) == QLatin1Char(':'))
        return networkFormOf(folder);
    return folder;
}

} // namespace

zqEngineStart::ProgramFolderLookup zqEngineStart::setProgramFolderLookup(ProgramFolderLookup lookup)
{
    const ProgramFolderLookup previous = programFolderLookup;
    programFolderLookup = lookup;
    return previous;
}

CFixedString250 zqEngineStart::runningProgramFolder(const char *startPath)
{
    return programFolderLookup ? programFolderLookup(startPath) : programFolder(startPath);
}

bool zqSetupConsole::init(const char *programPath)
{
    errorText.clear();
    notUpdatedHtml.clear();
    if (packageFolder.isEmpty()) {
        packageFolder = startFolder(programPath);
        packageFolderIsProgramFolder = true;
    }
    packageFolder = fullPathName(toWindowsSeparators(packageFolder));
    if (!packageFolder.endsWith(QLatin1Char('\\')))
        packageFolder += QLatin1Char('\\');

    if (!readPackageList(programPath))
        return false;
    if (!isInstallation(root))
        readExistingInstallation(getEnv(QStringLiteral("ZQ_ROOT")));
    return true;
}

void zqSetupConsole::readEnvPluginPatterns()
{
    envPluginPatterns.clear();
    const QString path = packageFolder + QStringLiteral("files\\render_apps\\_submitplugins\\"
                                                        "UpdateInfo_envPlugins.txt");
    if (!fileExists(path))
        return;
    QString pattern;
    const bool read = readBoundedLines(path, [this, &pattern](const QByteArray &line) {
        if (envPluginPatternOfLine(line, &pattern))
            envPluginPatterns.append(pattern);
        return true;
    });
    // A file that cannot be read to its end, a line beyond the bound included, is an unreadable
    // one.
    if (!read)
        envPluginPatterns.clear();
}
