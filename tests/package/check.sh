#!/usr/bin/env bash
# Makes the Debian package of a build with `cpack -G DEB` and checks it as
# it would be installed: its fields, its programs run from the unpacked
# tree and built hardened, its man pages rendered, and lintian's verdict. Prints nothing when
# all is well, a line for each fault otherwise; exits 1 then.
#
# usage: check.sh BUILD-DIR   (built already, with -DPCTUNE_DEBIAN_BUILD_FLAGS=ON:
#                             cpack builds nothing itself)
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/pctune-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
root=$work/root
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/pctune_${version}_$(dpkg --print-architecture).deb
rm -f "$build"/pctune_*.deb
if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1; then
  echo "FAIL: cpack -G DEB failed ($build/cpack.log):"
  tail -20 "$build/cpack.log"
  exit 1
fi
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb") was made:" "$build"/*.deb; exit 1; }

# The fields, the computed dependencies among them.
field() { dpkg-deb -f "$deb" "$1"; }
for pair in "Package pctune" "Version $version" "Section sound" "Priority optional"; do
  [ "$(field "${pair%% *}")" = "${pair#* }" ] || fail "${pair%% *} is '$(field "${pair%% *}")', not '${pair#* }'"
done
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ "$(field Description | wc -l)" -gt 2 ] || fail "no long description"
depends=$(field Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//')
for library in libasound2 libncursesw6 libsndfile1 libsmf0 libstdc++6; do
  grep -qxF "$library" <<<"$depends" || fail "Depends lacks $library: $(field Depends)"
done

dpkg-deb -x "$deb" "$root" || { echo "FAIL: dpkg-deb -x failed"; exit 1; }
zcat "$root/usr/share/doc/pctune/changelog.gz" | head -1 | grep -qF "pctune ($version)" ||
  fail "the changelog's latest entry is not version $version"

# The companions print the project's version; pctune, run where its tunes
# are with nothing to read, shows its first lines and ends at the input's
# end. A null sound device keeps it silent.
for program in pctune-play pctune-import; do
  output=$("$root/usr/bin/$program" --version 2>&1)
  [ $? -eq 0 ] || fail "$program --version failed: $output"
  [ "$output" = "$program $version" ] || fail "$program --version printed '$output', not '$program $version'"
done
printf 'pcm.!default {\n    type null\n}\n' >"$work/asound.conf"
(cd "$root/usr/share/pctune/tunes" &&
  ALSA_CONFIG_PATH=$work/asound.conf setsid -w "$root/usr/bin/pctune" </dev/null >"$work/out" 2>"$work/err")
run_status=$?
[ $run_status -eq 0 ] || fail "pctune ended with status $run_status: $(head -c 500 "$work/err")"
[ -s "$work/err" ] && fail "pctune wrote to standard error: $(head -c 500 "$work/err")"
first=$(iconv -f CP866 -t UTF-8 "$work/out" | head -1 | tr -d '\r')
[ "$first" = "Проверяется PC-динамик ЭВМ..." ] || fail "pctune's first line is '$first'"

# Built with Debian's flags: PIE, the stack protector, fortified functions,
# relocations read-only and bound at start. Control-flow protection is not
# among the flags dpkg-buildflags gives on every architecture.
hardening=$(hardening-check --nocfprotection --quiet "$root"/usr/bin/* 2>&1) ||
  fail "the programs are not hardened:"$'\n'"${hardening//"$root"\//}"

# The shell completion, where bash-completion and Debian's zsh look.
for file in bash-completion/completions/pctune-play bash-completion/completions/pctune-import \
  zsh/vendor-completions/_pctune-play zsh/vendor-completions/_pctune-import; do
  [ -f "$root/usr/share/$file" ] || fail "/usr/share/$file is not in the package"
done

# Every program has its page, and every page renders without a warning,
# through mandoc and through man as a user reads it.
for program in "$root"/usr/bin/*; do
  [ -f "$root/usr/share/man/man1/$(basename "$program").1.gz" ] || fail "$(basename "$program") has no man page"
done
for page in "$root"/usr/share/man/man1/*; do
  name=${page#"$root"/}
  lint=$(mandoc -T lint -W warning "$page" 2>&1) || fail "mandoc -T lint: ${lint//"$root"\//}"
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man --warnings -l $name: $warnings"
done

# lintian's errors fail the package, and so does any of its hardening
# tags, informational ones included; the rest is kept in the log.
lintian --display-info --fail-on error "$deb" 2>&1 | grep -v '^running with root privileges' >"$build/lintian.log"
[ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian found errors:"$'\n'"$(grep '^E:' "$build/lintian.log")"
grep -q ' hardening-' "$build/lintian.log" && fail "lintian's hardening tags:"$'\n'"$(grep ' hardening-' "$build/lintian.log")"

exit $status
