#!/usr/bin/env bash
# What a MIDI import costs: pctune-import on generated files of 62,500 to
# 1,000,000 notes (linear in size?), against reading the same file with
# Python's mido in the same run, and on 10 MB files of chords and of
# one-pulse notes, with the peak memory of each. Figures, not a test:
# nothing fails.
#
# usage: midi_import.sh PCTUNE-IMPORT   (needs python3-mido)
set -u
import=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-midi-bench.XXXXXX")
trap 'rm -rf "$dir"' EXIT
# Debian's own Python, where python3-mido is.
python=${PYTHON:-/usr/bin/python3}
"$python" -c 'import mido' || { echo "mido is not there: apt-get install python3-mido"; exit 1; }

# seconds_and_kb COMMAND...: the best wall time of three runs, and the
# peak resident memory.
seconds_and_kb() {
  local best="" kb=0 line
  for _ in 1 2 3; do
    line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1)
    read -r s k <<<"$line"
    if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$s; fi
    kb=$k
  done
  echo "$best $kb"
}

printf '%-34s %10s %9s %10s %9s %8s\n' file 'import s' 'import MB' 'mido s' 'mido MB' ratio
for notes in 62500 125000 250000 500000 1000000; do
  file=$dir/melody-$notes.mid
  "$python" "$here/midi_files.py" melody "$notes" "$file"
  read -r is ik < <(seconds_and_kb "$import" -f "$file" "$dir/out.txt")
  read -r ms mk < <(seconds_and_kb "$python" -c 'import mido, sys; mido.MidiFile(sys.argv[1])' "$file")
  awk -v n="$notes" -v is="$is" -v ik="$ik" -v ms="$ms" -v mk="$mk" -v size="$(stat -c %s "$file")" \
    'BEGIN { printf "%-34s %10.2f %9.1f %10.2f %9.1f %8.3f\n", sprintf("%d notes (%.1f MB)", n, size / 1e6),
             is, ik / 1024, ms, mk / 1024, (ms > 0 ? is / ms : 0) }'
done
for kind in chords pulses; do
  file=$dir/$kind.mid
  "$python" "$here/midi_files.py" "$kind" 1700000 "$file"
  read -r is ik < <(seconds_and_kb "$import" -f "$file" "$dir/out.txt")
  awk -v kind="$kind" -v is="$is" -v ik="$ik" -v size="$(stat -c %s "$file")" \
    'BEGIN { printf "%-34s %10.2f %9.1f\n", sprintf("10 MB of %s (%.1f MB)", kind, size / 1e6), is, ik / 1024 }'
done
