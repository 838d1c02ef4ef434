#!/usr/bin/env bash
# Installs a build into a temporary prefix and compares what lands there,
# file by file with its mode, with the list of what is meant to be
# installed; compressed pages must carry no file name or time, or the
# package would differ from build to build.
#
# usage: install_tree.sh BUILD-DIR INSTALLED-FILES
set -u
build=$1
list=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/pctune-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
umask 022

if ! env -u DESTDIR cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  echo "FAIL: cmake --install failed:"
  cat "$work/install.log"
  exit 1
fi

status=0
expected=$(grep -v '^#' "$list" | sort)
actual=$(cd "$prefix" && find . -mindepth 1 ! -type d -printf '%P\n' | sort |
  while read -r path; do
    kind=$(stat -c %F "$path")
    if [ "$kind" = "regular file" ]; then kind=""; else kind=" ($kind)"; fi
    echo "$(stat -c %04a "$path") $path$kind"
  done | sort)
if [ "$expected" != "$actual" ]; then
  echo "FAIL: the installed files are not the expected ones (- expected, + installed):"
  diff <(echo "$expected") <(echo "$actual") | grep '^[<>]' | sed 's/^</-/; s/^>/+/'
  status=1
fi
empty=$(cd "$prefix" && find . -mindepth 1 -type d -empty -printf '%P\n')
if [ -n "$empty" ]; then
  echo "FAIL: empty directories installed: $empty"
  status=1
fi

# The gzip header: ID1 ID2 CM FLG MTIME(4). No flag (so no name) and no time.
while read -r page; do
  header=$(od -An -tx1 -N8 "$prefix/$page" | tr -d ' \n')
  if [ "${header:0:6}" != 1f8b08 ]; then
    echo "FAIL: $page is not gzip-compressed"
    status=1
  elif [ "${header:6:10}" != 0000000000 ]; then
    echo "FAIL: $page keeps a name or a time in its gzip header (gzip -n leaves them out)"
    status=1
  fi
done < <(cd "$prefix" && find . -name '*.gz' -printf '%P\n')

[ $status -eq 0 ] && echo "installed exactly $(wc -l <<<"$expected") files"
exit $status
