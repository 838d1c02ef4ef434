#!/usr/bin/env bash
# tools/check-layers on a small tree of its own: each case is one file with
# one include, against the project's table; a case either passes or its
# report names the file, the line and the rule.
set -uo pipefail
checker=$1
table=$2
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

failures=0
# file | include | what the report says ("" when the include is allowed)
while IFS='|' read -r file include expected; do
  rm -rf "$tree/src" "$tree/tests"
  mkdir -p "$tree/src" "$tree/tests/support"
  cp "$table" "$tree/src/LAYERS"
  for header in services/console.h machine/machine.h machine/drive/drive_c.h machine/host/terminal.h \
                machine/virtual/virtual_machine.h flow/program.h sound/player.h tests/support/pseudo_terminal.h; do
    mkdir -p "$tree/src/$(dirname "$header")"
    : >"$tree/src/$header"
  done
  mv "$tree/src/tests/support/pseudo_terminal.h" "$tree/tests/support/" && rm -rf "$tree/src/tests"
  mkdir -p "$tree/src/$(dirname "$file")"
  printf '#include <vector>\n#include "%s"\n' "$include" >"$tree/src/$file"
  report=$("$checker" "$tree")
  status=$?
  if [ -z "$expected" ]; then
    [ $status -eq 0 ] && [ -z "$report" ] && continue
  else
    [ $status -eq 1 ] && [[ $report == "src/$file:2: includes \"$include\": $expected" ]] && continue
  fi
  echo "FAILED: $file including $include gave status $status and: $report"
  failures=$((failures + 1))
done <<'CASES'
flow/main.cpp|machine/host/terminal.h|
flow/program.cpp|program.h|
sound/player.cpp|services/console.h|
machine/drive/drive_c.cpp|machine/machine.h|
machine/machine.cpp|drive/drive_c.h|
machine/host/terminal.cpp|machine/drive/drive_c.h|
play/play.cpp|machine/host/terminal.h|
flow/program.cpp|machine/host/terminal.h|flow may include machine music services sound, not machine/host (src/LAYERS)
machine/machine.cpp|services/console.h|machine may include nothing but itself, not services (src/LAYERS)
machine/drive/drive_c.cpp|../../services/console.h|machine may include nothing but itself, not services (src/LAYERS)
machine/host/terminal.cpp|machine/virtual/virtual_machine.h|machine/host may include machine, not machine/virtual (src/LAYERS)
machine/virtual/virtual_machine.cpp|machine/host/terminal.h|machine/virtual may include machine, not machine/host (src/LAYERS)
services/console.cpp|sound/player.h|services may include machine, not sound (src/LAYERS)
import/import.cpp|flow/program.h|import may include machine music services sound tune, not flow (src/LAYERS)
play/play.cpp|machine/virtual/virtual_machine.h|play may include machine machine/host music services sound tune, not machine/virtual (src/LAYERS)
tune/tune_run.cpp|flow/program.h|tune may include machine music services sound, not flow (src/LAYERS)
sound/player.cpp|../../tests/support/pseudo_terminal.h|nothing in src/ includes tests/
sound/player.cpp|tests/support/pseudo_terminal.h|nothing in src/ includes tests/
newfolder/thing.cpp|services/console.h|src/LAYERS has no line for newfolder
CASES
exit $((failures > 0))
