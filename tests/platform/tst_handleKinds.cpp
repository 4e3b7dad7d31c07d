// The kinds of handle that GetFileType tells apart, and the anonymous pipe: a program's standard
// output may lead into a file, a pipe or a character device, and the three are told by their kind.
#include "platform/win32.h"
#include "scratchFolder.h"
#include "testHarness.h"

namespace {

HANDLE openExisting(const WideString &path, DWORD access, DWORD flags = 0)
{
    // Read and write sharing lets the open succeed even when other handles to the same file are
    // open.
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, flags, nullptr);
}

bool writeText(HANDLE handle, const char *text, DWORD size)
{
    DWORD written = 0;
    // A short write counts as a failure, not only a FALSE from WriteFile.
    return WriteFile(handle, text, size, &written, nullptr) && written == size;
}

} // namespace

ZQ_TEST(filesAndFoldersAreDiskHandles)
{
    ScratchFolder folder;
    CHECK(folder.isValid());
    CHECK(folder.makeFile(ZQ_W("out.txt"), "out"));
    const HANDLE file = openExisting(folder.path(ZQ_W("out.txt")), GENERIC_WRITE);
    CHECK(file != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetFileType(file), DWORD(FILE_TYPE_DISK));
    CloseHandle(file);
    // Opening a folder with CreateFileW needs FILE_FLAG_BACKUP_SEMANTICS; the handle is still of
    // the disk kind.
    const HANDLE opened =
            openExisting(folder.path(), FILE_READ_ATTRIBUTES, FILE_FLAG_BACKUP_SEMANTICS);
    CHECK(opened != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetFileType(opened), DWORD(FILE_TYPE_DISK));
    CloseHandle(opened);
}

ZQ_TEST(nullDeviceIsACharacterDevice)
{
    const HANDLE device = openExisting(ZQ_W("NUL"), GENERIC_READ | GENERIC_WRITE);
    CHECK(device != INVALID_HANDLE_VALUE);
    CHECK_EQUAL(GetFileType(device), DWORD(FILE_TYPE_CHAR));
    CHECK(writeText(device, "gone", 4));
    char buffer[4] = {};
    // Starts at 1 so the check proves ReadFile itself set it to 0: the null device gives no data.
    DWORD read = 1;
    CHECK(ReadFile(device, buffer, sizeof buffer, &read, nullptr));
    CHECK_EQUAL(read, DWORD(0));
    CHECK(CloseHandle(device));
}

ZQ_TEST(pipeCarriesWhatIsWrittenUntilItsWriterCloses)
{
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    CHECK(CreatePipe(&reader, &writer, nullptr, 0));
    CHECK_EQUAL(GetFileType(reader), DWORD(FILE_TYPE_PIPE));
    CHECK_EQUAL(GetFileType(writer), DWORD(FILE_TYPE_PIPE));
    CHECK(writeText(writer, "line\n", 5));
    char buffer[16] = {};
    DWORD read = 0;
    CHECK(ReadFile(reader, buffer, sizeof buffer, &read, nullptr));
    CHECK_EQUAL(std::string(buffer, read), std::string("line\n"));
    CHECK(CloseHandle(writer));
    // Reset to 1 so the check proves the failing read still set the count to 0.
    read = 1;
    CHECK(!ReadFile(reader, buffer, sizeof buffer, &read, nullptr));
    CHECK_EQUAL(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    CHECK_EQUAL(read, DWORD(0));
    CHECK(CloseHandle(reader));
}

ZQ_TEST(pipeWithoutReaderRefusesWrites)
{
    HANDLE reader = nullptr;
    HANDLE writer = nullptr;
    CHECK(CreatePipe(&reader, &writer, nullptr, 0));
    CHECK(CloseHandle(reader));
    CHECK(!writeText(writer, "lost", 4));
    // Writing to a pipe whose reader is closed fails with ERROR_NO_DATA, not ERROR_BROKEN_PIPE.
    CHECK_EQUAL(GetLastError(), DWORD(ERROR_NO_DATA));
    CHECK(CloseHandle(writer));
}

ZQ_TEST(noHandleIsOfNoKind)
{
    // Cleared so that the error checked below can only come from GetFileType.
    SetLastError(ERROR_SUCCESS);
    CHECK_EQUAL(GetFileType(nullptr), DWORD(FILE_TYPE_UNKNOWN));
    CHECK_EQUAL(GetLastError(), DWORD(ERROR_INVALID_HANDLE));
}
