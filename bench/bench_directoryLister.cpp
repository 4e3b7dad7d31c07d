// CDirectoryLister against a plain readdir and lstat loop over one folder of 100,000 entries, each
// side reading every entry's name, folder flag, size and time; live and collected first.
#include "sideBySide.h"

#include "shared/CDirectoryLister.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

namespace {

constexpr int entryCount = 100000;
// One entry in this many is a folder.
constexpr int folderEvery = 20;

// An index divisible by 20 becomes a folder, for example entry000000.dat. Every other index
// becomes a file of i % 2 bytes: entry000001.dat holds one "x" and entry000002.dat is empty.
bool makeEntries(const QString &folder)
{
    for (int i = 0; i < entryCount; ++i) {
        const QString name =
                folder + QStringLiteral("/entry%1.dat").arg(i, 6, 10, QLatin1Char('0'));
        if (i % folderEvery == 0) {
            if (!QDir().mkdir(name))
                return false;
            continue;
        }
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly) || file.write("x", i % 2) != i % 2)
            return false;
    }
    return true;
}

// What both sides gather, so that neither can skip the work.
struct Tally
{
    qint64 entries = 0;
    qint64 folders = 0;
    qint64 bytes = 0;
    qint64 nameUnits = 0;
    qint64 timeSum = 0;
};

// collectFirst is passed through as the lister's third argument. The other flags stay fixed for
// both runs.
Tally listWithLister(const QString &windowsFolder, bool collectFirst)
{
    Tally tally;
    CDirectoryLister lister;
    lister.open(windowsFolder, true, collectFirst, false, false);
    while (lister.next()) {
        ++tally.entries;
        tally.folders += lister.isDir() ? 1 : 0;
        tally.bytes += lister.size();
        tally.nameUnits += lister.name().size();
        tally.timeSum += lister.fileTime().seconds;
    }
    return tally;
}

// "." and ".." are skipped. An entry whose lstat fails is skipped as well and not counted. Folders
// add no bytes, so the byte total is the 50,000 odd-indexed one-byte files, 50,000 bytes in all.
Tally listWithReaddir(const std::string &hostFolder)
{
    Tally tally;
    DIR *folder = opendir(hostFolder.c_str());
    if (!folder)
        return tally;
    while (const dirent *entry = readdir(folder)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat status;
        if (lstat((hostFolder + '/' + name).c_str(), &status) != 0)
            continue;
        ++tally.entries;
        tally.folders += S_ISDIR(status.st_mode) ? 1 : 0;
        tally.bytes += S_ISDIR(status.st_mode) ? 0 : status.st_size;
        // The count is in bytes, which equals the lister's name size only because every name is
        // plain ASCII.
        tally.nameUnits += qint64(name.size()); // the names are ASCII
        tally.timeSum += status.st_mtime;
    }
    closedir(folder);
    return tally;
}

// timeSum is left out of the comparison; it is summed only so that each side must read the time.
bool sameTally(const Tally &a, const Tally &b)
{
    return a.entries == b.entries && a.folders == b.folders && a.bytes == b.bytes &&
           a.nameUnits == b.nameUnits;
}

bool measure(const char *topic, int rounds, const QString &windowsFolder,
             const std::string &hostFolder, bool collectFirst)
{
    Tally ours;
    Tally reference;
    const SideBySide result = measureSideBySide(
            rounds, [&] { ours = listWithLister(windowsFolder, collectFirst); },
            [&] { reference = listWithReaddir(hostFolder); });
    // The exact count is checked too, because two empty listings would otherwise match.
    if (!sameTally(ours, reference) || ours.entries != entryCount) {
        std::fprintf(stderr, "%s: listed %lld entries, readdir %lld\n", topic,
                     static_cast<long long>(ours.entries),
                     static_cast<long long>(reference.entries));
        return false;
    }
    printSideBySide(topic, "readdir+lstat", result);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = zqBench::roundsFromArguments(argc, argv);
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/bench_directoryLister-XXXXXX"));
    const QString host = scratch.path();
    if (!scratch.isValid() || !makeEntries(host)) {
        std::fprintf(stderr, "directoryLister: cannot make the entries in %s\n", qPrintable(host));
        return 1;
    }
    // The lister takes the Windows form with backslashes, while readdir takes the host path in the
    // local 8-bit encoding.
    const QString windows = QString(host).replace(QLatin1Char('/'), QLatin1Char('\\'));
    const std::string hostFolder = QFile::encodeName(host).toStdString();

    // Both modes are always measured; a failure of the first does not skip the second.
    const bool live = measure("directoryLister live", rounds, windows, hostFolder, false);
    const bool collected = measure("directoryLister collected", rounds, windows, hostFolder, true);
    return live && collected ? 0 : 1;
}
