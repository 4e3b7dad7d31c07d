// The Windows platform plug-in is linked statically into the program; this registers it with Qt
// before main runs. The build keeps Qt's own generated import of it out of the program, so the
// plug-in is registered once.
#include <QtPlugin>

Q_IMPORT_PLUGIN(QWindowsIntegrationPlugin)
