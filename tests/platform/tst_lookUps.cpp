// How the file calls find what a path names before they act on it: a name spelt in another case,
// a missing last name in a folder that is there, a missing folder on the way. Each call answers
// for the entry it found, the same whichever spelling led there.
#include "fileCalls.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

#include <cerrno>
#include <string>

namespace {

// Returns the raw attribute word, which is INVALID_FILE_ATTRIBUTES when the look-up fails, so
// callers must compare against that value before testing single bits.
DWORD attributesOf(const WideString &path)
{
    return GetFileAttributesW(path.c_str());
}

// Gives 0 when the path is found and the last error only when it is not, so a CHECK_EQUAL against
// an error code fails both for an entry that exists and for the wrong error.
DWORD attributesFailure(const WideString &path)
{
    return attributesOf(path) == INVALID_FILE_ATTRIBUTES ? GetLastError() : 0;
}

// Gives 0 when the open succeeds and the last error otherwise; the disposition picks what counts
// as failure, since CREATE_NEW refuses an existing name and TRUNCATE_EXISTING a missing one.
DWORD openFailure(const WideString &path, DWORD access, DWORD disposition)
{
    const HANDLE file = CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    // The handle is closed at once; it shares no deletion, so leaving it open would make later
    // deletions in the same test fail with a sharing violation.
    CloseHandle(file);
    return 0;
}

} // namespace

ZQ_TEST(aNameInAnotherCaseAnswersForTheEntryItFinds)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("Sub")));
    CHECK(scratch.makeFile(ZQ_W("Sub\\Inner.txt"), "inner"));
    CHECK(scratch.makeFile(ZQ_W("Locked.txt"), "locked"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "source"));
    // The read-only bit makes the deletion below fail for the entry that was found, so
    // ERROR_ACCESS_DENIED rather than ERROR_FILE_NOT_FOUND shows that the other spelling reached
    // it.
    CHECK(SetFileAttributesW(scratch.path(ZQ_W("Locked.txt")).c_str(), FILE_ATTRIBUTE_READONLY));

    CHECK(attributesOf(scratch.path(ZQ_W("SUB"))) & FILE_ATTRIBUTE_DIRECTORY);
    const DWORD inner = attributesOf(scratch.path(ZQ_W("sub\\INNER.TXT")));
    // INVALID_FILE_ATTRIBUTES has every bit set, so the archive test alone would pass on a failed
    // look-up; the comparison rules that out, and the directory check below would catch it too.
    CHECK(inner != INVALID_FILE_ATTRIBUTES && (inner & FILE_ATTRIBUTE_ARCHIVE));
    CHECK(!(inner & FILE_ATTRIBUTE_DIRECTORY));
    CHECK(attributesOf(scratch.path(ZQ_W("LOCKED.TXT"))) & FILE_ATTRIBUTE_READONLY);
    CHECK(fileBytes(scratch.path(ZQ_W("SUB\\inner.txt"))) == "inner");

    // Each refusal here answers for the entry found under another spelling: the read-only file, a
    // folder given to DeleteFileW, or a name that already exists.
    CHECK_EQUAL(failureOf(DeleteFileW(scratch.path(ZQ_W("locked.TXT")).c_str())),
                ERROR_ACCESS_DENIED);
    CHECK_EQUAL(failureOf(DeleteFileW(scratch.path(ZQ_W("sub")).c_str())), ERROR_ACCESS_DENIED);
    CHECK_EQUAL(openFailure(scratch.path(ZQ_W("SUB\\INNER.txt")), GENERIC_WRITE, CREATE_NEW),
                ERROR_FILE_EXISTS);
    CHECK_EQUAL(failureOf(CreateDirectoryW(scratch.path(ZQ_W("sUB")).c_str(), nullptr)),
                ERROR_ALREADY_EXISTS);
    CHECK_EQUAL(failureOf(CreateDirectoryW(scratch.path(ZQ_W("LOCKED.txt")).c_str(), nullptr)),
                ERROR_ALREADY_EXISTS);
    // With bFailIfExists TRUE the copy must stop at the existing file; the two reads after it show
    // that neither the copy nor the deletion changed any bytes.
    CHECK_EQUAL(failureOf(CopyFileW(scratch.path(ZQ_W("source.txt")).c_str(),
                                    scratch.path(ZQ_W("sub\\inner.TXT")).c_str(), TRUE)),
                ERROR_FILE_EXISTS);
    CHECK(fileBytes(scratch.path(ZQ_W("Sub\\Inner.txt"))) == "inner");
    CHECK(fileBytes(scratch.path(ZQ_W("Locked.txt"))) == "locked");

    // Deleting by a third spelling removes the file made as Sub\Inner.txt, and
    // ERROR_FILE_NOT_FOUND, not a path error, follows because Sub is still there.
    CHECK(DeleteFileW(scratch.path(ZQ_W("SUB\\INNER.TXT")).c_str()));
    CHECK_EQUAL(attributesFailure(scratch.path(ZQ_W("Sub\\Inner.txt"))), ERROR_FILE_NOT_FOUND);
}

ZQ_TEST(everyCallTellsAMissingNameFromAMissingFolder)
{
    ScratchFolder scratch;
    CHECK(scratch.makeFolder(ZQ_W("Folder")));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "source"));
    const WideString source = scratch.path(ZQ_W("source.txt"));
    // The second round spells the existing folder in capitals, so the difference between a missing
    // name and a missing folder must hold after a case-insensitive folder match.
    for (const WCHAR *folder : { ZQ_W("Folder"), ZQ_W("FOLDER") }) {
        const WideString missingName = scratch.path(folder) + ZQ_W("\\missing.txt");
        const WideString missingFolder = scratch.path(folder) + ZQ_W("\\missing\\a.txt");
        CHECK_EQUAL(attributesFailure(missingName), ERROR_FILE_NOT_FOUND);
        CHECK_EQUAL(attributesFailure(missingFolder), ERROR_PATH_NOT_FOUND);
        CHECK_EQUAL(failureOf(SetFileAttributesW(missingName.c_str(), FILE_ATTRIBUTE_NORMAL)),
                    ERROR_FILE_NOT_FOUND);
        CHECK_EQUAL(failureOf(SetFileAttributesW(missingFolder.c_str(), FILE_ATTRIBUTE_NORMAL)),
                    ERROR_PATH_NOT_FOUND);
        // TRUNCATE_EXISTING opens only what exists, so it is safe with the missing name;
        // CREATE_NEW is used only with the missing folder, where it cannot create anything.
        CHECK_EQUAL(openFailure(missingName, GENERIC_WRITE, TRUNCATE_EXISTING),
                    ERROR_FILE_NOT_FOUND);
        CHECK_EQUAL(openFailure(missingFolder, GENERIC_WRITE, CREATE_NEW), ERROR_PATH_NOT_FOUND);
        StreamOpen open = tryOpen(missingName, ZQ_W("r+b"));
        CHECK_EQUAL(open.result, ENOENT);
        CHECK_EQUAL(open.lastError, ERROR_FILE_NOT_FOUND);
        // Both kinds of absence give ENOENT, so only lastError tells the missing folder apart.
        open = tryOpen(missingFolder, ZQ_W("rb"));
        CHECK_EQUAL(open.result, ENOENT);
        CHECK_EQUAL(open.lastError, ERROR_PATH_NOT_FOUND);
        CHECK_EQUAL(failureOf(CopyFileW(missingName.c_str(), source.c_str(), FALSE)),
                    ERROR_FILE_NOT_FOUND);
        CHECK_EQUAL(failureOf(CopyFileW(source.c_str(), missingFolder.c_str(), FALSE)),
                    ERROR_PATH_NOT_FOUND);
        // Both names are missing here, and the source is reported: ERROR_FILE_NOT_FOUND, not the
        // destination's ERROR_PATH_NOT_FOUND.
        CHECK_EQUAL(failureOf(MoveFileW(missingName.c_str(), missingFolder.c_str())),
                    ERROR_FILE_NOT_FOUND);
    }
    // No call in the loop created an entry, so the missing name is still missing after both
    // rounds.
    CHECK_EQUAL(attributesFailure(scratch.path(ZQ_W("Folder\\missing.txt"))), ERROR_FILE_NOT_FOUND);
    CHECK(fileBytes(source) == "source");
}

// A missing name that another call then creates is found: what one call saw is never kept.
ZQ_TEST(aNameCreatedBetweenCallsIsFound)
{
    ScratchFolder scratch;
    const WideString file = scratch.path(ZQ_W("late.txt"));
    CHECK_EQUAL(attributesFailure(file), ERROR_FILE_NOT_FOUND);
    // The file is created in capitals while the earlier failure was for the lower-case name, so a
    // found answer shows no earlier result was reused.
    CHECK(scratch.makeFile(ZQ_W("LATE.txt"), "late"));
    CHECK(attributesOf(file) != INVALID_FILE_ATTRIBUTES);
    CHECK(fileBytes(file) == "late");
    CHECK(DeleteFileW(scratch.path(ZQ_W("Late.TXT")).c_str()));
    CHECK_EQUAL(attributesFailure(file), ERROR_FILE_NOT_FOUND);
}
