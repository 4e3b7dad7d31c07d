// The kind of an entry as the program asks for it to tell a link from a file that Windows merely
// keeps as a reparse point: the attributes of the find data, and the attributes and tag through a
// handle on the entry itself. Only what holds on Windows and Wine alike is checked here; Wine shows
// host links with other attributes and no tag, so links are the stand-in's test alone.
#include "fileCalls.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

namespace {

DWORD foundAttributes(const WideString &path)
{
    WIN32_FIND_DATAW entry;
    const HANDLE search = FindFirstFileW(path.c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return INVALID_FILE_ATTRIBUTES;
    FindClose(search);
    return entry.dwFileAttributes;
}

} // namespace

ZQ_TEST(plainEntriesAreNoReparsePointsThroughEitherWay)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));
    CHECK(scratch.makeFolder(ZQ_W("folder")));

    for (const WCHAR *name : { ZQ_W("file.txt"), ZQ_W("folder") }) {
        const WideString path = scratch.path(name);
        const DWORD attributes = GetFileAttributesW(path.c_str());
        CHECK(attributes != INVALID_FILE_ATTRIBUTES);
        CHECK(!(attributes & FILE_ATTRIBUTE_REPARSE_POINT));
        CHECK_EQUAL(foundAttributes(path), attributes);
        const TagAnswer answer = tagOf(path);
        CHECK(answer.answered);
        CHECK_EQUAL(answer.information.FileAttributes, attributes);
    }
}

ZQ_TEST(theTagWantsRoomForTheWholeRecord)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFile(ZQ_W("file.txt"), "data"));

    const TagAnswer answer = tagOf(scratch.path(ZQ_W("file.txt")), entryItself,
                                   FILE_READ_ATTRIBUTES, FileAttributeTagInfo, sizeof(DWORD));
    CHECK(!answer.answered);
    CHECK_EQUAL(answer.error, ERROR_BAD_LENGTH);
}
