// The application style: the program's dark look over Qt's "fusion" style, which answers
// everything this style does not draw or measure itself.
#pragma once

#include <QColor>
#include <QFont>
#include <QProxyStyle>

class QStyleOptionButton;
class QStyleOptionComplex;
class QStyleOptionGroupBox;

// Each override handles its own cases and passes the rest to baseStyle(), as drawTabShape does for
// triangular tabs and standardIcon for icons it has no image for.
class zqStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Construction changes application state. It sets the fusion base style, installs the palette
    // from buildStylePalette application-wide, sets searchColor and sets a 3 by 3 global strut.
    zqStyle();
    ~zqStyle() override;

    // Builds a new palette with the same function whose palette the constructor installs, so both
    // give the same colours.
    QPalette standardPalette() const override;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option,
                         SubControl subControl, const QWidget *widget = nullptr) const override;
    // drawTabShape asks this for PM_TabBarBaseOverlap, which sets how far tab side lines stop
    // short of the page edge.
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget = nullptr) const override;
    // drawMenuText reads SH_UnderlineShortcut and SH_EtchDisabledText through this.
    int styleHint(StyleHint hint, const QStyleOption *option = nullptr,
                  const QWidget *widget = nullptr,
                  QStyleHintReturn *returnData = nullptr) const override;

    void drawButtonPanel(const QStyleOption *option, QPainter *painter,
                         const QWidget *widget) const;
    void drawEditPanel(QPainter *painter, const QStyleOptionComplex *option, const QRect &rect,
                       const QWidget *widget) const;

    // Public; the constructor sets it to green at alpha 128.
    QColor searchColor;
    QFont font;

private:
    // Tab and menu item drawing, reached through drawControl.
    void drawTabShape(const QStyleOption *option, QPainter *painter, const QWidget *widget,
                      const QColor &hoverLine) const;
    // The option must be a menu item option, or nothing is drawn.
    void drawMenuItem(const QStyleOption *option, QPainter *painter, const QWidget *widget,
                      const QColor &corner) const;

protected Q_SLOTS:
    // Declared as a protected slot. Close buttons for title bars and dock widgets share one image,
    // and title-bar restore and file-dialog start share another.
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

private:
    QSize pushButtonSize(const QStyleOptionButton *button, const QSize &size,
                         const QWidget *widget) const;
    QSize checkBoxSize(const QStyleOptionButton *button, const QSize &size,
                       const QWidget *widget) const;
    QRect groupBoxTitleRect(const QStyleOptionGroupBox *groupBox, SubControl subControl,
                            const QWidget *widget) const;

    // Primitive drawing and button panels
    static bool drawsPrimitiveItself(PrimitiveElement element);
    void drawPushButtonPanel(const QStyleOption *option, QPainter *painter) const;
    void drawToolButtonPanel(const QStyleOption *option, QPainter *painter) const;
    void drawButtonPanel(QString keyPrefix, bool sunken, bool hover, const QStyleOption *option,
                         QPainter *painter) const;
};
