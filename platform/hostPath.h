// How a Windows path of the program reaches the host's file system. On Windows only the
// "\\?\" prefix is taken off ("\\?\UNC\srv\x" gives "\\srv\x"). Elsewhere (the stand-in) it maps:
//   - "\\?\" and "\\?\UNC\" prefixes (and their "\\.\" forms) are taken off first;
//   - a rooted path \a\b is the host path /a/b;
//   - \\server\share\rest resolves to the folder where that share is mounted (SMB/CIFS entries of
//     the mount table), or to the folder that ZQSETUP_SHARES names for it;
//   - X:\rest resolves through ZQSETUP_SHARES only: a drive on a host folder ("Z:=/srv/zq") is a
//     local drive, a drive on a share ("Z:=\\srv\zq") a mapped network drive, and "Z:=\\" a
//     network drive remembered without its share's name, which fails as an unmapped share does;
//   - a relative path stays relative (to the current folder);
//   - '\' and '/' both separate; repeated separators count as one; the result has no trailing
//     '/' except for the root "/" itself;
//   - "." and ".." are resolved on the text as Windows does, never climbing above the share or
//     drive folder or "/" (a relative path keeps its leading "..", for the host to resolve);
//   - a component that does not exist under its exact name is matched without regard to case
//     (Unicode simple upper-casing) among its folder's entries; when several match, the smallest
//     byte-wise wins; when none does, the rest of the path is kept as given. Nothing is touched
//     beyond listing folders.
// ZQSETUP_SHARES is a ';'-separated list of NAME=FOLDER entries, NAME being \\server\share (or
// //server/share) or a drive letter with its colon, e.g.
//   ZQSETUP_SHARES='\\farm\zq=/srv/zq;Z:=/srv/zq'
// Names are compared without regard to case, the first entry for a name wins, entries with an
// empty part are ignored, and the variable is read again at each call. A share it does not name
// is looked for in the mount table.
// Include through win32.h, which brings WCHAR and DWORD.
#pragma once

#include <string>

// The environment variable that stands network shares and drive letters on host folders.
constexpr const char *zqShareMapVariable = "ZQSETUP_SHARES";

// The host form of a Windows path, UTF-16. On failure returns an empty string and sets *error to
// the Windows code the file system would report: 53 for an unmapped share (or a bare \\server),
// 3 for an unmapped drive letter or an empty path, 87 for a null one; on success *error is 0.
// A path that maps but does not exist is returned mapped: the caller's own call then reports the
// missing file. error may be null.
std::u16string zqHostPath(const WCHAR *windowsPath, DWORD *error);

// The host form in the host's own narrow encoding (UTF-8), for the stand-in's POSIX calls.
std::string zqHostPathNarrow(const WCHAR *windowsPath, DWORD *error);
