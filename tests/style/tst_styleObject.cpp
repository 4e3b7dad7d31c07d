/*
 * Checks what constructing a zqStyle does to the application and how its metaobject looks.
 * Construction must set the global strut to 3x3 and replace the application palette with the
 * style's standardPalette. The style exposes searchColor, reports QProxyStyle as its superclass
 * with three methods of its own, and lets standardIcon be invoked by name. Its Fusion base style
 * is a child that is destroyed with it.
 */
#include "style/zqStyle.h"

#include <QApplication>
#include <QPointer>
#include <QStyleFactory>
#include <QtTest>

// The meta-method names its argument type as the style declares it.
using StandardPixmap = QStyle::StandardPixmap;

class tst_styleObject : public QObject
{
    Q_OBJECT

private slots:
    // The strut is reset to zero first, so 3x3 must come from the constructor. The deprecated API
    // is wrapped in warning suppression.
    void globalStrutIsThreeByThree()
    {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setGlobalStrut(QSize(0, 0));
        zqStyle style;
        QCOMPARE(QApplication::globalStrut(), QSize(3, 3));
        QT_WARNING_POP
    }

    void applicationPaletteIsTheStandardPalette()
    {
        // A red palette is set first, so matching every role in all three groups shows that the
        // constructor replaced it.
        QApplication::setPalette(QPalette(Qt::red));
        zqStyle style;
        const QPalette expected = style.standardPalette();
        const QPalette application = QApplication::palette();
        for (QPalette::ColorGroup group :
             { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
            for (int role = 0; role < QPalette::NColorRoles; ++role) {
                const auto colorRole = QPalette::ColorRole(role);
                QCOMPARE(application.color(group, colorRole), expected.color(group, colorRole));
            }
        }
    }

    void searchColorIsHalfTransparentGreen()
    {
        zqStyle style;
        QCOMPARE(style.searchColor, QColor(0, 128, 0, 128));
    }

    void metaObjectNamesTheStyle()
    {
        zqStyle style;
        QCOMPARE(style.metaObject()->className(), "zqStyle");
        QCOMPARE(style.metaObject()->superClass(), &QProxyStyle::staticMetaObject);
        QVERIFY(qobject_cast<QProxyStyle *>(&style));
        QVERIFY(style.inherits("QProxyStyle"));
        QVERIFY(style.inherits("QStyle"));
        // Subtracting methodOffset leaves just the methods zqStyle itself declares.
        QCOMPARE(style.metaObject()->methodCount() - style.metaObject()->methodOffset(), 3);
    }

    void standardIconInvokableByName()
    {
        zqStyle style;
        QIcon invoked;
        QVERIFY(QMetaObject::invokeMethod(&style, "standardIcon", Q_RETURN_ARG(QIcon, invoked),
                                          Q_ARG(StandardPixmap, QStyle::SP_TitleBarCloseButton)));
        const QIcon direct =
                static_cast<QStyle &>(style).standardIcon(QStyle::SP_TitleBarCloseButton);
        QCOMPARE(invoked.availableSizes(), direct.availableSizes());
        // Both calls must give the same sizes and the same 13x11 pixmap.
        QCOMPARE(invoked.pixmap(13, 11).toImage(), direct.pixmap(13, 11).toImage());
    }

    void baseStyleIsFusionOwnedByTheStyle()
    {
        auto *style = new zqStyle;
        QPointer<QStyle> base = style->baseStyle();
        QVERIFY(base);
        const QScopedPointer<QStyle> fusion(QStyleFactory::create(QStringLiteral("fusion")));
        QCOMPARE(base->metaObject()->className(), fusion->metaObject()->className());
        QCOMPARE(base->parent(), style);
        // Once the style is deleted, the QPointer to its base goes null, showing that the style
        // owned it.
        delete style;
        QVERIFY(base.isNull());
    }
};

QTEST_MAIN(tst_styleObject)
#include "tst_styleObject.moc"
