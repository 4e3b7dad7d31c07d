/*
 * Lists folders for the Windows find functions. A pattern is split into its folder, which is
 * mapped to a host path and opened, and its last name, which becomes a matcher. All matching names
 * are read at once into one buffer of names, each ended by a 0, with "." and ".." first outside
 * root folders. Each call then describes the next name against the folder's descriptor and fills
 * WIN32_FIND_DATAW, passing over names that can no longer be described. Searches live in their own
 * handle table, and FindClose takes a search out of it, which closes its folder.
 */
#include "find.h"
#include "hostPathInternals.h"
#include "errors.h"
#include "faults.h"
#include "fileStatus.h"
#include "handleTable.h"
#include "platform/hostPath.h"
#include "text.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The longest name cFileName holds besides its terminator.
constexpr size_t longestName = MAX_PATH - 1;

// Returns FALSE so that a caller can write "ok || fail(error)" and return the result in one
// expression.
BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

HANDLE failHandle(DWORD error)
{
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

using ZqStandin::isInvalidNameCharacter;
using ZqStandin::isPathSeparator;
using ZqStandin::namesStart;
using ZqStandin::startsWithDrive;

// The last name's own test: only control characters, '|' and ':' are refused, so '*' and '?' pass
// as wildcards, as do '<', '>' and '"'.
bool isInvalidInName(char16_t c)
{
    return c < 32 || c == u'|' || c == u':';
}

// A search pattern in its two parts: the folder, as the path mapping takes it, and the last name,
// which may hold wildcards.
struct Pattern
{
    // Ends with its separator or drive, or is the prefix plus "." when the pattern names no
    // folder.
    std::u16string folder;
    std::u16string name;
    bool folderIsRoot = false; // a drive's root or the host's: no "." and ".." there
};

// Strips trailing separators from the names after start; a root is what leaves nothing or only a
// drive: "C:\" gives "C:", a root, while "C:\dir\" gives "C:\dir", not one.
bool isRootFolder(const std::u16string &folder, size_t start)
{
    std::u16string names = folder.substr(start);
    while (!names.empty() && isPathSeparator(names.back()))
        names.pop_back();
    return names.empty() || (names.size() == 2 && startsWithDrive(names, 0));
}

// On failure the last error is set.
bool splitPattern(const std::u16string &text, Pattern *pattern)
{
    const size_t start = namesStart(text);
    const size_t separator = text.find_last_of(u"\\/");
    size_t nameStart = start;
    if (separator != std::u16string::npos && separator >= start)
        nameStart = separator + 1;
    else if (startsWithDrive(text, start))
        nameStart = start + 2;
    // "*.txt" gives folder "." and name "*.txt"; "C:*.txt" gives "C:" and "*.txt"; "C:\dir\*.txt"
    // gives "C:\dir\" and "*.txt".
    pattern->folder = nameStart > start ? text.substr(0, nameStart) : text.substr(0, start) + u".";
    pattern->name = text.substr(nameStart);
    pattern->folderIsRoot = nameStart > start && isRootFolder(pattern->folder, start);
    // A pattern ending in a separator, such as "C:\dir\", leaves the name empty.
    if (pattern->name.empty())
        return fail(ERROR_FILE_NOT_FOUND);
    // The folder is checked only from start on, so its prefix is not tested for invalid
    // characters.
    const bool validFolder = std::none_of(pattern->folder.begin() + static_cast<long>(start),
                                          pattern->folder.end(), isInvalidNameCharacter);
    const bool validName =
            std::none_of(pattern->name.begin(), pattern->name.end(), isInvalidInName);
    return (validFolder && validName) || fail(ERROR_INVALID_NAME);
}

// '*' matches any run of characters, '?' one; the rest matches itself.
template<typename Text>
bool wildcardMatch(const Text &pattern, const Text &name)
{
    size_t p = 0;
    size_t n = 0;
    // starAt is the latest '*' and starMatched where its run in the name began. On a mismatch that
    // run grows by one and matching resumes after the star. "a*c" against "abcbc" retries the star
    // at n 2, 3 and 4 and matches.
    size_t starAt = Text::npos;
    size_t starMatched = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starAt = p++;
            starMatched = n;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (starAt != Text::npos) {
            p = starAt + 1;
            n = ++starMatched;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest: "ab*" against "ab" leaves p at the star, and the loop
    // passes it.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

class NameMatcher
{
public:
    // Keeps the exact UTF-16 pattern for case-sensitive searches and a folded UTF-32 one, so that
    // a host name folded the same way can be compared with it.
    NameMatcher(const std::u16string &pattern, bool caseSensitive)
        : m_everything(pattern == u"*" || pattern == u"*.*")
        , m_caseSensitive(caseSensitive)
        , m_exactPattern(pattern)
        , m_foldedPattern(ZqStandin::foldedForComparison(ZqStandin::utf8FromUtf16(pattern)))
    {}

    bool matches(const char *name, size_t length) const
    {
        // "*" and "*.*" match every name without converting it.
        if (m_everything)
            return true;
        const std::string text(name, length);
        if (m_caseSensitive)
            return wildcardMatch(m_exactPattern, ZqStandin::utf16FromUtf8(text));
        return wildcardMatch(m_foldedPattern, ZqStandin::foldedForComparison(text));
    }

private:
    bool m_everything;
    bool m_caseSensitive;
    std::u16string m_exactPattern;
    std::u32string m_foldedPattern;
};

// Only a name of more than longestName bytes can hold more than longestName UTF-16 units.
bool fitsFindData(const char *name, size_t length)
{
    return length <= longestName ||
           ZqStandin::utf16FromUtf8(std::string(name, length)).size() <= longestName;
}

// A live search: the folder's matching names, read when it started, each ended by a 0.
struct Search
{
    // Owned by the search and closed by its destructor; every name is described relative to it.
    int folder = -1;
    std::string names;
    // Offset of the next name in names, moved past each name and its 0 even when that name is
    // passed over.
    size_t next = 0;
    std::u16string windowsPattern;
    std::u16string windowsFolder; // the pattern without its last name, as the caller wrote it

    ~Search()
    {
        if (folder >= 0)
            close(folder);
    }
};

bool isDotName(const char *name)
{
    // name[2] is read only when name[1] is '.', so a one-character name is not read beyond its 0.
    return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

// On failure errno is set.
bool collectNames(int folder, const NameMatcher &matcher, bool withDots, std::string *names)
{
    // fdopendir and closedir take and close this duplicate, so the search's own descriptor stays
    // open to describe entries.
    const int listing = dup(folder);
    DIR *directory = listing >= 0 ? fdopendir(listing) : nullptr;
    if (!directory) {
        // Kept across the close, which may change errno before the caller reads it.
        const int error = errno;
        if (listing >= 0)
            close(listing);
        errno = error;
        return false;
    }
    // The dots are tested against the pattern like any name, so "*.txt" leaves them out; readdir's
    // own dots are skipped below, so each comes once.
    if (withDots) {
        for (const char *dots : { ".", ".." }) {
            if (matcher.matches(dots, std::strlen(dots)))
                names->append(dots, std::strlen(dots) + 1);
        }
    }
    while (const dirent *entry = readdir(directory)) {
        const char *name = entry->d_name;
        const size_t length = std::strlen(name);
        if (!isDotName(name) && matcher.matches(name, length) && fitsFindData(name, length))
            names->append(name, length + 1);
    }
    closedir(directory);
    return true;
}

void copyName(const char *name, size_t length, WCHAR *fileName)
{
    // fitsFindData has already limited the name to longestName UTF-16 units, so the name and its
    // terminator fit in cFileName.
    const bool ascii = std::all_of(name, name + length,
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        std::copy(name, name + length, fileName);
        fileName[length] = 0;
        return;
    }
    const std::u16string wide = ZqStandin::utf16FromUtf8(std::string(name, length));
    std::copy(wide.begin(), wide.end(), fileName);
    fileName[wide.size()] = 0;
}

void fillFindData(const char *name, size_t length, const ZqStandin::FileDescription &description,
                  LPWIN32_FIND_DATAW data)
{
    data->dwFileAttributes = description.attributes;
    data->ftCreationTime = description.creationTime;
    data->ftLastAccessTime = description.lastAccessTime;
    data->ftLastWriteTime = description.lastWriteTime;
    // A size of 0x100000005 gives high 1 and low 5.
    data->nFileSizeHigh = static_cast<DWORD>(description.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(description.size & 0xFFFFFFFFu);
    data->dwReserved0 = description.isSymbolicLink ? IO_REPARSE_TAG_SYMLINK : 0;
    data->dwReserved1 = 0;
    copyName(name, length, data->cFileName);
    data->cAlternateFileName[0] = 0;
}

// A kind of reparse point that the host cannot make, as the test seam presents it.
void presentReparsePoint(const Search &search, LPWIN32_FIND_DATAW data)
{
    // An entry that is already a reparse point keeps its own attributes and tag.
    if (data->dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return;
    const DWORD tag = zqFaults::presentedReparseTag(search.windowsFolder.c_str(), data->cFileName);
    if (tag != 0) {
        data->dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
        data->dwReserved0 = tag;
    }
}

// An entry that is gone by the time the search reaches it is passed over.
bool nextEntry(Search *search, LPWIN32_FIND_DATAW data)
{
    while (search->next < search->names.size()) {
        const char *name = search->names.c_str() + search->next;
        const size_t length = std::strlen(name);
        // next moves past the name before it is described, so a vanished entry is never tried
        // again.
        search->next += length + 1;
        ZqStandin::FileDescription description;
        // AT_SYMLINK_NOFOLLOW describes a symbolic link itself, which gives its reparse tag.
        if (ZqStandin::describeFile(search->folder, name, AT_SYMLINK_NOFOLLOW, &description)) {
            fillFindData(name, length, description, data);
            presentReparsePoint(*search, data);
            return true;
        }
    }
    return false;
}

using Searches = ZqStandin::HandleTable<std::unique_ptr<Search>>;

Searches &searches()
{
    // Far from the values of CreateFileW's handles, so that neither kind closes the other.
    static Searches instance(0x7F000000);
    return instance;
}

// Valid until the handle is closed: a search belongs to one caller, as on Windows.
Search *findSearch(HANDLE handle)
{
    Search *found = nullptr;
    // The pointer stays valid while the table owns the search, that is, until FindClose.
    searches().use(handle,
                   [&found](const std::unique_ptr<Search> &search) { found = search.get(); });
    return found;
}

DWORD folderError(int errnoValue, const std::string &folder)
{
    struct stat status;
    switch (errnoValue) {
    case ENOENT:
        return ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
        // ENOTDIR means some name on the path is not a folder: if the whole path exists, the
        // folder itself is a file (ERROR_DIRECTORY); otherwise a name further up is.
        return stat(folder.c_str(), &status) == 0 ? ERROR_DIRECTORY : ERROR_PATH_NOT_FOUND;
    default:
        return zqWin32ErrorFromErrno(errnoValue);
    }
}

HANDLE startSearch(LPCWSTR fileName, LPWIN32_FIND_DATAW data, bool caseSensitive)
{
    if (!fileName || !data)
        return failHandle(ERROR_INVALID_PARAMETER);
    if (ZqStandin::exceedsMaxPath(fileName))
        return failHandle(ERROR_PATH_NOT_FOUND);
    Pattern pattern;
    if (!splitPattern(fileName, &pattern))
        return INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    const std::string folder = zqHostPathNarrow(pattern.folder.c_str(), &error);
    // An empty host path means the mapping failed and has put its error in error.
    if (folder.empty())
        return failHandle(error);
    auto search = std::make_unique<Search>();
    search->folder = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (search->folder < 0)
        return failHandle(folderError(errno, folder));
    search->windowsPattern = fileName;
    // The pattern minus its last name, in the caller's spelling: "C:\Dir\*.TXT" gives "C:\Dir\".
    // The test seam is asked with this form.
    search->windowsFolder =
            search->windowsPattern.substr(0, search->windowsPattern.size() - pattern.name.size());
    // A folder that maps to the host's root "/" also gets no dots.
    const bool withDots = !pattern.folderIsRoot && folder != "/";
    if (!collectNames(search->folder, NameMatcher(pattern.name, caseSensitive), withDots,
                      &search->names))
        return failHandle(zqWin32ErrorFromErrno(errno));
    // The first entry is filled here; if nothing matches, the unique_ptr closes the folder when
    // this returns.
    if (!nextEntry(search.get(), data))
        return failHandle(ERROR_FILE_NOT_FOUND);
    // The table takes ownership and returns the new handle.
    return searches().add(std::move(search));
}

bool isKnownSearch(FINDEX_INFO_LEVELS infoLevelId, FINDEX_SEARCH_OPS searchOp, LPVOID searchFilter,
                   DWORD additionalFlags)
{
    const bool knownLevel = infoLevelId == FindExInfoStandard || infoLevelId == FindExInfoBasic;
    const bool knownSearch =
            searchOp == FindExSearchNameMatch || searchOp == FindExSearchLimitToDirectories;
    const DWORD knownFlags = FIND_FIRST_EX_CASE_SENSITIVE | FIND_FIRST_EX_LARGE_FETCH;
    return knownLevel && knownSearch && !searchFilter && !(additionalFlags & ~knownFlags);
}

} // namespace

HANDLE FindFirstFileExW(LPCWSTR fileName, FINDEX_INFO_LEVELS infoLevelId, LPVOID findFileData,
                        FINDEX_SEARCH_OPS searchOp, LPVOID searchFilter, DWORD additionalFlags)
{
    // The fault seam is consulted before any argument is checked, keyed on the pattern.
    if (zqFaults::callFails("FindFirstFileExW", fileName))
        return INVALID_HANDLE_VALUE;
    if (!isKnownSearch(infoLevelId, searchOp, searchFilter, additionalFlags))
        return failHandle(ERROR_INVALID_PARAMETER);
    return startSearch(fileName, static_cast<LPWIN32_FIND_DATAW>(findFileData),
                       (additionalFlags & FIND_FIRST_EX_CASE_SENSITIVE) != 0);
}

HANDLE FindFirstFileW(LPCWSTR fileName, LPWIN32_FIND_DATAW findFileData)
{
    if (zqFaults::callFails("FindFirstFileW", fileName))
        return INVALID_HANDLE_VALUE;
    return startSearch(fileName, findFileData, false);
}

BOOL FindNextFileW(HANDLE findFile, LPWIN32_FIND_DATAW findFileData)
{
    Search *search = findSearch(findFile);
    if (!search)
        return fail(ERROR_INVALID_HANDLE);
    // The seam rule is matched against the pattern that started the search; a closed or unknown
    // handle fails before it is consulted.
    if (zqFaults::callFails("FindNextFileW", search->windowsPattern.c_str()))
        return FALSE;
    if (!findFileData)
        return fail(ERROR_INVALID_PARAMETER);
    return nextEntry(search, findFileData) || fail(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE findFile)
{
    std::unique_ptr<Search> closed;
    // take moves the search into closed, whose destruction at return closes the folder descriptor.
    return searches().take(findFile, &closed) || fail(ERROR_INVALID_HANDLE);
}
