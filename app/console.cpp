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

bool stdHandleIsFile(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    if (!handle || handle == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION information;
    return GetFileInformationByHandle(handle, &information) != FALSE;
}

// A stream redirected to a file keeps its file; the others are reopened on the parent's console.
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
