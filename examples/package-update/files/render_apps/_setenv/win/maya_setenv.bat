@echo off
rem environment of Maya jobs
set MAYA_DISABLE_CIP=1
