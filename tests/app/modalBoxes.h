// Answers the modal message box that a slot opens, from a timer inside the box's own event loop,
// and keeps what the box showed. It may first try to get rid of the box by a stray Escape or a
// close request, and then tells whether the box was still open for the answer.
//
//     ModalBoxAnswer answer(QStringLiteral("OK"));
//     window.doSomethingThatAsks();
//     QVERIFY(answer.answered());
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMetaType>
#include <QObject>
#include <QStringList>
#include <QTimer>

class ModalBoxAnswer : public QObject
{
public:
    // What reaches the box before its button is pressed.
    enum class Stray { None, EscapeKey, CloseRequest };

    // The button to press, by its text as shown (a '&' marks no mnemonic here).
    explicit ModalBoxAnswer(const QString &buttonText, Stray stray = Stray::None)
        : m_buttonText(buttonText)
        , m_stray(stray)
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, [this] { answerOpenBox(); });
        m_timer.start();
    }

    bool answered() const { return m_answered; }
    // The box was still the modal one after the stray Escape or close request.
    bool openAfterStray() const { return m_openAfterStray; }
    QString title() const { return m_title; }
    QString text() const { return m_text; }
    QMessageBox::Icon icon() const { return m_icon; }
    QStringList buttonTexts() const { return m_buttonTexts; }
    QString defaultButtonText() const { return m_defaultButtonText; }

private:
    void answerOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (m_stray != Stray::None && !m_straySent) {
            sendStray(box);
            m_straySent = true;
            return;
        }
        m_openAfterStray = m_straySent;
        m_timer.stop();
        m_title = box->windowTitle();
        m_text = box->text();
        m_icon = box->icon();
        QAbstractButton *chosen = nullptr;
        // The box's own order of buttons follows the platform; the order of creation is kept.
        for (QAbstractButton *button : box->buttons()) {
            m_buttonTexts << button->text();
            if (button->text() == m_buttonText)
                chosen = button;
        }
        if (box->defaultButton())
            m_defaultButtonText = box->defaultButton()->text();
        // A box without the expected button is closed all the same, so the test fails instead of
        // waiting for ever.
        if (!chosen) {
            box->reject();
            return;
        }
        m_answered = true;
        chosen->click();
    }

    void sendStray(QMessageBox *box)
    {
        if (m_stray == Stray::CloseRequest) {
            box->close();
            return;
        }
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(box, &press);
        QCoreApplication::sendEvent(box, &release);
    }

    QString m_buttonText;
    Stray m_stray;
    bool m_straySent = false;
    bool m_openAfterStray = false;
    QTimer m_timer;
    bool m_answered = false;
    QString m_title;
    QString m_text;
    QMessageBox::Icon m_icon = QMessageBox::NoIcon;
    QStringList m_buttonTexts;
    QString m_defaultButtonText;
};

Q_DECLARE_METATYPE(ModalBoxAnswer::Stray)
