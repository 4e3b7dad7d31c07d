// Refuses to close the window it watches while a run is under way.
#pragma once

#include <QObject>

class runCloseGuard : public QObject
{
    Q_OBJECT

public:
    void setRunUnderWay(bool underWay) { m_runUnderWay = underWay; }
    bool isRunUnderWay() const { return m_runUnderWay; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_runUnderWay = false;
};
