// Every text that the forms show, word for word: the window's own form and the five page forms,
// each built alone. The table is the whole list: a text that a form shows and the table does not
// name fails as well, so that a new or renamed widget cannot slip past.
#include "app/zqSetup.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMainWindow>
#include <QtTest>

#include <functional>
#include <memory>
#include <set>

namespace {

// One row of the table: the form it belongs to, the object name of the widget, the property read
// from it, and the exact text that property must hold. Rows are checked both ways, by text() and
// by everyShownTextIsListed().
struct FormText
{
    // Key into buildForm's map. A row whose widget equals its form names the form's top widget
    // itself, which widgetNamed checks before it searches the children.
    const char *form;
    // Joined with the property as "widget property" in everyShownTextIsListed, so it must match
    // the object name exactly, including suffixes such as "_2".
    const char *widget;
    // Must be spelled as shownTexts spells it, or the row's key never matches a shown text and the
    // text is reported as unlisted.
    const char *property; // "text", "title" or "windowTitle"
    // Compared exactly, so spaces, newlines and a doubled "&&" (a plain ampersand on a button, not
    // a mnemonic) are part of the expected text.
    QString text;
};

// Kept apart from the table only because of its length. The trailing spaces inside it are part of
// the expected text.
const QString labelInfoText = QStringLiteral(
        "Information executable rights Linux/macOS :\n"
        "If you install ZQ from Windows and want to use it on MacOS, Linux, then it MIGHT be "
        "necessary to set an \"executable right\" for applications. This depends on your "
        "fileserver connection. If the right is missing, then Linux/macOS OS tells you that the "
        "application is not an application.\n"
        "\n"
        "If you encounter this issue, fix it this way:     \n"
        "If you have never used ZQ on Linux/macOS before, then please start this setup app on "
        "OSX/Linux and click \"Apply executable right\".\n"
        "If you have updated ZQ, then you can start   ZQ/bin/mac64/zqSetExeRights   or   "
        "ZQ/bin/lx64/zqSetExeRights   instead. ");

// Built once on first use and shared by both data functions. Its order is the order of the rows in
// text_data.
const QList<FormText> &formTexts()
{
    // Within one form each widget and property pair should appear once: in text_data a repeat
    // gives a second row with the same tag, and in the listed set repeats collapse.
    static const QList<FormText> texts = {
        { "zqSetupClass", "zqSetupClass", "windowTitle", QStringLiteral("zqSetup") },
        { "zqSetupClass", "buttonContinue", "text", QStringLiteral("Continue") },
        { "zqSetupClass", "buttonClose", "text", QStringLiteral("Abort && Close") },
        { "zqSetupClass", "labelInfo", "text", QStringLiteral(".") },

        { "page_start", "page_start", "windowTitle", QStringLiteral("Form") },

        { "page_eula", "page_eula", "windowTitle", QStringLiteral("Form") },
        { "page_eula", "label", "text", QStringLiteral("End User License Agreement") },
        { "page_eula", "checkAccept", "text",
          QStringLiteral("I accept the End User License Agreement") },

        { "page_info", "page_info", "windowTitle", QStringLiteral("Form") },
        { "page_info", "label", "text", QStringLiteral("Information") },

        { "page_install", "page_install", "windowTitle", QStringLiteral("Form") },
        { "page_install", "label", "text", QStringLiteral("Install") },
        { "page_install", "labelUNCError", "text",
          QStringLiteral("The installation path is not located on a network share!! The path of "
                         "the Vantoq package must be accessable by all workstations!\nPlease use "
                         "an UNC path to a network share ( \\\\Fileserver\\Share\\Vantoq)") },
        { "page_install", "labelUpdateVersionError", "text",
          QStringLiteral("Please verify that you have downloaded the right update:") },
        { "page_install", "labelUpdateInfo", "text", QStringLiteral("- - -") },
        { "page_install", "label_2", "text", QStringLiteral("ZQ network folder:") },
        { "page_install", "buttonBrowse", "text", QStringLiteral("Browse...") },
        { "page_install", "buttonInstall", "text", QStringLiteral("Install Vantoq") },
        { "page_install", "buttonInstall_2", "text",
          QStringLiteral("Re-install over existing installation. It keeps: \nGlobal config, "
                         "client list, jobs, per-user settings and '_inhouse' files.") },
        { "page_install", "label_7", "text", QStringLiteral("Linux/MacOS executable rights") },
        { "page_install", "buttonApplyExec", "text", QStringLiteral("Apply executable rights") },
        { "page_install", "labelInfo", "text", labelInfoText },
        { "page_install", "label_6", "text", QStringLiteral("Information") },
        { "page_install", "groupUpdate", "title", QStringLiteral("     Installation Tasks") },
        { "page_install", "checkCopy", "text", QStringLiteral("Copy new files") },
        { "page_install", "checkDelete", "text", QStringLiteral("Remove files") },
        { "page_install", "checkUpdateSubmission", "text",
          QStringLiteral("Update zqSubmission plugins") },
        { "page_install", "checkClearLog", "text", QStringLiteral("Clear all Logs") },
        { "page_install", "checkClients", "text", QStringLiteral("Restart zqClients") },
        { "page_install", "checkServer", "text", QStringLiteral("Restart zqServer") },
        { "page_install", "groupgfiels", "title", QStringLiteral("     Files") },
        { "page_install", "label_5", "text", QStringLiteral("New Files:") },
        { "page_install", "labelRemove", "text", QStringLiteral("Files to remove:") },

        { "page_summary", "page_summary", "windowTitle", QStringLiteral("Form") },
        { "page_summary", "label", "text", QStringLiteral("Update Summary") },
    };
    return texts;
}

// The Ui object only holds pointers to widgets that setupUi parents to host, so destroying it on
// return leaves the whole tree alive and owned by the returned host.
template<typename Form, typename Host = QWidget>
std::unique_ptr<QWidget> build()
{
    auto host = std::make_unique<Host>();
    Form form;
    // The window's form needs a QMainWindow host. The page forms go on a bare QWidget, so with no
    // parent they are windows and their "Form" title counts as shown.
    form.setupUi(host.get());
    // Converts unique_ptr<Host> to unique_ptr<QWidget>; deletion goes through QWidget's virtual
    // destructor.
    return host;
}

// Each form applied to a widget of its own, as the window applies it to its page area.
std::unique_ptr<QWidget> buildForm(const QString &name)
{
    static const QMap<QString, std::function<std::unique_ptr<QWidget>()>> builders = {
        { QStringLiteral("zqSetupClass"), &build<Ui::zqSetupClass, QMainWindow> },
        { QStringLiteral("page_start"), &build<Ui::page_start> },
        { QStringLiteral("page_eula"), &build<Ui::page_eula> },
        { QStringLiteral("page_info"), &build<Ui::page_info> },
        { QStringLiteral("page_install"), &build<Ui::page_install> },
        { QStringLiteral("page_summary"), &build<Ui::page_summary> },
    };
    // The name must be one of the six keys: for any other name value() returns an empty
    // std::function, and calling it throws std::bad_function_call.
    return builders.value(name)();
}

QWidget *widgetNamed(QWidget *form, const QString &name)
{
    // findChild searches only descendants, so the top widget is compared first. A name that is
    // found nowhere gives null, which text() reports as a failure.
    return form->objectName() == name ? form : form->findChild<QWidget *>(name);
}

// The texts a widget shows, by the property that holds them; empty ones are no texts.
QList<QPair<QByteArray, QString>> shownTexts(const QWidget *widget)
{
    QList<QPair<QByteArray, QString>> texts;
    // Only top-level widgets count their window title; a child's windowTitle is not shown and is
    // ignored.
    if (widget->isWindow() && !widget->windowTitle().isEmpty())
        texts << qMakePair(QByteArray("windowTitle"), widget->windowTitle());
    // A widget may match more than one cast. For example, a check box matches only QAbstractButton
    // and gives one "text" entry, and a group box gives one "title" entry.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        texts << qMakePair(QByteArray("text"), label->text());
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        texts << qMakePair(QByteArray("text"), button->text());
    if (const auto *group = qobject_cast<const QGroupBox *>(widget))
        texts << qMakePair(QByteArray("title"), group->title());
    // Empty texts are dropped so that unlabelled widgets need no row in the table.
    texts.erase(std::remove_if(texts.begin(), texts.end(),
                               [](const auto &text) { return text.second.isEmpty(); }),
                texts.end());
    return texts;
}

} // namespace

// text() checks that each listed text is shown, and everyShownTextIsListed() checks that each
// non-empty window title, label, button or group-box text is listed. Together they make the table
// and the forms match for those properties.
class tst_formTexts : public QObject
{
    Q_OBJECT

private slots:
    void text_data();
    void text();
    void everyShownTextIsListed_data();
    void everyShownTextIsListed();
};

void tst_formTexts::text_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QString>("text");
    for (const FormText &row : formTexts()) {
        // Tags read like "page_eula checkAccept text". The property is wrapped explicitly because
        // its column holds a QByteArray, while the char strings go into QString columns.
        QTest::addRow("%s %s %s", row.form, row.widget, row.property)
                << row.form << row.widget << QByteArray(row.property) << row.text;
    }
}

void tst_formTexts::text()
{
    QFETCH(QString, form);
    QFETCH(QString, widget);
    QFETCH(QByteArray, property);
    // Each row builds its form afresh, so no row sees widgets changed by another. The unique_ptr
    // deletes the form when the row ends.
    const std::unique_ptr<QWidget> built = buildForm(form);
    const QWidget *shown = widgetNamed(built.get(), widget);
    QVERIFY2(shown, qPrintable(widget));
    // The property is read by name through the meta-object. A property the widget lacks gives an
    // invalid QVariant and an empty string, so the row fails.
    QTEST(shown->property(property.constData()).toString(), "text");
}

void tst_formTexts::everyShownTextIsListed_data()
{
    QTest::addColumn<QString>("form");
    // These names must match the keys of buildForm's map. A form added to one list and not the
    // other either goes unchecked or throws.
    for (const char *form :
         { "zqSetupClass", "page_start", "page_eula", "page_info", "page_install", "page_summary" })
        QTest::newRow(form) << form;
}

void tst_formTexts::everyShownTextIsListed()
{
    QFETCH(QString, form);
    // Keys for this form only, built as in shownTexts' callers, for example "label text" for
    // page_eula.
    std::set<QString> listed;
    for (const FormText &row : formTexts()) {
        if (form == QLatin1String(row.form))
            listed.insert(row.widget + QLatin1Char(' ') + row.property);
    }
    const std::unique_ptr<QWidget> built = buildForm(form);
    // findChildren searches recursively, so nested widgets such as the check boxes in a group box
    // are included. The top widget is not among them and is added first for its window title.
    QList<QWidget *> widgets = built->findChildren<QWidget *>();
    widgets.prepend(built.get());
    QStringList unlisted;
    for (const QWidget *widget : widgets) {
        for (const auto &text : shownTexts(widget)) {
            // Every unlisted text is collected rather than failing on the first, so one run
            // reports all of them as "widget property: text".
            const QString key = widget->objectName() + QLatin1Char(' ') + text.first;
            if (listed.count(key) == 0)
                unlisted << key + QStringLiteral(": ") + text.second;
        }
    }
    QVERIFY2(unlisted.isEmpty(), qPrintable(unlisted.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_formTexts)
#include "tst_formTexts.moc"
