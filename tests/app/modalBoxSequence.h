// Answers the modal message boxes that a slot opens one after the other, each by the next button
// text of a list, from a timer inside each box's own event loop, and keeps what every box showed.
// A box beyond the list, or without the button its answer names, is closed by Escape or its
// reject, so that the test fails on the record instead of waiting for ever.
//
//     ModalBoxSequence boxes({ "Ignore", "Apply" });
//     window.uiInstall.buttonInstall->click();
//     QCOMPARE(boxes.titles(), QStringList({ "Warning", "Access rights" }));
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons; // in order of creation
    QString pressed;     // empty when the box was closed without its answer
};

class ModalBoxSequence : public QObject
{
public:
    explicit ModalBoxSequence(const QStringList &answers)
        : m_answers(answers)
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, [this] { answerOpenBox(); });
        m_timer.start();
    }

    const QList<ShownBox> &boxes() const { return m_boxes; }

    QStringList titles() const
    {
        QStringList titles;
        for (const ShownBox &box : m_boxes)
            titles << box.title;
        return titles;
    }

    // Title and the button pressed, "Title:Button", one per box: a whole dialogue in one line.
    QStringList dialogue() const
    {
        QStringList steps;
        for (const ShownBox &box : m_boxes)
            steps << box.title + QLatin1Char(':') + box.pressed;
        return steps;
    }

private:
    static constexpr const char *answeredMark = "modalBoxSequenceAnswered";

    void answerOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // A box that follows another may be built at the address of the one just gone.
        if (!box || box->property(answeredMark).toBool())
            return;
        box->setProperty(answeredMark, true);
        ShownBox shown;
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.icon = box->icon();
        const QString answer =
                m_boxes.size() < m_answers.size() ? m_answers.at(m_boxes.size()) : QString();
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : box->buttons()) {
            // Some of Qt's standard texts mark a mnemonic ("&No"); the record leaves it out.
            const QString text = QString(button->text()).remove(QLatin1Char('&'));
            shown.buttons << text;
            if (!answer.isEmpty() && text == answer)
                chosen = button;
        }
        if (chosen)
            shown.pressed = answer;
        m_boxes << shown;
        // Clicked from the event loop, not from inside this timer call: the box's exec returns and
        // the slot goes on to its next box, which this timer then finds.
        if (chosen)
            QMetaObject::invokeMethod(chosen, &QAbstractButton::click, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
    }

    QStringList m_answers;
    QTimer m_timer;
    QList<ShownBox> m_boxes;
};
