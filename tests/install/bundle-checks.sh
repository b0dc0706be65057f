# The checks an installed bundle and its packages pass, shared by the install tests (sourced).

fail() { echo "FAIL: $*" >&2; exit 1; }

# The manual page is installed compressed as policy asks, names its command, and man formats it
# without a warning (as lintian runs it); its footer names the command's version.
# Usage: check_manual_page PAGE.1.gz COMMAND VERSION DATE
check_manual_page() {
  local page=$1 command=$2 version=$3 date=$4 text warnings
  [ -f "$page" ] || fail "no manual page at $page"
  gzip -t "$page" || fail "$page is not gzip-compressed"
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
             man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$page" 2>/dev/null | col -b)
  grep -q "^ *$command - show the product's user's manual" <<<"$text" \
    || fail "$page does not name $command"
  for word in /about --help --version --list-topics Ctrl+F LANGUAGE WAYLAND_DISPLAY \
              Help/Help.html Help/index.html "EXIT STATUS"; do
    grep -qF -- "$word" <<<"$text" || fail "$page says nothing of $word"
  done
  grep -qE "^$command $version[[:space:]]+$date[[:space:]]+" <<<"$text" \
    || fail "$page's footer does not name version $version of $date"
}

# `--version` names the bundle's release, then the viewer's own version.
# Usage: check_version COMMAND NAME VERSION
check_version() {
  local printed
  printed=$("$1" --version) || fail "$1 --version failed"
  [ "$printed" = "$2 $3"$'\n'"Manual viewer 1.0.0" ] || fail "$1 --version prints: $printed"
}

# The executable is installed stripped, its debug symbols split off into a file named by its build
# ID that the stripped copy points to by name and checksum, as Debian's dh_strip leaves them.
# Usage: check_split EXECUTABLE DEBUG_ROOT (the debug file is named after the executable)
check_split() {
  local sections build_id debug link
  sections=$(readelf -S --wide "$1")
  ! grep -qE ' \.(symtab|debug_info) ' <<<"$sections" || fail "$1 is not stripped"
  grep -q ' \.gnu_debuglink ' <<<"$sections" || fail "$1 does not name its debug file"
  build_id=$(readelf -n "$1" | sed -n 's/.*Build ID: //p')
  [ -n "$build_id" ] || fail "$1 has no build ID"
  debug="$2/.build-id/${build_id:0:2}/${build_id:2}.debug"
  [ -f "$debug" ] || fail "no debug symbols at $debug"
  readelf -S --wide "$debug" 2>/dev/null | grep -q ' \.debug_info ' || fail "$debug holds no debug information"
  link=$(mktemp)
  objcopy --dump-section .gnu_debuglink="$link" "$1" /dev/null
  python3 - "$link" "$debug" "$(basename "$1").debug" <<'PY' || fail "$1 does not point to $debug"
import sys, zlib
link = open(sys.argv[1], "rb").read()
name, crc = link[:link.index(b"\0")], int.from_bytes(link[-4:], "little")
sys.exit(0 if name == sys.argv[3].encode() and crc == zlib.crc32(open(sys.argv[2], "rb").read()) else 1)
PY
  rm -f "$link"
}

# The copyright file reads as Debian's machine-readable format (python3-debian, strictly), every
# licence it names has its text, and each file named gets the licence given, by the format's rule
# that the last paragraph matching a file holds.
# Usage: check_copyright FILE PATH=LICENCE...
check_copyright() {
  /usr/bin/python3 - "$@" <<'PY' || fail "$1 is not the copyright file it should be"
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    copyright = Copyright(f, strict=True)
given = {p.license.synopsis for p in copyright.all_license_paragraphs()}
named = {p.license.synopsis for p in copyright.all_files_paragraphs()}
if named - given:
    sys.exit("%s names licences without their text: %s" % (sys.argv[1], sorted(named - given)))
for case in sys.argv[2:]:
    path, licence = case.split("=", 1)
    paragraph = copyright.find_files_paragraph(path)
    found = paragraph.license.synopsis if paragraph else None
    if found != licence:
        sys.exit("%s gives %s the licence %s, not %s" % (sys.argv[1], path, found, licence))
PY
}

# An executable built as Debian builds its packages (dpkg-buildflags, hardening=+all): PIE, the
# stack protector, fortified functions, full RELRO with immediate binding (hardening-check), and,
# as every compilation unit's recorded options say, stack-clash and control-flow protection.
# hardening-check's own control-flow test reads the executable's CET property note, which the
# linker leaves off as long as the C library's start files lack it (Debian 12's do), so it is
# left to the recorded options. Builds that go without the flags (Debug, the sanitizers, the
# fuzzers, MV_HARDEN=OFF) skip this.
# Usage: check_hardening BUILD_DIR EXECUTABLE DEBUG_ROOT
check_hardening() {
  local cache="$1/CMakeCache.txt" build_id debug producers
  if ! grep -qE '^CMAKE_BUILD_TYPE:STRING=(Release|RelWithDebInfo|MinSizeRel)$' "$cache" \
     || ! grep -q '^MV_HARDEN:BOOL=ON$' "$cache" || grep -qE '^MV_(SANITIZE|FUZZ):BOOL=ON$' "$cache"
  then
    echo "hardening checks skipped: $1 is not a hardened build"
    return 0
  fi
  hardening-check --nocfprotection --quiet "$2" || fail "$2 lacks Debian's hardening"
  build_id=$(readelf -n "$2" | sed -n 's/.*Build ID: //p')
  debug="$3/.build-id/${build_id:0:2}/${build_id:2}.debug"
  producers=$(readelf --debug-dump=info "$debug" 2>/dev/null | grep 'DW_AT_producer.*GNU C')
  [ -n "$producers" ] || fail "$debug records no compiler options"
  ! grep -v -- '-fstack-clash-protection' <<<"$producers" \
    || fail "code of $2 was built without stack-clash protection"
  if [ "$(uname -m)" = x86_64 ]; then
    ! grep -v -- '-fcf-protection' <<<"$producers" \
      || fail "code of $2 was built without control-flow protection"
    [ "$(objdump -d "$2" | grep -c endbr64)" -gt 0 ] || fail "$2 has no control-flow landing pads"
  fi
}

# lintian with its pedantic and informational tags: any tag fails but those named, which the
# README explains as inherent to the manual a vendor ships.
# Usage: check_lintian "TAG..." PACKAGE.deb...
check_lintian() {
  local allowed=$1 report unexplained
  shift
  report=$(lintian --pedantic --info --tag-display-limit 0 "$@" 2>&1 | grep -v 'running with root' || true)
  unexplained=$(grep -E '^[EWIPX]: ' <<<"$report" | awk '{print $3}' | sort -u \
                | grep -vxF -f <(tr ' ' '\n' <<<"$allowed" | grep .) || true)
  if [ -n "$unexplained" ]; then
    echo "$report" >&2
    fail "lintian tags the README does not explain: $(tr '\n' ' ' <<<"$unexplained")"
  fi
  grep -E '^[EWIPX]: ' <<<"$report" || true
}

# The desktop entry starts the command as GLib (and with it GNOME's and most desktops' launchers)
# reads its Exec line, blanks and non-Latin letters in the path included.
# Usage: check_exec DESKTOP_FILE COMMAND (the entry starts COMMAND with the launcher's %u)
check_exec() {
  /usr/bin/python3 - "$1" "$2" <<'PY' || fail "$1 does not start $2"
import sys
import gi
gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib
info = Gio.DesktopAppInfo.new_from_filename(sys.argv[1])
argv = GLib.shell_parse_argv(info.get_commandline())[1] if info else None
# The command, and the launcher's topic (a URL) after it.
if argv != [sys.argv[2], "%u"]:
    sys.exit("Exec gives %r" % (argv,))
PY
}
