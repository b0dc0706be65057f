#!/usr/bin/env bash
# Two products built from one checkout: the sample bundle of the build given, and a vendor's
# bundle with names of its own and a Sphinx-made manual (index.html as its start page, its
# doctrees in the output). Both are installed into one prefix and, as .deb packages, into one
# system at once: they have no file in common, each passes the freedesktop validators and
# lintian, and each opens its own manual in a window with its own caption and application id.
set -euo pipefail
source_dir=$1
build=$2
here=$(dirname "$(readlink -f "$0")")
source "$here/bundle-checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The vendor's manual, made by Sphinx as a vendor would.
mkdir -p "$work/acme source"
cat >"$work/acme source/conf.py" <<'PY'
project = "ACME Widget"
html_theme = "alabaster"
PY
printf 'ACME Widget Manual\n==================\n\n.. toctree::\n\n   setup\n\nThe widget.\n' \
  >"$work/acme source/index.rst"
printf 'Setting the widget up\n=====================\n\nPlug it in.\n' >"$work/acme source/setup.rst"
sphinx-build -q -b html "$work/acme source" "$work/acme manual"

# Its bundle, built as the test's own build is; only the program, which brings what it installs.
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
acme_build="$work/acme build"
cmake -S "$source_dir" -B "$acme_build" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
  -DMV_BUILD_TESTS=OFF -DMV_BUILD_BENCH=OFF -DMV_MANUAL_DIR="$work/acme manual" \
  -DMV_PACKAGE_NAME=acme-widget-manual -DMV_APP_ID=com.acme.WidgetManual \
  -DMV_PRODUCT_NAME="ACME Widget Manual" -DMV_PRODUCT_SUMMARY="Read the ACME widget's manual" \
  -DMV_CAPTION="ACME Widget Manual" >/dev/null
cmake --build "$acme_build" --target manual-viewer -j 6 >/dev/null

# What each installs on its own, then both into one prefix.
files() { (cd "$1" && find . ! -type d | sort); }
for b in "$build" "$acme_build"; do
  cmake --install "$b" --prefix "$work/alone/$(basename "$b")" >/dev/null
done
files "$work/alone/$(basename "$build")" >"$work/sample.files"
files "$work/alone/acme build" >"$work/acme.files"
common=$(comm -12 "$work/sample.files" "$work/acme.files")
[ -z "$common" ] || fail "the two bundles install the same files: $common"
prefix="$work/one prefix ü"
cmake --install "$build" --prefix "$prefix" >/dev/null
cmake --install "$acme_build" --prefix "$prefix" >/dev/null
[ "$(files "$prefix" | wc -l)" -eq $(($(wc -l <"$work/sample.files") + $(wc -l <"$work/acme.files"))) ] \
  || fail "the prefix does not hold both bundles' files"

# Each bundle's desktop files, valid and naming it. Usage: check_desktop ROOT PREFIX ID COMMAND NAME
check_desktop() {
  local desktop="$1$2/share/applications/$3.desktop" metainfo="$1$2/share/metainfo/$3.metainfo.xml"
  desktop-file-validate "$desktop"
  appstreamcli validate --no-net "$metainfo" >/dev/null || appstreamcli validate --no-net "$metainfo"
  if [ -z "$1" ]; then
    check_exec "$desktop" "$2/bin/$4"
  else
    # GLib reads no entry whose command is not there: the system's is only under ROOT.
    grep -qx "Exec=$2/bin/$4 %u" "$desktop" || fail "$desktop does not start $4"
  fi
  grep -qx "Name=$5" "$desktop" || fail "$desktop does not name $5"
  grep -qx "Icon=$3" "$desktop" && grep -qx "StartupWMClass=$3" "$desktop" \
    || fail "$desktop does not name its icon and windows by $3"
  grep -qF "<name>$5</name>" "$metainfo" && grep -qF "<id>$3</id>" "$metainfo" \
    || fail "$metainfo does not name $5 by $3"
  [ -f "$1$2/share/icons/hicolor/scalable/apps/$3.svg" ] || fail "no icon named $3"
}
check_desktop "" "$prefix" org.manualviewer.Viewer manual-viewer "User's Manual"
check_desktop "" "$prefix" com.acme.WidgetManual acme-widget-manual "ACME Widget Manual"
check_manual_page "$prefix/share/man/man1/acme-widget-manual.1.gz" acme-widget-manual

# Both as packages: no path in common, lintian with nothing to say but the Sphinx manual's
# inherent tags (README), and installed into one system at once, where dpkg refuses a package
# that would overwrite another's file.
for b in "$build" "$acme_build"; do
  (cd "$work" && cpack --config "$b/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null)
done
debs=("$work"/deb/*.deb)
[ ${#debs[@]} -eq 4 ] || fail "expected four packages, got: ${debs[*]}"
for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$deb.files"; done
common=$(sort "$work"/deb/*.files | uniq -d)
[ -z "$common" ] || fail "the packages hold the same paths: $common"
check_lintian "" "$work"/deb/manual-viewer_*.deb "$work"/deb/manual-viewer-dbgsym_*.deb
check_lintian "embedded-javascript-library image-file-in-usr-lib" \
  "$work"/deb/acme-widget-manual_*.deb "$work"/deb/acme-widget-manual-dbgsym_*.deb
system="$work/system"
mkdir -p "$system/var/lib/dpkg/updates" "$system/var/lib/dpkg/info"
touch "$system/var/lib/dpkg/status"
# The libraries they depend on are the real system's, not this private one's.
dpkg --root="$system" --force-not-root --force-depends --force-script-chrootless \
  --log=/dev/null -i "${debs[@]}" >"$work/dpkg.log" 2>&1 \
  || { cat "$work/dpkg.log" >&2; fail "the four packages do not install together"; }
for package in manual-viewer acme-widget-manual manual-viewer-dbgsym acme-widget-manual-dbgsym; do
  dpkg --root="$system" -s "$package" | grep -qx 'Status: install ok installed' \
    || fail "$package is not installed"
done
check_desktop "$system" /usr org.manualviewer.Viewer manual-viewer "User's Manual"
check_desktop "$system" /usr com.acme.WidgetManual acme-widget-manual "ACME Widget Manual"

# Each opens its own manual, from the prefix and from the system.
export MV_EXECUTABLE="$build/app/manual-viewer"
python3 "$here/opens_own_manual.py" "User's Manual" org.manualviewer.Viewer \
  "$prefix/bin/manual-viewer" "$system/usr/bin/manual-viewer"
python3 "$here/opens_own_manual.py" "ACME Widget Manual" com.acme.WidgetManual \
  "$prefix/bin/acme-widget-manual" "$system/usr/bin/acme-widget-manual"
echo "two bundles side by side: ok"
