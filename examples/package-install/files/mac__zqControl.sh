#!/bin/csh
# Starts the farm programs of this installation on macOS.
setenv ZQ_ROOT ""
setenv ZQ_ROOT_INSTALLER ""
echo "Vantoq root: $ZQ_ROOT"
