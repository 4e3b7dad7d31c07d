// The stand-in's rename through a handle asks for DELETE access as Windows does; Wine 8 renames
// through any handle, so this check runs where the stand-in is only.
#include "fileCalls.h"
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

#include <cstring>
#include <vector>

ZQ_TEST(renameByHandleNeedsDeleteAccess)
{
    ScratchFolder scratch;
    const WideString from = scratch.path(ZQ_W("c.exe"));
    CHECK(scratch.makeFile(ZQ_W("c.exe"), "kept"));
    const WideString name = widened("\\??\\") + scratch.path(ZQ_W("c.exe.upd"));
    const size_t bytes = name.size() * sizeof(WCHAR);
    std::vector<char> buffer(sizeof(FILE_RENAME_INFO) + bytes, 0);
    auto *rename = reinterpret_cast<FILE_RENAME_INFO *>(buffer.data());
    rename->FileNameLength = static_cast<DWORD>(bytes);
    std::memcpy(rename->FileName, name.c_str(), bytes);

    const HANDLE file = CreateFileW(from.c_str(), FILE_WRITE_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(failureOf(SetFileInformationByHandle(file, FileRenameInfo, rename,
                                                     static_cast<DWORD>(buffer.size()))),
                DWORD(ERROR_ACCESS_DENIED));
    CloseHandle(file);
    CHECK(fileBytes(from) == "kept");
}
