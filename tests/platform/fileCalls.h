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
