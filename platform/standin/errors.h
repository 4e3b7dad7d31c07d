// Thread error codes and system message texts.
#pragma once

#include "types.h"
#include <cstdarg>

DWORD GetLastError();
void SetLastError(DWORD errorCode);

// System texts come from a table of the real Windows (en-US) texts, CR LF endings kept; a code
// outside it returns 0 with ERROR_MR_MID_NOT_FOUND, so callers' fall-backs run. A module source
// finds nothing: ntdll.dll's table has no Win32 codes (ERROR_MR_MID_NOT_FOUND), other modules
// have no message table (ERROR_RESOURCE_TYPE_NOT_FOUND). FORMAT_MESSAGE_FROM_STRING is answered
// too. Inserts take strings and numbers from a va_list or an argument array; without
// FORMAT_MESSAGE_IGNORE_INSERTS and without arguments, a text holding an insert such as "%1"
// fails with ERROR_INVALID_PARAMETER. A nonzero maximum width joins the text's lines (without
// re-wrapping them). FORMAT_MESSAGE_ALLOCATE_BUFFER is refused with ERROR_INVALID_PARAMETER.
DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPWSTR buffer, DWORD size, va_list *arguments);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                     LPSTR buffer, DWORD size, va_list *arguments);

// Known modules give a non-null handle; the stand-in's "ntdll.dll" has an empty message table.
HMODULE GetModuleHandleA(LPCSTR moduleName);
HMODULE GetModuleHandleW(LPCWSTR moduleName);

// The Windows code for a failed POSIX call, given its errno. Used by the stand-in's own calls.
DWORD zqWin32ErrorFromErrno(int errnoValue);
