#!/usr/bin/env bash
# Products built from one checkout: the sample bundle of the build given, and two vendors'
# bundles with names and a release of their own (tests/install/vendor/): ACME's, with a Sphinx-made
# manual (index.html as its start page, its doctrees in the output), its own changelog and built
# as the README's example builds it (Release); Globex's, with hand-written pages, a version without
# a changelog of its own and built as the test's build is. Every release field is set for both
# (version, maintainer, synopsis and description, homepage, developer, copyright, translated name
# and summary). All are installed into one prefix and, as .deb packages, into one system at once:
# they have no file in common, each passes the freedesktop validators and lintian, each vendor's
# package and metadata are that vendor's release, and each opens its own manual in a window with
# its own caption and application id.
set -euo pipefail
source_dir=$1
build=$2
here=$(dirname "$(readlink -f "$0")")
source "$here/bundle-checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vendor="$here/vendor"

# ACME's manual, made by Sphinx as a vendor would.
mkdir -p "$work/acme source"
cat >"$work/acme source/conf.py" <<'PY'
project = "ACME Widget"
html_theme = "alabaster"
PY
printf 'ACME Widget Manual\n==================\n\n.. toctree::\n\n   setup\n\nThe widget.\n' \
  >"$work/acme source/index.rst"
printf 'Setting the widget up\n=====================\n\nPlug it in.\n' >"$work/acme source/setup.rst"
sphinx-build -q -b html "$work/acme source" "$work/acme manual"
# Globex's, written by hand.
mkdir -p "$work/globex manual"
printf '<!DOCTYPE html>\n<html lang="en"><head><title>Globex Gadget</title></head>\n<body><h1>The gadget</h1><p><a href="use.html">Using it</a></p></body></html>\n' \
  >"$work/globex manual/Help.html"
printf '<!DOCTYPE html>\n<html lang="en"><head><title>Using it</title></head>\n<body><p>Turn it on.</p></body></html>\n' \
  >"$work/globex manual/use.html"

# The vendors' bundles, only the program, which brings what it installs. ACME's as a Release
# build, whose debug package must still hold debug symbols.
configure_common=(-G Ninja -DMV_BUILD_TESTS=OFF -DMV_BUILD_BENCH=OFF)
acme_build="$work/acme build"
cmake -S "$source_dir" -B "$acme_build" "${configure_common[@]}" -DCMAKE_BUILD_TYPE=Release \
  -DMV_MANUAL_DIR="$work/acme manual" \
  -DMV_PACKAGE_NAME=acme-widget-manual -DMV_APP_ID=com.acme.WidgetManual \
  -DMV_PRODUCT_NAME="ACME Widget Manual" -DMV_PRODUCT_SUMMARY="Read the ACME widget's manual" \
  -DMV_CAPTION="ACME Widget Manual" -DMV_RELEASE_VERSION=2.1-1 \
  -DMV_MAINTAINER="ACME Widgets Ltd. <manuals@acme.example.com>" \
  -DMV_PACKAGE_SYNOPSIS="manual of the ACME widget" -DMV_DESCRIPTION_FILE="$vendor/acme/description" \
  -DMV_HOMEPAGE=https://acme.example.com/widget -DMV_DEVELOPER_NAME="ACME Widgets Ltd." \
  -DMV_CHANGELOG="$vendor/acme/changelog" -DMV_COPYRIGHT="$vendor/acme/copyright" \
  -DMV_PRODUCT_TRANSLATIONS="$vendor/acme/po" >/dev/null
cmake --build "$acme_build" --target manual-viewer -j 6 >/dev/null
# Globex's changelog entry is dated by SOURCE_DATE_EPOCH (2026-12-20 12:00 UTC).
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")
globex_build="$work/globex build"
SOURCE_DATE_EPOCH=1797768000 cmake -S "$source_dir" -B "$globex_build" "${configure_common[@]}" \
  -DCMAKE_BUILD_TYPE="$build_type" -DMV_MANUAL_DIR="$work/globex manual" \
  -DMV_PACKAGE_NAME=globex-gadget-manual -DMV_APP_ID=com.globex.GadgetManual \
  -DMV_PRODUCT_NAME="Globex Gadget Manual" -DMV_PRODUCT_SUMMARY="Read the Globex gadget's manual" \
  -DMV_CAPTION="Globex Gadget Manual" -DMV_RELEASE_VERSION=3.0~rc1 \
  -DMV_MAINTAINER="Globex Corporation <docs+gadget@globex.example.org>" \
  -DMV_PACKAGE_SYNOPSIS="manual of the Globex gadget" \
  -DMV_DESCRIPTION="The Globex gadget's manual, in a window of its own." \
  -DMV_HOMEPAGE=https://globex.example.org/gadget -DMV_DEVELOPER_NAME="Globex Corporation" \
  -DMV_COPYRIGHT="$vendor/globex/copyright" -DMV_PRODUCT_TRANSLATIONS="$vendor/globex/po" >/dev/null
cmake --build "$globex_build" --target manual-viewer -j 6 >/dev/null
builds=("$build" "$acme_build" "$globex_build")

# What each installs on its own, then all into one prefix.
files() { (cd "$1" && find . ! -type d | sort); }
for b in "${builds[@]}"; do
  cmake --install "$b" --prefix "$work/alone/$(basename "$b")" >/dev/null
  files "$work/alone/$(basename "$b")" >"$work/$(basename "$b").files"
done
common=$(sort "$work"/*.files | uniq -d)
[ -z "$common" ] || fail "the bundles install the same files: $common"
prefix="$work/one prefix ü"
for b in "${builds[@]}"; do cmake --install "$b" --prefix "$prefix" >/dev/null; done
[ "$(files "$prefix" | wc -l)" -eq "$(cat "$work"/*.files | wc -l)" ] \
  || fail "the prefix does not hold every bundle's files"

# Each bundle's desktop files, valid and naming it, in German too.
# Usage: check_desktop ROOT PREFIX ID COMMAND NAME GERMAN_NAME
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
  grep -qxF "Name[de]=$6" "$desktop" || fail "$desktop does not name $6 in German"
  grep -qF "<name xml:lang=\"de\">$6</name>" "$metainfo" || fail "$metainfo does not name $6 in German"
  grep -qx "Icon=$3" "$desktop" && grep -qx "StartupWMClass=$3" "$desktop" \
    || fail "$desktop does not name its icon and windows by $3"
  grep -qF "<name>$5</name>" "$metainfo" && grep -qF "<id>$3</id>" "$metainfo" \
    || fail "$metainfo does not name $5 by $3"
  [ -f "$1$2/share/icons/hicolor/scalable/apps/$3.svg" ] || fail "no icon named $3"
}
# The three bundles: package, application id, name and German name.
bundles=("manual-viewer|org.manualviewer.Viewer|User's Manual|Benutzerhandbuch"
         "acme-widget-manual|com.acme.WidgetManual|ACME Widget Manual|ACME-Widget-Handbuch"
         "globex-gadget-manual|com.globex.GadgetManual|Globex Gadget Manual|Globex-Gadget-Handbuch")
for bundle in "${bundles[@]}"; do
  IFS='|' read -r package id name german <<<"$bundle"
  check_desktop "" "$prefix" "$id" "$package" "$name" "$german"
done
check_manual_page "$prefix/share/man/man1/acme-widget-manual.1.gz" acme-widget-manual 2.1-1 2026-12-11
check_manual_page "$prefix/share/man/man1/globex-gadget-manual.1.gz" globex-gadget-manual 3.0~rc1 \
  2026-12-20
check_version "$prefix/bin/acme-widget-manual" acme-widget-manual 2.1-1
check_version "$prefix/bin/globex-gadget-manual" globex-gadget-manual 3.0~rc1

# A vendor's release in their metadata: the rest of their translations, their developer, web
# page, description and release, and nothing of the viewer's own.
# Usage: check_metadata ID desktop:LINE|metainfo:TEXT...
check_metadata() {
  local desktop="$prefix/share/applications/$1.desktop" metainfo="$prefix/share/metainfo/$1.metainfo.xml"
  shift
  for wanted in "$@"; do
    case $wanted in
      desktop:*) grep -qxF "${wanted#desktop:}" "$desktop" || fail "$desktop lacks ${wanted#*:}" ;;
      metainfo:*) grep -qF "${wanted#metainfo:}" "$metainfo" || fail "$metainfo lacks ${wanted#*:}" ;;
    esac
  done
  ! grep -q "manual viewer developers\|small viewer" "$metainfo" || fail "$metainfo still names the viewer's"
}
check_metadata com.acme.WidgetManual "desktop:Name[fa]=راهنمای ابزارک ACME" \
  "desktop:Comment[de]=Das Handbuch des ACME-Widgets lesen" "desktop:Name[it]=Manuale del widget ACME" \
  'metainfo:<summary xml:lang="fa">خواندن راهنمای ابزارک ACME</summary>' \
  'metainfo:<developer_name>ACME Widgets Ltd.</developer_name>' \
  'metainfo:<url type="homepage">https://acme.example.com/widget</url>' \
  'metainfo:<release version="2.1-1" date="2026-12-11"/>' \
  'metainfo:<p xml:lang="de">Das Handbuch des ACME-Widgets, mit seiner Einrichtung und seinem täglichen Gebrauch.</p>'
check_metadata com.globex.GadgetManual "desktop:Comment[de]=Das Handbuch des Globex-Gadgets lesen" \
  'metainfo:<developer_name>Globex Corporation</developer_name>' \
  'metainfo:<url type="homepage">https://globex.example.org/gadget</url>' \
  'metainfo:<release version="3.0~rc1" date="2026-12-20"/>' \
  "metainfo:The Globex gadget's manual, in a window of its own."

# All as packages: no path in common, lintian with nothing to say but the Sphinx manual's
# inherent tags (README), and installed into one system at once, where dpkg refuses a package
# that would overwrite another's file.
for b in "${builds[@]}"; do
  (cd "$work" && cpack --config "$b/CPackConfig.cmake" -G DEB -B "$work/deb" >/dev/null)
done
debs=("$work"/deb/*.deb)
[ ${#debs[@]} -eq 6 ] || fail "expected six packages, got: ${debs[*]}"
for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $6}' | sort >"$deb.files"; done
common=$(sort "$work"/deb/*.files | uniq -d)
[ -z "$common" ] || fail "the packages hold the same paths: $common"

# A vendor's package is their release: its fields as dpkg-deb shows them (a continuation line of
# the description begins with a blank), its debug package tied to its version, and the stripped
# program's symbols all in that debug package, also when built as Release. Unpacks both into
# ROOT. Usage: check_package PACKAGE VERSION ROOT CONTROL_LINE...
check_package() {
  local package=$1 version=$2 root=$3 deb dbgsym info line
  shift 3
  deb=$(ls "$work"/deb/"$package"_*.deb)
  dbgsym=$(ls "$work"/deb/"$package"-dbgsym_*.deb)
  info=$(dpkg-deb -I "$deb")
  for line in "Version: $version" "$@"; do
    grep -qxF " $line" <<<"$info" || fail "dpkg-deb -I $deb does not show: $line"$'\n'"$info"
  done
  [ "$(dpkg-deb -f "$dbgsym" Depends)" = "$package (= $version)" ] \
    || fail "$dbgsym does not depend on its viewer's version"
  dpkg-deb -x "$deb" "$root"
  dpkg-deb -x "$dbgsym" "$root"
  check_split "$root/usr/lib/$package/$package" "$root/usr/lib/debug"
  ! grep -q "sample/Help" "$root/usr/share/doc/$package/copyright" \
    || fail "$package's copyright file still names the sample manual"
  [ "$(grep -c '^Files: \*$' "$root/usr/share/doc/$package/copyright")" -eq 1 ] \
    || fail "$package's copyright file has the vendor's 'Files: *' outside Help/"
}
acme_doc="$work/acme root/usr/share/doc/acme-widget-manual"
check_package acme-widget-manual 2.1-1 "$work/acme root" \
  "Maintainer: ACME Widgets Ltd. <manuals@acme.example.com>" \
  "Description: manual of the ACME widget" \
  " The manual of the ACME widget, with its set-up and its daily use." " ." \
  " Every page of it in one window, opened at the topic the widget's" \
  "Homepage: https://acme.example.com/widget"
# ACME's changelog is theirs, under Debian's name for a version with a revision; their copyright
# paragraphs name the manual's files under Help/, with their licences.
[ ! -e "$acme_doc/changelog.gz" ] || fail "a version with a revision has changelog.gz"
gzip -cd "$acme_doc/changelog.Debian.gz" | cmp -s - "$vendor/acme/changelog" \
  || fail "ACME's package's changelog is not theirs"
check_copyright "$acme_doc/copyright" app/main.cpp=LicenseRef-proprietary \
  Help/index.html=LicenseRef-acme-manual Help/_static/jquery.js=BSD-2-clause
grep -qxF " The ACME widget's manual may be read, printed and passed on together with" \
  "$acme_doc/copyright" || fail "ACME's copyright file lacks their licence's text"
globex_doc="$work/globex root/usr/share/doc/globex-gadget-manual"
check_package globex-gadget-manual 3.0~rc1 "$work/globex root" \
  "Maintainer: Globex Corporation <docs+gadget@globex.example.org>" \
  "Description: manual of the Globex gadget" " The Globex gadget's manual, in a window of its own." \
  "Homepage: https://globex.example.org/gadget"
# Globex's changelog is one entry made from their version, maintainer and date (a native version:
# changelog.gz); their copyright header is the package's, not theirs.
gzip -cd "$globex_doc/changelog.gz" >"$work/globex-changelog"
for field in "Source=globex-gadget-manual" "Version=3.0~rc1" "Date=Sun, 20 Dec 2026 12:00:00 +0000" \
             "Maintainer=Globex Corporation <docs+gadget@globex.example.org>"; do
  [ "$(dpkg-parsechangelog -l "$work/globex-changelog" -S "${field%%=*}")" = "${field#*=}" ] \
    || fail "Globex's changelog gives $(dpkg-parsechangelog -l "$work/globex-changelog")"
done
check_copyright "$globex_doc/copyright" assets/app.svg=LicenseRef-proprietary \
  Help/use.html=CC-BY-4.0
grep -qxF "Comment: Written by Globex's documentation team." "$globex_doc/copyright" \
  || fail "Globex's copyright file lost their paragraph's comment"
[ "$(grep -c '^Format:' "$globex_doc/copyright")" -eq 1 ] && ! grep -q "^Upstream-Name: Globex" "$globex_doc/copyright" \
  || fail "Globex's header paragraph was copied into the package's copyright file"

check_lintian "" "$work"/deb/manual-viewer_*.deb "$work"/deb/manual-viewer-dbgsym_*.deb
check_lintian "embedded-javascript-library image-file-in-usr-lib" \
  "$work"/deb/acme-widget-manual_*.deb "$work"/deb/acme-widget-manual-dbgsym_*.deb
check_lintian "" "$work"/deb/globex-gadget-manual_*.deb "$work"/deb/globex-gadget-manual-dbgsym_*.deb
system="$work/system"
mkdir -p "$system/var/lib/dpkg/updates" "$system/var/lib/dpkg/info"
touch "$system/var/lib/dpkg/status"
# The libraries they depend on are the real system's, not this private one's.
dpkg --root="$system" --force-not-root --force-depends --force-script-chrootless \
  --log=/dev/null -i "${debs[@]}" >"$work/dpkg.log" 2>&1 \
  || { cat "$work/dpkg.log" >&2; fail "the six packages do not install together"; }
for bundle in "${bundles[@]}"; do
  IFS='|' read -r package id name german <<<"$bundle"
  for p in "$package" "$package-dbgsym"; do
    dpkg --root="$system" -s "$p" | grep -qx 'Status: install ok installed' || fail "$p is not installed"
  done
  check_desktop "$system" /usr "$id" "$package" "$name" "$german"
done

# Each opens its own manual, from the prefix and from the system.
export MV_EXECUTABLE="$build/app/manual-viewer"
for bundle in "${bundles[@]}"; do
  IFS='|' read -r package id name german <<<"$bundle"
  python3 "$here/opens_own_manual.py" "$name" "$id" "$prefix/bin/$package" "$system/usr/bin/$package"
done
echo "bundles side by side: ok"
