// Answers of the file calls in the form the file tests compare, shared by the portable checks and
// the stand-in's host-side ones so that both read a failure the same way.
#pragma once

#include "platform/win32.h"
#include "scratchFolder.h"

#include <cstdio>

// The last error of a failed call, or 0 when it did not fail.
inline DWORD failureOf(BOOL result)
{
    return result ? 0 : GetLastError();
}

// The run-time library's answer and the last error it left.
struct StreamOpen
{
    errno_t result = 0;
    DWORD lastError = 0;
};

inline StreamOpen tryOpen(const WideString &path, const WCHAR *mode)
{
    StreamOpen open;
    FILE *stream = nullptr;
    SetLastError(0);
    open.result = _wfopen_s(&stream, path.c_str(), mode);
    open.lastError = GetLastError();
    if (stream)
        fclose(stream);
    return open;
}

// What GetFileInformationByHandleEx tells of an entry's kind, and the last error when it does not.
struct TagAnswer
{
    bool answered = false;
    DWORD error = 0;
    FILE_ATTRIBUTE_TAG_INFO information = { 0, 0 };
};

// Opened with flags as CreateFileW takes them; the program opens an entry for its tag as
// entryItself does: the entry itself, a folder as well as a file.
constexpr DWORD entryItself = FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS;

inline TagAnswer tagOf(const WideString &path, DWORD flags = entryItself,
                       DWORD access = FILE_READ_ATTRIBUTES,
                       FILE_INFO_BY_HANDLE_CLASS informationClass = FileAttributeTagInfo,
                       DWORD bufferSize = sizeof(FILE_ATTRIBUTE_TAG_INFO))
{
    TagAnswer answer;
    const HANDLE entry = CreateFileW(path.c_str(), access,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, flags, nullptr);
    if (entry == INVALID_HANDLE_VALUE) {
        answer.error = GetLastError();
        return answer;
    }
    answer.answered = GetFileInformationByHandleEx(entry, informationClass, &answer.information,
                                                   bufferSize) != FALSE;
    answer.error = answer.answered ? 0 : GetLastError();
    CloseHandle(entry);
    return answer;
}
