// Stands in for a farm program that is running, for tests of files in use. It holds its own
// executable the way the Windows loader holds a running program's file (reading and deletion
// shared, writing not), says so by creating "<its own path>.ready", and lets go and ends once
// "<its own path>.stop" appears. A test copies it under the name it needs (zqClient.exe), starts
// it, waits for the ready file and sees the file renamed but neither deleted nor written; it
// creates the stop file to end it. On Windows the loader's own hold makes this one redundant; the
// stand-in has no loader.
//
// It gives up after two minutes, so that a test that fails before it asks for the end leaves no
// process behind. Exit code 0 after a stop, 1 when the hold could not be taken or announced, 2
// when it gave up.
#include "platform/win32.h"

#include <string>

namespace {

using WideString = std::basic_string<WCHAR>;

constexpr ULONGLONG patienceMs = 120000;
constexpr DWORD pollMs = 10;

WideString ownPath()
{
    WCHAR path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    return length > 0 && length < 32768 ? WideString(path, length) : WideString();
}

bool announce(const WideString &path)
{
    FILE *stream = nullptr;
    return _wfopen_s(&stream, path.c_str(), ZQ_W("w")) == 0 && fclose(stream) == 0;
}

bool waitForStop(const WideString &path)
{
    const ULONGLONG deadline = GetTickCount64() + patienceMs;
    while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(pollMs);
    }
    return true;
}

} // namespace

int main()
{
    const WideString program = ownPath();
    if (program.empty())
        return 1;
    const HANDLE hold =
            CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hold == INVALID_HANDLE_VALUE)
        return 1;
    if (!announce(program + ZQ_W(".ready"))) {
        CloseHandle(hold);
        return 1;
    }
    const bool stopped = waitForStop(program + ZQ_W(".stop"));
    CloseHandle(hold);
    return stopped ? 0 : 2;
}
