// Which standard streams the console mode leaves where they lead and which it reopens on the
// console it attaches to: a redirection into a file or a pipe (a shell's "| findstr", a captured
// output, a scheduler reading it) must keep what it writes. Decided on real handles of each kind,
// since no console can be attached under Wine or in a test run.
#include "app/console.h"
#include "platform/win32.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

enum class HandleKind { File, PipeWriteEnd, PipeReadEnd, CharacterDevice, Null, Invalid };

// The handle and whatever else must be closed with it.
struct OpenedHandles
{
    HANDLE handle = nullptr;
    HANDLE other = nullptr;

    ~OpenedHandles()
    {
        for (HANDLE opened : { handle, other }) {
            if (opened && opened != INVALID_HANDLE_VALUE)
                CloseHandle(opened);
        }
    }
};

HANDLE openForWriting(const QString &windowsPath, DWORD disposition)
{
    return CreateFileW(reinterpret_cast<const WCHAR *>(windowsPath.utf16()), GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition, 0, nullptr);
}

bool open(HandleKind kind, const QString &folder, OpenedHandles *opened)
{
    switch (kind) {
    case HandleKind::File:
        opened->handle = openForWriting(folder + QStringLiteral("\\out.txt"), CREATE_ALWAYS);
        return opened->handle != INVALID_HANDLE_VALUE;
    case HandleKind::PipeWriteEnd:
        return CreatePipe(&opened->other, &opened->handle, nullptr, 0) != FALSE;
    case HandleKind::PipeReadEnd:
        return CreatePipe(&opened->handle, &opened->other, nullptr, 0) != FALSE;
    case HandleKind::CharacterDevice:
        opened->handle = openForWriting(QStringLiteral("NUL"), OPEN_EXISTING);
        return opened->handle != INVALID_HANDLE_VALUE;
    case HandleKind::Null:
        opened->handle = nullptr;
        return true;
    case HandleKind::Invalid:
        opened->handle = INVALID_HANDLE_VALUE;
        return true;
    }
    return false;
}

} // namespace

Q_DECLARE_METATYPE(HandleKind)

class tst_standardStreams : public QObject
{
    Q_OBJECT

private slots:
    void redirectionKeepsItsStream_data();
    void redirectionKeepsItsStream();
};

void tst_standardStreams::redirectionKeepsItsStream_data()
{
    QTest::addColumn<HandleKind>("kind");
    QTest::addColumn<bool>("keeps");

    QTest::newRow("file") << HandleKind::File << true;
    QTest::newRow("pipe to another program") << HandleKind::PipeWriteEnd << true;
    QTest::newRow("pipe from another program") << HandleKind::PipeReadEnd << true;
    // The kind of a console; the null device is the one a test can open everywhere.
    QTest::newRow("character device") << HandleKind::CharacterDevice << false;
    QTest::newRow("no handle") << HandleKind::Null << false;
    QTest::newRow("invalid handle") << HandleKind::Invalid << false;
}

void tst_standardStreams::redirectionKeepsItsStream()
{
    QFETCH(HandleKind, kind);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    OpenedHandles opened;
    QVERIFY(open(kind, QString(folder.path()).replace(QLatin1Char('/'), QLatin1Char('\\')),
                 &opened));

    QTEST(keepsItsStream(opened.handle), "keeps");
}

QTEST_GUILESS_MAIN(tst_standardStreams)
#include "tst_standardStreams.moc"
