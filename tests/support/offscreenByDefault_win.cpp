// Wine hands a program none of the QT_ variables of its Linux environment, so CTest's
// QT_QPA_PLATFORM never arrives: test programs choose the offscreen platform themselves, before
// any application object reads the variable, unless told otherwise.
#include <QByteArray>
#include <QtGlobal>

namespace {

const bool offscreenChosen = [] {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    return true;
}();

} // namespace
