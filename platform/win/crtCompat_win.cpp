// mingw-w64's import library for msvcrt.dll lacks _wdupenv_s, which the program uses as the
// Microsoft run-time library offers it. This supplies it with the same contract, from _wgetenv.
// The headers declare it as imported, so the import pointer is what the callers reach.
#include "platform/win32.h"

#include <errno.h>
#include <stdlib.h>
#include <wchar.h>

namespace {

errno_t duplicateEnvironmentValue(wchar_t **buffer, size_t *numberOfElements, const wchar_t *name)
{
    if (!buffer || !name)
        return EINVAL;
    *buffer = nullptr;
    if (numberOfElements)
        *numberOfElements = 0;
    const wchar_t *value = _wgetenv(name);
    if (!value)
        return 0;
    const size_t elements = wcslen(value) + 1;
    wchar_t *copy = static_cast<wchar_t *>(malloc(elements * sizeof(wchar_t)));
    if (!copy)
        return ENOMEM;
    wmemcpy(copy, value, elements);
    *buffer = copy;
    if (numberOfElements)
        *numberOfElements = elements;
    return 0;
}

} // namespace

extern "C" {
errno_t (*__imp__wdupenv_s)(wchar_t **, size_t *, const wchar_t *) = duplicateEnvironmentValue;
}
