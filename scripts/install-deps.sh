#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the viewer needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev libcairo2-dev libpango1.0-dev libgdk-pixbuf-2.0-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang clang-format clang-tidy libclang-rt-14-dev
  # the fuzzers' crash reports: llvm-symbolizer turns their stack addresses into file and line
  llvm
  # the search of the whole manual: ICU for words and folding, libxml2's HTML parser for the text
  libicu-dev libxml2-dev
  # the search's end-to-end test builds a Sphinx manual; its benchmark reads Python's documentation
  python3-sphinx python3-doc
  # run: fonts the window description names resolve through fontconfig to these
  fonts-dejavu-core
  # tests: a private X server and session bus, and the tools that drive the real window
  desktop-file-utils appstream dpkg-dev
  xvfb xauth dbus dbus-x11 xdotool x11-utils xclip xfwm4 imagemagick python3
  # tests: the reader's page scripts parsed with acorn, on node
  nodejs node-acorn
  # the viewer's watch on the Wayland display's socket (the compositor's end)
  libwayland-dev
  # the GL renderer's name from EGL's list of devices, which picks the way pages are drawn
  libegl-dev
  # tests on Wayland: a headless compositor, its screenshots and its virtual keyboard
  sway grim wtype
  # tests on a Wayland compositor that leaves the title bar to the program, as GNOME does
  weston
  # context help tested on the default desktops' own compositors, headless: GNOME's and KDE's
  mutter kwin-wayland
  # the viewer's own texts in the reader's language: gettext's tools make the template, the
  # catalogues and the translated desktop entry and metadata; the end-to-end tests run the viewer
  # under German and Persian locales, made below
  gettext locales
  # tests: the accessibility bus and the bindings that read it as a screen reader does
  at-spi2-core python3-pyatspi gir1.2-atspi-2.0
  # tests of the dark desktop: GNOME's color-scheme key (its schema) and a stand-in for the
  # settings portal, written with GObject's bindings
  gsettings-desktop-schemas python3-gi
  # the topic tests ask GTK's launch context for a startup id, as a desktop's launcher does
  gir1.2-gtk-3.0
  # ... and send a topic over the session bus as a product does, with gdbus
  libglib2.0-bin
  # the install check: Debian's package checker, run on the built .deb
  lintian
  # the install check: hardening-check (devscripts) on the packaged executable, man's warnings
  # on the manual page, and GLib's reading of the desktop entry's command (python3-gi)
  devscripts man-db python3-gi
  # the install check: the package's copyright file read as Debian's machine-readable format
  python3-debian
  # scripts/e2e-under-load.sh: keeps every core busy while the end-to-end tests run
  stress-ng
  # the reading-session benchmark draws its chart with matplotlib
  python3-matplotlib
  # audio and video in the manual: GStreamer's WAV, WebM and VP8 elements; the media e2e test
  # makes its video clip with gst-launch-1.0
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-tools
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The locales the translation tests run the viewer under; a fresh machine has only C.UTF-8.
for loc in de_DE fa_IR fr_FR es_ES; do
  if ! locale -a 2>/dev/null | grep -qix "${loc}.utf-\?8"; then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" localedef -i "$loc" -f UTF-8 "${loc}.UTF-8"
  fi
done
