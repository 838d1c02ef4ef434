#!/usr/bin/env bash
# Every line of each companion's --help fits an 80-column terminal.
#
# usage: help_width.sh PROGRAM...
export LC_ALL=C.UTF-8
status=0
for program in "$@"; do
  help=$("$program" --help) || { echo "FAIL: $program --help failed"; status=1; continue; }
  number=0
  while IFS= read -r line; do
    number=$((number + 1))
    if [ ${#line} -gt 80 ]; then
      echo "FAIL: $(basename "$program") --help, line $number, is ${#line} columns: $line"
      status=1
    fi
  done <<<"$help"
done
exit $status
