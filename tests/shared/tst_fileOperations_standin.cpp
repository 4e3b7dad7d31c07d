// File operations where only the stand-in can lead them: failures injected through its fault seam
// at the exact call, and network shares and drives stood on temporary folders.
#include "platform/standin/faults.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/smallFiles.h"
#include "support/downloadMark.h"
#include "support/fileTree.h"
#include "support/linksOutOfRoot.h"
#include "support/savedVariable.h"
#include "support/storeFailures.h"

#include <QtTest>

namespace {

// One mebibyte is 1 048 576 bytes. The copyFailures rows place their faults by blocks of this
// size, so 1.5 mebibytes (1 572 864 bytes) falls in the second block and 2 mebibytes plus 7 falls
// in the third.
constexpr qint64 mebibyte = 1048576;

// Byte i is (17*i + i/1021) mod 253. For example, byte 1 is 17 and byte 15 is 255 mod 253 = 2.
// Neighbouring bytes differ by 17 or 18 modulo 253, so they never match. A block copied twice,
// skipped or shifted therefore changes the compared contents. The size is narrowed to int, which
// holds the 3-mebibyte files used here.
QByteArray patternBytes(qint64 size)
{
    QByteArray bytes(int(size), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 17 + i / 1021) % 253);
    return bytes;
}

// Turns a Windows error code into the message text that the operations under test report. The
// expected strings are built from it, so each comparison checks the exact wording rather than only
// that a failure happened.
QString windowsErrorText(DWORD code)
{
    return errorTextW(int(code)).toQString();
}

} // namespace

class tst_fileOperations_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createDirOnShare();
    void dirExistsOfRoots_data();
    void dirExistsOfRoots();

    void deleteOfVanishingFile();
    void deleteRefused();
    void deleteOfLinkLeavesItsTarget_data();
    void deleteOfLinkLeavesItsTarget();
    void timesOfALinkLeaveItsTarget();
    void copyOntoLinkToNothingStaysInside();
    void tagThatCannotBeAskedIsTakenFromTheListing_data();
    void tagThatCannotBeAskedIsTakenFromTheListing();
    void moveOntoUndeletableTarget();
    void moveOntoItselfKeepsTheFile_data();
    void moveOntoItselfKeepsTheFile();

    void copyWithUnreadableSourceKeepsTarget();
    void copyWithUnwritableTarget();
    void copyFailures_data();
    void copyFailures();
    void copyReportsTheFailureNotTheCleanUp();
    void copyReadsNoFurtherThanTheEnd_data();
    void copyReadsNoFurtherThanTheEnd();
    void copyThatCannotBeStored_data();
    void copyThatCannotBeStored();
    void copyMeetsAFileThatTookTheNameAgain();
    void wholeFileThatCannotBeStored_data();
    void wholeFileThatCannotBeStored();
    void wholeFileOntoLinkStaysInside();
    void wholeFileOfALinkIsNotRead();
    void streamDeletionKeepsTheFileAttributes_data();
    void streamDeletionKeepsTheFileAttributes();

private:
    // Owned by the test object. It is created in init(), deleted in cleanup(), and is the folder
    // whose names the faults and share mappings point at.
    FileTree *m_tree = nullptr;
    // Holds the share-map environment variable. Tests overwrite it with qputenv to map servers and
    // drives onto temporary folders, so it is saved before each test and restored after.
    SavedVariable m_shares{ zqShareMapVariable };
};

void tst_fileOperations_standin::init()
{
    m_tree = new FileTree;
    // A tree that could not be created ends the test here, before any path from it is used.
    QVERIFY(m_tree->isValid());
    m_shares.save();
}

void tst_fileOperations_standin::cleanup()
{
    // Armed failures are cleared first, so restoring the variable and removing the tree's files
    // run with no fault waiting on their names.
    zqFaults::clear();
    m_shares.restore();
    delete m_tree;
    m_tree = nullptr;
}

void tst_fileOperations_standin::createDirOnShare()
{
    QVERIFY(m_tree->makeFolder("share"));
    // Maps the share \\srv\share onto the tree's "share" folder as a "name=host folder" pair.
    // Every path under \\srv\share after this reaches that folder.
    qputenv(zqShareMapVariable,
            QStringLiteral("\\\\srv\\share=%1").arg(hostPath(m_tree->path("share"))).toLocal8Bit());

    // Both missing levels, a and then b, must be made. The entries list folders with a trailing
    // slash, so "share/a/b/" shows the deepest one exists.
    QVERIFY(createDir(QStringLiteral("\\\\srv\\share\\a\\b")));
    QCOMPARE(m_tree->entries(), QStringList({ "share/", "share/a/", "share/a/b/" }));
    QVERIFY(dirExists(QStringLiteral("\\\\srv\\share\\a\\b\\")));
    // A share that is not there has no parent to create.
    QVERIFY(!createDir(QStringLiteral("\\\\srv\\missing\\a")));
}

void tst_fileOperations_standin::dirExistsOfRoots_data()
{
    // Each row gives a root spelling and whether dirExists must report it. A share root counts
    // with or without its backslash, a drive only with "Z:\", and a share absent from the map does
    // not exist.
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");

    QTest::newRow("share root without backslash") << "\\\\srv\\share" << true;
    QTest::newRow("share root with backslash") << "\\\\srv\\share\\" << true;
    QTest::newRow("drive root") << "Z:\\" << true;
    QTest::newRow("drive of 2 characters") << "Z:" << false;
    QTest::newRow("unknown share") << "\\\\srv\\other\\" << false;
}

void tst_fileOperations_standin::dirExistsOfRoots()
{
    QFETCH(QString, path);
    QFETCH(bool, expected);
    const QString folder = hostPath(m_tree->root());
    // Maps two names, separated by ';', onto the same tree root, so the share rows and the drive
    // rows both reach an existing folder.
    qputenv(zqShareMapVariable,
            QStringLiteral("\\\\srv\\share=%1;Z:=%1").arg(folder).toLocal8Bit());

    QCOMPARE(dirExists(path), expected);
}

void tst_fileOperations_standin::deleteOfVanishingFile()
{
    QVERIFY(m_tree->makeFile("vanishing.txt", "x"));
    // Gone between the existence test and the deletion.
    zqFaults::failCall("DeleteFileW", u"vanishing.txt", ERROR_FILE_NOT_FOUND, 1);

    QCOMPARE(deleteFile(m_tree->path("vanishing.txt")), QString());
}

void tst_fileOperations_standin::deleteRefused()
{
    QVERIFY(m_tree->makeFile("held.txt", "x"));
    // This fault has no count and refuses every deletion of held.txt. The expected text is "Unable
    // to delete file; ", then the Windows text, then a full stop, and the file must stay.
    zqFaults::failCall("DeleteFileW", u"held.txt", ERROR_SHARING_VIOLATION);

    QCOMPARE(deleteFile(m_tree->path("held.txt")),
             QStringLiteral("Unable to delete file; ") + windowsErrorText(ERROR_SHARING_VIOLATION) +
                     QLatin1Char('.'));
    QVERIFY(m_tree->exists("held.txt"));
}

using DeleteThroughName = bool (*)(const QString &link, const QString &source);
// Registers the function pointer type so it can be a QTest data column. Each adapter below takes
// the link's path and a source path and returns true on success.
Q_DECLARE_METATYPE(DeleteThroughName)

namespace {

bool deleteLink(const QString &link, const QString &)
{
    // deleteFile reports success as an empty message. The source argument is not used.
    return deleteFile(link).isEmpty();
}

bool moveOntoLink(const QString &link, const QString &source)
{
    // moveFile already returns a bool, and its target here is the link.
    return moveFile(source, link);
}

bool copyOntoLink(const QString &link, const QString &source)
{
    // copyFile, like deleteFile, returns an empty message on success.
    return copyFile(source, link, 0).isEmpty();
}

} // namespace

void tst_fileOperations_standin::deleteOfLinkLeavesItsTarget_data()
{
    // entriesAfter is what the tree holds afterwards. Deletion leaves only source.txt. A move
    // consumes source.txt, which now sits at link.txt. A copy leaves both names.
    QTest::addColumn<DeleteThroughName>("operation");
    QTest::addColumn<QStringList>("entriesAfter");

    QTest::newRow("deletion") << DeleteThroughName(deleteLink) << QStringList{ "source.txt" };
    QTest::newRow("move onto the link")
            << DeleteThroughName(moveOntoLink) << QStringList{ "link.txt" };
    QTest::newRow("copy onto the link")
            << DeleteThroughName(copyOntoLink) << QStringList({ "link.txt", "source.txt" });
}

// The link goes; its target outside, read-only, stays as it was, read-only still.
// A program renamed by an update gets the time of its rename; when it is a link, the file it leads
// to keeps its own.
void tst_fileOperations_standin::timesOfALinkLeaveItsTarget()
{
    // The outside tree stands for a folder beyond the test's root. The link inside m_tree leads
    // there, and the time before is taken from the outside file itself.
    FileTree outside;
    QVERIFY(outside.makeFile("program.exe", "outside"));
    const QDateTime before = QFileInfo(hostPath(outside.path("program.exe"))).lastModified();
    QVERIFY(makeLink(*m_tree, "program.exe", outside, "program.exe"));
    CTimeValue longAgo;
    longAgo.seconds = 981173106; // 2001-02-03

    // Sets the times through the name of the link. The outside file's modification time must stay
    // as recorded and the name must still be a link, so setFileTimes acted on the link alone.
    QVERIFY(setFileTimes(m_tree->path("program.exe"), &longAgo));
    QCOMPARE(QFileInfo(hostPath(outside.path("program.exe"))).lastModified(), before);
    QVERIFY(isLink(*m_tree, "program.exe"));
}

void tst_fileOperations_standin::deleteOfLinkLeavesItsTarget()
{
    QFETCH(DeleteThroughName, operation);
    QFETCH(QStringList, entriesAfter);
    FileTree outside;
    QVERIFY(outside.makeFile("guarded.txt", "outside"));
    // The target is made read-only, so an operation that cleared that attribute on the file it
    // reached, or wrote through the link, shows in the final checks.
    QVERIFY(outside.setReadOnly("guarded.txt"));
    QVERIFY(makeLink(*m_tree, "link.txt", outside, "guarded.txt"));
    QVERIFY(m_tree->makeFile("source.txt", "new"));

    // The source path is passed to every operation, but only the move and copy adapters use it.
    QVERIFY(operation(m_tree->path("link.txt"), m_tree->path("source.txt")));
    QCOMPARE(m_tree->entries(), entriesAfter);
    QVERIFY(!isLink(*m_tree, "link.txt"));
    QCOMPARE(outside.contents("guarded.txt"), QByteArray("outside"));
    // Masks out the read-only bit. The outside file must keep it after the link was deleted or
    // replaced.
    QCOMPARE(GetFileAttributesW(FileTree::windowsText(outside.path("guarded.txt"))) &
                     FILE_ATTRIBUTE_READONLY,
             FILE_ATTRIBUTE_READONLY);
}

void tst_fileOperations_standin::tagThatCannotBeAskedIsTakenFromTheListing_data()
{
    // symbolicLink chooses between a real link to the outside file and a file of the tree's own.
    // error is what the failing handle query returns, and isLink is the verdict expected of
    // isLinkPath.
    QTest::addColumn<bool>("symbolicLink");
    QTest::addColumn<uint>("error");
    QTest::addColumn<bool>("isLink");

    QTest::newRow("deduplicated file, query unsupported")
            << false << uint(ERROR_NOT_SUPPORTED) << false;
    QTest::newRow("deduplicated file, query an invalid parameter")
            << false << uint(ERROR_INVALID_PARAMETER) << false;
    QTest::newRow("deduplicated file, query refused") << false << uint(ERROR_ACCESS_DENIED) << true;
    QTest::newRow("symbolic link, query unsupported") << true << uint(ERROR_NOT_SUPPORTED) << true;
}

// A file system that keeps no tag for a handle to answer leaves the tag to the folder's listing of
// that one name; a tag that cannot be read at all makes a link.
void tst_fileOperations_standin::tagThatCannotBeAskedIsTakenFromTheListing()
{
    QFETCH(bool, symbolicLink);
    QFETCH(uint, error);
    QFETCH(bool, isLink);
    FileTree outside;
    QVERIFY(outside.makeFile("file.bin", "outside"));
    if (symbolicLink)
        QVERIFY(makeLink(*m_tree, "file.bin", outside, "file.bin"));
    else
        QVERIFY(m_tree->makeFile("file.bin", "own"));
    // Shows file.bin with the deduplication tag. The fault then makes GetFileInformationByHandleEx
    // fail for it with the row's error, so the tag cannot be read from the handle.
    zqFaults::presentAsReparsePoint(u"file.bin", IO_REPARSE_TAG_DEDUP);
    zqFaults::failCall("GetFileInformationByHandleEx", u"file.bin", error);
    const QString path = m_tree->path("file.bin");
    const DWORD attributes = GetFileAttributesW(FileTree::windowsText(path));
    // The rows only mean something if the attributes passed to isLinkPath carry the reparse-point
    // flag.
    QVERIFY(attributes & FILE_ATTRIBUTE_REPARSE_POINT);

    QCOMPARE(zqFileOperations::isLinkPath(FileTree::windowsText(path), attributes), isLink);
}

// A link whose file is gone leads out all the same: the copy takes the link's place, and nothing is
// made where it led.
void tst_fileOperations_standin::copyOntoLinkToNothingStaysInside()
{
    FileTree outside;
    // The link leads to gone.txt, which the outside tree never had, so the link leads nowhere.
    QVERIFY(makeLink(*m_tree, "link.txt", outside, "gone.txt"));
    QVERIFY(m_tree->makeFile("source.txt", "new"));

    // The copy must succeed and put a plain file with the new contents in the link's place. The
    // empty outside tree shows that no file was made where the link led.
    QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("link.txt"), 0), QString());
    QVERIFY(!isLink(*m_tree, "link.txt"));
    QCOMPARE(m_tree->contents("link.txt"), QByteArray("new"));
    QVERIFY(outside.entries().isEmpty());
}

void tst_fileOperations_standin::moveOntoUndeletableTarget()
{
    QVERIFY(m_tree->makeFile("source.txt", "new"));
    QVERIFY(m_tree->makeFile("target.txt", "old"));
    // The old target cannot be deleted. moveFile must then fail while source and target both keep
    // their contents, so nothing is moved or overwritten when the way is not cleared.
    zqFaults::failCall("DeleteFileW", u"target.txt", ERROR_ACCESS_DENIED);

    QVERIFY(!moveFile(m_tree->path("source.txt"), m_tree->path("target.txt")));
    QCOMPARE(m_tree->contents("source.txt"), QByteArray("new"));
    QCOMPARE(m_tree->contents("target.txt"), QByteArray("old"));
}

void tst_fileOperations_standin::moveOntoItselfKeepsTheFile_data()
{
    // source and target are two spellings of one file. They differ in case, go through the share
    // or the drive, or both, and "z:" in lower case also matches the mapping. nameAfter is the
    // single entry the folder must hold after the move.
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("nameAfter");

    QTest::newRow("another case") << "Z:\\same.txt"
                                  << "Z:\\Same.TXT"
                                  << "Same.TXT";
    QTest::newRow("the share of the drive") << "Z:\\same.txt"
                                            << "\\\\srv\\share\\same.txt"
                                            << "same.txt";
    QTest::newRow("the drive of the share, another case") << "\\\\srv\\share\\same.txt"
                                                          << "z:\\SAME.txt"
                                                          << "SAME.txt";
}

// On the stand-in the new spelling is seen as Windows makes it.
void tst_fileOperations_standin::moveOntoItselfKeepsTheFile()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, nameAfter);
    const QString folder = hostPath(m_tree->root());
    // Maps both \\srv\share and Z: onto the tree root, so each row's two spellings reach the same
    // same.txt.
    qputenv(zqShareMapVariable,
            QStringLiteral("\\\\srv\\share=%1;Z:=%1").arg(folder).toLocal8Bit());
    QVERIFY(m_tree->makeFile("same.txt", "only copy"));

    // A move onto another spelling of the same file must keep its one copy and only take on the
    // spelling of the target, such as "Same.TXT".
    QVERIFY(moveFile(source, target));
    QCOMPARE(m_tree->entries(), QStringList{ nameAfter });
    QCOMPARE(m_tree->contents(nameAfter), QByteArray("only copy"));
    // Moving back with replaceFile must again keep the single file. Every row's source ends in
    // "same.txt", so the name returns to it.
    QVERIFY(replaceFile(target, source));
    QCOMPARE(m_tree->entries(), QStringList{ "same.txt" });
    QCOMPARE(m_tree->contents("same.txt"), QByteArray("only copy"));
}

void tst_fileOperations_standin::copyWithUnreadableSourceKeepsTarget()
{
    QVERIFY(m_tree->makeFile("source.txt", "new"));
    QVERIFY(m_tree->makeFile("target.txt", "old"));
    // Every opening of source.txt fails. The message must name the input file, and target.txt
    // keeps "old", so nothing was done to the target before the source was opened.
    zqFaults::failCall("CreateFileW", u"source.txt", ERROR_SHARING_VIOLATION);

    QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("target.txt"), 0),
             QStringLiteral("Unable to open input file: ") +
                     windowsErrorText(ERROR_SHARING_VIOLATION) + QLatin1Char('.'));
    QCOMPARE(m_tree->contents("target.txt"), QByteArray("old"));
}

void tst_fileOperations_standin::copyWithUnwritableTarget()
{
    QVERIFY(m_tree->makeFile("source.txt", "new"));
    // Opening target.txt for writing is refused. The message must name the output file, and no
    // target file may be left behind.
    zqFaults::failCall("CreateFileW", u"target.txt", ERROR_ACCESS_DENIED);

    QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("target.txt"), 0),
             QStringLiteral("Unable to open output file: ") +
                     windowsErrorText(ERROR_ACCESS_DENIED) + QLatin1Char('.'));
    QVERIFY(!m_tree->exists("target.txt"));
}

void tst_fileOperations_standin::copyFailures_data()
{
    // failAfter is the byte offset from which reads of the source, or writes of the target, fail
    // with error.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("failRead"); // else the writes fail
    QTest::addColumn<qint64>("failAfter");
    QTest::addColumn<uint>("error");

    QTest::newRow("read error in the second block")
            << 3 * mebibyte << true << mebibyte + mebibyte / 2 << uint(ERROR_GEN_FAILURE);
    QTest::newRow("read error in the first block")
            << 3 * mebibyte << true << qint64(100) << uint(ERROR_NOT_READY);
    QTest::newRow("disk full in the third block")
            << 3 * mebibyte << false << 2 * mebibyte + 7 << uint(ERROR_DISK_FULL);
    // A small file goes in one write.
    QTest::newRow("disk full at the close")
            << qint64(100) << false << qint64(10) << uint(ERROR_DISK_FULL);
}

void tst_fileOperations_standin::copyFailures()
{
    QFETCH(qint64, size);
    QFETCH(bool, failRead);
    QFETCH(qint64, failAfter);
    QFETCH(uint, error);
    // target.bin exists beforehand with "old" in it.
    QVERIFY(m_tree->makeFile("source.bin", patternBytes(size)));
    QVERIFY(m_tree->makeFile("target.bin", "old"));
    if (failRead)
        zqFaults::failReadAfter(u"source.bin", quint64(failAfter), error);
    else
        zqFaults::failWriteAfter(u"target.bin", quint64(failAfter), error);

    // A read or write failure is reported as the bare Windows text, with no "Unable to open"
    // prefix. Afterwards only source.bin remains, so the failed copy removed the old target as
    // well as its own partial data.
    QCOMPARE(copyFile(m_tree->path("source.bin"), m_tree->path("target.bin"), 0),
             windowsErrorText(error));
    QCOMPARE(m_tree->entries(), QStringList({ "source.bin" }));
}

void tst_fileOperations_standin::copyReportsTheFailureNotTheCleanUp()
{
    QVERIFY(m_tree->makeFile("source.bin", patternBytes(3 * mebibyte)));
    // Writing fails after 2 mebibytes of a 3-mebibyte copy.
    zqFaults::failWriteAfter(u"target.bin", quint64(2 * mebibyte), ERROR_DISK_FULL);
    // The clean-up fails too, with an error of its own.
    zqFaults::failCall("DeleteFileW", u"target.bin", ERROR_SHARING_VIOLATION);

    // The message is the write error, not the sharing violation of the clean-up. Because the
    // deletion is refused, the partial target.bin stays in the folder.
    QCOMPARE(copyFile(m_tree->path("source.bin"), m_tree->path("target.bin"), 0),
             windowsErrorText(ERROR_DISK_FULL));
    QCOMPARE(m_tree->entries(), QStringList({ "source.bin", "target.bin" }));
}

void tst_fileOperations_standin::copyReadsNoFurtherThanTheEnd_data()
{
    // The sizes cover an empty file, less than a block, an exact multiple of the block and one
    // with a 5-byte tail (2 097 157 bytes).
    QTest::addColumn<qint64>("size");

    QTest::newRow("empty") << qint64(0);
    QTest::newRow("part of a block") << qint64(100);
    QTest::newRow("two whole blocks") << 2 * mebibyte;
    QTest::newRow("two blocks and a part") << 2 * mebibyte + 5;
}

// On a share every read is a round trip: the source's size ends the reading, and a read past the
// end would fail.
void tst_fileOperations_standin::copyReadsNoFurtherThanTheEnd()
{
    QFETCH(qint64, size);
    const QByteArray contents = patternBytes(size);
    QVERIFY(m_tree->makeFile("source.bin", contents));
    // Any read that reaches past the last byte fails. copyFile must therefore stop once it has
    // read size bytes, rather than look for the end with one more read.
    zqFaults::failReadAfter(u"source.bin", quint64(size), ERROR_GEN_FAILURE);
    // Starts at -1, so a copyFile that never writes the count fails the comparison, even for the
    // empty file.
    qint64 copied = -1;

    QCOMPARE(copyFile(m_tree->path("source.bin"), m_tree->path("target.bin"), 0, &copied),
             QString());
    QCOMPARE(copied, size);
    QVERIFY(m_tree->contents("target.bin") == contents);
}

// A file server may take written data and fail to store it later: at the flush, or at the close.
void tst_fileOperations_standin::copyThatCannotBeStored_data()
{
    // The flush rows include a 100-byte copy and a 3-mebibyte one. The close row uses 100 bytes.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QByteArray>("failingCall");
    QTest::addColumn<uint>("error");

    QTest::newRow("disk full at the flush")
            << qint64(100) << QByteArray("FlushFileBuffers") << uint(ERROR_DISK_FULL);
    QTest::newRow("connection gone at the flush")
            << 3 * mebibyte << QByteArray("FlushFileBuffers") << uint(ERROR_NOT_CONNECTED);
    QTest::newRow("disk full at the close")
            << qint64(100) << QByteArray("CloseHandle") << uint(ERROR_DISK_FULL);
}

void tst_fileOperations_standin::copyThatCannotBeStored()
{
    QFETCH(qint64, size);
    QFETCH(QByteArray, failingCall);
    QFETCH(uint, error);
    QVERIFY(m_tree->makeFile("source.bin", patternBytes(size)));
    QVERIFY(m_tree->makeFile("target.bin", "old"));
    // The fault hits the named call only on target.bin, after all the data has been handed to the
    // writes.
    zqFaults::failCall(failingCall.constData(), u"target.bin", error);
    qint64 copied = -1;

    // The error is reported as its bare text, and copied is 0 even though every byte was written.
    // Only source.bin remains, so the old target is gone too.
    QCOMPARE(copyFile(m_tree->path("source.bin"), m_tree->path("target.bin"), 0, &copied),
             windowsErrorText(error));
    QCOMPARE(copied, qint64(0));
    QCOMPARE(m_tree->entries(), QStringList({ "source.bin" }));
}

// The file made way for is gone, and another program makes a file of the name at once: the copy
// makes its file new or not at all, and what took the name stays as it is.
void tst_fileOperations_standin::copyMeetsAFileThatTookTheNameAgain()
{
    QVERIFY(m_tree->makeFile("source.txt", "new"));
    QVERIFY(m_tree->makeFile("target.txt", "other program's"));
    // The first DeleteFileW reports target.txt missing while it is still there, standing for a
    // file that another program made again under the name.
    zqFaults::failCall("DeleteFileW", u"target.txt", ERROR_FILE_NOT_FOUND, 1);

    // The copy's own creation of the file then meets ERROR_FILE_EXISTS. It must report that as an
    // output-file failure and leave the other program's contents alone.
    QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("target.txt"), 0),
             QStringLiteral("Unable to open output file: ") + windowsErrorText(ERROR_FILE_EXISTS) +
                     QLatin1Char('.'));
    QCOMPARE(m_tree->contents("target.txt"), QByteArray("other program's"));
    // With the fault spent, a second copy gets past the deletion and writes the new contents.
    QCOMPARE(copyFile(m_tree->path("source.txt"), m_tree->path("target.txt"), 0), QString());
    QCOMPARE(m_tree->contents("target.txt"), QByteArray("new"));
}

void tst_fileOperations_standin::wholeFileThatCannotBeStored_data()
{
    // The rows come from the storeFailures helper and supply the failingCall and error columns
    // read below.
    addStoreFailureRows();
}

void tst_fileOperations_standin::wholeFileThatCannotBeStored()
{
    QFETCH(QByteArray, failingCall);
    QFETCH(uint, error);
    QVERIFY(m_tree->makeFile("script.bat", "old"));
    zqFaults::failCall(failingCall.constData(), u"script.bat", error);

    // A failure of the named call while script.bat is written is returned as the bare Windows
    // text. The tree must be left empty, so the old "old" script is gone too.
    QCOMPARE(writeWholeFile(m_tree->path("script.bat"), "set \"ZQ_ROOT=x\""),
             windowsErrorText(error));
    QVERIFY(m_tree->entries().isEmpty());
}

// A link that has the name is replaced itself; what it leads to stays as it was.
void tst_fileOperations_standin::wholeFileOntoLinkStaysInside()
{
    FileTree outside;
    QVERIFY(outside.makeFile("other.bat", "outside"));
    QVERIFY(makeLink(*m_tree, "script.bat", outside, "other.bat"));

    // The write must succeed and leave a plain file named script.bat. The outside file keeps
    // "outside", so the write went to the name, not through the link.
    QCOMPARE(writeWholeFile(m_tree->path("script.bat"), "filled"), QString());
    QVERIFY(!isLink(*m_tree, "script.bat"));
    QCOMPARE(m_tree->contents("script.bat"), QByteArray("filled"));
    QCOMPARE(outside.contents("other.bat"), QByteArray("outside"));
}

void tst_fileOperations_standin::wholeFileOfALinkIsNotRead()
{
    FileTree outside;
    QVERIFY(outside.makeFile("other.bat", "outside"));
    QVERIFY(makeLink(*m_tree, "script.bat", outside, "other.bat"));
    QVERIFY(m_tree->makeFile("plain.bat", "inside"));
    // Filled beforehand, so the check below shows that a refused read empties the buffer rather
    // than leaving old bytes.
    QByteArray bytes = "before";

    // A link is refused, and bytes ends up empty. The plain file in the same tree is read whole,
    // so the refusal comes from the link and not from the folder.
    QVERIFY(!zqFileOperations::readFileItself(m_tree->path("script.bat"), &bytes, 100));
    QVERIFY(bytes.isEmpty());
    QVERIFY(zqFileOperations::readFileItself(m_tree->path("plain.bat"), &bytes, 100));
    QCOMPARE(bytes, QByteArray("inside"));
}

// The attributes a stream shows are its file's. A read-only file refuses the deletion of its
// streams, so read-only is taken away for the deletion alone.
void tst_fileOperations_standin::streamDeletionKeepsTheFileAttributes_data()
{
    // failingCall empty means no fault is armed. deleted says whether deleting the zone stream
    // must succeed, and error is what the failing call reports.
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QByteArray>("failingCall");
    QTest::addColumn<uint>("error");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("file that may be written") << false << QByteArray() << 0u << true;
    QTest::newRow("read-only file") << true << QByteArray() << 0u << true;
    QTest::newRow("read-only file, stream held")
            << true << QByteArray("DeleteFileW") << uint(ERROR_SHARING_VIOLATION) << false;
    QTest::newRow("read-only file whose attributes may not be written")
            << true << QByteArray("SetFileAttributesW") << uint(ERROR_ACCESS_DENIED) << false;
}

void tst_fileOperations_standin::streamDeletionKeepsTheFileAttributes()
{
    QFETCH(bool, readOnly);
    QFETCH(QByteArray, failingCall);
    QFETCH(uint, error);
    QFETCH(bool, deleted);
    QVERIFY(m_tree->makeFile("setup.exe", "program"));
    const QString file = m_tree->path("setup.exe");
    // Gives setup.exe the download mark whose stream is deleted below.
    QVERIFY(markAsDownloaded(file));
    if (readOnly)
        QVERIFY(m_tree->setReadOnly("setup.exe"));
    // The attributes are recorded after read-only has been set. Whatever happens to the stream,
    // the file must end up with exactly these.
    const DWORD attributes = GetFileAttributesW(FileTree::windowsText(file));
    if (!failingCall.isEmpty())
        zqFaults::failCall(failingCall.constData(), u"setup.exe", error);

    // A refused deletion, whether from a held stream or from attributes that cannot be changed,
    // gives "Unable to delete file; " with the row's error.
    const QString expected = deleted ? QString()
                                     : QStringLiteral("Unable to delete file; ") +
                                               windowsErrorText(error) + QLatin1Char('.');
    QCOMPARE(deleteFile(zoneStreamOf(file)), expected);
    // Faults are cleared before the checks, so isMarked and GetFileAttributesW themselves run
    // unhindered.
    zqFaults::clear();
    QCOMPARE(isMarked(file), !deleted);
    // Read-only must be back even in the rows where a call failed, and the file's contents must be
    // untouched.
    QCOMPARE(GetFileAttributesW(FileTree::windowsText(file)), attributes);
    QCOMPARE(m_tree->contents("setup.exe"), QByteArray("program"));
}

// Creates the application object without a GUI and runs every slot, each between init() and
// cleanup().
QTEST_GUILESS_MAIN(tst_fileOperations_standin)
#include "tst_fileOperations_standin.moc"
