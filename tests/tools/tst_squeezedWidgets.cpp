// The screenshots program's check of a page: widgets below their minimum size hint, labels whose
// text does not fit them and widgets that reach beyond their parents are named, everything at its
// size, in its place or hidden is not.
#include "tools/screenshots/squeezedWidgets.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

enum class Probe { Button, Label, WrappingLabel };

const QString longText = QStringLiteral("Re-install over existing installation. It keeps: global "
                                        "config, client list, jobs and per-user settings.");

QWidget *makeProbe(Probe kind, QWidget *window)
{
    if (kind == Probe::Button)
        return new QPushButton(QStringLiteral("Apply executable rights"), window);
    auto *label = new QLabel(longText, window);
    label->setWordWrap(kind == Probe::WrappingLabel);
    return label;
}

// The size at which the probe just fits: its minimum size hint, or, for a label that wraps its
// text, the height that the text needs at a narrow width (no narrower than its longest word).
QSize fittingSize(const QWidget &probe)
{
    if (const auto *label = qobject_cast<const QLabel *>(&probe); label && label->wordWrap()) {
        const int width = qMax(150, label->minimumSizeHint().width());
        return QSize(width, label->heightForWidth(width));
    }
    return probe.minimumSizeHint();
}

} // namespace

Q_DECLARE_METATYPE(Probe)

class tst_squeezedWidgets : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void tst_squeezedWidgets::check_data()
{
    QTest::addColumn<Probe>("kind");
    QTest::addColumn<QSize>("shortfall");
    QTest::addColumn<int>("beyondEdge"); // pixels of the probe beyond its parent's right edge
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("reported");

    QTest::newRow("button at its minimum size hint")
            << Probe::Button << QSize(0, 0) << 0 << true << QStringList();
    QTest::newRow("button a pixel narrower")
            << Probe::Button << QSize(1, 0) << 0 << true
            << QStringList{ "'probe' (QPushButton) is", "smaller than its minimum size hint" };
    QTest::newRow("button a pixel lower")
            << Probe::Button << QSize(0, 1) << 0 << true
            << QStringList{ "'probe' (QPushButton) is", "smaller than its minimum size hint" };
    QTest::newRow("hidden button a pixel narrower")
            << Probe::Button << QSize(1, 0) << 0 << false << QStringList();
    QTest::newRow("label as wide as its text")
            << Probe::Label << QSize(0, 0) << 0 << true << QStringList();
    QTest::newRow("label a pixel narrower than its text")
            << Probe::Label << QSize(1, 0) << 0 << true
            << QStringList{ "'probe' (QLabel) is", "smaller than its minimum size hint",
                            "its text needs a width of" };
    QTest::newRow("wrapping label as high as its text")
            << Probe::WrappingLabel << QSize(0, 0) << 0 << true << QStringList();
    QTest::newRow("wrapping label a pixel lower than its text")
            << Probe::WrappingLabel << QSize(0, 1) << 0 << true
            << QStringList{ "'probe' (QLabel) is", "its wrapped text needs a height of" };
    QTest::newRow("label a pixel beyond its parent's edge")
            << Probe::Label << QSize(0, 0) << 1 << true
            << QStringList{ "'probe' (QLabel) is", "of which 'parent' shows" };
    QTest::newRow("wrapping label half beyond its parent's edge")
            << Probe::WrappingLabel << QSize(0, 0) << 75 << true
            << QStringList{ "'probe' (QLabel) is", "of which 'parent' shows" };
    QTest::newRow("button a pixel beyond its parent's edge")
            << Probe::Button << QSize(0, 0) << 1 << true
            << QStringList{ "'probe' (QPushButton) is", "of which 'parent' shows" };
    QTest::newRow("hidden label beyond its parent's edge")
            << Probe::Label << QSize(0, 0) << 1 << false << QStringList();
}

void tst_squeezedWidgets::check()
{
    QFETCH(Probe, kind);
    QFETCH(QSize, shortfall);
    QFETCH(int, beyondEdge);
    QFETCH(bool, visible);
    QFETCH(QStringList, reported);
    QWidget window;
    // A parent of its own inside the window, as wide as the probe needs whatever the fonts: the
    // edge that cuts the probe is not the window's.
    auto *parent = new QWidget(&window);
    parent->setObjectName(QStringLiteral("parent"));
    QWidget *probe = makeProbe(kind, parent);
    probe->setObjectName(QStringLiteral("probe"));
    probe->resize(fittingSize(*probe) - shortfall);
    parent->setGeometry(20, 20, probe->width() + 20, probe->height() + 20);
    window.resize(parent->width() + 100, parent->height() + 100);
    probe->move(parent->width() - probe->width() + beyondEdge, 10);
    probe->setVisible(visible);
    window.show();

    const QStringList lines = squeezedWidgets(window);
    const QString shown = lines.join(QLatin1Char('\n'));
    for (const QString &fragment : reported)
        QVERIFY2(shown.contains(fragment), qPrintable(shown));
    if (reported.isEmpty())
        QVERIFY2(lines.isEmpty(), qPrintable(shown));
}

QTEST_MAIN(tst_squeezedWidgets)
#include "tst_squeezedWidgets.moc"
