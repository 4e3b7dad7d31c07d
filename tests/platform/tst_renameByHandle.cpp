// SetFileInformationByHandle with FileRenameInfo, as the program renames a running program's file
// and stamps its times through one handle: what it renames, what it refuses and with which error,
// on Windows, Wine and the stand-in alike.
#include "fileCalls.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

#include <cstring>
#include <vector>

namespace {

constexpr DWORD allSharing = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The native form of a full path, as the rename takes it.
WideString nativeForm(const WideString &path)
{
    if (path.size() > 1 && path[0] == '\\' && path[1] == '\\')
        return widened("\\??\\UNC\\") + path.substr(2);
    return widened("\\??\\") + path;
}

DWORD renameOpen(HANDLE file, const WideString &to)
{
    const WideString name = nativeForm(to);
    const size_t bytes = name.size() * sizeof(WCHAR);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes, 0);
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(rename->FileName, name.c_str(), bytes);
    return failureOf(SetFileInformationByHandle(file, FileRenameInfo, rename,
                                                static_cast<DWORD>(buffer.size())));
}

HANDLE openToRename(const WideString &path, DWORD access = DELETE | FILE_WRITE_ATTRIBUTES)
{
    return CreateFileW(path.c_str(), access, allSharing, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

// The open's refusal or the rename's: Windows refuses a file held against deletion at the open,
// the stand-in at the rename; the program sees one failure either way.
DWORD renameFailure(const WideString &from, const WideString &to)
{
    const HANDLE file = openToRename(from);
    if (file == INVALID_HANDLE_VALUE)
        return GetLastError();
    const DWORD failure = renameOpen(file, to);
    CloseHandle(file);
    return failure;
}

} // namespace

ZQ_TEST(renameByHandleMovesTheFileAndTheHandleFollows)
{
    ScratchFolder scratch;
    const WideString from = scratch.path(ZQ_W("zqClient.exe"));
    const WideString to = scratch.path(ZQ_W("zqClient.exe.upd0622_105850417"));
    CHECK(scratch.makeFile(ZQ_W("zqClient.exe"), "old"));

    const HANDLE file = openToRename(from);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(renameOpen(file, to), DWORD(0));
    // 2001-01-01: far from now, so that the times found are the ones set here.
    FILETIME stamp = {};
    stamp.dwLowDateTime = 0x9A3BC000;
    stamp.dwHighDateTime = 0x01C07385;
    CHECK(SetFileTime(file, &stamp, &stamp, &stamp));
    CHECK(CloseHandle(file));

    CHECK(!exists(from));
    CHECK(fileBytes(to) == "old");
    const HANDLE renamed = CreateFileW(to.c_str(), FILE_READ_ATTRIBUTES, allSharing, nullptr,
                                       OPEN_EXISTING, 0, nullptr);
    FILETIME written = {};
    CHECK(GetFileTime(renamed, nullptr, nullptr, &written));
    CloseHandle(renamed);
    CHECK_EQUAL(written.dwHighDateTime, stamp.dwHighDateTime);
    CHECK_EQUAL(written.dwLowDateTime, stamp.dwLowDateTime);
}

ZQ_TEST(renameByHandleRefusesATakenName)
{
    ScratchFolder scratch;
    const WideString from = scratch.path(ZQ_W("a.exe"));
    const WideString to = scratch.path(ZQ_W("a.exe.upd0622_1058501"));
    CHECK(scratch.makeFile(ZQ_W("a.exe"), "new"));
    CHECK(scratch.makeFile(ZQ_W("a.exe.upd0622_1058501"), "taken"));

    CHECK_EQUAL(renameFailure(from, to), DWORD(ERROR_ALREADY_EXISTS));
    CHECK(fileBytes(from) == "new");
    CHECK(fileBytes(to) == "taken");
}

// A handle that shares no deletion keeps the name, as MoveFileW finds it; one that shares it
// does not, as the loader's hold of a running program does not.
ZQ_TEST(renameByHandleRefusesAFileHeldAgainstDeletion)
{
    ScratchFolder scratch;
    const WideString from = scratch.path(ZQ_W("b.exe"));
    const WideString to = scratch.path(ZQ_W("b.exe.upd0622_1058502"));
    CHECK(scratch.makeFile(ZQ_W("b.exe"), "held"));

    HANDLE holder = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(renameFailure(from, to), DWORD(ERROR_SHARING_VIOLATION));
    CloseHandle(holder);
    CHECK(fileBytes(from) == "held");

    holder = CreateFileW(from.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    CHECK(holder != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(renameFailure(from, to), DWORD(0));
    CloseHandle(holder);
    CHECK(fileBytes(to) == "held");
}
