#!/usr/bin/env bash
# How close pctune-import's music files come to their inputs' melodies:
# each of bench/melodies.py's MIDI files and a few ringtones imported, then
# compared tick by tick with bench/melody_compare.py's own reading of the
# input. Figures, not a test: nothing fails.
#
# usage: melody_compare.sh PCTUNE-IMPORT   (needs python3-mido)
set -u
import=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
python=${PYTHON:-/usr/bin/python3}
dir=$(mktemp -d "${TMPDIR:-/tmp}/pctune-melodies.XXXXXX")
trap 'rm -rf "$dir"' EXIT
"$python" "$here/melodies.py" "$dir"
# Ringtones written here: the bundled Twinkle, and the first bars of
# Korobeiniki and of the Toreador song (Bizet, 1875) in RTTTL.
cp "$here/../tunes/sources/twinkle.rtttl" "$dir/twinkle.rtttl"
printf '%s\n' 'Korobeiniki:d=8,o=5,b=160:4e,b4,c,4d,c,b4,4a4,a4,c,4e,d,c,4b.4,c,4d,4e,4c,4a4,2a4' \
  > "$dir/korobeiniki.rtttl"
printf '%s\n' 'Toreador:d=8,o=6,b=112:4c,d.,16c,4a5,4a5,4a5,g5,a5,a#5,a5,2a#5,a#5,g5,c,a5,4f5,4p' \
  > "$dir/toreador.rtttl"
for input in "$dir"/*.mid "$dir"/*.rtttl; do
  "$import" -f "$input" "${input%.*}.out" 2>/dev/null || { echo "$(basename "$input"): not imported"; continue; }
  "$python" "$here/melody_compare.py" "$input" "${input%.*}.out" | sed "s|$dir/||"
done
