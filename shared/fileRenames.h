// Renaming a file in its place and stamping it with new times through one handle: on a share
// every further open or look is one more round trip.
#pragma once

#include "CTimeValue.h"

#include <QString>

namespace zqFileOperations {

// Refuses what a plain rename refuses: a taken newPath (ERROR_ALREADY_EXISTS, nothing replaced),
// a file held against deletion (ERROR_SHARING_VIOLATION), a missing one (ERROR_FILE_NOT_FOUND). A
// link is renamed and stamped itself, never what it leads to. Where the file's attributes may not
// be written the file is still renamed, and keeps its times. False with the last error set when
// nothing was renamed.
bool renameStamped(const QString &path, const QString &newPath, const CTimeValue &time);

} // namespace zqFileOperations
