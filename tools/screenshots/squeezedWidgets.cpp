#include "squeezedWidgets.h"

#include <QLabel>
#include <QRect>
#include <QWidget>

namespace {

QString sizeText(const QSize &size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

bool isNamedByForm(const QWidget &widget)
{
    return !widget.objectName().isEmpty() && !widget.objectName().startsWith(QLatin1String("qt_"));
}

// A widget of the forms by its name; a part that Qt makes inside one (a scroll bar, a viewport)
// by its class inside the nearest widget that has a name.
QString widgetName(const QWidget &widget)
{
    const QString className = QString::fromLatin1(widget.metaObject()->className());
    if (isNamedByForm(widget))
        return QStringLiteral("'%1' (%2)").arg(widget.objectName(), className);
    for (const QWidget *parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (isNamedByForm(*parent))
            return QStringLiteral("%1 in '%2'").arg(className, parent->objectName());
    }
    return className;
}

// A hint of -1 in a direction asks for nothing there.
QString belowMinimumSizeHint(const QWidget &widget)
{
    const QSize hint = widget.minimumSizeHint();
    const QSize size = widget.size();
    if (size.width() >= hint.width() && size.height() >= hint.height())
        return QString();
    return QStringLiteral("%1 is %2, smaller than its minimum size hint %3")
            .arg(widgetName(widget), sizeText(size), sizeText(hint));
}

// Measured as the label measures itself, its margins, indent and frame included.
QString textBeyondLabel(const QLabel &label)
{
    if (label.text().isEmpty())
        return QString();
    if (label.wordWrap()) {
        const int neededHeight = label.heightForWidth(label.width());
        if (neededHeight <= label.height())
            return QString();
        return QStringLiteral("%1 is %2, its wrapped text needs a height of %3")
                .arg(widgetName(label), sizeText(label.size()))
                .arg(neededHeight);
    }
    const int neededWidth = label.sizeHint().width();
    if (neededWidth <= label.width())
        return QString();
    return QStringLiteral("%1 is %2, its text needs a width of %3")
            .arg(widgetName(label), sizeText(label.size()))
            .arg(neededWidth);
}

// A widget laid out at its full size can still be cut: a layout that cannot fit its parent gives
// each widget its minimum all the same, and the parent clips what lies beyond its edge. The
// nearest parent that cuts the widget is named, with the part of the widget that is left.
QString beyondParents(const QWidget &widget, const QWidget &window)
{
    QRect shown = widget.rect();
    QPoint origin; // the widget's top left corner in the coordinates of the parent reached
    const QWidget *cutter = nullptr;
    for (const QWidget *child = &widget; child != &window && child->parentWidget();
         child = child->parentWidget()) {
        origin += child->pos();
        const QRect left = shown & child->parentWidget()->rect().translated(-origin);
        if (left != shown && !cutter)
            cutter = child->parentWidget();
        shown = left;
    }
    if (!cutter)
        return QString();
    return QStringLiteral("%1 is %2, of which '%3' shows %4")
            .arg(widgetName(widget), sizeText(widget.size()), cutter->objectName(),
                 sizeText(shown.size()));
}

} // namespace

QStringList squeezedWidgets(const QWidget &window)
{
    QList<const QWidget *> widgets;
    widgets << &window;
    for (const QWidget *child : window.findChildren<QWidget *>())
        widgets << child;
    QStringList lines;
    for (const QWidget *widget : widgets) {
        if (!widget->isVisible())
            continue;
        const QString squeezed = belowMinimumSizeHint(*widget);
        if (!squeezed.isEmpty())
            lines << squeezed;
        const QString cutOff = beyondParents(*widget, window);
        if (!cutOff.isEmpty())
            lines << cutOff;
        if (const auto *label = qobject_cast<const QLabel *>(widget)) {
            const QString cut = textBeyondLabel(*label);
            if (!cut.isEmpty())
                lines << cut;
        }
    }
    return lines;
}
