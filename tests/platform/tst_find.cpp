// The find functions as the directory lister relies on them, through the Win32 names alone, so
// that the same checks run against the stand-in and, built with mingw-w64, against Windows and
// Wine. Patterns whose matching differs between Windows and Wine ('?' before a dot, a pattern
// ending in '.') are left out; so are the flags Wine does not check.
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace {

// Collects what one search reported. A search that fails at its start leaves names empty and
// endError 0, while a search that started fine leaves firstError 0, so the tests tell the two ways
// a search can fail by which error field is set.
struct Listing
{
    std::vector<WideString> names; // as reported, in order
    DWORD firstError = 0;          // the error of the search's start; 0 when it found an entry
    DWORD endError = 0;            // the error of the FindNextFileW that ended it
};

// Reads a search to its end; entry holds what its first call found.
Listing listingOf(HANDLE search, WIN32_FIND_DATAW *entry)
{
    Listing listing;
    // A failed start returns at once with the error read before any other call can overwrite it;
    // there is no handle to close.
    if (search == INVALID_HANDLE_VALUE) {
        listing.firstError = GetLastError();
        return listing;
    }
    // A do-while, because the first call already filled entry with the first match, and that name
    // must be recorded before FindNextFileW reuses the same buffer.
    do {
        listing.names.push_back(entry->cFileName);
    } while (FindNextFileW(search, entry));
    // Read straight after the FALSE from FindNextFileW and before FindClose, which could change
    // the last error; a listing read to its end leaves ERROR_NO_MORE_FILES here.
    listing.endError = GetLastError();
    FindClose(search);
    return listing;
}

// By default it asks for the standard level with FIND_FIRST_EX_LARGE_FETCH;
// everyLevelAndCallListsTheSame passes 0 and FindExInfoBasic to check that the names found do not
// depend on these.
Listing listed(const WideString &pattern, DWORD flags = FIND_FIRST_EX_LARGE_FETCH,
               FINDEX_INFO_LEVELS level = FindExInfoStandard)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search =
            FindFirstFileExW(pattern.c_str(), level, &entry, FindExSearchNameMatch, nullptr, flags);
    return listingOf(search, &entry);
}

// The same reading done through FindFirstFileW, which takes no level, search operation or flags.
Listing listedByFindFirstFile(const WideString &pattern)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(pattern.c_str(), &entry);
    return listingOf(search, &entry);
}

// Drops order and repeats, so set comparisons check which names came back but not how often; the
// tests that care about count or order also check sizes or the vector itself.
std::set<WideString> namesOf(const Listing &listing)
{
    return std::set<WideString>(listing.names.begin(), listing.names.end());
}

std::set<WideString> names(std::initializer_list<const WCHAR *> list)
{
    std::set<WideString> result;
    for (const WCHAR *name : list)
        result.insert(name);
    return result;
}

// Keeps only the first match in entry and closes the handle straight away, for checks on a single
// named entry.
bool findOne(const WideString &path, WIN32_FIND_DATAW *entry)
{
    const HANDLE search = FindFirstFileW(path.c_str(), entry);
    if (search == INVALID_HANDLE_VALUE)
        return false;
    FindClose(search);
    return true;
}

// A folder holding the files a.txt, b.TXT and c.log and the folder sub.
struct SampleFolder
{
    ScratchFolder scratch;

    // File names differ in case and extension so that each pattern below matches a different
    // subset, and sub lets the tests check the directory attribute.
    SampleFolder()
    {
        scratch.makeFile(ZQ_W("a.txt"), "a");
        scratch.makeFile(ZQ_W("b.TXT"), "bb");
        scratch.makeFile(ZQ_W("c.log"), "ccc");
        scratch.makeFolder(ZQ_W("sub"));
    }

    WideString pattern(const WCHAR *lastName) const { return scratch.path(lastName); }
};

// FILETIME counts 100-nanosecond ticks, so dividing by 10000000 gives seconds, and subtracting the
// offset in seconds between the FILETIME and Unix epochs gives Unix time; for example,
// 116444736000000000 ticks give 11644473600 seconds and so 0.
long long unixSecondsOf(const FILETIME &time)
{
    const unsigned long long ticks =
            (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<long long>(ticks / 10000000ULL) - 11644473600LL;
}

} // namespace

ZQ_TEST(starListsTheDotsFirstThenEveryEntry)
{
    SampleFolder sample;
    const Listing listing = listed(sample.pattern(ZQ_W("*")));
    CHECK_EQUAL(listing.firstError, DWORD(0));
    // Four entries plus the two dot entries.
    CHECK_EQUAL(listing.names.size(), size_t(6));
    CHECK(listing.names.size() >= 2 && listing.names[0] == ZQ_W(".") &&
          listing.names[1] == ZQ_W(".."));
    CHECK(namesOf(listing) == names({ ZQ_W("."), ZQ_W(".."), ZQ_W("a.txt"), ZQ_W("b.TXT"),
                                      ZQ_W("c.log"), ZQ_W("sub") }));
    CHECK_EQUAL(listing.endError, ERROR_NO_MORE_FILES);
    // "*.*" also matches names with no dot, such as sub, so it finds the same set as "*".
    CHECK(namesOf(listed(sample.pattern(ZQ_W("*.*")))) == namesOf(listing));
}

ZQ_TEST(extensionPatternIgnoresCase)
{
    SampleFolder sample;
    const Listing texts = listed(sample.pattern(ZQ_W("*.txt")));
    CHECK(namesOf(texts) == names({ ZQ_W("a.txt"), ZQ_W("b.TXT") }));
    CHECK_EQUAL(texts.names.size(), size_t(2));
    CHECK_EQUAL(texts.endError, ERROR_NO_MORE_FILES);
    CHECK(namesOf(listed(sample.pattern(ZQ_W("*.TXT")))) == namesOf(texts));
    CHECK(namesOf(listed(sample.pattern(ZQ_W("*.log")))) == names({ ZQ_W("c.log") }));
    // "*t" matches by the last character regardless of case, which picks up both .txt names but
    // not c.log or sub.
    CHECK(namesOf(listed(sample.pattern(ZQ_W("*t")))) == names({ ZQ_W("a.txt"), ZQ_W("b.TXT") }));
}

ZQ_TEST(plainNameFindsTheEntryAsItIsSpelled)
{
    SampleFolder sample;
    const Listing file = listed(sample.pattern(ZQ_W("A.TXT")));
    // The lookup ignores case, but the name comes back spelled as it is on disk.
    CHECK(file.names == std::vector<WideString>{ ZQ_W("a.txt") });
    CHECK_EQUAL(file.endError, ERROR_NO_MORE_FILES);
    WIN32_FIND_DATAW entry;
    CHECK(findOne(sample.pattern(ZQ_W("SUB")), &entry));
    CHECK(WideString(entry.cFileName) == ZQ_W("sub"));
    CHECK(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

ZQ_TEST(questionMarkStandsForOneCharacter)
{
    SampleFolder sample;
    CHECK(namesOf(listed(sample.pattern(ZQ_W("?.txt")))) ==
          names({ ZQ_W("a.txt"), ZQ_W("b.TXT") }));
    CHECK(namesOf(listed(sample.pattern(ZQ_W("s?b")))) == names({ ZQ_W("sub") }));
    CHECK(namesOf(listed(sample.pattern(ZQ_W("*.?og")))) == names({ ZQ_W("c.log") }));
    // Only "." is one character long; ".." has two, and every sample name is longer.
    CHECK(namesOf(listed(sample.pattern(ZQ_W("?")))) == names({ ZQ_W(".") }));
}

ZQ_TEST(failedSearchesTellWhatIsMissing)
{
    SampleFolder sample;
    // The folder exists but nothing in it matches, which gives the file error, not the path error.
    CHECK_EQUAL(listed(sample.pattern(ZQ_W("nothing*"))).firstError, ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(listed(sample.pattern(ZQ_W("missing.txt"))).firstError, ERROR_FILE_NOT_FOUND);
    // A missing folder in the path gives ERROR_PATH_NOT_FOUND, however deep the missing part is.
    CHECK_EQUAL(listed(sample.pattern(ZQ_W("missing\\*"))).firstError, ERROR_PATH_NOT_FOUND);
    CHECK_EQUAL(listed(sample.pattern(ZQ_W("missing\\deeper\\*"))).firstError,
                ERROR_PATH_NOT_FOUND);
    // A pattern ending in a backslash names no entry, so even an existing folder is not found this
    // way.
    CHECK_EQUAL(listed(sample.pattern(ZQ_W("sub\\"))).firstError, ERROR_FILE_NOT_FOUND);
    // An empty folder still lists its two dot entries.
    CHECK_EQUAL(listedByFindFirstFile(sample.pattern(ZQ_W("sub\\*"))).names.size(), size_t(2));
}

ZQ_TEST(entriesCarryAttributesSizeAndTime)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("big.bin"));
    // 70000 bytes fit in the low DWORD, so nFileSizeHigh must be 0.
    CHECK(scratch.makeFile(ZQ_W("big.bin"), std::string(70000, 'x')));
    CHECK(scratch.makeFolder(ZQ_W("sub")));

    WIN32_FIND_DATAW entry;
    CHECK(findOne(file, &entry));
    CHECK(!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
    CHECK_EQUAL(entry.nFileSizeHigh, DWORD(0));
    CHECK_EQUAL(entry.nFileSizeLow, DWORD(70000));
    CHECK(entry.cAlternateFileName[0] == 0);
    // Access 0 is enough for GetFileTime, so the file is opened only to compare its write time.
    const HANDLE handle =
            CreateFileW(file.c_str(), 0, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    FILETIME lastWrite;
    CHECK(GetFileTime(handle, nullptr, nullptr, &lastWrite));
    CloseHandle(handle);
    // Compared as whole seconds, so differences smaller than a second between the two time sources
    // do not fail the check.
    CHECK_EQUAL(unixSecondsOf(entry.ftLastWriteTime), unixSecondsOf(lastWrite));

    CHECK(findOne(scratch.path(ZQ_W("sub")), &entry));
    CHECK(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

ZQ_TEST(everyLevelAndCallListsTheSame)
{
    SampleFolder sample;
    const std::set<WideString> all = namesOf(listed(sample.pattern(ZQ_W("*"))));
    CHECK(namesOf(listed(sample.pattern(ZQ_W("*")), 0, FindExInfoBasic)) == all);
    CHECK(namesOf(listedByFindFirstFile(sample.pattern(ZQ_W("*")))) == all);

    WIN32_FIND_DATAW entry;
    const WideString pattern = sample.pattern(ZQ_W("*"));
    // Cleared first so that the check below sees the error set by this call alone.
    SetLastError(0);
    // Level 5 is not one of the levels listed for FINDEX_INFO_LEVELS, so the call is rejected
    // before any search starts.
    CHECK(FindFirstFileExW(pattern.c_str(), static_cast<FINDEX_INFO_LEVELS>(5), &entry,
                           FindExSearchNameMatch, nullptr, 0) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    CHECK(FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &entry, FindExSearchLimitToDevices,
                           nullptr, 0) == INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_PARAMETER);
    CHECK(!FindClose(INVALID_HANDLE_VALUE));
    CHECK_EQUAL(GetLastError(), ERROR_INVALID_HANDLE);
}

// Windows may still report an entry it had fetched before the deletion; what it shares with the
// stand-in is that the listing goes on to its end, reports nothing twice and misses no survivor.
ZQ_TEST(entriesDeletedDuringAListingDoNotEndIt)
{
    ScratchFolder scratch;
    std::set<WideString> made;
    // The suffixes 100 to 139 give 40 names of equal length, f100 to f139.
    for (int i = 0; i < 40; ++i) {
        const WideString name = widened(("f" + std::to_string(100 + i)).c_str());
        CHECK(scratch.makeFile(name.c_str(), "x"));
        made.insert(name);
    }
    WIN32_FIND_DATAW entry;
    const HANDLE search =
            FindFirstFileExW(scratch.path(ZQ_W("f*")).c_str(), FindExInfoStandard, &entry,
                             FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    CHECK(search != INVALID_HANDLE_VALUE);
    std::vector<WideString> reported{ entry.cFileName };
    std::set<WideString> survivors;
    int index = 0;
    for (const WideString &name : made) {
        // Deletes every other name in set order after the search has started, but never the one
        // already reported, so the search's current entry stays in place.
        if (index++ % 2 == 0 && name != reported.front())
            CHECK(DeleteFileW(scratch.path(name.c_str()).c_str()));
        else
            survivors.insert(name);
    }
    while (FindNextFileW(search, &entry))
        reported.push_back(entry.cFileName);
    CHECK_EQUAL(GetLastError(), ERROR_NO_MORE_FILES);
    FindClose(search);

    const std::set<WideString> distinct(reported.begin(), reported.end());
    // Equal sizes mean no name was reported twice.
    CHECK_EQUAL(distinct.size(), reported.size());
    for (const WideString &name : survivors)
        CHECK(distinct.count(name) == 1);
    // Every reported name is one that was made; "f*" cannot match the dot entries.
    for (const WideString &name : distinct)
        CHECK(made.count(name) == 1);
}

ZQ_TEST(rootsHaveNoDots)
{
    WCHAR temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // GetTempPathW returns the length without the terminator; a value above MAX_PATH would mean
    // the buffer was too small.
    CHECK(length > 0 && length <= MAX_PATH);
    const WideString tempPath(temp, length);
    const bool onDrive = tempPath.size() >= 3 && tempPath[1] == WCHAR(':');
    // A path such as C:\... gives the first three characters as its drive root; any other form
    // falls back to the root of the current drive.
    const WideString root = onDrive ? tempPath.substr(0, 3) : WideString(ZQ_W("\\"));
    const Listing listing = listed(root + ZQ_W("*"));
    CHECK_EQUAL(listing.firstError, DWORD(0));
    CHECK(!listing.names.empty());
    CHECK(namesOf(listing).count(ZQ_W(".")) == 0);
    CHECK(namesOf(listing).count(ZQ_W("..")) == 0);
}
