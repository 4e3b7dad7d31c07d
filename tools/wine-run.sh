#!/usr/bin/env bash
# Runs a Windows test program under Wine for CTest. A QtTest program's report goes to the file
# named by its "-o FILE,txt" argument (under Wine it does not reach a pipe): show it afterwards.
report=
previous=
for argument in "$@"; do
    if [ "$previous" = "-o" ] && [[ "$argument" == *,txt ]]; then
        report=${argument%,txt}
    fi
    previous=$argument
done
[ -n "$report" ] && rm -f "$report"
wine "$@"
status=$?
[ -n "$report" ] && [ -f "$report" ] && tr -d '\r' < "$report"
exit $status
