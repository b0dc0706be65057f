#!/usr/bin/env bash
# Installs the bundle into a temporary prefix and checks what a vendor and a desktop get: the
# executable beside its Help folder, the command in bin, and a desktop entry, icons and metadata
# that pass the freedesktop validators. Then builds the .deb and checks what it holds.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/pre fix ü"
cmake --install "$build" --prefix "$prefix" >/dev/null

id=org.manualviewer.Viewer
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -x "$prefix/lib/manual-viewer/manual-viewer" ] || fail "no executable in lib/manual-viewer"
[ -f "$prefix/lib/manual-viewer/Help/Help.html" ] || fail "no Help/Help.html beside it"
[ "$(readlink -f "$prefix/bin/manual-viewer")" = "$(readlink -f "$prefix/lib/manual-viewer/manual-viewer")" ] \
  || fail "bin/manual-viewer does not lead to the bundle"
for size in 16 24 32 48; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ -f "$png" ] || fail "no ${size}px icon"
  [ "$(identify -format '%wx%h' "$png")" = "${size}x${size}" ] || fail "$png is not ${size}x${size}"
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/$id.svg" ] || fail "no scalable icon"
desktop="$prefix/share/applications/$id.desktop"
desktop-file-validate "$desktop"
grep -qx "Exec=$prefix/bin/manual-viewer" "$desktop" || fail "Exec does not name the installed command"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml"

# The package of the sample bundle.
(cd "$work" && cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/manual-viewer_*.deb)
contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/manual-viewer ./usr/lib/manual-viewer/manual-viewer \
            ./usr/lib/manual-viewer/Help/Help.html ./usr/share/applications/$id.desktop; do
  grep -qF " $path" <<<"$contents" || fail "the package lacks $path"
done
dpkg-deb -f "$deb" Depends | grep -q libwebkit2gtk-4.1 || fail "the package does not depend on WebKitGTK"
echo "install layout, validators and package: ok"
