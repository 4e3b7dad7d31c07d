// The network look-up of a drive letter. A drive names a network share when the share map
// variable gives it one ("Z:=\\server\share", see platform/hostPath.h); a drive on a host folder
// ("Z:=/host/folder") is a local drive, as is every letter the variable leaves out.
#pragma once

#include "types.h"

// localName is a drive letter with its colon ("Z:", either case). Answers, as Windows does:
//   NO_ERROR with the share's UNC name (\\server\share) in remoteName for a drive on a share;
//   ERROR_CONNECTION_UNAVAIL with that name too when the share itself maps nowhere, as for a
//     remembered connection whose server cannot be reached; with an empty name for a drive on a
//     connection remembered without one ("Z:=\\");
//   ERROR_NOT_CONNECTED for a drive that is no network drive;
//   ERROR_BAD_DEVICE for a name that is no drive;
//   ERROR_MORE_DATA, *length set to the characters needed with the terminator, when the buffer
//     (or a null remoteName) cannot take the name;
//   ERROR_INVALID_ADDRESS for a null localName or length.
// *length is left alone otherwise. A failure also sets the last error to its result.
DWORD WNetGetConnectionW(LPCWSTR localName, LPWSTR remoteName, LPDWORD length);
