// copyFile against cp, on one file of 1 GiB and on 10,000 files of 4 KiB, both keeping the file
// times. The ratio is measured without pauses; the figure with the 1 ms pause that every caller
// passes stands beside it.
#include "sideBySide.h"

#include "shared/fileOperations.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// 1 << 30 bytes is 1 GiB. writeBigFile stops once its total reaches this, so with its 1 MiB blocks
// it writes exactly 1,024 of them.
constexpr qint64 bigFileSize = qint64(1) << 30;
constexpr int smallFileCount = 10000;
constexpr int smallFileSize = 4096;

// copyFile is handed paths in Windows form. Only the separators change, so "/tmp/b" becomes
// "\tmp\b".
QString windowsForm(const QString &hostFolder)
{
    return QString(hostFolder).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// The same size and seed always give the same bytes. Each small file takes its index as seed, so
// the files differ from one another while every run copies the same content.
QByteArray patternBytes(int size, int seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + seed * 7 + i / 977) % 253);
    return bytes;
}

// Fails on an open error or on any short write. The file is closed when out goes out of scope.
bool writeBigFile(const QString &path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block = patternBytes(1 << 20, 1);
    for (qint64 written = 0; written < bigFileSize; written += block.size()) {
        if (out.write(block) != block.size())
            return false;
    }
    return true;
}

// The index is zero-padded to five digits, so 42 gives "f00042.dat".
bool writeSmallFiles(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < smallFileCount; ++i) {
        QFile out(folder + QStringLiteral("/f%1.dat").arg(i, 5, 10, QLatin1Char('0')));
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(patternBytes(smallFileSize, i)) != smallFileSize)
            return false;
    }
    return true;
}

// Success means exit code 0 only. A cp that cannot be started or that crashes also counts as a
// failure.
bool runCp(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("cp"), arguments) == 0;
}

// copyFile is called before copied is tested, so one failed file does not stop the remaining names
// from being copied. copyFile's empty result counts as success.
bool copyAll(const QStringList &names, const QString &from, const QString &to, int pauseMs)
{
    bool copied = true;
    for (const QString &name : names)
        copied = copyFile(from + name, to + name, pauseMs).isEmpty() && copied;
    return copied;
}

// ours receives the pause in milliseconds. The cp reference has no pause to take.
struct Workload
{
    const char *topic;
    std::function<bool(int pauseMs)> ours;
    std::function<bool()> reference;
};

// Each workload is measured twice, with pause 0 and pause 1, and cp runs again in the second pass.
// fine collects the outcome of every call in both passes, so a failure is reported only after all
// rounds have finished, and nothing is printed for that workload.
bool report(const Workload &workload, int rounds)
{
    bool fine = true;
    const SideBySide plain = measureSideBySide(
            rounds, [&] { fine = workload.ours(0) && fine; },
            [&] { fine = workload.reference() && fine; });
    const SideBySide paused = measureSideBySide(
            rounds, [&] { fine = workload.ours(1) && fine; },
            [&] { fine = workload.reference() && fine; });
    if (!fine) {
        std::fprintf(stderr, "%s: a copy failed\n", workload.topic);
        return false;
    }
    std::printf("%s vs cp: %.2fx (ours %.3f s, cp %.3f s); with the 1 ms pause %.2fx (ours "
                "%.3f s)\n",
                workload.topic, plain.ratio, plain.oursSeconds, plain.referenceSeconds,
                paused.ratio, paused.oursSeconds);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = zqBench::roundsFromArguments(argc, argv);
    // QTemporaryDir fills in the XXXXXX and removes the folder and everything in it when scratch
    // is destroyed.
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/bench_copyFile-XXXXXX"));
    const QString host = scratch.path();
    const QString windows = windowsForm(host);
    // isValid is checked first, so nothing is written when the scratch folder could not be made.
    if (!scratch.isValid() || !writeBigFile(host + QStringLiteral("/big.bin")) ||
        !writeSmallFiles(host + QStringLiteral("/small")) ||
        !QDir().mkpath(host + QStringLiteral("/ours")) ||
        !QDir().mkpath(host + QStringLiteral("/cp"))) {
        std::fprintf(stderr, "copyFile: cannot build the files to copy in %s\n", qPrintable(host));
        return 1;
    }
    // The names are read back from disk and appended to the source and target prefixes, which both
    // end in a separator.
    const QStringList smallNames = QDir(host + QStringLiteral("/small")).entryList(QDir::Files);

    // Each side writes into its own folder, ours or cp, so neither reads the other's copies. Each
    // round overwrites the previous round's file.
    const Workload big = { "copyFile 1 GiB",
                           [&](int pauseMs) {
                               return copyFile(windows + QStringLiteral("\\big.bin"),
                                               windows + QStringLiteral("\\ours\\big.bin"), pauseMs)
                                       .isEmpty();
                           },
                           [&] {
                               return runCp({ QStringLiteral("--preserve=timestamps"),
                                              host + QStringLiteral("/big.bin"),
                                              host + QStringLiteral("/cp/big.bin") });
                           } };
    const Workload small = {
        "copyFile 10,000 x 4 KiB",
        [&](int pauseMs) {
            return copyAll(smallNames, windows + QStringLiteral("\\small\\"),
                           windows + QStringLiteral("\\ours\\"), pauseMs);
        },
        [&] {
            // -T makes cp copy the contents of small into cp itself rather than creating cp/small.
            return runCp({ QStringLiteral("-rT"), QStringLiteral("--preserve=timestamps"),
                           host + QStringLiteral("/small"), host + QStringLiteral("/cp") });
        }
    };
    // The small files are measured only when the big file succeeded.
    return report(big, rounds) && report(small, rounds) ? 0 : 1;
}
