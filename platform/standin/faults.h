// Failures on demand for the stand-in's file calls, so that tests reach the paths that a full disk,
// a vanished share or a virus scanner reaches only by chance, and files of kinds that the host
// cannot make. The stand-in alone has this seam: a Windows build has none, so only tests named
// tst_*_standin.cpp or tst_*_linux.cpp include it.
//
// A rule names a path part; it applies to every path that contains that part, compared without
// regard to case, '/' and '\' alike. An empty part applies to every path. Rules stay until clear()
// (or until a call rule has been used up) and apply in every thread; the first rule that fits is
// the one used.
#pragma once

#include "types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace zqFaults {

// The stand-in call named callName ("DeleteFileW", "MoveFileW", "_wfopen_s", ...) fails with error
// for a matching path, as the real call reports a failure: its failure value, the last error set to
// error, and for _wfopen_s the run-time library's errno for that error. times is the number of
// failures the rule makes, -1 for as many as come until clear(). The calls that take two paths
// (MoveFileW, MoveFileExW, CopyFileW) fail when either path matches; the calls on a handle
// (GetFileTime, SetFileTime, GetFileSizeEx, GetFileInformationByHandleEx,
// GetFileInformationByHandle, FlushFileBuffers, CloseHandle) and FindNextFileW match the path that
// opened it.
void failCall(const char *callName, const std::u16string &pathPart, DWORD error, int times = -1);

// A stream that _wfopen_s opens on a matching path lets bytes bytes be written (read) and then
// fails every further write (read) with error, as a disk that fills up (a read error) would: the
// run-time call returns short, the stream's error indicator is set and GetLastError() gives error.
// Bytes are counted as the program hands them over, before any text-mode translation. A handle of
// CreateFileW on such a path is limited alike, counted from its start: a ReadFile that reaches the
// limit comes short there and the next fails; a WriteFile moves the bytes before it and fails.
void failWriteAfter(const std::u16string &pathPart, uint64_t bytes, DWORD error = ERROR_DISK_FULL);
void failReadAfter(const std::u16string &pathPart, uint64_t bytes, DWORD error);

// The entry whose Windows path ends with pathEnd (compared as path parts are; a trailing separator
// of the path aside) is a reparse point of tag, as Windows shows a deduplicated file or a cloud
// file's placeholder: FILE_ATTRIBUTE_REPARSE_POINT joins its attributes in GetFileAttributesW, the
// find functions and GetFileInformationByHandleEx, and the tag stands in the find data's
// dwReserved0 and in FILE_ATTRIBUTE_TAG_INFO. Everything else about the entry stays the host's:
// it reads, writes, copies, moves and is deleted as before. The rule goes with the name, not with
// the file: whatever bears the name later is described so too. A host symbolic link stays
// IO_REPARSE_TAG_SYMLINK.
void presentAsReparsePoint(const std::u16string &pathEnd, DWORD tag);

// Runs pause once, at the call after skip calls of callName on a matching path (the same calls
// that failCall knows), before that call does anything: the moment a program working through its
// files would be interrupted, for a test to change the files meanwhile. The rule is used up before
// pause runs, so the stand-in's calls that pause makes go their normal way.
void pauseBefore(const char *callName, const std::u16string &pathPart, std::function<void()> pause,
                 int skip = 0);

// Removes every rule.
void clear();

// -- What the stand-in's own calls ask
// -------------------------------------------------------------

extern std::atomic<int> ruleCount;

bool injectedCallFailure(const char *callName, const WCHAR *path);

// Whether the named call is to fail for this path; when it is, the last error is already set.
// Costs one relaxed load while no rule is set.
inline bool callFails(const char *callName, const WCHAR *path)
{
    return ruleCount.load(std::memory_order_relaxed) != 0 && injectedCallFailure(callName, path);
}

DWORD injectedReparseTag(const WCHAR *folder, const WCHAR *name);

// The tag that a rule gives the entry at folder followed by name (name may be null when folder is
// the whole path); 0 for none. Costs one relaxed load while no rule is set.
inline DWORD presentedReparseTag(const WCHAR *folder, const WCHAR *name = nullptr)
{
    return ruleCount.load(std::memory_order_relaxed) == 0 ? 0 : injectedReparseTag(folder, name);
}

struct StreamFaults
{
    uint64_t readLimit = UINT64_MAX;
    DWORD readError = ERROR_SUCCESS;
    uint64_t writeLimit = UINT64_MAX;
    DWORD writeError = ERROR_SUCCESS;
};

StreamFaults injectedStreamFaults(const WCHAR *path);

// The limits of a stream opened on this path; none while no rule is set.
inline StreamFaults streamFaults(const WCHAR *path)
{
    if (ruleCount.load(std::memory_order_relaxed) == 0)
        return StreamFaults();
    return injectedStreamFaults(path);
}

} // namespace zqFaults
