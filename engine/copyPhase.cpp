#include "zqSetupConsole.h"

#include "controlScripts.h"
#include "copyPhase.h"
#include "folderNames.h"
#include "linkRefusal.h"
#include "rootBoundary.h"
#include "updateReport.h"

#include "platform/win32.h"
#include "shared/crc32.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/fileRenames.h"
#include "shared/paths.h"
#include "shared/systemLookups.h"

#include <QSet>

namespace {

const QChar separator = QLatin1Char('\\');
const QString pristineMarker = QStringLiteral("zq_original");

constexpr int copyPauseMs = 1;
constexpr int retryPauseMs = 4000;
constexpr int progressEvery = 25;
constexpr int copyErrorLimit = 250;

// A new version is written under this name beside its target and takes the target's place only
// when it is whole, so that a setup killed halfway leaves either the old file or the new one.
const QString temporaryEnding = QStringLiteral(".zqnew");

// Folders whose files users adapt, protected unless a re-install resets them.
const char *const adaptableFolders[] = { "render_apps\\_config",
                                         "render_apps\\_install_paths",
                                         "render_apps\\_prepost_scripts",
                                         "render_apps\\_setenv",
                                         "render_apps\\_submitplugins",
                                         "render_apps\\renderer_prefs",
                                         "render_apps\\scripts",
                                         "sub\\cfg_",
                                         "bin\\dailyexecute",
                                         "plugins\\control_client",
                                         "plugins\\control_job",
                                         "plugins\\project_manager",
                                         "plugins\\submitter_onsubmission",
                                         "plugins\\submitter_scriptedjobs",
                                         "sub_artists\\" };

// Binaries, pictures and documentation are the package's own, however they are placed.
const char *const fixedEndings[] = { ".xlib", ".xdl64", ".dll", ".lib", ".png", ".so", ".dylib" };

bool containsNoCase(const QString &path, const char *text)
{
    return path.contains(QLatin1String(text), Qt::CaseInsensitive);
}

template<size_t count>
bool startsWithAny(const QString &path, const char *const (&starts)[count])
{
    for (const char *start : starts) {
        if (path.startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}

template<size_t count>
bool endsWithAny(const QString &path, const char *const (&endings)[count])
{
    for (const char *ending : endings) {
        if (path.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

// Files that stay protected even in a re-install.
bool isAlwaysProtected(const QString &path)
{
    return containsNoCase(path, "inhouse") || containsNoCase(path, "pythonSearchPaths.pth") ||
           path.startsWith(QLatin1String("sub\\cfg_user")) ||
           path.startsWith(QLatin1String("render_apps\\renderer_plugins"));
}

// Which of the two ways, the installed file's or its pristine copy's, refused a file for link: the
// one that could not hold the folder named, else the installed file's, whose links both share.
const zqRootBoundary::LinkCheck &checkThatRefused(const zqRootBoundary::LinkCheck &links,
                                                  const zqRootBoundary::LinkCheck &twinLinks,
                                                  const QString &link)
{
    return twinLinks.isUnheld(link) ? twinLinks : links;
}

struct FileKind
{
    bool helpPage = false;
    bool customisable = false;
};

FileKind kindOf(const QString &path, bool reinstallMode)
{
    const bool candidate =
            isAlwaysProtected(path) || (!reinstallMode && startsWithAny(path, adaptableFolders));
    FileKind kind;
    kind.helpPage = containsNoCase(path, "In-househelppage.html");
    kind.customisable = candidate && !path.contains(QLatin1String("additional")) &&
                        !path.contains(QLatin1String("readme")) && !endsWithAny(path, fixedEndings);
    return kind;
}

// The help page is never taken as unchanged and gets no pristine copy.
bool keepsPristineCopy(const FileKind &kind)
{
    return kind.customisable && !kind.helpPage;
}

// A file of this kind is kept when it was changed.
bool keepsChangedFile(const FileKind &kind)
{
    return kind.customisable || kind.helpPage;
}

bool isInhouse(const QString &path)
{
    return containsNoCase(path, "_inhouse");
}

QString numberField(int number)
{
    return QStringLiteral("%1").arg(number, 3);
}

QString markIf(bool applies, const char *mark)
{
    return applies ? QLatin1String(mark) : QString();
}

QString copyFailureText(const QString &source, const QString &target, const QString &reason)
{
    return QStringLiteral("Unable to copy file\n '") + source + QStringLiteral("' =>\n '") +
           target + QStringLiteral("' !\n") + reason.left(copyErrorLimit) +
           QStringLiteral(" \n Aborting!");
}

// One step, so that a setup killed at any moment leaves the old file or the new one in place.
QString replaceByTemporary(const QString &temporary, const QString &target)
{
    if (replaceFile(temporary, target))
        return QString();
    const DWORD code = GetLastError();
    return QStringLiteral("Unable to move file; ") +
           errorTextW(static_cast<int>(code)).toQString() + QLatin1Char('.');
}

// A target held for a moment (a virus scanner, a backup) gets the same second chance as a copy.
QString replaceWithRetry(const QString &temporary, const QString &target)
{
    if (replaceByTemporary(temporary, target).isEmpty())
        return QString();
    sleepMs(retryPauseMs);
    return replaceByTemporary(temporary, target);
}

// copyFileWithRetry of a source that a listing may have told of, telling the size of the copy.
QString copyWithRetry(const QString &source, const QString &target, int pauseMs,
                      const ListedFile &listed, qint64 *copied)
{
    if (copyFile(source, target, pauseMs, listed, copied).isEmpty())
        return QString();
    sleepMs(retryPauseMs);
    return copyFile(source, target, pauseMs, listed, copied);
}

// The marker folder beside the file. Split here rather than by parentDir, which reads a path whose
// second character is a separator as a network path.
QString besideTheFile(const QString &path, const QString &marker)
{
    const int nameAt = path.lastIndexOf(separator, path.size() - 2) + 1;
    return path.left(nameAt) + marker + separator + path.mid(nameAt);
}

// sep + marker put in before position; beside the file when the rule found no position, since a
// pristine copy in place of the installed file would make every customised file look unchanged.
QString withMarkerAt(const QString &path, int position, const QString &marker)
{
    if (position < 0)
        return besideTheFile(path, marker);
    return path.left(position) + separator + marker + path.mid(position);
}

// -1 when the path has fewer folders after "render_apps" than the rule counts.
int renderAppsMarkerPosition(const QString &path)
{
    int levels = 1;
    if (path.contains(QLatin1String("\\_setenv"))) {
        levels = 2;
    } else if (path.contains(QLatin1String("\\renderer_plugins")) ||
               path.contains(QLatin1String("\\renderer_prefs"))) {
        const bool perSystem = path.contains(QLatin1String("\\win")) ||
                               path.contains(QLatin1String("\\lx")) ||
                               path.contains(QLatin1String("\\mac"));
        levels = perSystem ? 3 : 2;
    }
    const QLatin1String renderApps("render_apps\\");
    int position = path.indexOf(renderApps) + renderApps.size() - 1;
    for (int level = 0; level < levels && position >= 0; ++level)
        position = path.indexOf(separator, position + 1);
    return position;
}

// -1 when no folder follows the one after "sub".
int configMarkerPosition(const QString &path)
{
    const QLatin1String sub("sub\\");
    return path.indexOf(separator, path.indexOf(sub) + sub.size());
}

// One pass over the copy list. Every method that returns false has set the engine's errorText,
// and the run ends.
class CopyPhase
{
public:
    CopyPhase(zqSetupConsole &engine, const zqRunPaths &paths)
        : m_engine(engine)
        , m_paths(paths)
        , m_total(engine.copyList.size())
        , m_links(paths.root)
        , m_twinLinks(paths.root)
    {}

    bool run()
    {
        for (int i = 0; i < m_total; ++i) {
            ++m_count;
            const zqFileEntry &entry = m_engine.copyList.at(i);
            const bool handled =
                    entry.isFolder ? createListedFolder(entry, i) : bringFile(entry, i);
            if (!handled || !keptToTheRoot())
                return false;
        }
        m_links.release();
        m_twinLinks.release();
        return keptToTheRoot();
    }

private:
    struct FileState
    {
        FileKind kind;
        bool unchanged = false;
        bool pristineCopyFound = false;
        // What the link check saw, in the root as this run found it: the phase changes neither
        // before it decides about them.
        bool installedFileFound = false;
        bool pristineCopyInPlace = false;
        QString folder;
        QString pristineFolder;
        // Every folder of the way there, and held.
        bool folderFound = false;
        bool pristineFolderFound = false;
    };

    // One look at a file of the root: the link that keeps the copy from it (empty when none),
    // whether the file is there, and its folder relative to the root.
    struct Look
    {
        QString link;
        bool fileFound = false;
        QString folder;
        bool folderFound = false;
    };

    bool fail(const QString &text)
    {
        m_engine.errorText = text;
        return false;
    }

    // A folder that the phase held, found a link when it was let go: a host that does not keep to
    // the holds let it be replaced, and what was written there may have gone anywhere.
    bool keptToTheRoot()
    {
        for (const zqRootBoundary::LinkCheck *links : { &m_links, &m_twinLinks }) {
            if (!links->replacedFolder().isEmpty())
                return fail(
                        zqRootBoundary::replacedFolderText(m_paths.root, links->replacedFolder()));
        }
        return true;
    }

    // A folder made by the phase is held from then on. createDir takes a link that someone else
    // made meanwhile for a folder that exists; the hold, which looks at the entry itself, does not.
    bool holdMadeFolder(const QString &path, const QString &relativeFolder,
                        zqRootBoundary::LinkCheck &links)
    {
        const QString link = links.holdWay(relativeFolder);
        return link.isEmpty() || refuseWay(path, links.wayRefusalText(path, link));
    }

    bool createListedFolder(const zqFileEntry &entry, int index)
    {
        m_engine.log(QStringLiteral("     %1/%2 Create %3")
                             .arg(numberField(index + 1), numberField(m_total), entry.path),
                     true, false);
        const QString folder = m_paths.root + entry.path;
        if (folderExists(folder) || m_links.leadsOutsideRoot(entry.path))
            return true;
        if (!createDir(folder)) {
            const DWORD code = GetLastError();
            return fail(QStringLiteral("Unable to create directory\n '") + folder +
                        QStringLiteral("' !\n") + errorTextW(static_cast<int>(code)).toQString() +
                        QStringLiteral("\n Aborting!"));
        }
        if (!folderExists(folder)) {
            const DWORD code = GetLastError();
            return fail(QStringLiteral("Failed to create directory\n '") + folder +
                        QStringLiteral("' !\n") + errorTextW(static_cast<int>(code)).toQString() +
                        QStringLiteral("\n Aborting!"));
        }
        noteMadeFolder(folder);
        return holdMadeFolder(entry.path, entry.path, m_links);
    }

    // The list names its files folder by folder: a folder seen or made once in this phase is not
    // asked about again for each of its files. The phase removes no folder.
    bool folderExists(const QString &folder)
    {
        const QString key = folderKey(folder);
        if (m_knownFolders.contains(key))
            return true;
        if (!dirExists(folder))
            return false;
        m_knownFolders.insert(key);
        return true;
    }

    static QString folderKey(const QString &folder)
    {
        return folder.endsWith(separator) ? folder.left(folder.size() - 1) : folder;
    }

    // A way seen whole is held already. One that was not may have been made since by someone else,
    // as a link too: it is held, and looked at so, whoever made it.
    bool createParentFolder(const QString &path, const QString &relativeFolder, bool wayHeld)
    {
        if (wayHeld)
            return true;
        const QString folder = m_paths.root + parentDir(path);
        if (folderExists(folder))
            return holdMadeFolder(path, relativeFolder, m_links);
        if (!createDir(folder))
            return fail(QStringLiteral("Unable to create directory\n '") + folder +
                        QStringLiteral("' !\n Aborting!"));
        if (!folderExists(folder))
            return fail(QStringLiteral("Failed to create directory\n '") + folder +
                        QStringLiteral("' !\n Aborting!"));
        noteMadeFolder(folder);
        return holdMadeFolder(path, relativeFolder, m_links);
    }

    bool bringFile(const zqFileEntry &entry, int index)
    {
        FileState state;
        state.kind = kindOf(entry.path, m_engine.reinstallMode);
        const QString link = lookAtTheWay(entry.path, &state);
        if (!link.isEmpty())
            return refuseWay(entry.path, wayRefusalText(entry.path, link));
        if (state.folderFound)
            m_knownFolders.insert(folderKey(m_paths.root + state.folder));
        if (!createParentFolder(entry.path, state.folder, state.folderFound))
            return false;
        const QString source = m_paths.packageFiles + entry.path;
        const QString target = m_paths.root + entry.path;

        if (!judgeInstalledFile(entry, source, target, &state))
            return false;
        logProgress(entry.path, index, state);

        if (m_engine.simulate)
            return true;
        const bool kept = isKept(state);
        const bool straight = !kept && writesStraight(entry.path, state);
        noteHandled(entry.path, state);
        if (kept) {
            m_engine.notUpdatedHtml += notUpdatedLine(entry.path);
            deleteFile(temporaryBeside(target));
        } else if (!copyChecked(source, target, entry.crc32, listedSource(entry), straight)) {
            return false;
        }
        // Only once the installed file is the one wanted: a pristine copy refreshed first would
        // make an untouched file that a killed setup left old look customised to the next run.
        if (hasPristineCopy(state) && !refreshPristineCopy(entry.path, source, entry))
            return false;
        return !isControlScript(entry.path) || fillControlScript(target, entry.path);
    }

    // The farm's control scripts that do not know their root leave the installation broken.
    bool fillControlScript(const QString &target, const QString &path)
    {
        const QString reason = fillRootAssignments(target, path, m_paths);
        if (reason.isEmpty())
            return true;
        return fail(QStringLiteral("Unable to fill in the root in the control script\n '") +
                    target + QStringLiteral("' !\n") + reason + QStringLiteral(" \n Aborting!"));
    }

    // The run looked at every file of the list before it changed anything: only a root changed
    // under the running setup gets here, and a file left behind a link, or in a folder that could
    // not be held, is no success to report.
    bool refuseWay(const QString &path, const QString &reason)
    {
        return fail(QStringLiteral("Unable to write file\n '") + m_paths.root + path +
                    QStringLiteral("' !\n") + reason + QStringLiteral(" Aborting!"));
    }

    QString wayRefusalText(const QString &path, const QString &link) const
    {
        return checkThatRefused(m_links, m_twinLinks, link).wayRefusalText(path, link);
    }

    // The way CopyTargetCheck checks, keeping what the looks found of the file and its pristine
    // copy.
    QString lookAtTheWay(const QString &path, FileState *state)
    {
        const Look installed = lookAt(path, m_links);
        state->installedFileFound = installed.fileFound;
        state->folder = installed.folder;
        state->folderFound = installed.folderFound;
        if (!installed.link.isEmpty() || !keepsPristineCopy(state->kind))
            return installed.link;
        const Look pristine = lookAt(pristineCopyPath(path, pristineMarker), m_twinLinks);
        state->pristineCopyInPlace = pristine.fileFound;
        state->pristineFolder = pristine.folder;
        state->pristineFolderFound = pristine.folderFound;
        return pristine.link;
    }

    // The link check of LinkCheck, with the file itself asked only here. The folders on the way are
    // held by links while the phase works in them, and asked again once it has left them; the
    // files of a folder and their pristine copies, which lie elsewhere, have a way each held.
    Look lookAt(const QString &path, zqRootBoundary::LinkCheck &links)
    {
        Look look;
        QStringList parts = toWindowsSeparators(path).split(separator, Qt::SkipEmptyParts);
        if (parts.isEmpty())
            return look;
        const QString name = parts.takeLast();
        look.folder = parts.join(separator);
        if (!look.folder.isEmpty()) {
            look.link = links.holdWay(look.folder, &look.folderFound);
            if (!look.link.isEmpty())
                return look;
        }
        const QString way = look.folder.isEmpty() ? name : look.folder + separator + name;
        if (zqRootBoundary::climbsUp(name)) {
            look.link = way;
            return look;
        }
        const zqFolderNames::Entry known = knownEntry(m_paths.root + way);
        if (known != zqFolderNames::Entry::Unknown) {
            look.fileFound = known == zqFolderNames::Entry::File;
            return look;
        }
        const zqRootBoundary::PathPart file = zqRootBoundary::pathPartAt(m_paths.root + way);
        if (file.isLink)
            look.link = way;
        look.fileFound = file.attributes != INVALID_FILE_ATTRIBUTES && !file.isFolder();
        return look;
    }

    static bool hasPristineCopy(const FileState &state) { return keepsPristineCopy(state.kind); }

    // What the package check's listing told of the entry's package file; none when it could not.
    ListedFile listedSource(const zqFileEntry &entry) const
    {
        return m_engine.listedPackageFiles.value(entry.path);
    }

    // Judged on the installed file and the pristine copy as this run found them.
    bool judgeInstalledFile(const zqFileEntry &entry, const QString &source, const QString &target,
                            FileState *state)
    {
        const QString &path = entry.path;
        if (state->kind.helpPage)
            return true;
        if (!state->kind.customisable) {
            state->unchanged = !isInhouse(path);
            return true;
        }
        return comparePristineCopy(entry, source, target, state) &&
               createPristineFolder(path, state->pristineFolder, state->pristineFolderFound);
    }

    // A file without a pristine copy counts as unchanged, so that the first update after the
    // pristine copies came in still brings every file, except the in-house ones.
    bool comparePristineCopy(const zqFileEntry &entry, const QString &source, const QString &target,
                             FileState *state)
    {
        const QString &path = entry.path;
        QString twin = m_paths.root + pristineCopyPath(path, pristineMarker);
        const bool twinFound = findPristineCopyToCompare(&twin, source, state->pristineCopyInPlace);
        if (!twinFound || !state->installedFileFound) {
            state->unchanged = !isInhouse(path);
            state->pristineCopyFound = twinFound;
            return true;
        }
        state->pristineCopyFound = true;
        quint32 installedCrc = 0;
        quint32 pristineCrc = 0;
        if (!readChecksum(target, &installedCrc) || !readChecksum(twin, &pristineCrc))
            return false;
        state->unchanged =
                installedCrc == pristineCrc || isPackageVersion(installedCrc, entry, source);
        return true;
    }

    // A setup killed after it brought a file and before it refreshed the file's pristine copy left
    // the package's version beside an old pristine copy: that file is no user's. Asked only where
    // the two differ; the package file is read only where the list gives no checksum.
    bool isPackageVersion(quint32 installedCrc, const zqFileEntry &entry, const QString &source)
    {
        if (entry.crc32 != 0)
            return installedCrc == static_cast<quint32>(entry.crc32);
        quint32 packageCrc = 0;
        return fileCrc32(source, &packageCrc) && packageCrc == installedCrc;
    }

    // A pristine copy is only ever written beside its place and moved into it whole, so one that
    // is missing while a new version lies beside it was being written when a setup was killed:
    // the new version stands in for it when it is this package's version whole, as the killed
    // run would have left it, and otherwise counts as no pristine copy at all, since judged
    // against a part of a file an untouched file would look customised and never be updated.
    static bool findPristineCopyToCompare(QString *twin, const QString &source, bool inPlace)
    {
        if (inPlace)
            return true;
        const QString replacement = temporaryBeside(*twin);
        if (!fileExists(replacement) || !haveEqualChecksums(replacement, source))
            return false;
        *twin = replacement;
        return true;
    }

    // A file that cannot be read is taken as unequal.
    static bool haveEqualChecksums(const QString &file, const QString &other)
    {
        quint32 fileCrc = 0;
        quint32 otherCrc = 0;
        return fileCrc32(file, &fileCrc) && fileCrc32(other, &otherCrc) && fileCrc == otherCrc;
    }

    // A file that cannot be compared cannot be judged: going on would either overwrite a
    // customised file or leave a stale one without telling anyone.
    bool readChecksum(const QString &file, quint32 *crc)
    {
        if (fileCrc32(file, crc))
            return true;
        return fail(QStringLiteral("Unable to open file\n '") + file +
                    QStringLiteral("'!\n Aborting!"));
    }

    // Made in simulate mode too, as the copy would need it.
    bool createPristineFolder(const QString &path, const QString &relativeFolder, bool wayHeld)
    {
        const QString twinPath = pristineCopyPath(path, pristineMarker);
        const QString twinFolder = m_paths.root + parentDir(twinPath);
        if (wayHeld) {
            m_knownFolders.insert(folderKey(twinFolder));
            return true;
        }
        if (folderExists(twinFolder))
            return holdMadeFolder(twinPath, relativeFolder, m_twinLinks);
        if (createDir(twinFolder)) {
            m_knownFolders.insert(folderKey(twinFolder));
            noteMadeFolder(twinFolder);
            return holdMadeFolder(twinPath, relativeFolder, m_twinLinks);
        }
        const DWORD code = GetLastError();
        return fail(QStringLiteral("Unable to create directory '") + twinFolder +
                    QStringLiteral("' !\n") + errorTextW(static_cast<int>(code)).toQString() +
                    QStringLiteral("\n Aborting!"));
    }

    // Refreshed whether the installed file was kept or not, so that the next update compares
    // against this package's version. The first one too goes beside its place first: a part of it
    // left by a kill in its place would make the untouched file look customised to every later run.
    // It is checked as the installed copy is: a package file changed since that copy would leave
    // other bytes here, and the next update would take the untouched file for customised and
    // never update it again.
    bool refreshPristineCopy(const QString &path, const QString &source, const zqFileEntry &entry)
    {
        const QString twinPath = m_paths.root + pristineCopyPath(path, pristineMarker);
        return copyChecked(source, twinPath, entry.crc32, listedSource(entry), false);
    }

    void logProgress(const QString &path, int index, const FileState &state)
    {
        if (m_count % progressEvery != 0)
            return;
        m_engine.log(QStringLiteral("     %1/%2 Copy %3  (%4 %5 %6)")
                             .arg(numberField(index + 1), numberField(m_total), path,
                                  markIf(state.kind.customisable, "DontOverwriteIfChanged"),
                                  markIf(state.kind.helpPage, "doNotOverwrite"),
                                  markIf(state.unchanged, "IsOriginal")),
                     true, false);
    }

    static bool isKept(const FileState &state)
    {
        return keepsChangedFile(state.kind) && !state.unchanged && state.installedFileFound;
    }

    // Neither the file nor a new version of it that a killed run left beside it, which a copy
    // written in place would leave behind.
    bool isAbsent(const QString &file, const FileState &state)
    {
        if (state.installedFileFound)
            return false;
        const QString temporary = temporaryBeside(file);
        const zqFolderNames::Entry known = knownEntry(temporary);
        if (known != zqFolderNames::Entry::Unknown)
            return known != zqFolderNames::Entry::File;
        return !fileExists(temporary);
    }

    // What is known of a path in the root without a look of its own (on a share, each look is a
    // round trip). A folder this phase made held nothing then and holds since only what the phase
    // wrote into it; a folder it found is listed once, and answers for the names the phase has
    // not handled since.
    zqFolderNames::Entry knownEntry(const QString &path)
    {
        if (m_handledNames.contains(path.toCaseFolded()))
            return zqFolderNames::Entry::Unknown;
        const QString folder = folderKey(parentDir(path));
        if (m_madeFolders.contains(folder))
            return zqFolderNames::Entry::Absent;
        if (!m_knownFolders.contains(folder))
            return zqFolderNames::Entry::Unknown;
        return m_listings.of(folder).entry(path.mid(path.lastIndexOf(separator) + 1));
    }

    void noteMadeFolder(const QString &folder) { m_madeFolders.insert(folderKey(folder)); }

    // Every name the handling of a listed file may write: itself, its pristine copy and the new
    // versions of both.
    void noteHandled(const QString &path, const FileState &state)
    {
        const QString target = m_paths.root + path;
        m_handledNames.insert(target.toCaseFolded());
        m_handledNames.insert(temporaryBeside(target).toCaseFolded());
        if (!keepsPristineCopy(state.kind))
            return;
        const QString twin = m_paths.root + pristineCopyPath(path, pristineMarker);
        m_handledNames.insert(twin.toCaseFolded());
        m_handledNames.insert(temporaryBeside(twin).toCaseFolded());
    }

    // A copy written in place and cut short by a kill is overwritten by the next run only where
    // that run finds nothing to protect: no target yet, no pristine copy to compare it with, and
    // neither the help page nor an in-house file, which a present file keeps.
    bool writesStraight(const QString &path, const FileState &state)
    {
        return !state.kind.helpPage && !isInhouse(path) && !state.pristineCopyFound &&
               isAbsent(m_paths.root + path, state);
    }

    // The checksum is taken before the copy takes the installed file's place, so that a corrupt
    // copy never replaces it (one written straight had no file to replace and goes again); the
    // texts name the target, which is what the user knows.
    bool copyChecked(const QString &source, const QString &target, int expectedCrc,
                     const ListedFile &listed, bool straight)
    {
        const QString written = straight ? target : temporaryBeside(target);
        qint64 copied = 0;
        QString reason = copyWithRetry(source, written, copyPauseMs, listed, &copied);
        if (!reason.isEmpty())
            return fail(copyFailureText(source, target, reason));
        // The copy read back for its check is put in place through the same handle where it
        // may be: on a share every further open is one more round trip.
        zqFileOperations::ReadBackCopy readBack;
        quint32 crc = 0;
        if (expectedCrc != 0 && (!readBack.open(written) || !readBack.crc32(copied, &crc) ||
                                 crc != static_cast<quint32>(expectedCrc))) {
            readBack.close();
            deleteFile(written);
            return fail(QStringLiteral("Wrong CRC checksum for file\n '") + target +
                        QStringLiteral("' !\n File is corrupt, please re-download and/or "
                                       "reextract install package. \n Aborting!"));
        }
        if (straight || (expectedCrc != 0 && readBack.replace(target)))
            return true;
        readBack.close();
        reason = replaceByNewVersion(written, target);
        if (!reason.isEmpty())
            return fail(copyFailureText(source, target, reason));
        return true;
    }

    zqSetupConsole &m_engine;
    const zqRunPaths &m_paths;
    const int m_total;
    int m_count = 0;
    // The ways of the installed files and of their pristine copies.
    zqRootBoundary::LinkCheck m_links;
    zqRootBoundary::LinkCheck m_twinLinks;
    QSet<QString> m_knownFolders;
    // The folders this phase made, the listings of those it found, and the names in the root that
    // the files it handled may have written (case-folded, as Windows compares names).
    QSet<QString> m_madeFolders;
    zqFolderListings m_listings;
    QSet<QString> m_handledNames;
};

} // namespace

bool isProtectedEntry(const QString &path, zqListedFor list, bool reinstallMode)
{
    if (list == zqListedFor::Delete)
        return isInhouse(path);
    return keepsChangedFile(kindOf(path, reinstallMode));
}

QString pristineCopyPath(const QString &path, const QString &marker)
{
    if (path.contains(QLatin1String("render_apps\\")))
        return withMarkerAt(path, renderAppsMarkerPosition(path), marker);
    if (path.contains(QLatin1String("sub\\cfg_")))
        return withMarkerAt(path, configMarkerPosition(path), marker);
    const QLatin1String plugins("plugins\\");
    if (path.startsWith(plugins))
        return withMarkerAt(path, plugins.size() - 1, QLatin1Char('_') + marker);
    return besideTheFile(path, marker);
}

QString temporaryBeside(const QString &target)
{
    return target + temporaryEnding;
}

QString replaceByNewVersion(const QString &temporary, const QString &target)
{
    const QString reason = replaceWithRetry(temporary, target);
    if (!reason.isEmpty())
        deleteFile(temporary);
    return reason;
}

// The check only reads: a folder seen missing stays missing while it runs.
CopyTargetCheck::CopyTargetCheck(const QString &root)
    : m_links(root, zqRootBoundary::FolderChanges::none)
    , m_twinLinks(root, zqRootBoundary::FolderChanges::none)
{}

// A link in the root may lead anywhere on the farm: a file that is one, or lies behind one, is not
// the installation's to write, and neither is a pristine copy behind one.
QString CopyTargetCheck::linkOnTheWay(const QString &path, bool reinstallMode)
{
    const QString link = linkOnTheWayTo(path, m_links);
    if (!link.isEmpty() || !keepsPristineCopy(kindOf(path, reinstallMode)))
        return link;
    return linkOnTheWayTo(pristineCopyPath(path, pristineMarker), m_twinLinks);
}

QString CopyTargetCheck::refusalText(const QString &path, const QString &link) const
{
    const zqRootBoundary::LinkCheck &links = checkThatRefused(m_links, m_twinLinks, link);
    if (!links.isUnheld(link))
        return linkRefusalText(links.root(), path, link);
    return unheldRefusalText(links.wayRefusalText(path, link));
}

QString CopyTargetCheck::linkOnTheWayTo(const QString &path, zqRootBoundary::LinkCheck &links)
{
    QStringList parts = toWindowsSeparators(path).split(separator, Qt::SkipEmptyParts);
    const QString name = parts.isEmpty() ? QString() : parts.takeLast();
    if (!parts.isEmpty() && !zqRootBoundary::climbsUp(name)) {
        const QString folder = parts.join(separator);
        bool whole = false;
        const QString link = links.holdWay(folder, &whole);
        if (!link.isEmpty())
            return link;
        if (whole) {
            const zqFolderNames &listing = m_listings.of(links.root() + folder);
            if (listing.entry(name) != zqFolderNames::Entry::Unknown)
                return QString();
        }
    }
    // The walk asks no folder again that it holds or saw missing.
    return links.linkOnTheWay(path);
}

QString copyFileWithRetry(const QString &source, const QString &target, int pauseMs)
{
    qint64 copied = 0;
    return copyWithRetry(source, target, pauseMs, ListedFile(), &copied);
}

bool zqSetupConsole::copyNewFiles(const zqRunPaths &paths)
{
    log(QStringLiteral("Copying new files..."), false, true);
    return CopyPhase(*this, paths).run();
}
