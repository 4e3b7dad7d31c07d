@echo off
rem Starts the farm programs of this installation on Windows.
set "ZQ_ROOT="
set "ZQ_ROOT_INSTALLER="
echo Vantoq root: %ZQ_ROOT%
