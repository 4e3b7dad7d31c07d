// The names of package entries that Windows cannot create, by its documented naming rules, and the
// entry paths that no root can reach within the program's long-path rule. The list is refused for
// them when it is read, before anything in the root changes; otherwise they would fail only in the
// copy phase, after the clean-up and the removals.
#pragma once

#include <QString>

namespace zqWindowsNames {

// One name of a path: no character below 32, none of < > : " | ? * / \, no device name ("CON",
// "PRN", "AUX", "NUL", "COM1" to "COM9", "LPT1" to "LPT9", the last two also with a superscript
// 1, 2 or 3), also not before an extension, and no final dot or blank, which Windows drops and so
// names another entry. An empty name passes: repeated separators are harmless.
bool isCreatableName(const QString &name);

// Whether relative ('\' separators) still fits the long-path rule below the shortest root there
// is, a drive's "C:\".
bool isReachableBelowAnyRoot(const QString &relative);

} // namespace zqWindowsNames
