// The reparse tags of the stand-in: a host symbolic link is a link of Windows' kind in the find
// data and through a handle on the link itself, and the test seam presents a plain host file as a
// reparse point of another kind, as Windows shows a deduplicated file or a cloud file's
// placeholder. Built only where the stand-in is.
#include "fileCalls.h"
#include "hostLinks.h"
#include "platform/standin/faults.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

namespace {

// Rules of the fault seam last as long as the test that sets them.
struct SeamRules
{
    ~SeamRules() { zqFaults::clear(); }
};

WIN32_FIND_DATAW found(const WideString &path)
{
    WIN32_FIND_DATAW entry = {};
    const HANDLE search = FindFirstFileW(path.c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE)
        FindClose(search);
    return entry;
}

DWORD linkOpenFailure(const WideString &path, DWORD disposition, DWORD flags)
{
    const HANDLE file = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ, nullptr,
                                    disposition, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(file);
    return 0;
}

} // namespace

ZQ_TEST(symbolicLinksCarryTheSymlinkTagEitherWay)
{
    const LinkedScratch links;
    CHECK(links.made);

    for (const WideString &link : { links.fileLink, links.folderLink }) {
        const DWORD attributes = GetFileAttributesW(link.c_str());
        CHECK(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
        const WIN32_FIND_DATAW entry = found(link);
        CHECK_EQUAL(entry.dwFileAttributes, attributes);
        CHECK_EQUAL(entry.dwReserved0, IO_REPARSE_TAG_SYMLINK);
        const TagAnswer itself = tagOf(link);
        CHECK(itself.answered);
        CHECK_EQUAL(itself.information.FileAttributes, attributes);
        CHECK_EQUAL(itself.information.ReparseTag, IO_REPARSE_TAG_SYMLINK);
        // Without the flag the handle is on what the link leads to.
        const TagAnswer followed = tagOf(link, FILE_FLAG_BACKUP_SEMANTICS);
        CHECK(followed.answered);
        CHECK(!(followed.information.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT));
    }
}

ZQ_TEST(aLinkOpenedAsItselfIsRefusedWhatWindowsRefuses)
{
    const LinkedScratch links;
    CHECK(links.made);

    CHECK_EQUAL(linkOpenFailure(links.folderLink, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT),
                ERROR_ACCESS_DENIED);
    CHECK_EQUAL(linkOpenFailure(links.fileLink, CREATE_NEW, FILE_FLAG_OPEN_REPARSE_POINT),
                ERROR_FILE_EXISTS);
    CHECK_EQUAL(linkOpenFailure(links.fileLink, TRUNCATE_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT),
                ERROR_ACCESS_DENIED);
    CHECK(fileBytes(links.scratch.path(ZQ_W("file.txt"))) == "data");
}

// Windows answers the tag only to a handle that may read attributes; Wine answers any handle.
ZQ_TEST(theTagIsAnsweredOnlyToAttributeReaders)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));
    const WideString file = scratch.path(ZQ_W("file.txt"));

    CHECK_EQUAL(tagOf(file, entryItself, 0).error, ERROR_ACCESS_DENIED);
    CHECK_EQUAL(tagOf(file, entryItself, GENERIC_WRITE).error, ERROR_ACCESS_DENIED);
    CHECK(tagOf(file, entryItself, GENERIC_READ).answered);
    CHECK_EQUAL(tagOf(file, entryItself, FILE_READ_ATTRIBUTES, FileBasicInfo).error,
                ERROR_INVALID_PARAMETER);
    const TagAnswer plain = tagOf(file);
    CHECK(plain.answered);
    CHECK_EQUAL(plain.information.ReparseTag, DWORD(0));
}

ZQ_TEST(theSeamPresentsPlainEntriesAsReparsePointsOfOtherKinds)
{
    ScratchFolder scratch;
    SeamRules rules;
    CHECK(scratch.makeFile(ZQ_W("dedup.txt"), "data"));
    CHECK(scratch.makeFile(ZQ_W("dedup.txt.new"), "new"));
    CHECK(scratch.makeFolder(ZQ_W("cloud")));
    CHECK(scratch.makeFile(ZQ_W("cloud\\inside.txt"), "inside"));
    const WideString file = scratch.path(ZQ_W("dedup.txt"));
    const DWORD plainAttributes = GetFileAttributesW(file.c_str());
    zqFaults::presentAsReparsePoint(u"DEDUP.txt", IO_REPARSE_TAG_DEDUP);
    zqFaults::presentAsReparsePoint(u"cloud", IO_REPARSE_TAG_CLOUD);

    const DWORD presentedAttributes = plainAttributes | FILE_ATTRIBUTE_REPARSE_POINT;
    CHECK_EQUAL(GetFileAttributesW(file.c_str()), presentedAttributes);
    const WIN32_FIND_DATAW entry = found(file);
    CHECK_EQUAL(entry.dwFileAttributes, presentedAttributes);
    CHECK_EQUAL(entry.dwReserved0, IO_REPARSE_TAG_DEDUP);
    for (DWORD flags : { entryItself, DWORD(0) }) {
        const TagAnswer answer = tagOf(file, flags);
        CHECK(answer.answered);
        CHECK_EQUAL(answer.information.FileAttributes, presentedAttributes);
        CHECK_EQUAL(answer.information.ReparseTag, IO_REPARSE_TAG_DEDUP);
    }
    CHECK(fileBytes(file) == "data");

    // A folder is presented by its name, with or without a trailing separator; what it holds, and
    // names that merely begin alike, stay as they are.
    CHECK(GetFileAttributesW(scratch.path(ZQ_W("cloud\\")).c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    CHECK_EQUAL(found(scratch.path(ZQ_W("cloud"))).dwReserved0, IO_REPARSE_TAG_CLOUD);
    CHECK(!(GetFileAttributesW(scratch.path(ZQ_W("cloud\\inside.txt")).c_str()) &
            FILE_ATTRIBUTE_REPARSE_POINT));
    CHECK(!(found(scratch.path(ZQ_W("dedup.txt.new"))).dwFileAttributes &
            FILE_ATTRIBUTE_REPARSE_POINT));

    zqFaults::clear();
    CHECK_EQUAL(GetFileAttributesW(file.c_str()), plainAttributes);
}
