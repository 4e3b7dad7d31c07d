# Static Qt imports the platform plug-ins a target links by itself. The program imports the
# Windows plug-in in its own code (platform/win/importPlugins_win.cpp), so Qt's generated import
# of that one plug-in is kept out and its library linked directly; the offscreen plug-in stays for
# runs without a display.
set_property(TARGET Qt5::QWindowsIntegrationPlugin PROPERTY INTERFACE_SOURCES "")

# A program with a window registers the Windows platform plug-in itself. Its entry is the GUI
# entry of mingw-w64's run-time library, which hands main the arguments in the ANSI code page as
# Qt's WinMain does elsewhere (with main defined, Qt's WinMain would never be called).
function(zq_make_windows_program target)
    set_target_properties(${target} PROPERTIES QT_PLUGINS_platforms Qt5::QOffscreenIntegrationPlugin)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/platform/win/importPlugins_win.cpp)
    target_link_libraries(${target} PRIVATE Qt5::QWindowsIntegrationPlugin)
endfunction()

# Test programs run without a display: only the offscreen and minimal plug-ins.
function(zq_use_test_platform_plugins target)
    set_target_properties(${target} PROPERTIES
        QT_PLUGINS_platforms "Qt5::QOffscreenIntegrationPlugin;Qt5::QMinimalIntegrationPlugin")
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/offscreenByDefault_win.cpp)
endfunction()
