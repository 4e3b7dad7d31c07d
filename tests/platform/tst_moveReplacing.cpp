// MoveFileExW with MOVEFILE_REPLACE_EXISTING, as the program replaces a file that is already
// there: what it replaces, what it refuses and with which error, on Windows, Wine and the stand-in
// alike.
#include "fileCalls.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

#include <atomic>
#include <string>
#include <thread>

namespace {

DWORD moveFailure(const WideString &from, const WideString &to, DWORD flags)
{
    return failureOf(MoveFileExW(from.c_str(), to.c_str(), flags));
}

HANDLE openForReading(const WideString &path, DWORD share)
{
    return CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

ZQ_TEST(replacingPutsTheSourceWhereTheTargetWas)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    const WideString target = scratch.path(ZQ_W("target.txt"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "new"));
    CHECK(scratch.makeFile(ZQ_W("target.txt"), "old"));

    CHECK_EQUAL(moveFailure(source, target, 0), ERROR_ALREADY_EXISTS);
    CHECK(fileBytes(target) == "old");
    CHECK_EQUAL(moveFailure(source, target, MOVEFILE_REPLACE_EXISTING), DWORD(0));
    CHECK(fileBytes(target) == "new");
    CHECK(!exists(source));

    // A missing target is simply the new name; the flag changes nothing there.
    CHECK_EQUAL(moveFailure(target, source, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED),
                DWORD(0));
    CHECK(fileBytes(source) == "new");
    CHECK(!exists(target));
}

// Windows documents the flag for files only: a folder is neither replaced nor moved onto an
// existing name. Wine 8 replaces a file by a folder, and a read-only file too; the stand-in's
// refusals there are checked in tst_moveReplacing_linux.cpp.
ZQ_TEST(replacingLeavesFoldersAlone)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    const WideString folder = scratch.path(ZQ_W("folder"));
    const WideString other = scratch.path(ZQ_W("other"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "new"));
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    CHECK(scratch.makeFolder(ZQ_W("other")));

    CHECK_EQUAL(moveFailure(source, folder, MOVEFILE_REPLACE_EXISTING), ERROR_ACCESS_DENIED);
    CHECK_EQUAL(moveFailure(other, folder, MOVEFILE_REPLACE_EXISTING), ERROR_ACCESS_DENIED);
    CHECK(fileBytes(source) == "new");
    CHECK(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    CHECK(GetFileAttributesW(other.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    const WideString moved = scratch.path(ZQ_W("moved"));
    CHECK_EQUAL(moveFailure(other, moved, MOVEFILE_REPLACE_EXISTING), DWORD(0));
    CHECK(GetFileAttributesW(moved.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    CHECK_EQUAL(GetFileAttributesW(other.c_str()), INVALID_FILE_ATTRIBUTES);
}

// Windows replaces no file that is open, whatever the handle shares (Wine alike):
// ERROR_ACCESS_DENIED, not the sharing violation that deleting such a file gives.
ZQ_TEST(replacingRefusesATargetThatIsOpen)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    const WideString target = scratch.path(ZQ_W("target.txt"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "new"));
    CHECK(scratch.makeFile(ZQ_W("target.txt"), "old"));

    for (const DWORD share : { DWORD(FILE_SHARE_READ | FILE_SHARE_WRITE),
                               DWORD(FILE_SHARE_READ | FILE_SHARE_DELETE) }) {
        const HANDLE holder = openForReading(target, share);
        CHECK(holder != INVALID_HANDLE_VALUE);
        CHECK_EQUAL(moveFailure(source, target, MOVEFILE_REPLACE_EXISTING), ERROR_ACCESS_DENIED);
        CHECK(CloseHandle(holder));
        CHECK(fileBytes(target) == "old");
        CHECK(fileBytes(source) == "new");
    }

    // A source open without sharing deletion stays where it is, as MoveFileW leaves it.
    const HANDLE holder = openForReading(source, FILE_SHARE_READ | FILE_SHARE_WRITE);
    CHECK(holder != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(moveFailure(source, target, MOVEFILE_REPLACE_EXISTING), ERROR_SHARING_VIOLATION);
    CHECK(CloseHandle(holder));

    CHECK_EQUAL(moveFailure(source, target, MOVEFILE_REPLACE_EXISTING), DWORD(0));
    CHECK(fileBytes(target) == "new");
}

ZQ_TEST(replacingReportsWhatIsMissing)
{
    ScratchFolder scratch;
    const WideString target = scratch.path(ZQ_W("target.txt"));
    CHECK(scratch.makeFile(ZQ_W("target.txt"), "old"));
    CHECK_EQUAL(moveFailure(scratch.path(ZQ_W("missing.txt")), target, MOVEFILE_REPLACE_EXISTING),
                ERROR_FILE_NOT_FOUND);
    CHECK_EQUAL(
            moveFailure(scratch.path(ZQ_W("missing\\a.txt")), target, MOVEFILE_REPLACE_EXISTING),
            ERROR_PATH_NOT_FOUND);
    CHECK_EQUAL(
            moveFailure(target, scratch.path(ZQ_W("missing\\a.txt")), MOVEFILE_REPLACE_EXISTING),
            ERROR_PATH_NOT_FOUND);
    CHECK(fileBytes(target) == "old");
}

// The program replaces files that render clients may be reading at that moment: the name must
// never be without a file.
ZQ_TEST(replacingNeverLeavesTheNameEmpty)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    const WideString target = scratch.path(ZQ_W("target.txt"));
    CHECK(scratch.makeFile(ZQ_W("target.txt"), "0"));

    std::atomic<bool> replacing(true);
    std::atomic<int> missing(0);
    std::thread watcher([&] {
        while (replacing.load())
            if (GetFileAttributesW(target.c_str()) == INVALID_FILE_ATTRIBUTES)
                ++missing;
    });
    int replaced = 0;
    for (int round = 1; round <= 200; ++round) {
        const std::string content = std::to_string(round);
        if (writeBytes(source, content) &&
            MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING))
            ++replaced;
    }
    replacing = false;
    watcher.join();
    CHECK_EQUAL(replaced, 200);
    CHECK_EQUAL(missing.load(), 0);
    CHECK(fileBytes(target) == "200");
}
