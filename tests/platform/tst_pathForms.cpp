// How Windows reads the forms a path can take before any file is touched: the full form that
// GetFullPathNameW gives, the names it trims, and what it refuses behind the "\\?\" prefix. The
// engine hands Windows only full drive and network paths; these are the rules it relies on.
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

namespace {

WideString fullPath(const WideString &path)
{
    WCHAR buffer[1024] = {};
    const DWORD length = GetFullPathNameW(path.c_str(), 1024, buffer, nullptr);
    return length > 0 && length < 1024 ? WideString(buffer, length) : WideString();
}

WideString currentFolder()
{
    WCHAR buffer[1024] = {};
    const DWORD length = GetCurrentDirectoryW(1024, buffer);
    return WideString(buffer, length);
}

DWORD attributesFailure(const WideString &path)
{
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
}

} // namespace

ZQ_TEST(fullFormsOfDriveAndNetworkPaths)
{
    const struct
    {
        const WCHAR *given;
        const WCHAR *full;
    } rows[] = {
        { ZQ_W("C:\\a\\b\\..\\c"), ZQ_W("C:\\a\\c") },
        { ZQ_W("C:\\a\\.\\b\\"), ZQ_W("C:\\a\\b\\") },
        { ZQ_W("C:/a//b"), ZQ_W("C:\\a\\b") },
        { ZQ_W("C:\\a\\..\\..\\b"), ZQ_W("C:\\b") },
        { ZQ_W("C:\\a.\\b. . "), ZQ_W("C:\\a\\b") },
        { ZQ_W("C:\\a \\b"), ZQ_W("C:\\a \\b") },
        { ZQ_W("C:\\sub \\"), ZQ_W("C:\\sub \\") },
        { ZQ_W("\\\\srv\\share\\x\\..\\y\\"), ZQ_W("\\\\srv\\share\\y\\") },
        { ZQ_W("\\\\srv\\share\\..\\..\\y"), ZQ_W("\\\\srv\\share\\y") },
        { ZQ_W("//srv/share/sub "), ZQ_W("\\\\srv\\share\\sub") },
        { ZQ_W("\\\\?\\C:\\a\\..\\b. "), ZQ_W("\\\\?\\C:\\a\\..\\b. ") },
    };
    for (const auto &row : rows)
        CHECK(fullPath(row.given) == WideString(row.full));
}

ZQ_TEST(aRelativePathIsTakenFromTheCurrentFolder)
{
    const WideString current = currentFolder();
    CHECK(!current.empty());
    const WideString separator = current.back() == WCHAR('\\') ? WideString() : ZQ_W("\\");
    const WideString relative = fullPath(ZQ_W("x\\y.txt"));
    CHECK(relative == fullPath(current + separator + ZQ_W("x\\y.txt")));
    CHECK(relative.size() > 2 && (relative[1] == WCHAR(':') || relative[1] == WCHAR('\\')));
    const WideString rooted = fullPath(ZQ_W("\\x\\y"));
    CHECK(rooted.size() == 6 && rooted[1] == WCHAR(':') && rooted.substr(2) == ZQ_W("\\x\\y"));
}

// A trailing dot or blank of the last name is dropped, of a folder name on the way only one dot.
ZQ_TEST(namesAreTrimmedAsWindowsTrimsThem)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("sub")));
    CHECK(scratch.makeFile(ZQ_W("sub\\file.txt"), "file"));
    CHECK_EQUAL(attributesFailure(scratch.path(ZQ_W("sub "))), 0u);
    CHECK_EQUAL(attributesFailure(scratch.path(ZQ_W("sub. . "))), 0u);
    CHECK(fileBytes(scratch.path(ZQ_W("sub.\\file.txt"))) == "file");
    CHECK(fileBytes(scratch.path(ZQ_W("sub\\file.txt. "))) == "file");
    CHECK_EQUAL(attributesFailure(scratch.path(ZQ_W("sub \\file.txt"))), ERROR_PATH_NOT_FOUND);
}

// Behind the prefix only a drive or "UNC\" names a file; a rooted path there is no path at all.
ZQ_TEST(theLongPrefixTakesOnlyDriveAndNetworkPaths)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "file"));
    const WideString full = fullPath(scratch.path(ZQ_W("file.txt")));
    CHECK(full.size() > 3 && full[1] == WCHAR(':'));
    CHECK(fileBytes(ZQ_W("\\\\?\\") + full) == "file");
    CHECK_EQUAL(attributesFailure(ZQ_W("\\\\?\\") + full.substr(2)), ERROR_INVALID_NAME);
}
