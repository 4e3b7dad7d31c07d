// The stand-in's MoveFileExW where it meets the host: another file system, the loader's hold of a
// running program, flags it does not carry out, and the fault seam.
#include "fileCalls.h"
#include "platform/standin/faults.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

#include <cstdio>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string hostPathOf(const WideString &path)
{
    return zqHostPathNarrow(path.c_str(), nullptr);
}

DWORD moveFailure(const WideString &from, const WideString &to, DWORD flags)
{
    return failureOf(MoveFileExW(from.c_str(), to.c_str(), flags));
}

// Declared after the scratch folder, so that the rules are gone before it is removed.
struct FaultRules
{
    ~FaultRules() { zqFaults::clear(); }
};

} // namespace

// Only MOVEFILE_COPY_ALLOWED lets a file leave its volume, as on Windows; MoveFileW implies it.
ZQ_TEST(replacingOnAnotherFileSystemNeedsCopyAllowed)
{
    struct stat temp;
    struct stat shared;
    ScratchFolder scratch;
    if (stat("/dev/shm", &shared) != 0 || stat(hostPathOf(scratch.path()).c_str(), &temp) != 0 ||
        temp.st_dev == shared.st_dev) {
        std::fprintf(stderr, "replacingOnAnotherFileSystem: no second file system, not checked\n");
        return;
    }
    const WideString file = scratch.path(ZQ_W("moving.bin"));
    CHECK(scratch.makeFile(ZQ_W("moving.bin"), "moving"));
    const std::string away = "/dev/shm/zqReplaced" + std::to_string(getpid());
    const WideString target = widened(away.c_str());
    CHECK(writeBytes(target, "old"));

    CHECK_EQUAL(moveFailure(file, target, 0), ERROR_NOT_SAME_DEVICE);
    CHECK_EQUAL(moveFailure(file, target, MOVEFILE_REPLACE_EXISTING), ERROR_NOT_SAME_DEVICE);
    CHECK(fileBytes(target) == "old");
    CHECK(fileBytes(file) == "moving");
    CHECK_EQUAL(moveFailure(file, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED),
                DWORD(0));
    CHECK(fileBytes(target) == "moving");
    CHECK(!exists(file));
    unlink(away.c_str());
}

// The loader's hold, as runningClient takes it: Windows refuses to replace a running program.
ZQ_TEST(replacingRefusesARunningProgramsFile)
{
    ScratchFolder scratch;
    const WideString program = scratch.path(ZQ_W("zqClient.exe"));
    const WideString update = scratch.path(ZQ_W("zqClient.exe.new"));
    CHECK(scratch.makeFile(ZQ_W("zqClient.exe"), "running"));
    CHECK(scratch.makeFile(ZQ_W("zqClient.exe.new"), "update"));
    const HANDLE loader =
            CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    CHECK(loader != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(moveFailure(update, program, MOVEFILE_REPLACE_EXISTING), ERROR_ACCESS_DENIED);
    CHECK(fileBytes(program) == "running");
    CHECK(CloseHandle(loader));
    CHECK_EQUAL(moveFailure(update, program, MOVEFILE_REPLACE_EXISTING), DWORD(0));
    CHECK(fileBytes(program) == "update");
}

// Where Wine replaces (see tst_moveReplacing.cpp), Windows refuses: a read-only file, which only
// FILE_RENAME_IGNORE_READONLY_ATTRIBUTE of the native call replaces, and any name for a folder.
ZQ_TEST(replacingRefusesReadOnlyFilesAndMovingFoldersOntoFiles)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    const WideString locked = scratch.path(ZQ_W("locked.txt"));
    const WideString folder = scratch.path(ZQ_W("folder"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "new"));
    CHECK(scratch.makeFile(ZQ_W("locked.txt"), "old"));
    CHECK(scratch.makeFolder(ZQ_W("folder")));
    CHECK(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_READONLY));

    CHECK_EQUAL(moveFailure(source, locked, MOVEFILE_REPLACE_EXISTING), ERROR_ACCESS_DENIED);
    CHECK_EQUAL(moveFailure(folder, source, MOVEFILE_REPLACE_EXISTING), ERROR_ACCESS_DENIED);
    CHECK(fileBytes(source) == "new");
    CHECK(fileBytes(locked) == "old");
    CHECK(GetFileAttributesW(folder.c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    CHECK(SetFileAttributesW(locked.c_str(), FILE_ATTRIBUTE_NORMAL));
    CHECK_EQUAL(moveFailure(source, locked, MOVEFILE_REPLACE_EXISTING), DWORD(0));
    CHECK(fileBytes(locked) == "new");
}

ZQ_TEST(moveFlagsTheStandInDoesNotCarryOutAreRefused)
{
    ScratchFolder scratch;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "data"));
    constexpr DWORD delayUntilReboot = 0x4;
    CHECK_EQUAL(moveFailure(source, scratch.path(ZQ_W("later.txt")),
                            MOVEFILE_REPLACE_EXISTING | delayUntilReboot),
                ERROR_INVALID_PARAMETER);
    CHECK_EQUAL(moveFailure(source, scratch.path(ZQ_W("flushed.txt")),
                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH),
                DWORD(0));
    CHECK(fileBytes(scratch.path(ZQ_W("flushed.txt"))) == "data");
}

ZQ_TEST(faultSeamFailsMoveFileExByEitherName)
{
    ScratchFolder scratch;
    FaultRules rules;
    const WideString source = scratch.path(ZQ_W("source.txt"));
    const WideString target = scratch.path(ZQ_W("target.txt"));
    CHECK(scratch.makeFile(ZQ_W("source.txt"), "new"));
    CHECK(scratch.makeFile(ZQ_W("target.txt"), "old"));

    zqFaults::failCall("MoveFileExW", u"target", ERROR_WRITE_PROTECT, 1);
    CHECK_EQUAL(moveFailure(source, target, MOVEFILE_REPLACE_EXISTING), ERROR_WRITE_PROTECT);
    zqFaults::failCall("MoveFileExW", u"source", ERROR_SHARING_VIOLATION, 1);
    CHECK_EQUAL(moveFailure(source, target, MOVEFILE_REPLACE_EXISTING), ERROR_SHARING_VIOLATION);
    // A rule for MoveFileW is not one for MoveFileExW.
    zqFaults::failCall("MoveFileW", u"", ERROR_ACCESS_DENIED);
    CHECK(fileBytes(target) == "old");
    CHECK_EQUAL(moveFailure(source, target, MOVEFILE_REPLACE_EXISTING), DWORD(0));
    CHECK(fileBytes(target) == "new");
}
