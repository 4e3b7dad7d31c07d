// A whole "zqs.dat" as the engine reads it from a package folder, together with the package files
// its lines name and check.
#include "engine/zqSetupConsole.h"
#include "fuzzRule.h"
#include "shared/paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// A package of one file, "files/a.txt" holding "a", whose CRC-32 E8B7BE43 the seeds give as
// -174841BD. The folder lives as long as the process.
struct Package
{
    QTemporaryDir folder;

    Package()
    {
        // The package files are written once, before any input; only zqs.dat changes between runs.
        QDir(folder.path()).mkpath(QStringLiteral("files"));
        write(QStringLiteral("files/a.txt"), "a");
        // Gives the package a one-line Mac list next to zqs.dat.
        write(QStringLiteral("zqs_mac.dat"), "a.app/Contents/Info.plist\n");
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(folder.filePath(name));
        // Truncate lets a short input fully replace a longer earlier one; a failed open or a short
        // write breaks the rule.
        requireRule(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                            file.write(bytes) == bytes.size(),
                    "the package folder takes the file");
    }

    // The folder in the Windows form that the engine is given, ending in '\\'.
    QString windowsFolder() const { return toWindowsSeparators(folder.path()) + QLatin1Char('\\'); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static, so the folder is built once and reused by every input.
    static const Package package;
    package.write(QStringLiteral("zqs.dat"), fuzzInput(data, size));

    // A fresh engine for each input, so no list carries over from an earlier run.
    zqSetupConsole engine;
    engine.packageFolder = package.windowsFolder();
    const bool read = engine.readPackageList("zqSetup");

    requireRule(engine.packageFolder == package.windowsFolder(),
                "a list that is there is read where it is");
    requireRule(read == engine.errorText.isEmpty(), "a failure says why, a success says nothing");
    // The separator and checksum rules are checked even when reading fails, so they bind partly
    // filled lists too.
    for (const zqFileEntry &entry : qAsConst(engine.deleteList))
        requireRule(entry.crc32 == 0 && !entry.path.contains(QLatin1Char('/')),
                    "Delete entries have '\\' paths and no checksum");
    for (const zqFileEntry &entry : qAsConst(engine.copyList))
        requireRule(!entry.path.contains(QLatin1Char('/')), "Copy entries have '\\' paths");
    // Control characters are ruled out only for a list that reads successfully.
    if (read) {
        for (const QList<zqFileEntry> *list : { &engine.copyList, &engine.deleteList }) {
            for (const zqFileEntry &entry : *list) {
                for (const QChar c : entry.path)
                    requireRule(c.category() != QChar::Other_Control,
                                "a list that is read names no path with a control character");
            }
        }
    }
    if (read) {
        requireRule(!engine.macFileList.isEmpty(), "a package that is read has its Mac list");
        requireRule(std::any_of(engine.copyList.cbegin(), engine.copyList.cend(),
                                [](const zqFileEntry &entry) { return !entry.isFolder; }),
                    "a package that is read has a file to copy");
    }
    return 0;
}
