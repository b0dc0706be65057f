#!/usr/bin/env bash
# The release fields as the configure step takes them: what Debian would refuse (a version or a
# maintainer that does not parse, a changelog that is none or names another version) and what
# would give a wrong package (copyright paragraphs that leave the manual or name a licence without
# its text, catalogues that translate nothing) stops it with a message saying what is wrong; a
# version given without a changelog gets one entry of that version, dated by SOURCE_DATE_EPOCH.
# Only configures (and makes the changelog and metadata), so it takes seconds. The bundles built
# with every field are check-two-bundles.sh's.
set -euo pipefail
source_dir=$1
here=$(dirname "$(readlink -f "$0")")
source "$here/bundle-checks.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
vendor="$here/vendor"
mkdir -p "$work/manual"
echo "<p>start</p>" >"$work/manual/index.html"
configure() {
  local dir=$1
  shift
  cmake -S "$source_dir" -B "$dir" -G Ninja -DMV_BUILD_TESTS=OFF -DMV_BUILD_BENCH=OFF \
    -DMV_MANUAL_DIR="$work/manual" "$@"
}

printf 'not a changelog\n' >"$work/garbage-changelog"
printf 'Files: ../shared/*\nCopyright: 2026 ACME\nLicense: LicenseRef-acme\n\nLicense: LicenseRef-acme\n text\n' \
  >"$work/outside-copyright"
printf 'Files: *\nCopyright: 2026 ACME\n' >"$work/no-license-copyright"
printf 'Files: *\nCopyright: 2026 ACME\nLicense: LicenseRef-unknown\n' >"$work/unknown-license-copyright"
printf 'Files: *\nCopyright: 2026 ACME\nLicense: LicenseRef-proprietary\n\nLicense: LicenseRef-proprietary\n Other terms.\n' \
  >"$work/clashing-license-copyright"
mkdir -p "$work/typo-po"
printf 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "User'"'"'s manual"\nmsgstr "Handbuch"\n' \
  >"$work/typo-po/de.po"

# Each case: a name, the message the configure step must give (CMake wraps it, so it is matched
# with blanks squeezed), and the options.
cases=(
  "version-letter|is no Debian version|-DMV_RELEASE_VERSION=v2.1"
  "version-empty-revision|is no Debian version|-DMV_RELEASE_VERSION=2.1-"
  "version-underscore|is no Debian version|-DMV_RELEASE_VERSION=2_1"
  "version-blank|is no Debian version|-DMV_RELEASE_VERSION=2.1 beta"
  "version-colon-without-epoch|is no Debian version|-DMV_RELEASE_VERSION=2.1:3"
  "maintainer-no-address|is no Debian maintainer|-DMV_MAINTAINER=ACME Widgets Ltd."
  "maintainer-no-name|is no Debian maintainer|-DMV_MAINTAINER=<manuals@acme.example.com>"
  "maintainer-two|is no Debian maintainer|-DMV_MAINTAINER=A <a@acme.example.com>, B <b@acme.example.com>"
  "maintainer-bare-host|is no Debian maintainer|-DMV_MAINTAINER=ACME <manuals@acme>"
  "maintainer-no-brackets|is no Debian maintainer|-DMV_MAINTAINER=ACME manuals@acme.example.com"
  "homepage|is no web address|-DMV_HOMEPAGE=ftp://acme.example.com/"
  "changelog-garbage|is no changelog in Debian's format|-DMV_CHANGELOG=$work/garbage-changelog"
  "changelog-other-version|is not the version of the latest entry of MV_CHANGELOG|-DMV_CHANGELOG=$vendor/acme/changelog|-DMV_RELEASE_VERSION=2.2-1"
  "copyright-outside|leaves the manual's folder|-DMV_COPYRIGHT=$work/outside-copyright"
  "copyright-no-license|needs a Copyright and a License field|-DMV_COPYRIGHT=$work/no-license-copyright"
  "copyright-unknown-license|names the licence LicenseRef-unknown without giving its text|-DMV_COPYRIGHT=$work/unknown-license-copyright"
  "copyright-clashing-license|is the viewer's own, with another text|-DMV_COPYRIGHT=$work/clashing-license-copyright"
  "translations-typo|translates neither MV_PRODUCT_NAME|-DMV_PRODUCT_TRANSLATIONS=$work/typo-po"
)
# One at a time would take minutes: the configure steps run side by side.
for case in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$case"
  (configure "$work/${fields[0]}" "${fields[@]:2}" >"$work/${fields[0]}.log" 2>&1 \
     && echo configured >"$work/${fields[0]}.configured" || true) &
done
wait
for case in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$case"
  [ ! -e "$work/${fields[0]}.configured" ] || fail "${fields[0]}: the configure step took ${fields[*]:2}"
  tr -s ' \n' '  ' <"$work/${fields[0]}.log" | grep -qF "${fields[1]}" \
    || { cat "$work/${fields[0]}.log" >&2; fail "${fields[0]}: the configure step does not say '${fields[1]}'"; }
done

# Taken: a version with an epoch, a tilde and a revision, without a changelog, and a maintainer
# with dots, a plus and a hyphenated host; the changelog's one entry is theirs, of the time
# SOURCE_DATE_EPOCH names, and the metadata's release and the manual page's footer agree with it.
SOURCE_DATE_EPOCH=1797768000 configure "$work/taken" -DMV_RELEASE_VERSION=1:2.1~beta1-2 \
  -DMV_MAINTAINER="Jane Q. Doe <jane.doe+manual@mail.acme-widgets.example>" >"$work/taken.log" 2>&1 \
  || { cat "$work/taken.log" >&2; fail "a good version and maintainer were refused"; }
cmake --build "$work/taken" --target package-changelog package-manual-page catalogues >/dev/null
[ ! -e "$work/taken/changelog.gz" ] || fail "a version with a revision got changelog.gz"
gzip -cd "$work/taken/changelog.Debian.gz" >"$work/changelog"
for field in "Version=1:2.1~beta1-2" "Maintainer=Jane Q. Doe <jane.doe+manual@mail.acme-widgets.example>" \
             "Date=Sun, 20 Dec 2026 12:00:00 +0000" "Source=manual-viewer"; do
  [ "$(dpkg-parsechangelog -l "$work/changelog" -S "${field%%=*}" 2>&1)" = "${field#*=}" ] \
    || fail "the changelog made for the version gives $(dpkg-parsechangelog -l "$work/changelog" 2>&1)"
done
grep -qF '<release version="1:2.1~beta1-2" date="2026-12-20"/>' \
  "$work/taken/po/org.manualviewer.Viewer.metainfo.xml" || fail "the metadata's release is not the version's"
check_manual_page "$work/taken/manual-viewer.1.gz" manual-viewer "1:2.1~beta1-2" 2026-12-20
echo "release fields: ok"
