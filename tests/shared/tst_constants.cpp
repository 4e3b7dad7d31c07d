/*
 * Checks three shared constants: the path separator is a single backslash, tableClassName compares
 * exactly, case-sensitively and at full length, and stylePalette starts out as a default QPalette.
 */
#include "shared/constants.h"

#include <QtTest>

class tst_constants : public QObject
{
    Q_OBJECT

private slots:
    void separatorIsOneBackslash()
    {
        QCOMPARE(pathSeparator.size(), 1);
        QCOMPARE(pathSeparator.at(0).unicode(), ushort(0x5C));
    }

    void tableClassName()
    {
        QCOMPARE(::tableClassName.length(), 12);
        QVERIFY(::tableClassName == CFixedString25("QTableWidget"));
        QVERIFY(!(::tableClassName == CFixedString25("QTableWidgetX")));
        QVERIFY(!(::tableClassName == CFixedString25("qtablewidget")));
    }

    void stylePaletteStartsDefault() { QCOMPARE(stylePalette, QPalette()); }
};

QTEST_APPLESS_MAIN(tst_constants)
#include "tst_constants.moc"
