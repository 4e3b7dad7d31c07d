// Qt's file classes reach every form of path the program makes: with '\' separators, with the
// long-path prefix, and through QSaveFile, whose temporary name is built from the path's text.
#include "shared/hostPaths.h"
#include "support/fileTree.h"

#include <QSaveFile>
#include <QtTest>

class tst_hostPaths : public QObject
{
    Q_OBJECT

private slots:
    void qtFileClassesTakeEveryForm_data();
    void qtFileClassesTakeEveryForm();
};

void tst_hostPaths::qtFileClassesTakeEveryForm_data()
{
    QTest::addColumn<QString>("form");
    // An empty form keeps the backslashes the path is built with.
    QTest::newRow("backslashes") << QString();
    QTest::newRow("forward slashes") << QStringLiteral("slashes");
    QTest::newRow("long-path prefix") << QStringLiteral("prefixed");
}

void tst_hostPaths::qtFileClassesTakeEveryForm()
{
    QFETCH(QString, form);
    FileTree tree;
    QVERIFY(tree.makeFile("sub/script.bat", "set \"ZQ_ROOT=\"\r\n"));
    // Built with backslashes on the tree's full root; the other forms rewrite this one text.
    QString path = tree.fullRoot() + QStringLiteral("\\sub\\script.bat");
    // slashes turns every separator around, and prefixed puts the long-path prefix before the
    // whole path.
    if (form == "slashes")
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    else if (form == "prefixed")
        path = QStringLiteral("\\\\?\\") + path;

    const QString qtPath = hostPath(path);
    QVERIFY2(QFileInfo::exists(qtPath), qPrintable(qtPath));
    QFile in(qtPath);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QCOMPARE(in.readAll(), QByteArray("set \"ZQ_ROOT=\"\r\n"));
    in.close();

    // QSaveFile writes to a temporary file and puts it in place on commit; errorString explains a
    // failed commit.
    QSaveFile out(qtPath);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QVERIFY(out.write("set \"ZQ_ROOT=\\\\farm\\zq\\\"\r\n") > 0);
    QVERIFY2(out.commit(), qPrintable(out.errorString()));
    QCOMPARE(tree.contents("sub/script.bat"), QByteArray("set \"ZQ_ROOT=\\\\farm\\zq\\\"\r\n"));
    // Only the folder and the script remain, so commit left no temporary file behind.
    QCOMPARE(tree.entries(), QStringList({ "sub/", "sub/script.bat" }));
}

QTEST_APPLESS_MAIN(tst_hostPaths)
#include "tst_hostPaths.moc"
