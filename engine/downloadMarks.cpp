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
        // The stream of a link's path is that of the file it points to, which may lie outside the
        // root: a link is counted, as every file is, but its mark is left alone.
        const QString error =
                lister.isLink() ? QString() : deleteFile(lister.fullPath() + zoneStream);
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
