#include "zqSetupConsole.h"

#include "shared/CDirectoryLister.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"

namespace {

const QString zoneStream = QStringLiteral(":Zone.Identifier");
constexpr int progressEvery = 25;

} // namespace

// The progress line counts every file, also one that never carried the mark, so that the lines
// keep their rhythm across all folders of a run.
void zqSetupConsole::removeDownloadMarks(int &counter, QString folder)
{
    folder = toWindowsSeparators(folder);
    CDirectoryLister lister;
    lister.open(folder, false, true, false, false);
    while (lister.next()) {
        const QString error = deleteFile(lister.fullPath() + zoneStream);
        if (!error.isEmpty()) {
            log(QStringLiteral("     Unable to delete Internet Zone Ident '") + lister.name() +
                        zoneStream + QStringLiteral("' : ") + error,
                true, false);
        } else if (counter % progressEvery == 0) {
            log(QStringLiteral("    %1 Deleted Internet Zone Ident ").arg(counter, 4) +
                        lister.name() + zoneStream,
                true, false);
        }
        ++counter;
    }
}
