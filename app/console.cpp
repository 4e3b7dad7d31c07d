#include "console.h"

#include <QByteArray>

#include <cstdio>

namespace {

void reopenOnConsole(FILE *stream)
{
    FILE *reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stream) == 0 && reopened)
        setvbuf(reopened, nullptr, _IONBF, 0);
}

} // namespace

// A pipe has no file information to ask for: its kind is what tells it from a console.
bool keepsItsStream(HANDLE handle)
{
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

bool stdHandleIsFile(DWORD which)
{
    return keepsItsStream(GetStdHandle(which));
}

// A stream redirected to a file or a pipe keeps it; the others are reopened on the parent's
// console.
bool attachParentConsole()
{
    const bool outIsFile = stdHandleIsFile(STD_OUTPUT_HANDLE);
    const bool errIsFile = stdHandleIsFile(STD_ERROR_HANDLE);
    if (outIsFile && errIsFile)
        return false;
    if (!AttachConsole(ATTACH_PARENT_PROCESS))
        return false;
    if (!errIsFile && GetStdHandle(STD_ERROR_HANDLE) != INVALID_HANDLE_VALUE)
        reopenOnConsole(stderr);
    if (!outIsFile && GetStdHandle(STD_OUTPUT_HANDLE) != INVALID_HANDLE_VALUE)
        reopenOnConsole(stdout);
    return true;
}

void writeToStdout(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    fflush(stdout);
}
