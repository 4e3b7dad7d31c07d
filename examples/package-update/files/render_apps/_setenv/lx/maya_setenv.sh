#!/bin/csh
# environment of Maya jobs
setenv MAYA_DISABLE_CIP 1
