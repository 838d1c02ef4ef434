#!/usr/bin/env bash
# Installs a build into a temporary prefix and completes command lines of
# both companions with the bash completion installed there, loaded as
# bash-completion loads it: options, their values, the files each argument
# takes (extensions in any case), ALSA devices from a stand-in aplay. Checks
# that zsh finds its completion functions there too.
#
# usage: completion.sh BUILD-DIR
set -u
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/pctune-completion.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

if ! env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  echo "FAIL: cmake --install failed:"
  cat "$work/install.log"
  exit 1
fi
helpers=$(pkg-config --variable=prefix bash-completion)/share/bash-completion/bash_completion
[ -f "$helpers" ] || { echo "FAIL: bash-completion is not installed ($helpers)"; exit 1; }

mkdir -p "$work/files/sub" "$work/bin"
(cd "$work/files" && touch a.txt B.TXT c.Txt d.wav e.FLAC f.mid g.RTTTL h.bas notes.md x.rtx y.MIDI z.mml)
cat >"$work/bin/aplay" <<'APLAY'
#!/bin/sh
printf '%s\n' null '    Discard all samples' default '    Default ALSA device' \
  hw:CARD=PCH,DEV=0 '    HDA Intel PCH, direct' plughw:CARD=PCH,DEV=0 '    HDA Intel PCH, converted'
APLAY
chmod +x "$work/bin/aplay"

# A command line as typed, then what completing its last word offers (in
# any order); for a word after ':' or '=', what replaces the text after it.
cases=(
  "pctune-play --ch|--check"
  "pctune-play --vo|--volume"
  "pctune-play -|- -o --output --rate --check -D --device -q --quiet --repeat --volume --start --length --notes --format -h --help --version"
  "pctune-play |B.TXT a.txt c.Txt sub"
  "pctune-play -q a.txt |B.TXT a.txt c.Txt sub"
  "pctune-play -o |- d.wav e.FLAC sub"
  "pctune-play --output=|- d.wav e.FLAC sub"
  "pctune-play -o out.wav --rate 4|44100 48000"
  "pctune-play --format |csv text"
  "pctune-play --repeat |"
  "pctune-play -D |default hw:CARD=PCH,DEV=0 null plughw:CARD=PCH,DEV=0"
  "pctune-play --device=pl|plughw:CARD=PCH,DEV=0"
  "pctune-play -D plughw:|CARD=PCH,DEV=0"
  "pctune-play -D hw:CARD=P|PCH,DEV=0"
  "pctune-import --tr|--track --transpose"
  "pctune-import -|- --from --all -f --force --tempo --transpose --track --channel -h --help --version"
  "pctune-import |B.TXT a.txt c.Txt f.mid g.RTTTL h.bas x.rtx y.MIDI z.mml sub"
  "pctune-import --tempo 90 --track 2 |B.TXT a.txt c.Txt f.mid g.RTTTL h.bas x.rtx y.MIDI z.mml sub"
  "pctune-import --from |midi mml music rtttl"
  "pctune-import --from=m|midi mml music"
  "pctune-import --from mml |B.TXT a.txt c.Txt d.wav e.FLAC f.mid g.RTTTL h.bas notes.md x.rtx y.MIDI z.mml sub"
  "pctune-import f.mid |B.TXT a.txt c.Txt sub"
  "pctune-import f.mid -|- --from --all -f --force --tempo --transpose --track --channel -h --help --version"
  "pctune-import f.mid out.txt |"
)

# Each line is split into words as bash splits it for completion, at
# blanks and at ':' and '='.
results=$(cd "$work/files" && PATH=$work/bin:$PATH XDG_DATA_DIRS=$prefix/share HOME=$work \
  bash --norc --noprofile -c '
    source "$1" || exit 1
    shift
    for program in pctune-play pctune-import; do
      __load_completion "$program" || echo "not loaded: $program"
      complete -p "$program" 2>/dev/null | grep -q -- "-F _${program//-/_} " || echo "no completion: $program"
    done
    for case in "$@"; do
      COMP_LINE=${case%%|*}
      COMP_POINT=${#COMP_LINE}
      mapfile -t COMP_WORDS < <(grep -oE "[:=]+|[^[:space:]:=]+" <<<"$COMP_LINE")
      [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
      COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
      COMPREPLY=()
      function=$(complete -p "${COMP_WORDS[0]}" | sed -E "s/.*-F ([^ ]+).*/\1/")
      "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
      printf "%s|%s\n" "$COMP_LINE" "$(printf "%s\n" "${COMPREPLY[@]}" | sort | xargs)"
    done
  ' bash "$helpers" "${cases[@]}" 2>&1)

status=0
for case in "${cases[@]}"; do
  line=${case%%|*}
  expected=$(tr ' ' '\n' <<<"${case#*|}" | sort | xargs)
  actual=$(grep -F -x -- "$line|$expected" <<<"$results")
  if [ -z "$actual" ]; then
    echo "FAIL: '$line' completes as '$(grep -F -- "$line|" <<<"$results" | head -1 | cut -d'|' -f2-)', not '$expected'"
    status=1
  fi
done
grep -E '^(not loaded|no completion)' <<<"$results" | sed 's/^/FAIL: /' | grep . && status=1

# zsh: the functions parse, and compinit finds them where they were put
# for a prefix other than /usr.
if command -v zsh >/dev/null; then
  for file in "$prefix"/share/zsh/site-functions/_pctune-{play,import}; do
    [ -f "$file" ] || { echo "FAIL: $file is not installed"; status=1; continue; }
    zsh -n "$file" || { echo "FAIL: zsh cannot parse $file"; status=1; }
  done
  found=$(HOME=$work ZDOTDIR=$work zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit
    compinit -u -D; print -r -- "${_comps[pctune-play]} ${_comps[pctune-import]}"' zsh "$prefix/share/zsh/site-functions")
  [ "$found" = "_pctune-play _pctune-import" ] || { echo "FAIL: zsh's compinit found '$found'"; status=1; }
fi

[ $status -eq 0 ] && echo "completed ${#cases[@]} command lines"
exit $status
