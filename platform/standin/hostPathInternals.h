// The stand-in's path mapping as its own file calls reach it: the parts that read text (the share
// map variable and the mount table), kept apart so that they can be checked on text made up for
// the purpose, and what a mapping learned of the disk. Only the stand-in and its Linux-only tests
// include this.
#pragma once

#include "types.h"

#include <string>
#include <vector>

#include <sys/stat.h>

namespace ZqStandin {

// The drive on which the host's own root "/" lies unless the share map names that letter, as under
// Wine: so the full form of a rooted path, and its "\\?\" form, name a drive.
constexpr char hostRootDrive = 'Z';

// One NAME=FOLDER entry of the share map variable: a share on a host folder, a drive letter on a
// host folder, or a drive letter on a share ("Z:=\\server\share"), which maps wherever that share
// does, or a drive letter on a share that Windows remembers without its name ("Z:=\\", all three
// names empty), which maps nowhere.
struct ShareMapEntry
{
    char drive = 0;     // 'A'..'Z' for a drive entry, 0 for a share entry
    std::string server; // of a share entry, or of the share a drive entry names
    std::string share;
    std::string folder; // empty for a drive entry that names a share
};

// Entries in their order; malformed ones and ones with an empty part are left out.
std::vector<ShareMapEntry> parseShareMap(const std::string &value);

// The folder of the first entry for that share (server and share compared without regard to
// case), or empty.
std::string shareFolderFromMap(const std::vector<ShareMapEntry> &entries, const std::string &server,
                               const std::string &share);
// The host folder of the first entry for that drive (either case); for a drive that names a share,
// the folder the map gives that share. Empty when the map has neither.
std::string driveFolderFromMap(const std::vector<ShareMapEntry> &entries, char drive);

// Whether the first entry for that drive names a share; if so, the share's two names (both empty
// for a connection remembered without them).
bool driveShareFromMap(const std::vector<ShareMapEntry> &entries, char drive, std::string *server,
                       std::string *share);

struct MountEntry
{
    std::string source;
    std::string mountPoint;
    std::string type;
};

// The lines of a mount table (/proc/self/mounts format), octal escapes such as \040 undone.
std::vector<MountEntry> parseMountTable(const std::string &text);

// The mount point of the first SMB/CIFS entry whose source is //server/share (either slash,
// without regard to case), or empty.
std::string shareFolderFromMountTable(const std::string &text, const std::string &server,
                                      const std::string &share);

// The full form of a Windows path as GetFullPathNameW gives it, by text alone: '/' become '\',
// repeated separators one, "." and ".." resolved (never above the drive or share), names trimmed
// as Windows trims them, a relative path taken from currentFolder and a rooted one onto its drive.
// On the stand-in the current folder is rooted itself: a rooted path then lies on hostRootDrive,
// unless the share map names that letter. A "\\?\" path is returned as it is; so is an empty one.
std::u16string fullWindowsPath(const std::u16string &path, const std::u16string &currentFolder);

// Whether Windows would refuse a path for its length: without the "\\?\" prefix, a path of
// MAX_PATH (260) characters or more does not reach the file system. The length is taken as
// given; Windows measures the full path after resolving a relative one.
bool exceedsMaxPath(const std::u16string &windowsPath);

// A folder is made only when an unprefixed path leaves room for an 8.3 name inside it: from
// MAX_PATH - 12 (248) characters on, CreateDirectoryW refuses it.
bool exceedsFolderPathLimit(const std::u16string &windowsPath);

// What the mapping learned of the host path it returned, so that the call that asked need not ask
// the host the same question again. Good only for that one call: other programs change the disk.
struct PathFacts
{
    enum State { Unknown, Exists, Missing, FolderMissing };
    // Exists: the returned path itself was looked at without following a link, as linkStatus.
    // Missing: the returned path was not there (ENOENT), nor a name of another case, while its
    // folder was read as a folder (through a link too), so only the last name is missing.
    // FolderMissing: a folder on the way was not there (ENOENT, and no name of another case in
    // the folder above it), so neither is the returned path's own folder.
    State state = Unknown;
    struct stat linkStatus = {};
};

// How the mapping looks at the path. NewName: the caller is about to create the name and to be
// refused if it exists; the kept names of its folder are asked first, so that a name that is not
// there costs one look at its folder instead of a look at the name and one at the folder.
enum class PathLook { AsWritten, NewName };

// The host form of a Windows path, as zqHostPathNarrow gives it, and what the mapping saw of it.
std::string hostPathWithFacts(const WCHAR *windowsPath, DWORD *error, PathFacts *facts,
                              PathLook look = PathLook::AsWritten);

// Before the stand-in removes or renames an entry of a folder whose names the call has not found
// current yet: one look at the folder, which forgets the kept names if another program changed it
// since they were kept. The record takes the folder's time after the change as its own, which
// would otherwise pass a name the other program added for one the kept names hold.
void confirmKeptNames(const std::string &hostPath);

// Tell the path mapping that the stand-in created (or renamed something to) hostPath, or removed
// it, so that its record of that folder's names stays current without reading the folder again.
// A creation is told only of a name the call found missing by the folder's current kept names.
void noteEntryCreated(const std::string &hostPath);
void noteEntryRemoved(const std::string &hostPath);
// A rename: one look at the folder when both names lie in it.
void noteEntryMoved(const std::string &from, const std::string &to);

} // namespace ZqStandin
