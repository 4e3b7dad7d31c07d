/*
 * Qt Test cases that drive the shared file operations: existence checks, file info, deletion,
 * moves, folder creation, file times, paced copying, block reading, over-long paths and log lines.
 * init gives every test function, and every data row, a fresh FileTree, and cleanup deletes it.
 * init also swaps the copy pause hook for countPause, so copies count their pauses instead of
 * waiting; cleanup puts the previous hook back. The tree builds Windows-style path text, and
 * hostPath converts it where Qt reads the host file system directly. Many tests also check that a
 * failing operation leaves every entry, its contents and its time as they were.
 */
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "support/childProcess.h"
#include "support/fileTree.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <cstdlib>

namespace {

// One MiB. The copyPauses rows count their pauses in blocks of this size.
constexpr qint64 mebibyte = 1048576;

// Incremented by countPause. init resets it, so each test and row counts only its own pauses.
int pausesMade = 0;

// Installed as the copy pause hook in init. It ignores the requested duration and only counts the
// call, so paced copies take no time in tests.
void countPause(int)
{
    ++pausesMade;
}

// Returns size bytes where byte i is (i*31 + i/4099) % 251, so byte 1 is 31 and byte 9 is 279 %
// 251 = 28. 1048576 % 251 is 149, so the pattern does not repeat every MiB. A block written at the
// wrong offset therefore changes the contents. A size of 0 gives an empty array.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 31 + i / 4099) % 251);
    return bytes;
}

// Builds the time in UTC so comparisons don't depend on the machine's time zone. ms defaults to 0,
// which matches the whole-second times the copies keep.
QDateTime utc(int year, int month, int day, int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::UTC);
}

// Reads the modification time straight from the host file system, bypassing the operations under
// test, and converts it to UTC to compare with utc().
QDateTime modified(const QString &windowsPath)
{
    return QFileInfo(hostPath(windowsPath)).lastModified().toUTC();
}

// The program that holds its own file while it runs (tests/support/runningClient.cpp).
QString runningClientProgram()
{
    const QString program = QStringLiteral(ZQ_RUNNING_CLIENT);
    // Returns an empty string when the built client is absent, so runningProgramStays fails with a
    // message instead of starting a missing program.
    return QFileInfo::exists(program) ? program : QString();
}

QString refusedText()
{
    // The error text for an over-long file name. The operations that return text are expected to
    // return exactly this when they refuse a path in cutPathsAreRefused.
    return errorTextW(ERROR_FILENAME_EXCED_RANGE).toQString();
}

} // namespace

// One private slot per check. QtTest runs each one, and each _data slot feeds its test one row at
// a time.
class tst_fileOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void existence_data();
    void existence();
    void fileInfoOfFile();
    void fileInfoOfAbsentFile_data();
    void fileInfoOfAbsentFile();
    void linksByKind_data();
    void linksByKind();

    void deleteMissingFile();
    void deleteReadOnlyFile();
    void deleteLeavesFolders();

    void moveReplacesTarget_data();
    void moveReplacesTarget();
    void moveWithMissingSourceKeepsTarget_data();
    void moveWithMissingSourceKeepsTarget();
    void moveOntoItselfKeepsTheFile_data();
    void moveOntoItselfKeepsTheFile();
    void runningProgramStays();

    void createNestedFolders();
    void createExistingFolder();
    void createFolderNearTheFolderLimit_data();
    void createFolderNearTheFolderLimit();
    void removeFolderByRelativeName();
    void createRefusedByFile_data();
    void createRefusedByFile();

    void setFileTimesToTheSecond();
    void setFileTimesWithoutTime();
    void setFileTimesOnMissingFile();

    void copyPauses_data();
    void copyPauses();
    void copyOfSmallFilePausesAtRandom();
    void copyOntoReadOnlyTarget();
    void copyOfMissingSourceKeepsTarget();
    void copyOntoItselfKeepsTheFile();
    void copyOntoFolderIsRefused();
    void readerStopsAtTheEnd_data();
    void readerStopsAtTheEnd();
    void copyOfListedSource_data();
    void copyOfListedSource();

    void longPathsReachTheFiles();
    void cutPathsAreRefused_data();
    void cutPathsAreRefused();

    void logLineFormat();
    void logLinesAppend();
    void logLineCutAt5000();
    void logLineInMissingFolder();
    void logLinePathCutIsRefused();

private:
    // Owned by the test. It is created in init and deleted in cleanup, so no files carry over
    // between tests or rows.
    FileTree *m_tree = nullptr;
    // The hook that was installed before init, kept so cleanup can restore it.
    zqFileOperations::PauseFunction m_savedPause = nullptr;
};

void tst_fileOperations::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    pausesMade = 0;
    // setCopyPause returns the hook it replaces. Keeping it lets later tests run with the hook
    // they had before.
    m_savedPause = zqFileOperations::setCopyPause(countPause);
}

void tst_fileOperations::cleanup()
{
    // Restores the hook before the tree goes, matching the order of init in reverse.
    zqFileOperations::setCopyPause(m_savedPause);
    delete m_tree;
    m_tree = nullptr;
}

void tst_fileOperations::existence_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<bool>("isFolder");

    QTest::newRow("file") << "file.txt" << true << false;
    QTest::newRow("folder") << "folder" << false << true;
    // A trailing backslash still names the folder, and must not make it count as a file.
    QTest::newRow("folder with trailing backslash") << "folder\\" << false << true;
    QTest::newRow("missing") << "missing.txt" << false << false;
    // A missing parent folder must count as absence, not as an error that reads as existence.
    QTest::newRow("in a missing folder") << "nowhere\\file.txt" << false << false;
}

void tst_fileOperations::existence()
{
    QFETCH(QString, path);
    QFETCH(bool, isFile);
    QFETCH(bool, isFolder);
    QVERIFY(m_tree->makeFile("file.txt", "x"));
    QVERIFY(m_tree->makeFolder("folder"));

    // The narrow and wide existence checks must give the same answer for every row.
    QCOMPARE(fileExists(m_tree->path(path)), isFile);
    QCOMPARE(fileExistsW(CFixedStringW500(m_tree->path(path))), isFile);
    QCOMPARE(dirExists(m_tree->path(path)), isFolder);
}

void tst_fileOperations::fileInfoOfFile()
{
    QVERIFY(m_tree->makeFile("a.bin", patternBytes(12345)));
    QVERIFY(m_tree->setModified("a.bin", utc(2021, 3, 4, 5, 6, 7)));

    CTimeValue time;
    qint64 size = -1;
    QVERIFY(fileInfo(m_tree->path("a.bin"), &time, &size));
    QCOMPARE(size, qint64(12345));
    QCOMPARE(time.seconds, utc(2021, 3, 4, 5, 6, 7).toSecsSinceEpoch());
    // Null outputs are allowed, and the call still reports the file as present.
    QVERIFY(fileInfo(m_tree->path("a.bin"), nullptr, nullptr));
}

void tst_fileOperations::fileInfoOfAbsentFile_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("missing file") << "missing.bin";
    QTest::newRow("folder") << "folder";
}

void tst_fileOperations::fileInfoOfAbsentFile()
{
    QFETCH(QString, path);
    QVERIFY(m_tree->makeFolder("folder"));

    CTimeValue time;
    // The outputs are preset to nonzero values so the check below proves that a failed call zeroes
    // them instead of leaving them as they were.
    time.seconds = 77;
    qint64 size = 88;
    // A folder counts as absent here, just like a missing file.
    QVERIFY(!fileInfo(m_tree->path(path), &time, &size));
    QCOMPARE(time.seconds, qint64(0));
    QCOMPARE(size, qint64(0));
}

// A reparse point leads elsewhere unless its tag is one under which Windows keeps a file's own data
// (a deduplicated file, a cloud file's placeholder, a compressed system file). A tag counts only
// with the attribute; a tag of 0 with it is what Wine lists for a host's link to a folder.
void tst_fileOperations::linksByKind_data()
{
    QTest::addColumn<uint>("attributes");
    QTest::addColumn<uint>("reparseTag");
    QTest::addColumn<bool>("isLink");

    const uint reparsePoint = FILE_ATTRIBUTE_REPARSE_POINT;
    const uint folder = FILE_ATTRIBUTE_DIRECTORY;
    const uint file = FILE_ATTRIBUTE_ARCHIVE;
    QTest::newRow("symbolic link to a file")
            << (reparsePoint | file) << uint(IO_REPARSE_TAG_SYMLINK) << true;
    QTest::newRow("symbolic link to a folder")
            << (reparsePoint | folder) << uint(IO_REPARSE_TAG_SYMLINK) << true;
    QTest::newRow("junction") << (reparsePoint | folder) << uint(IO_REPARSE_TAG_MOUNT_POINT)
                              << true;
    QTest::newRow("link of the Linux subsystem") << (reparsePoint | file) << 0xA000001Du << true;
    QTest::newRow("link of a container") << (reparsePoint | folder) << 0xA0000027u << true;
    // A tag of 0 with the attribute counts as a link, as the comment above explains.
    QTest::newRow("reparse point without a tag") << (reparsePoint | folder) << 0u << true;
    // A tag of no kind listed here falls to the link side, so only the tags named below keep a
    // file's own data.
    QTest::newRow("tag of no kind known here") << (reparsePoint | file) << 0x0000BEEFu << true;
    QTest::newRow("deduplicated file")
            << (reparsePoint | file) << uint(IO_REPARSE_TAG_DEDUP) << false;
    QTest::newRow("single-instance file")
            << (reparsePoint | file) << uint(IO_REPARSE_TAG_SIS) << false;
    QTest::newRow("compressed system file")
            << (reparsePoint | file) << uint(IO_REPARSE_TAG_WOF) << false;
    QTest::newRow("file of a storage manager")
            << (reparsePoint | file) << uint(IO_REPARSE_TAG_HSM2) << false;
    QTest::newRow("file tiered by a sync service")
            << (reparsePoint | file) << uint(IO_REPARSE_TAG_STORAGE_SYNC) << false;
    QTest::newRow("cloud file's placeholder")
            << (reparsePoint | file) << uint(IO_REPARSE_TAG_CLOUD) << false;
    QTest::newRow("cloud folder") << (reparsePoint | folder) << uint(IO_REPARSE_TAG_CLOUD) << false;
    QTest::newRow("another provider's cloud file")
            << (reparsePoint | file) << uint(IO_REPARSE_TAG_CLOUD_3) << false;
    QTest::newRow("link tag without the attribute")
            << file << uint(IO_REPARSE_TAG_SYMLINK) << false;
    // INVALID_FILE_ATTRIBUTES has every bit set, the reparse-point bit among them, yet must not
    // count as a link, so isLink has to recognise it before testing the bit.
    QTest::newRow("nothing there")
            << uint(INVALID_FILE_ATTRIBUTES) << uint(IO_REPARSE_TAG_SYMLINK) << false;
}

void tst_fileOperations::linksByKind()
{
    QFETCH(uint, attributes);
    QFETCH(uint, reparseTag);
    QFETCH(bool, isLink);

    QCOMPARE(zqFileOperations::isLink(attributes, reparseTag), isLink);
}

void tst_fileOperations::deleteMissingFile()
{
    // An empty string means success, and a file that is already gone counts as deleted.
    QCOMPARE(deleteFile(m_tree->path("missing.txt")), QString());
}

void tst_fileOperations::deleteReadOnlyFile()
{
    QVERIFY(m_tree->makeFile("guarded.txt", "x"));
    QVERIFY(m_tree->setReadOnly("guarded.txt"));
    QVERIFY(m_tree->makeFile("plain-guarded.txt", "x"));
    QVERIFY(m_tree->setReadOnly("plain-guarded.txt"));
    // Without the attribute cleared first, the deletion is refused.
    const QString plainPath = m_tree->path("plain-guarded.txt");
    // The raw Windows call shows the refusal on a second file, so the success below proves that
    // deleteFile handles the read-only attribute itself.
    QVERIFY(!DeleteFileW(FileTree::windowsText(plainPath)));
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);

    QCOMPARE(deleteFile(m_tree->path("guarded.txt")), QString());
    QVERIFY(!m_tree->exists("guarded.txt"));
}

void tst_fileOperations::deleteLeavesFolders()
{
    QVERIFY(m_tree->makeFile("folder/inside.txt", "x"));

    // Called on a folder, deleteFile reports success but removes nothing. The file inside stays.
    QCOMPARE(deleteFile(m_tree->path("folder")), QString());
    QVERIFY(m_tree->exists("folder/inside.txt"));
}

using MoveFunction = bool (*)(const QString &, const QString &);
// Registers the function pointer type so QTest can carry it in a data column.
Q_DECLARE_METATYPE(MoveFunction)

namespace {

// Gives every move test both variants, so the same expectations hold for the two-step move and the
// one-step replace.
void addMoveRows()
{
    QTest::addColumn<MoveFunction>("move");
    QTest::newRow("delete, then move") << MoveFunction(moveFile);
    QTest::newRow("replace in one step") << MoveFunction(replaceFile);
}

} // namespace

void tst_fileOperations::moveReplacesTarget_data()
{
    addMoveRows();
}

void tst_fileOperations::moveReplacesTarget()
{
    QFETCH(MoveFunction, move);
    QVERIFY(m_tree->makeFile("source.txt", "new"));
    QVERIFY(m_tree->makeFile("target.txt", "old"));
    // A read-only target makes both variants cope with the attribute before the target is
    // replaced.
    QVERIFY(m_tree->setReadOnly("target.txt"));

    QVERIFY(move(m_tree->path("source.txt"), m_tree->path("target.txt")));
    QVERIFY(!m_tree->exists("source.txt"));
    QCOMPARE(m_tree->contents("target.txt"), QByteArray("new"));
}

void tst_fileOperations::moveWithMissingSourceKeepsTarget_data()
{
    addMoveRows();
}

void tst_fileOperations::moveWithMissingSourceKeepsTarget()
{
    QFETCH(MoveFunction, move);
    QVERIFY(m_tree->makeFile("target.txt", "keep me"));

    // With the source missing, the two-step variant must fail before it deletes the target, so the
    // target keeps its contents.
    QVERIFY(!move(m_tree->path("missing.txt"), m_tree->path("target.txt")));
    QCOMPARE(m_tree->contents("target.txt"), QByteArray("keep me"));
}

void tst_fileOperations::moveOntoItselfKeepsTheFile_data()
{
    QTest::addColumn<MoveFunction>("move");
    QTest::addColumn<QString>("target");

    const QStringList targets = { "same.txt", "sub\\..\\same.txt", "SAME.TXT" };
    const QStringList kinds = { "the same name", "a way there and back", "another case" };
    // Three targets times two functions give six rows. Each row pairs a function with one spelling
    // of the source's own name.
    for (int i = 0; i < targets.size(); ++i) {
        const QString kind = kinds.at(i);
        QTest::newRow(qPrintable("delete, then move onto " + kind))
                << MoveFunction(moveFile) << targets.at(i);
        QTest::newRow(qPrintable("replace in one step onto " + kind))
                << MoveFunction(replaceFile) << targets.at(i);
    }
}

// Making way for the target must not delete the source under its other name. Windows spells a
// name in another case anew, Wine keeps the old spelling: either way one file stays, whole.
void tst_fileOperations::moveOntoItselfKeepsTheFile()
{
    QFETCH(MoveFunction, move);
    QFETCH(QString, target);
    QVERIFY(m_tree->makeFile("same.txt", "only copy"));
    QVERIFY(m_tree->makeFolder("sub"));

    QVERIFY(move(m_tree->path("same.txt"), m_tree->path(target)));
    // The two entries are the file and the sub folder. A third entry would mean a copy, and a
    // missing one would mean the source was deleted.
    QCOMPARE(m_tree->entries().size(), 2);
    QVERIFY(fileExists(m_tree->path("same.txt")));
    // Reads whichever name the listing gives first instead of "same.txt", since the move onto
    // another case may have changed the spelling.
    QCOMPARE(m_tree->contents(m_tree->entries().constFirst()), QByteArray("only copy"));
}

void tst_fileOperations::runningProgramStays()
{
    const QString client = runningClientProgram();
    QVERIFY2(!client.isEmpty(), "runningClient is not built");
    QFile clientFile(client);
    QVERIFY(clientFile.open(QIODevice::ReadOnly));
    const QByteArray program = clientFile.readAll();
    QVERIFY(m_tree->makeFile("zqClient.exe", program));
    // Gives the copy the client's permissions, so the host can start it as a program.
    QVERIFY(QFile::setPermissions(hostPath(m_tree->path("zqClient.exe")),
                                  QFile::permissions(client)));
    QVERIFY(m_tree->makeFile("new.exe", "new"));
    const QString running = m_tree->path("zqClient.exe");

    QProcess &process = childProcess();
    process.start(hostPath(running), QStringList());
    QVERIFY(process.waitForStarted());
    // Waits up to 30 seconds for the client to create its ready file. Only then is it known to be
    // running from the copied executable.
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->exists("zqClient.exe.ready"), 30000);

    // Both kinds of move must fail while the program runs, and none of the four operations may
    // touch either file.
    QVERIFY(!moveFile(m_tree->path("new.exe"), running));
    QVERIFY(!replaceFile(m_tree->path("new.exe"), running));
    QVERIFY(deleteFile(running).startsWith(QStringLiteral("Unable to delete file; ")));
    // copyFile first makes way for the target by deleting it, so it reports the same delete
    // failure as deleteFile.
    QVERIFY(copyFile(m_tree->path("new.exe"), running, 0)
                    .startsWith(QStringLiteral("Unable to delete file; ")));
    QVERIFY(m_tree->contents("zqClient.exe") == program);
    QCOMPARE(m_tree->contents("new.exe"), QByteArray("new"));

    // The stop file lets the client end by itself. The exit code 0 shows it ran undisturbed.
    QVERIFY(m_tree->makeFile("zqClient.exe.stop"));
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
}

void tst_fileOperations::createNestedFolders()
{
    QVERIFY(createDir(m_tree->path("a\\b\\c")));
    // Every missing parent folder is created. The listing writes folders with a trailing slash.
    QCOMPARE(m_tree->entries(), QStringList({ "a/", "a/b/", "a/b/c/" }));
}

void tst_fileOperations::createExistingFolder()
{
    QVERIFY(m_tree->makeFolder("a"));
    // An existing folder counts as success, with or without a trailing backslash, and so does a
    // drive root.
    QVERIFY(createDir(m_tree->path("a")));
    QVERIFY(createDir(m_tree->path("a\\")));
    QVERIFY(createDir(QStringLiteral("C:\\")));
}

// Windows makes a folder without the long-path prefix only when an 8.3 name still fits inside
// it: below 248 characters.
void tst_fileOperations::createFolderNearTheFolderLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("247") << 247;
    QTest::newRow("248") << 248;
    QTest::newRow("249") << 249;
    QTest::newRow("250") << 250;
}

void tst_fileOperations::createFolderNearTheFolderLimit()
{
    QFETCH(int, length);
    // pathOfLength gives a folder path of exactly length characters, so the rows sit around the
    // 248-character limit named above.
    const QString folder = m_tree->pathOfLength(length, QLatin1Char('d'));
    QVERIFY(createDir(folder));
    QVERIFY(dirExists(folder));
    // The trailing backslash adds one character. The folder exists, so this must still succeed,
    // for 250 as well.
    QVERIFY(createDir(folder + QLatin1Char('\\')));
}

void tst_fileOperations::removeFolderByRelativeName()
{
    QVERIFY(m_tree->makeFolder("empty"));
    const QString previous = QDir::currentPath();
    // Qt takes forward slashes here, so the tree's backslashes are swapped before changing the
    // working folder.
    QVERIFY(QDir::setCurrent(QString(m_tree->root()).replace(QLatin1Char('\\'), QLatin1Char('/'))));
    const bool removed = removeDir(QStringLiteral("empty"));
    // The working folder is restored before the checks, because a failed QVERIFY returns at once
    // and would leave it changed for later tests.
    QDir::setCurrent(previous);
    QVERIFY(removed);
    QVERIFY(!dirExists(m_tree->path("empty")));
}

void tst_fileOperations::createRefusedByFile_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("file of the same name") << "a\\taken";
    QTest::newRow("file in place of a parent") << "a\\taken\\b";
}

void tst_fileOperations::createRefusedByFile()
{
    QFETCH(QString, path);
    QVERIFY(m_tree->makeFile("a/taken", "x"));

    // Both a file of the same name and a file standing in for a parent refuse the folder, and no
    // partial folders may be left behind.
    QVERIFY(!createDir(m_tree->path(path)));
    QCOMPARE(m_tree->entries(), QStringList({ "a/", "a/taken" }));
}

void tst_fileOperations::setFileTimesToTheSecond()
{
    QVERIFY(m_tree->makeFile("a.txt", "x"));
    CTimeValue time;
    time.seconds = utc(2022, 5, 6, 7, 8, 9).toSecsSinceEpoch();

    QVERIFY(setFileTimes(m_tree->path("a.txt"), &time));
    // Whole seconds survive exactly, with no time-zone shift.
    QCOMPARE(modified(m_tree->path("a.txt")), utc(2022, 5, 6, 7, 8, 9));
}

void tst_fileOperations::setFileTimesWithoutTime()
{
    QVERIFY(m_tree->makeFile("a.txt", "x"));
    // An old time first, so that a change to the current time cannot be missed.
    QVERIFY(m_tree->setModified("a.txt", utc(2001, 1, 1, 0, 0, 0)));
    const qint64 before = QDateTime::currentSecsSinceEpoch();

    // A null time sets the current time. The result must lie between the seconds read before the
    // call and after it.
    QVERIFY(setFileTimes(m_tree->path("a.txt"), nullptr));
    const qint64 set = modified(m_tree->path("a.txt")).toSecsSinceEpoch();
    QVERIFY(set >= before);
    QVERIFY(set <= QDateTime::currentSecsSinceEpoch());
}

void tst_fileOperations::setFileTimesOnMissingFile()
{
    CTimeValue time;
    time.seconds = utc(2022, 5, 6, 7, 8, 9).toSecsSinceEpoch();

    QVERIFY(!setFileTimes(m_tree->path("missing.txt"), &time));
    QVERIFY(!setFileTimes(m_tree->path("missing.txt"), nullptr));
    // Failing on a missing file must not create it, whether or not a time is given.
    QVERIFY(m_tree->entries().isEmpty());
}

void tst_fileOperations::copyPauses_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<int>("expectedPauses");

    // Going by these rows, a copy pauses after every third 1 MiB block. The partial fourth block
    // of 3 MiB and one byte adds none, and 6 MiB gives two.
    QTest::newRow("empty file without pause") << qint64(0) << 0 << 0;
    QTest::newRow("3 MiB, one pause after block 2") << 3 * mebibyte << 1 << 1;
    QTest::newRow("3 MiB and a byte, still one") << 3 * mebibyte + 1 << 1 << 1;
    QTest::newRow("6 MiB, pauses after blocks 2 and 5") << 6 * mebibyte << 1 << 2;
    QTest::newRow("3 MiB with pause 0, none") << 3 * mebibyte << 0 << 0;
    // A pause of 0 or below turns pausing off, whatever the size.
    QTest::newRow("6 MiB with a negative pause, none") << 6 * mebibyte << -1 << 0;
}

void tst_fileOperations::copyPauses()
{
    QFETCH(qint64, size);
    QFETCH(int, pauseMs);
    QFETCH(int, expectedPauses);
    const QByteArray contents = patternBytes(size);
    QVERIFY(m_tree->makeFile("source.bin", contents));
    QVERIFY(m_tree->setModified("source.bin", utc(2021, 3, 4, 5, 6, 7, 789)));

    QCOMPARE(copyFile(m_tree->path("source.bin"), m_tree->path("target.bin"), pauseMs), QString());
    QCOMPARE(pausesMade, expectedPauses);
    QVERIFY(m_tree->contents("target.bin") == contents);
    // The source time has 789 ms, but the target keeps whole seconds only: 05:06:07.789 becomes
    // 05:06:07.
    QCOMPARE(modified(m_tree->path("target.bin")), utc(2021, 3, 4, 5, 6, 7));
}

void tst_fileOperations::copyOfSmallFilePausesAtRandom()
{
    QVERIFY(m_tree->makeFile("source.txt", "small"));
    const int copies = 60;
    const unsigned seed = 20260622;
    // The first loop replays with the same seed the draws the copies will make. It counts how many
    // of the 60 give 1 modulo 15.
    std::srand(seed);
    int expected = 0;
    for (int i = 0; i < copies; ++i)
        expected += std::rand() % 15 == 1 ? 1 : 0;
    // Guards against a seed that draws no pause, which would make the comparison prove nothing.
    QVERIFY(expected > 0);

    // Reseeding gives the copies the same sequence. The counts match only if each paced small copy
    // makes one std::rand() draw and pauses when it gives 1 modulo 15.
    std::srand(seed);
    for (int i = 0; i < copies; ++i)
        QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("target.txt"), 1), QString());
    QCOMPARE(pausesMade, expected);

    pausesMade = 0;
    for (int i = 0; i < copies; ++i)
        QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("target.txt"), 0), QString());
    // With a pause of 0 no small copy pauses, whatever the draws.
    QCOMPARE(pausesMade, 0);
}

void tst_fileOperations::copyOntoReadOnlyTarget()
{
    QVERIFY(m_tree->makeFile("source.txt", "new"));
    // The old contents are longer, so a target rewritten in place instead of replaced would keep a
    // tail after "new".
    QVERIFY(m_tree->makeFile("target.txt", "old and longer"));
    QVERIFY(m_tree->setReadOnly("target.txt"));

    QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("target.txt"), 0), QString());
    QCOMPARE(m_tree->contents("target.txt"), QByteArray("new"));
}

void tst_fileOperations::copyOfMissingSourceKeepsTarget()
{
    QVERIFY(m_tree->makeFile("target.txt", "keep me"));

    // The source is checked first: the text names the missing source, and the target is never
    // deleted.
    QCOMPARE(copyFile(m_tree->path("missing.txt"), m_tree->path("target.txt"), 0),
             QStringLiteral("Source file does not exist."));
    QCOMPARE(m_tree->contents("target.txt"), QByteArray("keep me"));
}

// The open source holds the file, so making way for the target fails instead of deleting it.
void tst_fileOperations::copyOntoItselfKeepsTheFile()
{
    QVERIFY(m_tree->makeFile("same.txt", "only copy"));

    // The text starts with this prefix, followed by the reason for the failure.
    QVERIFY(copyFile(m_tree->path("same.txt"), m_tree->path("same.txt"), 0)
                    .startsWith(QStringLiteral("Unable to delete file; ")));
    QCOMPARE(m_tree->contents("same.txt"), QByteArray("only copy"));
}

// A name taken by a folder is no leftover to delete: the copy, made only as a new file, cannot be
// made there, and the text says what is in the way, where Windows would tell of a file that exists.
void tst_fileOperations::copyOntoFolderIsRefused()
{
    QVERIFY(m_tree->makeFile("source.txt", "new"));
    QVERIFY(m_tree->makeFolder("target"));
    const QString inTheWay = QStringLiteral("Unable to open output file: the folder '") +
                             m_tree->path("target") + QStringLiteral("' is in the way.");

    QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("target"), 0), inTheWay);
    // writeWholeFile refuses a folder in the same words as copyFile.
    QCOMPARE(writeWholeFile(m_tree->path("target"), "new"), inTheWay);
    QCOMPARE(m_tree->entries(), QStringList({ "source.txt", "target/" }));
}

void tst_fileOperations::readerStopsAtTheEnd_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("differs");

    // Ten bytes in blocks of four, read with the size the file had or had not when it was opened.
    QTest::newRow("the size it has") << qint64(10) << false << QByteArray("0123456789") << false;
    // An unknown size of -1 reads on to the end, but reports a difference, since no size was
    // confirmed.
    QTest::newRow("unknown size") << qint64(-1) << false << QByteArray("0123456789") << true;
    QTest::newRow("shrunk since") << qint64(12) << false << QByteArray("0123456789") << true;
    // Opened at 6 bytes, the file is read on past that: 4, 4 and 2 bytes, all 10 of them, with the
    // difference reported.
    QTest::newRow("grown since") << qint64(6) << false << QByteArray("0123456789") << true;
    // Where the size ends a full block, that block is the end: no read goes on to find out more.
    QTest::newRow("grown since from two whole blocks")
            << qint64(8) << false << QByteArray("01234567") << false;
    QTest::newRow("empty when opened") << qint64(0) << false << QByteArray() << false;
    // With the size a listing gave, which the file must still have; the read that reaches it asks
    // one byte more, also where the size ends a whole block.
    QTest::newRow("the listed size") << qint64(10) << true << QByteArray("0123456789") << false;
    QTest::newRow("shrunk since listed") << qint64(12) << true << QByteArray("0123456789") << true;
    // Listed as 6: 4 bytes, then a read of 3 where 2 were left gives the extra byte "6". That
    // marks the file as grown, and reading stops at 7 bytes.
    QTest::newRow("grown since listed") << qint64(6) << true << QByteArray("0123456") << true;
    QTest::newRow("grown since listed from two whole blocks")
            << qint64(8) << true << QByteArray("012345678") << true;
    // Listed as empty, the single extra byte "0" is read and reveals the growth.
    QTest::newRow("grown since listed empty") << qint64(0) << true << QByteArray("0") << true;
}

void tst_fileOperations::readerStopsAtTheEnd()
{
    QFETCH(qint64, size);
    QFETCH(bool, listed);
    QFETCH(QByteArray, expected);
    QVERIFY(m_tree->makeFile("data.bin", "0123456789"));
    CFixedStringW500 storage;
    const HANDLE file = zqFileOperations::openToRead(
            zqFileOperations::win32Path(m_tree->path("data.bin"), storage));
    QVERIFY(file != INVALID_HANDLE_VALUE);

    using zqFileOperations::BlockReader;
    BlockReader reader(file, size,
                       listed ? BlockReader::SizeRule::AsListed : BlockReader::SizeRule::AsOpened);
    QByteArray read;
    char block[4];
    DWORD count = 0;
    bool readable = true;
    // The loop ends on a failed read or a zero count. A readable value of true at the end means
    // the end was signalled by a count of 0, not by an error.
    while ((readable = reader.read(block, sizeof block, &count)) && count > 0)
        read.append(block, int(count));
    // The handle is closed before any check, because a failed check returns at once and would
    // leave the file open.
    CloseHandle(file);
    QVERIFY(readable);
    QCOMPARE(read, expected);
    QTEST(reader.sizeDiffers(), "differs");
}

void tst_fileOperations::copyOfListedSource_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<qint64>("listedSize");
    QTest::addColumn<bool>("asListed");

    QTest::newRow("as listed") << QByteArray("0123456789") << qint64(10) << true;
    QTest::newRow("empty as listed") << QByteArray() << qint64(0) << true;
    QTest::newRow("shorter than listed") << QByteArray("0123456789") << qint64(12) << false;
    QTest::newRow("longer than listed") << QByteArray("0123456789") << qint64(9) << false;
    QTest::newRow("grown from empty") << QByteArray("0") << qint64(0) << false;
    // A source 1 MiB and one byte long, listed as exactly 1 MiB. The byte past the whole block
    // must still be copied, and the listing ignored.
    QTest::newRow("longer than a listed whole block")
            << patternBytes(mebibyte + 1) << mebibyte << false;
}

// A copy of a source that a listing told of takes its size and time from the listing. A listing
// may tell an old size: a source of another size is copied whole as it is, with its own time.
void tst_fileOperations::copyOfListedSource()
{
    QFETCH(QByteArray, contents);
    QFETCH(qint64, listedSize);
    QFETCH(bool, asListed);
    QVERIFY(m_tree->makeFile("source.bin", contents));
    QVERIFY(m_tree->setModified("source.bin", utc(2021, 3, 4, 5, 6, 7)));
    ListedFile listed;
    listed.size = listedSize;
    listed.time.seconds = utc(2022, 5, 6, 7, 8, 9).toSecsSinceEpoch();

    // copied is preset to -1, so the check below proves that copyFile reports how many bytes it
    // wrote.
    qint64 copied = -1;
    QCOMPARE(copyFile(m_tree->path("source.bin"), m_tree->path("copy.bin"), 0, listed, &copied),
             QString());
    QCOMPARE(copied, qint64(contents.size()));
    QCOMPARE(m_tree->contents("copy.bin"), contents);
    QCOMPARE(modified(m_tree->path("copy.bin")),
             asListed ? utc(2022, 5, 6, 7, 8, 9) : utc(2021, 3, 4, 5, 6, 7));
    // Only the two files remain: a copy leaves no temporary file behind.
    QCOMPARE(m_tree->entries(), QStringList({ "copy.bin", "source.bin" }));
}

// From 240 characters on the paths take the long form; a path beyond MAX_PATH reaches its file
// only in that form.
void tst_fileOperations::longPathsReachTheFiles()
{
    // A 300-character folder, beyond MAX_PATH, so every following call has to reach its target
    // through the long form.
    const QString folder = m_tree->pathOfLength(300, QLatin1Char('g'));
    const QString source = folder + QStringLiteral("\\source.txt");
    const QString copy = folder + QStringLiteral("\\copy.txt");
    const QString moved = folder + QStringLiteral("\\moved.txt");
    CTimeValue time;
    time.seconds = utc(2020, 2, 29, 12, 0, 0).toSecsSinceEpoch();

    QVERIFY(createDir(folder));
    QVERIFY(dirExists(folder));
    QVERIFY(m_tree->makeFile(m_tree->relativeName(source), "long"));
    QVERIFY(fileExists(source));
    QVERIFY(setFileTimes(source, &time));
    // Read back through the host, so the time is shown to be really set, not only reported as set.
    QCOMPARE(modified(source), utc(2020, 2, 29, 12, 0, 0));
    QCOMPARE(copyFile(source, copy, 0), QString());
    QVERIFY(moveFile(copy, moved));
    qint64 size = 0;
    CTimeValue movedTime;
    QVERIFY(fileInfo(moved, &movedTime, &size));
    QCOMPARE(size, qint64(4));
    // The move keeps both the size and the time that setFileTimes gave the source, through the
    // copy.
    QCOMPARE(movedTime.seconds, time.seconds);
    // The file is deleted last, so deleteFile on a long path is shown to work by the missing file
    // that follows.
    QCOMPARE(deleteFile(moved), QString());
    QVERIFY(!fileExists(moved));
}

void tst_fileOperations::cutPathsAreRefused_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("prefixed");

    // The long form of a path of 497 to 500 characters would lose its end behind the prefix, a
    // longer path already its conversion; either cut leaves the path of 496 characters.
    QTest::newRow("497 characters, cut by the prefix") << 497 << false;
    QTest::newRow("500 characters, cut by the prefix") << 500 << false;
    QTest::newRow("501 characters, cut by the conversion") << 501 << false;
    QTest::newRow("700 characters") << 700 << false;
    QTest::newRow("prefixed already, 501 characters") << 501 << true;
}

void tst_fileOperations::cutPathsAreRefused()
{
    QFETCH(int, length);
    QFETCH(bool, prefixed);
    const QString prefix = prefixed ? QStringLiteral("\\\\?\\") : QString();
    // The file the cut would reach. Every over-long path below starts with these 496 characters.
    const QString cutFile = m_tree->pathOfLength(496, QLatin1Char('f'));
    // Pads the path to length characters. Prefixed and 501 long: 4 + 496 + 1 'f'. Unprefixed and
    // 700 long: 496 + 204 'f's.
    const QString path =
            prefix + cutFile + QString(length - prefix.size() - cutFile.size(), QLatin1Char('f'));
    QVERIFY(m_tree->makeFile(m_tree->relativeName(cutFile), "the other file"));
    QVERIFY(m_tree->makeFile("elsewhere.txt", "elsewhere"));
    const QString elsewhere = m_tree->path("elsewhere.txt");
    // Taken before the calls, so the final check shows that no call set times on the file that the
    // cut would have named.
    const QDateTime cutFileTime = modified(cutFile);
    const QStringList entriesBefore = m_tree->entries();
    QVERIFY(fileExists(cutFile));

    // The error is cleared before each call, so the code checked afterwards must have been set by
    // that call.
    SetLastError(0);
    QVERIFY(!fileExists(path));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    SetLastError(0);
    QVERIFY(!dirExists(path + QLatin1Char('\\')));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    CTimeValue time;
    qint64 size = 5;
    QVERIFY(!fileInfo(path, &time, &size));
    QCOMPARE(size, qint64(0));
    // Functions that return text return the refusal text itself. Functions that return bool leave
    // the error code instead.
    QCOMPARE(deleteFile(path), refusedText());
    QVERIFY(!moveFile(path, m_tree->path("moved.txt")));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    QVERIFY(!moveFile(elsewhere, path));
    QCOMPARE(copyFile(path, m_tree->path("copy.txt"), 0), refusedText());
    QCOMPARE(copyFile(elsewhere, path, 0), refusedText());
    QVERIFY(!createDir(path + QStringLiteral("\\sub")));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    time.seconds = utc(2003, 3, 3, 3, 3, 3).toSecsSinceEpoch();
    QVERIFY(!setFileTimes(path, &time));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);

    // No call created, removed, wrote or retimed anything, least of all the 496-character file the
    // cut would name.
    QCOMPARE(m_tree->entries(), entriesBefore);
    QCOMPARE(m_tree->contents(m_tree->relativeName(cutFile)), QByteArray("the other file"));
    QCOMPARE(m_tree->contents("elsewhere.txt"), QByteArray("elsewhere"));
    QCOMPARE(modified(cutFile), cutFileTime);
}

void tst_fileOperations::logLineFormat()
{
    // Stamps taken before and after the call bracket the one written. If the stamp changes during
    // the call, the line still passes.
    const QString before = CTimeValue(true).toLineStamp().toQString();
    QVERIFY(appendLogLine(CFixedString250(m_tree->path("write.test")),
                          CFixedString5000("This is just a dummy file")));
    const QString after = CTimeValue(true).toLineStamp().toQString();

    const QByteArray line = m_tree->contents("write.test");
    // The line is a 15-character stamp, then ": ", the text and CRLF, and nothing else in the new
    // file.
    QVERIFY2(QRegularExpression(
                     QStringLiteral(
                             R"(^\d\d\.\d\d\. \d\d:\d\d\.\d\d: This is just a dummy file\r\n$)"))
                     .match(QString::fromLatin1(line))
                     .hasMatch(),
             line.constData());
    const QString stamp = QString::fromLatin1(line.left(15));
    QVERIFY2(stamp == before || stamp == after, line.constData());
}

void tst_fileOperations::logLinesAppend()
{
    const QString path = m_tree->path("write.test");
    QVERIFY(appendLogLine(CFixedString250(path), CFixedString5000("first")));
    // The second call takes the path as a QString. Both lines are appended, each ending in CRLF.
    QVERIFY(appendLogLine(path, CFixedString5000("second")));

    const QList<QByteArray> lines = m_tree->contents("write.test").split('\n');
    // The final CRLF leaves an empty piece after the split, hence three pieces for two lines.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines.at(0).endsWith(": first\r"));
    QVERIFY(lines.at(1).endsWith(": second\r"));
    QVERIFY(lines.at(2).isEmpty());
}

void tst_fileOperations::logLineCutAt5000()
{
    const QByteArray text(5000, 'x');
    QVERIFY(appendLogLine(CFixedString250(m_tree->path("write.test")),
                          CFixedString5000(text.constData())));

    const QByteArray line = m_tree->contents("write.test");
    // The whole line, stamp included, is cut to 5000 bytes: 15 for the stamp, 2 for ": " and 4983
    // x's, with no room left for CRLF.
    QCOMPARE(line.size(), 5000);
    QCOMPARE(line.mid(15, 2), QByteArray(": "));
    QCOMPARE(line.mid(17), QByteArray(5000 - 17, 'x'));
}

void tst_fileOperations::logLineInMissingFolder()
{
    QVERIFY(!appendLogLine(CFixedString250(m_tree->path("missing\\write.test")),
                           CFixedString5000("x")));
    // The folder is not created, and the call fails without leaving any entry.
    QVERIFY(m_tree->entries().isEmpty());
}

void tst_fileOperations::logLinePathCutIsRefused()
{
    // The first 250 characters name a file in an existing folder, which the cut would create.
    const QString folder = m_tree->pathOfLength(200, QLatin1Char('l'));
    QVERIFY(m_tree->makeFolder(m_tree->relativeName(folder)));
    // 200 + 1 + 60 gives 261 characters, past the 250 the log path holds.
    const QString path = folder + QLatin1Char('\\') + QString(60, QLatin1Char('n'));
    const QStringList entriesBefore = m_tree->entries();

    SetLastError(0);
    QVERIFY(!appendLogLine(path, CFixedString5000("x")));
    QCOMPARE(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    QCOMPARE(m_tree->entries(), entriesBefore);

    // The first 250 characters do make a file, which shows that the refusal above kept a truncated
    // path from creating one.
    QVERIFY(appendLogLine(path.left(250), CFixedString5000("x")));
    QVERIFY(fileExists(path.left(250)));
}

// Runs the tests with a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_fileOperations)
#include "tst_fileOperations.moc"
