// The file-system operations that the engine, the window and the folder clean-up share: existence
// tests, time and size, deletion, moving, folder creation, file times, the block copy with pauses
// and the text-line writer. Failures come back as false or as an error text that is empty on
// success.
//
// A path that does not fit whole into the 500 code units of a CFixedStringW500 (its long-path
// form included) is refused with the last error ERROR_FILENAME_EXCED_RANGE: cut short, it would
// name another file.
#pragma once

#include "CFixedString.h"
#include "CTimeValue.h"

#include <QString>

bool fileExists(const QString &path);
bool fileExistsW(const CFixedStringW500 &path);
bool dirExists(const QString &path);
// time and size may be null; both are set to 0 when the file is absent.
bool fileInfo(const QString &path, CTimeValue *time, qint64 *size);
bool fileInfoW(const CFixedStringW500 &path, CTimeValue *time, qint64 *size);
bool removeDir(const QString &path);
QString deleteFile(const QString &path);
bool moveFile(const QString &source, const QString &target);
// Puts source in target's place in one step: there is no moment without either. On failure both
// stay as they were and the last error tells why.
bool replaceFile(const QString &source, const QString &target);
bool createDir(const QString &path);
// A null time stands for the current time.
bool setFileTimes(const QString &path, const CTimeValue *time);
// pauseMs of 0 or less copies without any pause.
QString copyFile(const QString &source, const QString &target, int pauseMs);
bool appendLogLine(CFixedString250 path, CFixedString5000 text);
// Refuses a path of more than 250 characters, which the narrow form would cut.
bool appendLogLine(const QString &path, const CFixedString5000 &text);
// The same line through the wide form of the path, its long-path form beyond 240 characters.
bool appendLogLineW(const QString &path, const CFixedString5000 &text);

namespace zqFileOperations {

// The form in which path reaches a wide Win32 call: the QString's own text below 240 characters,
// else its long-path form built in storage. Null, with the last error ERROR_FILENAME_EXCED_RANGE,
// when the path does not fit whole into storage.
const WCHAR *win32Path(const QString &path, CFixedStringW500 &storage);

// How copyFile waits between blocks; sleepMs unless a test counts the pauses instead. Returns the
// function it replaces.
using PauseFunction = void (*)(int milliseconds);
PauseFunction setCopyPause(PauseFunction pause);

} // namespace zqFileOperations
