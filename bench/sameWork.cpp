// The yardstick of the install benchmark: a lean program that does the per-file work that a fresh
// install or an update of a package must do, with plain POSIX calls and nothing else. It is no
// part of the product and no model of it: no pauses, no log, no server, no report, no clean-up.
//
//     sameWork <package folder> <root folder>
//
// The package folder holds "zqs.dat" and "files/", as packageMaker writes them. Per listed file:
// the package check (the CRC-32 of the package file where the list gives one), the rename of an
// installed program file out of the way, one look at the target, the comparison with the pristine
// copy for a customisable file (and, where the two differ, with the package's version), the copy in
// 1 MiB blocks through user memory, stored (fsync) and given the source's times, the read-back
// CRC-32 where listed, the refresh of the pristine copy with its own read-back CRC-32 where
// listed, and an existing file replaced by a whole new version written beside it (".zqnew") and
// renamed over it. The root's control scripts get their root assignments filled in. Which file
// gets what follows the rules of the program (engine/copyPhase.cpp, engine/executableRenames.cpp),
// re-stated here.
//
// Exit code 0 on success, 1 on a failure (with a line on stderr), 2 on wrong arguments.
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t blockSize = 1 << 20;
const char pristineMarker[] = "zq_original";
const char temporaryEnding[] = ".zqnew";

char *block; // the one copy buffer

struct Entry
{
    std::string path; // relative, '/' separators
    bool isFolder = false;
    uint32_t crc = 0; // 0: no check
};

[[noreturn]] void fail(const std::string &what, const std::string &path)
{
    fprintf(stderr, "sameWork: %s %s: %s\n", what.c_str(), path.c_str(), strerror(errno));
    exit(1);
}

bool contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

bool containsNoCase(const std::string &text, const char *part)
{
    return strcasestr(text.c_str(), part) != nullptr;
}

bool startsWith(const std::string &text, const char *start)
{
    return text.compare(0, strlen(start), start) == 0;
}

bool endsWith(const std::string &text, const char *end, bool noCase = false)
{
    const size_t n = strlen(end);
    if (text.size() < n)
        return false;
    return noCase ? strcasecmp(text.c_str() + text.size() - n, end) == 0
                  : text.compare(text.size() - n, n, end) == 0;
}

// ---- The rules: which file gets what ----

const char *const adaptableFolders[] = { "render_apps/_config",
                                         "render_apps/_install_paths",
                                         "render_apps/_prepost_scripts",
                                         "render_apps/_setenv",
                                         "render_apps/_submitplugins",
                                         "render_apps/renderer_prefs",
                                         "render_apps/scripts",
                                         "sub/cfg_",
                                         "bin/dailyexecute",
                                         "plugins/control_client",
                                         "plugins/control_job",
                                         "plugins/project_manager",
                                         "plugins/submitter_onsubmission",
                                         "plugins/submitter_scriptedjobs",
                                         "sub_artists/" };
const char *const fixedEndings[] = { ".xlib", ".xdl64", ".dll", ".lib", ".png", ".so", ".dylib" };

bool isHelpPage(const std::string &path)
{
    return containsNoCase(path, "In-househelppage.html");
}

bool isInhouse(const std::string &path)
{
    return containsNoCase(path, "_inhouse");
}

// A fresh install or an update, never a re-install: the adaptable folders are protected.
bool isCustomisable(const std::string &path)
{
    bool candidate =
            containsNoCase(path, "inhouse") || containsNoCase(path, "pythonSearchPaths.pth") ||
            startsWith(path, "sub/cfg_user") || startsWith(path, "render_apps/renderer_plugins");
    for (const char *folder : adaptableFolders)
        candidate = candidate || startsWith(path, folder);
    if (!candidate || contains(path, "additional") || contains(path, "readme"))
        return false;
    for (const char *ending : fixedEndings) {
        if (endsWith(path, ending))
            return false;
    }
    return true;
}

std::string besideTheFile(const std::string &path)
{
    const size_t slash = path.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, nameAt) + pristineMarker + '/' + path.substr(nameAt);
}

std::string markerAt(const std::string &path, size_t position, const std::string &marker)
{
    if (position == std::string::npos)
        return besideTheFile(path);
    return path.substr(0, position) + '/' + marker + path.substr(position);
}

std::string pristineCopyPath(const std::string &path)
{
    if (contains(path, "render_apps/")) {
        int levels = 1;
        if (contains(path, "/_setenv"))
            levels = 2;
        else if (contains(path, "/renderer_plugins") || contains(path, "/renderer_prefs"))
            levels = contains(path, "/win") || contains(path, "/lx") || contains(path, "/mac") ? 3
                                                                                               : 2;
        size_t position = path.find("render_apps/") + strlen("render_apps/") - 1;
        for (int level = 0; level < levels && position != std::string::npos; ++level)
            position = path.find('/', position + 1);
        return markerAt(path, position, pristineMarker);
    }
    if (contains(path, "sub/cfg_"))
        return markerAt(path, path.find('/', path.find("sub/") + 4), pristineMarker);
    if (startsWith(path, "plugins/"))
        return markerAt(path, strlen("plugins"), std::string("_") + pristineMarker);
    return besideTheFile(path);
}

// Installed program files are moved out of the way of their new versions.
bool isRenamedProgram(const std::string &path)
{
    if (!startsWith(path, "bin/") && !startsWith(path, "plugins64/"))
        return false;
    if (contains(path, "zqShared.") || contains(path, "zqSharedUI.") || endsWith(path, ".py") ||
        endsWith(path, ".pyd") || endsWith(path, ".txt", true))
        return false;
    const size_t slash = path.rfind('/');
    return !containsNoCase(path.substr(slash + 1), ".upd");
}

// ---- File work ----

int openToRead(const std::string &path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open", path);
    return fd;
}

// Hands the file's bytes to take block by block. With its size known (not -1) it stops there
// instead of reading once more to find the end.
template<typename Take>
void readBlocks(int fd, const std::string &path, off_t size, Take take)
{
    for (off_t left = size; size < 0 || left > 0;) {
        const size_t want = size < 0 || left >= off_t(blockSize) ? blockSize : size_t(left);
        const ssize_t got = read(fd, block, want);
        if (got < 0 || (got == 0 && size >= 0))
            fail("cannot read", path);
        if (got == 0)
            break;
        take(static_cast<size_t>(got));
        left -= got;
    }
}

uint32_t crcOfFile(const std::string &path, off_t size = -1)
{
    const int fd = openToRead(path);
    uLong crc = crc32(0, nullptr, 0);
    readBlocks(fd, path, size, [&crc](size_t got) {
        crc = crc32(crc, reinterpret_cast<const Bytef *>(block), static_cast<uInt>(got));
    });
    close(fd);
    return static_cast<uint32_t>(crc);
}

// Copies source to written in blocks, with the source's times; returns the size copied.
off_t copyFile(const std::string &source, const std::string &written)
{
    const int in = openToRead(source);
    struct stat info;
    if (fstat(in, &info) != 0)
        fail("cannot stat", source);
    const int out = open(written.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0)
        fail("cannot create", written);
    readBlocks(in, source, info.st_size, [out, &written](size_t got) {
        for (size_t done = 0; done < got;) {
            const ssize_t put = write(out, block + done, got - done);
            if (put < 0)
                fail("cannot write", written);
            done += size_t(put);
        }
    });
    // Stored before the times and the close, as the program stores every file it writes.
    if (fsync(out) != 0)
        fail("cannot store", written);
    const struct timespec times[2] = { info.st_atim, info.st_mtim };
    if (futimens(out, times) != 0)
        fail("cannot set the times of", written);
    if (close(out) != 0)
        fail("cannot write", written);
    close(in);
    return info.st_size;
}

void replaceBy(const std::string &temporary, const std::string &target)
{
    if (rename(temporary.c_str(), target.c_str()) != 0)
        fail("cannot replace", target);
}

// Folders made or seen once are not asked about again; the list names its files folder by folder.
std::unordered_set<std::string> knownFolders;

void makeFolder(const std::string &folder)
{
    if (folder.empty() || knownFolders.count(folder))
        return;
    if (mkdir(folder.c_str(), 0755) != 0) {
        if (errno == ENOENT) {
            makeFolder(folder.substr(0, folder.rfind('/')));
            if (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
                fail("cannot create", folder);
        } else if (errno != EEXIST) {
            fail("cannot create", folder);
        }
    }
    knownFolders.insert(folder);
}

std::string parentOf(const std::string &path)
{
    return path.substr(0, path.rfind('/'));
}

bool exists(const std::string &path)
{
    struct stat info;
    return fstatat(AT_FDCWD, path.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

// ---- The list ----

std::string readWhole(const std::string &path)
{
    const int fd = openToRead(path);
    std::string text;
    readBlocks(fd, path, -1, [&text](size_t got) { text.append(block, got); });
    close(fd);
    return text;
}

// A signed hexadecimal number; outside the signed 32-bit range, or no number, it means no check.
uint32_t checksumOf(const std::string &text)
{
    char *end = nullptr;
    const long long value = strtoll(text.c_str(), &end, 16);
    if (end == text.c_str() || value < INT32_MIN || value > INT32_MAX)
        return 0;
    return static_cast<uint32_t>(static_cast<int32_t>(value));
}

std::vector<Entry> readCopyList(const std::string &listPath)
{
    std::vector<Entry> entries;
    const std::string text = readWhole(listPath);
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!startsWith(line, "Copy="))
            continue;
        Entry entry;
        entry.isFolder = startsWith(line, "Copy=1;");
        const size_t pathAt = line.find(';') + 1;
        const size_t crcAt = line.find(';', pathAt);
        entry.path = line.substr(pathAt,
                                 crcAt == std::string::npos ? std::string::npos : crcAt - pathAt);
        for (char &c : entry.path)
            c = c == '\\' ? '/' : c;
        if (crcAt != std::string::npos)
            entry.crc = checksumOf(line.substr(crcAt + 1));
        entries.push_back(entry);
    }
    return entries;
}

// ---- The steps ----

void checkPackage(const std::string &files, const std::vector<Entry> &entries)
{
    for (const Entry &entry : entries) {
        if (!entry.isFolder && entry.crc != 0 && crcOfFile(files + entry.path) != entry.crc) {
            errno = EIO;
            fail("wrong CRC-32 in the package:", entry.path);
        }
    }
}

// A file that is not there needs no rename: the rename itself is the look.
void renamePrograms(const std::string &root, const std::vector<Entry> &entries)
{
    char stamp[32];
    const time_t now = time(nullptr);
    strftime(stamp, sizeof stamp, "%m%d_%H%M%S", localtime(&now));
    for (const Entry &entry : entries) {
        if (entry.isFolder || !isRenamedProgram(entry.path))
            continue;
        const std::string path = root + entry.path;
        for (int draw = 0;; ++draw) {
            const std::string renamed = path + ".upd" + stamp + std::to_string(rand() % 999);
            if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, renamed.c_str(), RENAME_NOREPLACE) ==
                0) {
                if (utimensat(AT_FDCWD, renamed.c_str(), nullptr, 0) != 0)
                    fail("cannot set the times of", renamed);
                break;
            }
            if (errno == ENOENT)
                break;
            if (errno != EEXIST || draw == 50)
                fail("cannot rename", path);
        }
    }
}

void fillRootAssignments(const std::string &target, const std::string &path,
                         const std::string &root)
{
    std::string script = readWhole(target);
    const bool isBat = endsWith(path, ".bat", true);
    const std::string pairs[2][2] = {
        { isBat ? "set \"ZQ_ROOT=\"" : "setenv ZQ_ROOT \"\"",
          isBat ? "set \"ZQ_ROOT=" + root + "\"" : "setenv ZQ_ROOT \"" + root + "\"" },
        { isBat ? "set \"ZQ_ROOT_INSTALLER=\"" : "setenv ZQ_ROOT_INSTALLER \"\"",
          isBat ? "set \"ZQ_ROOT_INSTALLER=" + root + "\""
                : "setenv ZQ_ROOT_INSTALLER \"" + root + "\"" },
    };
    bool changed = false;
    for (const auto &pair : pairs) {
        for (size_t at = script.find(pair[0]); at != std::string::npos;
             at = script.find(pair[0], at + pair[1].size())) {
            script.replace(at, pair[0].size(), pair[1]);
            changed = true;
        }
    }
    if (!changed)
        return;
    const std::string temporary = target + temporaryEnding;
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || write(fd, script.data(), script.size()) != ssize_t(script.size()) ||
        fsync(fd) != 0 || close(fd) != 0)
        fail("cannot write", temporary);
    replaceBy(temporary, target);
}

void bringFile(const std::string &files, const std::string &root, const Entry &entry)
{
    const std::string source = files + entry.path;
    const std::string target = root + entry.path;
    makeFolder(parentOf(target));
    const bool helpPage = isHelpPage(entry.path);
    const bool customisable = isCustomisable(entry.path);
    const bool keepsPristineCopy = customisable && !helpPage;
    const bool targetExists = exists(target); // the one look at the target

    bool unchanged = !helpPage && !isInhouse(entry.path);
    bool pristineFound = false;
    std::string twin;
    if (keepsPristineCopy) {
        twin = root + pristineCopyPath(entry.path);
        pristineFound = exists(twin);
        if (pristineFound && targetExists) {
            const uint32_t installed = crcOfFile(target);
            unchanged = installed == crcOfFile(twin) ||
                        installed == (entry.crc != 0 ? entry.crc : crcOfFile(source));
        }
        makeFolder(parentOf(twin));
    }

    const bool kept = (customisable || helpPage) && !unchanged && targetExists;
    if (!kept) {
        const bool straight =
                !targetExists && !helpPage && !isInhouse(entry.path) && !pristineFound;
        const std::string written = straight ? target : target + temporaryEnding;
        const off_t size = copyFile(source, written);
        if (entry.crc != 0 && crcOfFile(written, size) != entry.crc) {
            errno = EIO;
            fail("wrong CRC-32 of the copy", written);
        }
        if (!straight)
            replaceBy(written, target);
    }
    if (keepsPristineCopy) {
        const std::string temporary = twin + temporaryEnding;
        const off_t size = copyFile(source, temporary);
        if (entry.crc != 0 && crcOfFile(temporary, size) != entry.crc) {
            errno = EIO;
            fail("wrong CRC-32 of the pristine copy", temporary);
        }
        replaceBy(temporary, twin);
    }
    if (entry.path.find('/') == std::string::npos &&
        (endsWith(entry.path, ".bat", true) || endsWith(entry.path, ".sh", true)))
        fillRootAssignments(target, entry.path, root);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: sameWork <package folder> <root folder>\n");
        return 2;
    }
    block = static_cast<char *>(malloc(blockSize));
    const std::string package = std::string(argv[1]) + '/';
    std::string root = argv[2];
    if (root.empty() || root.back() != '/')
        root += '/';
    const std::string files = package + "files/";

    const std::vector<Entry> entries = readCopyList(package + "zqs.dat");
    checkPackage(files, entries);
    renamePrograms(root, entries);
    for (const Entry &entry : entries) {
        if (entry.isFolder)
            makeFolder(root + entry.path);
        else
            bringFile(files, root, entry);
    }
    return 0;
}
