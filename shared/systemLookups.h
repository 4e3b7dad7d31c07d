// The running program's folder, the environment, and sleeping.
#pragma once

#include "CFixedString.h"

#include <QString>

// startPath (may be null) is used only when the module file name cannot be had.
CFixedString250 programFolder(const char *startPath);
QString getEnv(const QString &name);
// The absolute form of a folder or file path as Windows resolves it (GetFullPathNameW): a drive or
// network path, "." and ".." resolved, names trimmed as Windows trims them. The long-path prefix
// can then only ever go in front of a drive or share. path itself when it cannot be resolved.
QString fullPathName(const QString &path);
// The network name (\\server\share) of the drive that path begins with ("X:..."), also of a
// remembered connection that is not connected now; empty when the drive is no network drive, and
// when its connection was remembered without a name, which would make the rest of path a folder of
// the current drive.
QString driveShareName(const QString &path);
void sleepMs(int milliseconds);

// The steps of programFolder's fall-back, open to tests: there the module name is always at hand.
namespace zqSystemLookups {

// The folder that holds path, with a trailing '\'; a drive or share root is its own folder.
CFixedString250 folderPart(const CFixedString250 &path);

// startPath made absolute against currentFolder, each "..\" going one level up; empty when
// startPath is too short to name a program.
CFixedString250 resolveStartPath(const CFixedString250 &startPath,
                                 const CFixedString250 &currentFolder);

} // namespace zqSystemLookups
