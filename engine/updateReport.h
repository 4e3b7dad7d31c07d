// The list lines that other phases hand to the update report. Their paths come from the package
// and from names that users gave files in the root: each line escapes its path here, once, so
// that the page shows the name as it is and no name can add markup to the page.
#pragma once

#include <QString>

// A customised (or in-house) file that the copy phase left as it was.
QString notUpdatedLine(const QString &path);
// A file that the re-install moved into its folder's "deprecated" sub-folder.
QString removedLine(const QString &shownPath);
