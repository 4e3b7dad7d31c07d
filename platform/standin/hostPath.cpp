#include "types.h"

#include "hostPathInternals.h"
#include "platform/hostPath.h"
#include "text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace ZqStandin {

namespace {

std::vector<std::string> split(const std::string &text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

bool sameNameNoCase(const std::string &a, const std::string &b)
{
    return foldedForComparison(a) == foldedForComparison(b);
}

std::string withSeparator(std::string text, char from, char to)
{
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

void dropTrailing(std::string *text, char separator)
{
    while (text->size() > 1 && text->back() == separator)
        text->pop_back();
}

// "X:" gives 'X'; anything else 0.
char driveLetter(const std::string &name)
{
    if (name.size() != 2 || name[1] != ':')
        return 0;
    const char letter = name[0];
    if (letter >= 'a' && letter <= 'z')
        return static_cast<char>(letter - 0x20);
    return (letter >= 'A' && letter <= 'Z') ? letter : 0;
}

// "\\server\share" (separators already turned to '\') into its two names.
bool splitShareName(const std::string &name, std::string *server, std::string *share)
{
    if (name.compare(0, 2, "\\\\") != 0)
        return false;
    const std::vector<std::string> parts = split(name.substr(2), '\\');
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty())
        return false;
    *server = parts[0];
    *share = parts[1];
    return true;
}

// A drive's value that begins with two separators names a share, not a host folder.
bool takeDriveShare(ShareMapEntry *entry)
{
    std::string value = withSeparator(entry->folder, '/', '\\');
    if (value.compare(0, 2, "\\\\") != 0)
        return true;
    dropTrailing(&value, '\\');
    entry->folder.clear();
    return splitShareName(value, &entry->server, &entry->share);
}

// "Z:=\\" (or "Z:=//"): a connection remembered without the share's name.
bool isNamelessConnection(const std::string &value)
{
    return value == "\\\\" || value == "//";
}

bool parseShareMapEntry(const std::string &text, ShareMapEntry *entry)
{
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return false;
    std::string name = withSeparator(text.substr(0, equals), '/', '\\');
    entry->folder = text.substr(equals + 1);
    dropTrailing(&name, '\\');
    if (driveLetter(name) && isNamelessConnection(entry->folder)) {
        entry->drive = driveLetter(name);
        entry->folder.clear();
        return true;
    }
    dropTrailing(&entry->folder, '/');
    if (name.empty() || entry->folder.empty())
        return false;
    entry->drive = driveLetter(name);
    if (entry->drive)
        return takeDriveShare(entry);
    return splitShareName(name, &entry->server, &entry->share);
}

int octalDigit(char c)
{
    return (c >= '0' && c <= '7') ? c - '0' : -1;
}

// The kernel writes space, tab, newline and backslash in mount fields as \ooo.
std::string unescapeMountField(const std::string &field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octalDigit(field[i + 1]) >= 0 &&
            octalDigit(field[i + 2]) >= 0 && octalDigit(field[i + 3]) >= 0) {
            const int value = octalDigit(field[i + 1]) * 64 + octalDigit(field[i + 2]) * 8 +
                              octalDigit(field[i + 3]);
            out.push_back(static_cast<char>(value));
            i += 3;
        } else {
            out.push_back(field[i]);
        }
    }
    return out;
}

std::vector<std::string> fields(const std::string &line)
{
    std::vector<std::string> result;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start)
            result.push_back(line.substr(start, i - start));
    }
    return result;
}

bool isSmbType(const std::string &type)
{
    return type == "cifs" || type == "smb3" || type == "smbfs";
}

std::string readWholeFile(const char *path)
{
    std::string text;
    FILE *file = std::fopen(path, "r");
    if (!file)
        return text;
    char chunk[4096];
    size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        text.append(chunk, count);
    std::fclose(file);
    return text;
}

std::string shareMapValue()
{
    const char *value = std::getenv(zqShareMapVariable);
    return value ? value : "";
}

// Parsing the map for every call cost more than the file system work of a small file; the text is
// still read every time, since tests change the variable while the program runs.
using ShareMap = std::shared_ptr<const std::vector<ShareMapEntry>>;

ShareMap currentShareMap()
{
    static std::mutex mutex;
    static std::string parsedText;
    static ShareMap parsed = std::make_shared<const std::vector<ShareMapEntry>>();
    const std::string text = shareMapValue();
    std::lock_guard<std::mutex> lock(mutex);
    if (text != parsedText) {
        parsed = std::make_shared<const std::vector<ShareMapEntry>>(parseShareMap(text));
        parsedText = text;
    }
    return parsed;
}

// A Windows path cut into where it starts on the host and the components below that.
struct PathStart
{
    std::string base; // host folder; empty for a path relative to the current folder
    std::vector<std::string> components;
    DWORD error = ERROR_SUCCESS;
};

std::u16string withSeparator16(std::u16string text)
{
    std::replace(text.begin(), text.end(), u'/', u'\\');
    return text;
}

bool hasLongPrefix(const std::u16string &path)
{
    return path.compare(0, 4, u"\\\\?\\") == 0 || path.compare(0, 4, u"\\\\.\\") == 0;
}

bool isAsciiLetter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Behind "\\?\" Windows takes the rest as it stands: only "X:\" and "UNC\" name a file there;
// a rooted or relative rest such as "\\?\\tmp\x" is refused.
bool isValidLongForm(const std::u16string &path)
{
    const std::u16string rest = path.substr(4);
    if (rest.size() >= 3 && isAsciiLetter(rest[0]) && rest[1] == u':' && rest[2] == u'\\')
        return true;
    return rest.size() >= 4 && (rest[0] == u'U' || rest[0] == u'u') &&
           (rest[1] == u'N' || rest[1] == u'n') && (rest[2] == u'C' || rest[2] == u'c') &&
           rest[3] == u'\\';
}

std::u16string withoutLongPrefix(std::u16string path)
{
    for (const char16_t *prefix : { u"\\\\?\\", u"\\\\.\\" }) {
        if (path.compare(0, 4, prefix) != 0)
            continue;
        const std::u16string rest = path.substr(4);
        const bool unc = rest.size() >= 4 && (rest[0] == u'U' || rest[0] == u'u') &&
                         (rest[1] == u'N' || rest[1] == u'n') &&
                         (rest[2] == u'C' || rest[2] == u'c') && rest[3] == u'\\';
        return unc ? u"\\\\" + rest.substr(4) : rest;
    }
    return path;
}

std::vector<std::string> componentsOf(const std::string &rest)
{
    std::vector<std::string> components;
    for (const std::string &part : split(rest, '\\')) {
        if (!part.empty())
            components.push_back(part);
    }
    return components;
}

// The host folder of a share: its entry in the map, else its mount.
std::string shareFolder(const std::vector<ShareMapEntry> &entries, const std::string &server,
                        const std::string &share)
{
    const std::string folder = shareFolderFromMap(entries, server, share);
    if (!folder.empty())
        return folder;
    return shareFolderFromMountTable(readWholeFile("/proc/self/mounts"), server, share);
}

void startAtShare(const std::string &path, PathStart *start)
{
    const std::vector<std::string> parts = split(path.substr(2), '\\');
    if (parts.size() < 2 || parts[0].empty() || parts[1].empty()) {
        start->error = ERROR_BAD_NETPATH;
        return;
    }
    start->base = shareFolder(*currentShareMap(), parts[0], parts[1]);
    if (start->base.empty()) {
        start->error = ERROR_BAD_NETPATH;
        return;
    }
    const size_t restAt = 2 + parts[0].size() + 1 + parts[1].size();
    start->components = componentsOf(path.substr(std::min(restAt, path.size())));
}

// A drive on a share that maps nowhere fails as the share does, like a mapped drive whose server
// is gone.
void startAtDrive(const std::string &path, PathStart *start)
{
    const char drive = driveLetter(path.substr(0, 2));
    const ShareMap map = currentShareMap();
    const std::vector<ShareMapEntry> &entries = *map;
    std::string server;
    std::string share;
    if (driveShareFromMap(entries, drive, &server, &share)) {
        start->base = server.empty() ? std::string() : shareFolder(entries, server, share);
        start->error = start->base.empty() ? ERROR_BAD_NETPATH : ERROR_SUCCESS;
    } else {
        start->base = driveFolderFromMap(entries, drive);
        if (start->base.empty() && drive == hostRootDrive)
            start->base = "/";
        start->error = start->base.empty() ? ERROR_PATH_NOT_FOUND : ERROR_SUCCESS;
    }
    if (start->error == ERROR_SUCCESS)
        start->components = componentsOf(path.substr(2));
}

PathStart startOf(const std::string &path)
{
    PathStart start;
    if (path.compare(0, 2, "\\\\") == 0) {
        startAtShare(path, &start);
    } else if (driveLetter(path.substr(0, 2))) {
        startAtDrive(path, &start);
    } else if (!path.empty() && path[0] == '\\') {
        start.base = "/";
        start.components = componentsOf(path);
    } else if (path.empty()) {
        start.error = ERROR_PATH_NOT_FOUND;
    } else {
        start.components = componentsOf(path);
    }
    return start;
}

// "." and ".." resolved on the text as Windows does, never above where the path starts; only a
// relative path keeps leading "..", which the host resolves from the current folder as Windows
// would.
std::vector<std::string> resolveDots(const std::vector<std::string> &components, bool relative)
{
    std::vector<std::string> resolved;
    for (const std::string &component : components) {
        if (component == ".")
            continue;
        if (component != "..") {
            resolved.push_back(component);
        } else if (!resolved.empty() && resolved.back() != "..") {
            resolved.pop_back();
        } else if (relative) {
            resolved.push_back(component);
        }
    }
    return resolved;
}

bool isDotComponent(const std::string &component)
{
    return component == "." || component == "..";
}

// As Windows reads a path without the "\\?\" prefix: a folder name loses one trailing dot, the
// last name (unless a separator follows it) every trailing dot and blank, so "sub." and "sub "
// name "sub". A name that would be left empty goes.
void trimComponentEnds(std::vector<std::string> *components, bool endsWithSeparator)
{
    for (size_t i = 0; i < components->size(); ++i) {
        std::string &component = (*components)[i];
        if (isDotComponent(component))
            continue;
        const bool last = i + 1 == components->size() && !endsWithSeparator;
        if (last) {
            while (!component.empty() && (component.back() == '.' || component.back() == ' '))
                component.pop_back();
        } else if (component.back() == '.') {
            component.pop_back();
        }
    }
    components->erase(std::remove(components->begin(), components->end(), std::string()),
                      components->end());
}

std::string joined(const std::string &folder, const std::string &name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// The names of one folder by their case-folded form, as they were when the folder last had the
// modification time kept with them. Reading and folding a whole folder for every name that does
// not exist as written would make creating N files in one folder cost N squared; the stand-in's
// own creations add their names here (noteEntryCreated), so only changes by other programs make a
// folder be read again.
struct FolderNames
{
    dev_t device = 0;
    ino_t inode = 0;
    struct timespec modified = {};
    bool complete = false; // the folder could be read: a name missing here is missing there
    // Every spelling of a folded name, the smallest byte-wise first: on a host that tells names
    // apart by case, the name stays reachable by its other spellings when one of them goes.
    std::unordered_map<std::u32string, std::vector<std::string>> byFoldedName;
};

std::mutex folderNamesMutex;
std::unordered_map<std::string, FolderNames> folderNamesCache;
constexpr size_t folderNamesCacheLimit = 64;

bool sameFolderVersion(const FolderNames &names, const struct stat &status)
{
    return names.device == status.st_dev && names.inode == status.st_ino &&
           names.modified.tv_sec == status.st_mtim.tv_sec &&
           names.modified.tv_nsec == status.st_mtim.tv_nsec;
}

void keepVersion(FolderNames *names, const struct stat &status)
{
    names->device = status.st_dev;
    names->inode = status.st_ino;
    names->modified = status.st_mtim;
}

// When several names fold alike, the smallest byte-wise wins, so the answer does not depend on
// the order the folder lists them in.
void addName(FolderNames *names, const std::string &name)
{
    std::vector<std::string> &spellings = names->byFoldedName[foldedForComparison(name)];
    const auto at = std::lower_bound(spellings.begin(), spellings.end(), name);
    if (at == spellings.end() || *at != name)
        spellings.insert(at, name);
}

void readFolderNames(const std::string &folder, const struct stat &status, FolderNames *names)
{
    names->byFoldedName.clear();
    keepVersion(names, status);
    DIR *directory = opendir(folder.c_str());
    if (!directory)
        return;
    errno = 0;
    while (const dirent *entry = readdir(directory)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            addName(names, name);
    }
    names->complete = errno == 0;
    closedir(directory);
}

std::string folderKey(const std::string &folder)
{
    return folder.empty() ? std::string(".") : folder;
}

// known: the folder's status as just read without following a link, or null. A folder that is a
// link is read again through it.
FolderNames *currentFolderNames(const std::string &folder, bool forceRead, const struct stat *known)
{
    struct stat status;
    if (known && S_ISDIR(known->st_mode))
        status = *known;
    else if (stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return nullptr;
    if (folderNamesCache.size() >= folderNamesCacheLimit && !folderNamesCache.count(folder))
        folderNamesCache.clear();
    FolderNames &names = folderNamesCache[folder];
    if (forceRead || !sameFolderVersion(names, status))
        readFolderNames(folder, status, &names);
    return &names;
}

// The entry of folder that matches name without regard to case, or empty; found gets its status,
// read without following a link. listed tells whether folder was a folder whose names were read.
std::string caselessEntry(const std::string &folderPath, const std::string &name,
                          const struct stat *knownFolder, struct stat *foundStatus, bool *listed)
{
    const std::string folder = folderKey(folderPath);
    const std::u32string wanted = foldedForComparison(name);
    std::lock_guard<std::mutex> lock(folderNamesMutex);
    *listed = false;
    for (bool forceRead : { false, true }) {
        const FolderNames *names =
                currentFolderNames(folder, forceRead, forceRead ? nullptr : knownFolder);
        if (!names)
            return std::string();
        *listed = true;
        const auto found = names->byFoldedName.find(wanted);
        if (found == names->byFoldedName.end())
            return std::string();
        // A kept name that is gone was removed behind the cache's back: read the folder again.
        const std::string &kept = found->second.front();
        if (lstat(joined(folderPath, kept).c_str(), foundStatus) == 0)
            return kept;
    }
    return std::string();
}

void noteExisting(PathFacts *facts, const struct stat &linkStatus)
{
    facts->state = PathFacts::Exists;
    facts->linkStatus = linkStatus;
}

// The status a walk just read of an entry, kept as the next name's folder when it is one.
const struct stat *lastStatus(struct stat *kept, const struct stat &status)
{
    if (!S_ISDIR(status.st_mode))
        return nullptr;
    *kept = status;
    return kept;
}

// Whether a folder on the way is missing by the kept names of the folder above it, as written and
// still current: then one look at that folder answers for the whole path, however deep, where the
// walk would look at every folder down to it.
bool folderMissingByKeptNames(const std::string &base, const std::vector<std::string> &components)
{
    std::lock_guard<std::mutex> lock(folderNamesMutex);
    std::string folder = base;
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        const std::string key = folderKey(folder);
        const auto kept = folderNamesCache.find(key);
        if (kept != folderNamesCache.end() && kept->second.complete &&
            !kept->second.byFoldedName.count(foldedForComparison(components[i]))) {
            struct stat status;
            return stat(key.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
                   sameFolderVersion(kept->second, status);
        }
        folder = joined(folder, components[i]);
    }
    return false;
}

// Whether the last name is missing by the kept names of its folder, still current: then one look
// at the folder answers where a name about to be created would cost a look at the name and one
// at its folder. A name that another program made meanwhile is still refused by the creation
// itself, which never replaces.
bool nameMissingByKeptNames(const std::string &base, const std::vector<std::string> &components)
{
    if (components.empty())
        return false;
    std::string folder = base;
    for (size_t i = 0; i + 1 < components.size(); ++i)
        folder = joined(folder, components[i]);
    const std::string key = folderKey(folder);
    std::lock_guard<std::mutex> lock(folderNamesMutex);
    const auto kept = folderNamesCache.find(key);
    if (kept == folderNamesCache.end() || !kept->second.complete ||
        kept->second.byFoldedName.count(foldedForComparison(components.back())))
        return false;
    struct stat status;
    return stat(key.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           sameFolderVersion(kept->second, status);
}

// Called once the whole path was found missing as written, which the walk does not ask again;
// missingAsWritten tells whether the host said ENOENT then.
std::string withCaseResolved(const std::string &base, const std::vector<std::string> &components,
                             bool missingAsWritten, PathFacts *facts)
{
    std::string path = base;
    size_t first = 0;
    struct stat folderStatus;
    const struct stat *knownFolder = nullptr;
    bool folderMissingAsWritten = false; // the last name's folder
    // Mostly only the last name is missing (a file about to be created): then its folder exists
    // as written, and the walk starts there.
    if (components.size() > 1) {
        std::string folder = base;
        for (size_t i = 0; i + 1 < components.size(); ++i)
            folder = joined(folder, components[i]);
        if (lstat(folder.c_str(), &folderStatus) == 0) {
            path = folder;
            first = components.size() - 1;
            knownFolder = &folderStatus;
        } else {
            folderMissingAsWritten = errno == ENOENT;
        }
    }
    bool writtenSoFar = true;
    for (size_t i = first; i < components.size(); ++i) {
        const std::string exact = joined(path, components[i]);
        const bool last = i + 1 == components.size();
        // What the host said of the path and of its folder as written is not asked again.
        const bool answered = writtenSoFar && (last || (i + 2 == components.size()));
        const bool knownMissing = answered && (last ? missingAsWritten : folderMissingAsWritten);
        struct stat status;
        if (!answered && lstat(exact.c_str(), &status) == 0) {
            path = exact;
            knownFolder = lastStatus(&folderStatus, status);
            if (last)
                noteExisting(facts, status);
            continue;
        }
        const bool exactMissing = answered ? knownMissing : errno == ENOENT;
        bool listed = false;
        const std::string match = caselessEntry(path, components[i], knownFolder, &status, &listed);
        knownFolder = nullptr;
        if (match.empty()) {
            if (exactMissing && listed)
                facts->state = last ? PathFacts::Missing : PathFacts::FolderMissing;
            for (size_t k = i; k < components.size(); ++k)
                path = joined(path, components[k]);
            return path;
        }
        writtenSoFar = false;
        path = joined(path, match);
        if (last)
            noteExisting(facts, status);
    }
    return path;
}

std::string hostPathFrom(const std::u16string &windowsPath, DWORD *error, PathFacts *facts,
                         PathLook look)
{
    std::u16string path = windowsPath;
    std::replace(path.begin(), path.end(), u'/', u'\\');
    const bool prefixed = hasLongPrefix(path);
    if (prefixed && !isValidLongForm(path)) {
        *error = ERROR_INVALID_NAME;
        return std::string();
    }
    const PathStart start = startOf(utf8FromUtf16(withoutLongPrefix(path)));
    if (start.error != ERROR_SUCCESS) {
        *error = start.error;
        return std::string();
    }
    const bool relative = start.base.empty();
    std::vector<std::string> components = start.components;
    if (!prefixed)
        trimComponentEnds(&components, !path.empty() && path.back() == u'\\');
    components = resolveDots(components, relative);
    std::string mapped = start.base;
    for (const std::string &component : components)
        mapped = joined(mapped, component);
    if (mapped.empty())
        return ".";
    if (look == PathLook::NewName && nameMissingByKeptNames(start.base, components)) {
        facts->state = PathFacts::Missing;
        return mapped;
    }
    struct stat status;
    if (lstat(mapped.c_str(), &status) == 0) {
        noteExisting(facts, status);
        return mapped;
    }
    const bool missingAsWritten = errno == ENOENT;
    if (missingAsWritten && folderMissingByKeptNames(start.base, components)) {
        facts->state = PathFacts::FolderMissing;
        return mapped;
    }
    return withCaseResolved(start.base, components, missingAsWritten, facts);
}

} // namespace

std::vector<ShareMapEntry> parseShareMap(const std::string &value)
{
    std::vector<ShareMapEntry> entries;
    for (const std::string &text : split(value, ';')) {
        ShareMapEntry entry;
        if (parseShareMapEntry(text, &entry))
            entries.push_back(entry);
    }
    return entries;
}

std::string shareFolderFromMap(const std::vector<ShareMapEntry> &entries, const std::string &server,
                               const std::string &share)
{
    for (const ShareMapEntry &entry : entries) {
        if (!entry.drive && sameNameNoCase(entry.server, server) &&
            sameNameNoCase(entry.share, share))
            return entry.folder;
    }
    return std::string();
}

namespace {

const ShareMapEntry *firstDriveEntry(const std::vector<ShareMapEntry> &entries, char drive)
{
    if (drive >= 'a' && drive <= 'z')
        drive = static_cast<char>(drive - 0x20);
    for (const ShareMapEntry &entry : entries) {
        if (drive && entry.drive == drive)
            return &entry;
    }
    return nullptr;
}

} // namespace

std::string driveFolderFromMap(const std::vector<ShareMapEntry> &entries, char drive)
{
    const ShareMapEntry *entry = firstDriveEntry(entries, drive);
    if (!entry)
        return std::string();
    if (entry->folder.empty())
        return shareFolderFromMap(entries, entry->server, entry->share);
    return entry->folder;
}

bool driveShareFromMap(const std::vector<ShareMapEntry> &entries, char drive, std::string *server,
                       std::string *share)
{
    const ShareMapEntry *entry = firstDriveEntry(entries, drive);
    if (!entry || !entry->folder.empty())
        return false;
    *server = entry->server;
    *share = entry->share;
    return true;
}

std::vector<MountEntry> parseMountTable(const std::string &text)
{
    std::vector<MountEntry> entries;
    for (const std::string &line : split(text, '\n')) {
        const std::vector<std::string> parts = fields(line);
        if (parts.size() < 3)
            continue;
        MountEntry entry;
        entry.source = unescapeMountField(parts[0]);
        entry.mountPoint = unescapeMountField(parts[1]);
        entry.type = unescapeMountField(parts[2]);
        entries.push_back(entry);
    }
    return entries;
}

std::string shareFolderFromMountTable(const std::string &text, const std::string &server,
                                      const std::string &share)
{
    for (const MountEntry &entry : parseMountTable(text)) {
        if (!isSmbType(entry.type))
            continue;
        std::string source = withSeparator(entry.source, '/', '\\');
        dropTrailing(&source, '\\');
        std::string sourceServer;
        std::string sourceShare;
        if (splitShareName(source, &sourceServer, &sourceShare) &&
            sameNameNoCase(sourceServer, server) && sameNameNoCase(sourceShare, share))
            return entry.mountPoint;
    }
    return std::string();
}

} // namespace ZqStandin

namespace ZqStandin {
namespace {

std::u16string rootOfRooted(const std::u16string &currentFolder)
{
    const std::u16string current = withSeparator16(currentFolder);
    if (current.size() >= 2 && isAsciiLetter(current[0]) && current[1] == u':')
        return current.substr(0, 2);
    if (current.compare(0, 2, u"\\\\") == 0) {
        const size_t server = current.find(u'\\', 2);
        const size_t share =
                server == std::u16string::npos ? server : current.find(u'\\', server + 1);
        return current.substr(0, share);
    }
    const ShareMap map = currentShareMap();
    std::string server;
    std::string share;
    if (!driveFolderFromMap(*map, hostRootDrive).empty() ||
        driveShareFromMap(*map, hostRootDrive, &server, &share)) {
        return std::u16string();
    }
    return std::u16string(1, static_cast<char16_t>(hostRootDrive)) + u":";
}

// Where a path's root ends: after "X:" or "\\server\share"; 0 for a rooted or relative path.
size_t rootLength(const std::u16string &path)
{
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == u':')
        return 2;
    if (path.compare(0, 2, u"\\\\") != 0)
        return 0;
    const size_t server = path.find(u'\\', 2);
    if (server == std::u16string::npos)
        return path.size();
    const size_t share = path.find(u'\\', server + 1);
    return share == std::u16string::npos ? path.size() : share;
}

} // namespace
} // namespace ZqStandin

std::u16string ZqStandin::fullWindowsPath(const std::u16string &given,
                                          const std::u16string &currentFolder)
{
    if (given.empty() || hasLongPrefix(given))
        return given;
    std::u16string path = withSeparator16(given);
    if (path[0] != u'\\' && rootLength(path) == 0)
        path = withSeparator16(currentFolder) + u"\\" + path;
    if (path[0] == u'\\' && (path.size() < 2 || path[1] != u'\\'))
        path = rootOfRooted(currentFolder) + path;
    const size_t root = rootLength(path);
    const bool endsWithSeparator = path.back() == u'\\';
    std::vector<std::string> components = componentsOf(utf8FromUtf16(path.substr(root)));
    trimComponentEnds(&components, endsWithSeparator);
    components = resolveDots(components, false);
    std::u16string full = path.substr(0, root);
    for (const std::string &component : components)
        full += u"\\" + utf16FromUtf8(component);
    const bool driveRoot = root == 2;
    if (endsWithSeparator || (components.empty() && driveRoot))
        full += u'\\';
    return full;
}

std::string ZqStandin::hostPathWithFacts(const WCHAR *windowsPath, DWORD *error, PathFacts *facts,
                                         PathLook look)
{
    DWORD ignored = ERROR_SUCCESS;
    DWORD *result = error ? error : &ignored;
    *result = ERROR_SUCCESS;
    *facts = PathFacts();
    if (!windowsPath) {
        *result = ERROR_INVALID_PARAMETER;
        return std::string();
    }
    return hostPathFrom(windowsPath, result, facts, look);
}

std::string zqHostPathNarrow(const WCHAR *windowsPath, DWORD *error)
{
    ZqStandin::PathFacts facts;
    return ZqStandin::hostPathWithFacts(windowsPath, error, &facts);
}

std::u16string zqHostPath(const WCHAR *windowsPath, DWORD *error)
{
    return ZqStandin::utf16FromUtf8(zqHostPathNarrow(windowsPath, error));
}

namespace ZqStandin {
namespace {

std::string folderPart(const std::string &hostPath)
{
    const size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : hostPath.substr(0, slash);
}

std::string namePart(const std::string &hostPath)
{
    const size_t slash = hostPath.find_last_of('/');
    return slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
}

void noteChangeOfName(FolderNames *names, const std::string &name, bool created)
{
    if (created) {
        addName(names, name);
        return;
    }
    const auto found = names->byFoldedName.find(foldedForComparison(name));
    if (found == names->byFoldedName.end())
        return;
    std::vector<std::string> &spellings = found->second;
    spellings.erase(std::remove(spellings.begin(), spellings.end(), name), spellings.end());
    if (spellings.empty())
        names->byFoldedName.erase(found);
}

// After changes the stand-in made itself in one folder (a name removed, a name created, or both
// for a rename within it): the kept names of the folder, if any, are brought up to date and
// stamped with the folder's new time, so the change does not make it be read again.
void noteChanges(const std::string &folder, const std::string &removed, const std::string &created)
{
    if (removed.empty() && created.empty())
        return;
    std::lock_guard<std::mutex> lock(folderNamesMutex);
    const auto kept = folderNamesCache.find(folder);
    if (kept == folderNamesCache.end())
        return;
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) {
        folderNamesCache.erase(kept);
        return;
    }
    if (!removed.empty())
        noteChangeOfName(&kept->second, removed, false);
    if (!created.empty())
        noteChangeOfName(&kept->second, created, true);
    keepVersion(&kept->second, status);
}

} // namespace
} // namespace ZqStandin

void ZqStandin::confirmKeptNames(const std::string &hostPath)
{
    const std::string folder = folderPart(hostPath);
    std::lock_guard<std::mutex> lock(folderNamesMutex);
    const auto kept = folderNamesCache.find(folder);
    if (kept == folderNamesCache.end())
        return;
    struct stat status;
    if (stat(folder.c_str(), &status) != 0 || !sameFolderVersion(kept->second, status))
        folderNamesCache.erase(kept);
}

void ZqStandin::noteEntryCreated(const std::string &hostPath)
{
    noteChanges(folderPart(hostPath), std::string(), namePart(hostPath));
}

void ZqStandin::noteEntryRemoved(const std::string &hostPath)
{
    noteChanges(folderPart(hostPath), namePart(hostPath), std::string());
}

void ZqStandin::noteEntryMoved(const std::string &from, const std::string &to)
{
    const std::string fromFolder = folderPart(from);
    const std::string toFolder = folderPart(to);
    if (fromFolder == toFolder) {
        noteChanges(fromFolder, namePart(from), namePart(to));
        return;
    }
    noteChanges(fromFolder, namePart(from), std::string());
    noteChanges(toFolder, std::string(), namePart(to));
}

namespace {

bool exceedsUnprefixed(const std::u16string &windowsPath, size_t limit)
{
    const bool prefixed = windowsPath.size() >= 4 && windowsPath[0] == u'\\' &&
                          windowsPath[1] == u'\\' && windowsPath[2] == u'?' &&
                          windowsPath[3] == u'\\';
    return !prefixed && windowsPath.size() >= limit;
}

} // namespace

bool ZqStandin::exceedsMaxPath(const std::u16string &windowsPath)
{
    return exceedsUnprefixed(windowsPath, MAX_PATH);
}

bool ZqStandin::exceedsFolderPathLimit(const std::u16string &windowsPath)
{
    return exceedsUnprefixed(windowsPath, MAX_PATH - 12);
}
