// Writes the lists of a package from its "files" folder, or generates a large package first.
//
//     packageMaker list PACKAGE [--update] [--version V] [--from V] [--checksum-every N]
//                               [--clear-logs] [--delete PATH]... [--delete-folder PATH]...
//     packageMaker generate PACKAGE --files N --bytes SIZE [--big COUNT:SIZE] [--seed S] [list
//     options]
//
// SIZE takes the suffixes K, M and G (powers of 1024).
#include "packageGenerator.h"
#include "packageList.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

namespace {

qint64 parseSize(QString text, bool *ok)
{
    qint64 unit = 1;
    const QChar last = text.isEmpty() ? QChar() : text.back().toUpper();
    if (last == QLatin1Char('K') || last == QLatin1Char('M') || last == QLatin1Char('G')) {
        unit = last == QLatin1Char('K')   ? 1ll << 10
               : last == QLatin1Char('M') ? 1ll << 20
                                          : 1ll << 30;
        text.chop(1);
    }
    return text.toLongLong(ok) * unit;
}

int fail(const QString &message)
{
    fprintf(stderr, "packageMaker: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
            QStringLiteral("Writes zqs.dat and zqs_mac.dat of a package."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("list or generate"));
    parser.addPositionalArgument(QStringLiteral("package"), QStringLiteral("The package folder."));
    const QCommandLineOption update(QStringLiteral("update"), QStringLiteral("An update package."));
    const QCommandLineOption version(QStringLiteral("version"), QStringLiteral("thisVersion."),
                                     QStringLiteral("V"));
    const QCommandLineOption from(QStringLiteral("from"), QStringLiteral("thisVersionFrom."),
                                  QStringLiteral("V"));
    const QCommandLineOption every(QStringLiteral("checksum-every"),
                                   QStringLiteral("Every N-th file carries its CRC-32 (0: none)."),
                                   QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption clearLogs(QStringLiteral("clear-logs"),
                                       QStringLiteral("ClearLogFiles=1."));
    const QCommandLineOption deleteFile(
            QStringLiteral("delete"), QStringLiteral("A file to delete."), QStringLiteral("PATH"));
    const QCommandLineOption deleteFolder(QStringLiteral("delete-folder"),
                                          QStringLiteral("A folder to delete."),
                                          QStringLiteral("PATH"));
    const QCommandLineOption files(QStringLiteral("files"), QStringLiteral("Number of files."),
                                   QStringLiteral("N"), QStringLiteral("1000"));
    const QCommandLineOption bytes(QStringLiteral("bytes"), QStringLiteral("Bytes of all files."),
                                   QStringLiteral("SIZE"), QStringLiteral("64M"));
    const QCommandLineOption big(QStringLiteral("big"), QStringLiteral("Big files, COUNT:SIZE."),
                                 QStringLiteral("COUNT:SIZE"), QStringLiteral("0:0"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the bytes."),
                                  QStringLiteral("S"), QStringLiteral("1"));
    parser.addOptions({ update, version, from, every, clearLogs, deleteFile, deleteFolder, files,
                        bytes, big, seed });
    parser.process(application);
    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2)
        parser.showHelp(2);
    const QString command = arguments.at(0);
    const QString package = arguments.at(1);
    QString errorText;

    if (command == QLatin1String("generate")) {
        GeneratedPackage shape;
        bool ok = true;
        bool allOk = true;
        shape.fileCount = parser.value(files).toInt(&ok);
        allOk &= ok;
        shape.totalBytes = parseSize(parser.value(bytes), &ok);
        allOk &= ok;
        const QStringList bigParts = parser.value(big).split(QLatin1Char(':'));
        allOk &= bigParts.size() == 2;
        if (bigParts.size() == 2) {
            shape.bigFileCount = bigParts.at(0).toInt(&ok);
            allOk &= ok;
            shape.bigFileSize = parseSize(bigParts.at(1), &ok);
            allOk &= ok;
        }
        shape.seed = parser.value(seed).toUInt(&ok);
        allOk &= ok;
        if (!allOk)
            return fail(QStringLiteral("invalid number"));
        if (!generatePackageFiles(package, shape, &errorText))
            return fail(errorText);
    } else if (command != QLatin1String("list")) {
        return fail(QStringLiteral("unknown command %1").arg(command));
    }

    PackageListOptions options;
    options.isUpdate = parser.isSet(update);
    options.clearLogFiles = parser.isSet(clearLogs);
    options.version = parser.value(version);
    options.versionFrom = parser.value(from);
    options.checksumEvery = parser.value(every).toInt();
    options.deletedFiles = parser.values(deleteFile);
    options.deletedFolders = parser.values(deleteFolder);
    if (!writePackageLists(package, options, &errorText))
        return fail(errorText);
    return 0;
}
