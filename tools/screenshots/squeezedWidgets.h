// A page whose widgets the layout has squeezed: a picture of it exists all the same, so the
// pictures are checked for it.
#pragma once

#include <QStringList>

class QWidget;

// One line for each visible widget inside window that is smaller than its minimum size hint or
// reaches beyond the edge of a parent, which cuts it off, and for each label whose text does not
// fit it: wider than the label, or, for a label that wraps its text, higher than the label at its
// width. Empty when nothing is squeezed.
QStringList squeezedWidgets(const QWidget &window);
