// Renames that fail on demand through the fault seam: the question and its answers, the revert
// that cannot move a file back, the folder rename that stops, and a root on a share whose name
// looks like a renamed file.
#include "engine/zqSetupConsole.h"
#include "platform/standin/faults.h"
#include "shared/CDirectoryLister.h"
#include "shared/CTimeValue.h"
#include "shared/errorTexts.h"
#include "shared/fileOperations.h"
#include "shared/paths.h"
#include "support/engineLog.h"
#include "support/fileTree.h"
#include "support/savedVariable.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

struct Question
{
    QString message;
    QString buttonA;
    QString buttonB;
    bool preset = true;
};

// Two of the clearing's eight-hour ages back: old enough for a renamed file to be cleared, and
// far enough from now to tell a time kept from a time set by the rename.
CTimeValue beyondTheClearingAge()
{
    CTimeValue time(true);
    time.seconds -= 28800 * 2;
    return time;
}

} // namespace

class tst_executableRenames_standin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void consoleAnswersAbort();
    void retryRenamesWithTheSameStamp();
    void fileGoneBeforeItsRenameCountsAsRenamed();
    void failedMoveBackLeavesTheNewProgram();
    void folderRenameStopsAtFirstFailure();
    void shareNamedLikeARenamedFile();
    void linkedFoldersAreNotWalked();
    void linkedProgramIsRenamedItself();
    void programWhoseTimesMayNotBeWrittenIsRenamedAsItIs();

private:
    QString path(const QString &relative) const { return m_tree->path(relative); }
    void answerRetryOnce(QList<Question> *questions);

    FileTree *m_tree = nullptr;
    zqSetupConsole *m_engine = nullptr;
    SavedVariable m_shares{ zqShareMapVariable };
};

void tst_executableRenames_standin::init()
{
    m_tree = new FileTree;
    QVERIFY(m_tree->isValid());
    m_engine = new zqSetupConsole;
    m_engine->consoleMode = false;
    m_shares.save();
}

void tst_executableRenames_standin::cleanup()
{
    zqFaults::clear();
    m_shares.restore();
    delete m_engine;
    m_engine = nullptr;
    delete m_tree;
    m_tree = nullptr;
}

void tst_executableRenames_standin::answerRetryOnce(QList<Question> *questions)
{
    connect(
            m_engine, &zqSetupConsole::showMessageBox, m_engine,
            [questions](QString message, QString buttonA, QString buttonB, bool *buttonAClicked) {
                questions->append({ message, buttonA, buttonB, *buttonAClicked });
                *buttonAClicked = questions->size() == 1;
            },
            Qt::DirectConnection);
}

void tst_executableRenames_standin::consoleAnswersAbort()
{
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe"));
    const QString client = path("bin\\win64\\zqClient.exe");
    const QString folder = path("bin\\win64");
    zqFaults::failCall("SetFileInformationByHandle", u"zqClient.exe", ERROR_SHARING_VIOLATION);
    connect(m_engine, &zqSetupConsole::showMessageBox, m_engine, &zqSetupConsole::onShowMessageBox,
            Qt::DirectConnection);

    QStringList log;
    QVERIFY(!loggedStep(
            m_engine, [&] { return m_engine->renameSingleExeFile(client, QString(), true); },
            &log));

    QCOMPARE(log.size(), 2);
    QVERIFY(log.at(0).startsWith(QStringLiteral("Unable to rename/access file \n'") + client +
                                 QStringLiteral("'\n\nPlease retry in a few seconds\n\n\n")));
    QVERIFY(log.at(0).contains(QStringLiteral("1. Please rename the folder\n     '") + folder +
                               QStringLiteral("\\' \n to  '") + folder +
                               QStringLiteral("_old'.\n2. Create a new folder with the original "
                                              "name \n'") +
                               folder + QStringLiteral("\\' .\n")));
    QVERIFY(log.at(0).endsWith(QStringLiteral("running.\n\n")));
    QCOMPARE(log.at(1), QStringLiteral("[Retry]\n"));
    QVERIFY(m_engine->renamedFiles.isEmpty());
    QVERIFY(fileExists(client));
}

void tst_executableRenames_standin::retryRenamesWithTheSameStamp()
{
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe"));
    const QString client = path("bin\\win64\\zqClient.exe");
    zqFaults::failCall("SetFileInformationByHandle", u"zqClient.exe", ERROR_SHARING_VIOLATION, 1);
    QList<Question> questions;
    answerRetryOnce(&questions);

    QVERIFY(m_engine->renameSingleExeFile(client, QStringLiteral("0622_105850"), true));

    QCOMPARE(questions.size(), 1);
    QCOMPARE(questions.at(0).buttonA, QStringLiteral("Retry"));
    QCOMPARE(questions.at(0).buttonB, QStringLiteral("Abort"));
    QCOMPARE(questions.at(0).preset, false);
    QCOMPARE(m_engine->renamedFiles.size(), 1);
    QVERIFY(m_engine->renamedFiles.at(0).second.startsWith(client +
                                                           QStringLiteral(".upd0622_105850")));
    QVERIFY(!fileExists(client));
    QVERIFY(fileExists(m_engine->renamedFiles.at(0).second));
}

// A file that goes between the look that found it and its rename counts as renamed, as a file that
// was never there does: nothing is asked and nothing is recorded.
void tst_executableRenames_standin::fileGoneBeforeItsRenameCountsAsRenamed()
{
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe"));
    const QString client = path("bin\\win64\\zqClient.exe");
    zqFaults::failCall("SetFileInformationByHandle", u"zqClient.exe", ERROR_FILE_NOT_FOUND);
    int questions = 0;
    connect(
            m_engine, &zqSetupConsole::showMessageBox, m_engine, [&] { ++questions; },
            Qt::DirectConnection);

    QVERIFY(m_engine->renameSingleExeFile(client, QString(), true));

    QCOMPARE(questions, 0);
    QVERIFY(m_engine->renamedFiles.isEmpty());
}

// The copy has put new programs under the old names when the run ends. A move back that fails
// leaves the new program under its name, says which two files it concerns, and the revert goes on;
// nothing is deleted before a move back, so no name is left without a program.
void tst_executableRenames_standin::failedMoveBackLeavesTheNewProgram()
{
    // As the run names them: below the root in its full form.
    m_engine->root = m_tree->fullRoot() + QLatin1Char('\\');
    for (const char *name : { "a.exe", "b.exe", "c.exe" }) {
        QVERIFY(m_tree->makeFile(QStringLiteral("bin/") + name, name));
        QVERIFY(m_engine->renameSingleExeFile(m_engine->root + QStringLiteral("bin\\") + name,
                                              QString(), false));
        QVERIFY(m_tree->makeFile(QStringLiteral("bin/") + name, QByteArray("new ") + name));
    }
    const QPair<QString, QString> failing = m_engine->renamedFiles.at(1);
    // Whichever call moves the file back fails, once.
    zqFaults::failCall("MoveFileExW", u"b.exe", ERROR_SHARING_VIOLATION, 1);
    zqFaults::failCall("MoveFileW", u"b.exe", ERROR_SHARING_VIOLATION, 1);

    QStringList log;
    QVERIFY(!loggedStep(
            m_engine, [&] { return m_engine->revertRenames(true); }, &log));

    const QString failure = QStringLiteral("Error renaming %1 to %2: %3")
                                    .arg(failing.second, failing.first,
                                         errorTextW(ERROR_SHARING_VIOLATION).toQString());
    QCOMPARE(m_tree->contents("bin/a.exe"), QByteArray("a.exe"));
    QCOMPARE(m_tree->contents("bin/b.exe"), QByteArray("new b.exe"));
    QCOMPARE(m_tree->contents("bin/c.exe"), QByteArray("c.exe"));
    QCOMPARE(log, QStringList(failure));
    QCOMPARE(m_engine->errorText, failure);
    QVERIFY(fileExists(failing.second));
    QCOMPARE(m_tree->entries(),
             QStringList({ "bin/", "bin/a.exe", "bin/b.exe",
                           "bin/" + fileNameOfPath(failing.second), "bin/c.exe" }));
}

void tst_executableRenames_standin::folderRenameStopsAtFirstFailure()
{
    const QStringList names = { "a.exe", "b.exe", "c.exe", "d.exe" };
    for (const QString &name : names)
        QVERIFY(m_tree->makeFile("bin/" + name));
    QStringList listed;
    CDirectoryLister lister;
    lister.open(path("bin"), false, true, false, false);
    while (lister.next())
        listed.append(lister.name());
    QCOMPARE(listed.size(), names.size());
    const int failingAt = 1;
    zqFaults::failCall("SetFileInformationByHandle",
                       reinterpret_cast<const char16_t *>(listed.at(failingAt).utf16()),
                       ERROR_SHARING_VIOLATION);
    int questions = 0;
    connect(
            m_engine, &zqSetupConsole::showMessageBox, m_engine, [&] { ++questions; },
            Qt::DirectConnection);

    QVERIFY(!m_engine->renameFolderFiles(m_tree->root() + QLatin1Char('\\'),
                                         QStringLiteral("bin")));

    QCOMPARE(questions, 1);
    QCOMPARE(m_engine->renamedFiles.size(), failingAt);
    for (int i = 0; i < listed.size(); ++i)
        QCOMPARE(m_tree->exists("bin/" + listed.at(i)), i >= failingAt);
}

void tst_executableRenames_standin::shareNamedLikeARenamedFile()
{
    QVERIFY(m_tree->makeFolder("share"));
    qputenv(zqShareMapVariable,
            QStringLiteral("\\\\srv\\zq.upd01=%1").arg(hostPath(path("share"))).toLocal8Bit());
    QVERIFY(m_tree->makeFile("share/bin/win64/zqClient.exe"));
    QVERIFY(m_tree->makeFile("share/bin/win64/zqClient.exe.upd0622_1058501"));
    const CTimeValue old = beyondTheClearingAge();
    const QString share = QStringLiteral("\\\\srv\\zq.upd01\\");
    QVERIFY(setFileTimes(share + QStringLiteral("bin\\win64\\zqClient.exe"), &old));
    QVERIFY(setFileTimes(share + QStringLiteral("bin\\win64\\zqClient.exe.upd0622_1058501"), &old));

    QVERIFY(m_engine->clearOldUpdFiles(share));

    QCOMPARE(m_tree->entries(), QStringList({ "share/", "share/bin/", "share/bin/win64/",
                                              "share/bin/win64/zqClient.exe" }));
    QVERIFY(m_engine->renameSingleExeFile(share + QStringLiteral("bin\\win64\\zqClient.exe"),
                                          QString(), false));
    QCOMPARE(m_engine->renamedFiles.size(), 1);
}

// Links to folders outside the root, one named like a backup folder and one like any other
// sub-folder: what they lead to must survive the clearing.
void tst_executableRenames_standin::linkedFoldersAreNotWalked()
{
    QVERIFY(m_tree->makeFile("outside/update_backup/keep.txt"));
    QVERIFY(m_tree->makeFile("outside/nested/zqClient.exe.upd0622_1058501"));
    const CTimeValue old = beyondTheClearingAge();
    QVERIFY(setFileTimes(path("outside/nested/zqClient.exe.upd0622_1058501"), &old));
    QVERIFY(m_tree->makeFolder("root/bin/win"));
    QVERIFY(QFile::link(hostPath(path("outside/update_backup")),
                        hostPath(path("root/bin/win/update_backup"))));
    QVERIFY(QFile::link(hostPath(path("outside/nested")), hostPath(path("root/bin/win/nested"))));

    QVERIFY(m_engine->clearOldUpdFiles(path("root/bin/win/")));

    QVERIFY(m_tree->exists("outside/update_backup/keep.txt"));
    QVERIFY(m_tree->exists("outside/nested/zqClient.exe.upd0622_1058501"));
}

// A program file that is a link: the link takes the new name and the new times, what it leads to
// (outside the root perhaps) keeps its name and its time.
void tst_executableRenames_standin::linkedProgramIsRenamedItself()
{
    QVERIFY(m_tree->makeFile("outside/zqClient.exe", "program"));
    const CTimeValue old = beyondTheClearingAge();
    QVERIFY(setFileTimes(path("outside/zqClient.exe"), &old));
    QVERIFY(m_tree->makeFolder("root/bin/win64"));
    QVERIFY(QFile::link(hostPath(path("outside/zqClient.exe")),
                        hostPath(path("root/bin/win64/zqClient.exe"))));

    QVERIFY(m_engine->renameSingleExeFile(path("root\\bin\\win64\\zqClient.exe"), QString(),
                                          false));

    QCOMPARE(m_engine->renamedFiles.size(), 1);
    const QFileInfo renamed(hostPath(m_engine->renamedFiles.at(0).second));
    QVERIFY(renamed.isSymLink());
    QVERIFY(!QFileInfo::exists(hostPath(path("root/bin/win64/zqClient.exe"))));
    QVERIFY(m_tree->exists("outside/zqClient.exe"));
    CTimeValue targetTime;
    QVERIFY(fileInfo(path("outside/zqClient.exe"), &targetTime, nullptr));
    QCOMPARE(targetTime.seconds, old.seconds);
    struct stat status;
    QCOMPARE(lstat(QFile::encodeName(renamed.filePath()).constData(), &status), 0);
    QVERIFY(qAbs(static_cast<qint64>(status.st_mtime) - CTimeValue(true).seconds) < 60);
}

// Where the right to write a file's attributes is refused, the program is still renamed out of the
// way, as a rename needs only the right to delete; it keeps the times it had.
void tst_executableRenames_standin::programWhoseTimesMayNotBeWrittenIsRenamedAsItIs()
{
    QVERIFY(m_tree->makeFile("bin/win64/zqClient.exe", "program"));
    const CTimeValue old = beyondTheClearingAge();
    const QString client = path("bin\\win64\\zqClient.exe");
    QVERIFY(setFileTimes(client, &old));
    zqFaults::failCall("CreateFileW", u"bin\\win64\\zqClient.exe", ERROR_ACCESS_DENIED, 1);

    QVERIFY(m_engine->renameSingleExeFile(client, QString(), false));

    QCOMPARE(m_engine->renamedFiles.size(), 1);
    const QString renamed = m_engine->renamedFiles.at(0).second;
    QVERIFY(!fileExists(client));
    QCOMPARE(m_tree->contents(m_tree->relativeName(renamed)), QByteArray("program"));
    CTimeValue renamedTime;
    QVERIFY(fileInfo(renamed, &renamedTime, nullptr));
    QCOMPARE(renamedTime.seconds, old.seconds);
}

QTEST_GUILESS_MAIN(tst_executableRenames_standin)
#include "tst_executableRenames_standin.moc"
