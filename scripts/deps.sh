#!/usr/bin/env bash
# Installs every Debian package the build, the tests and ./run.sh need, and nothing twice.
#   scripts/deps.sh [package...]   the same, and these packages too (fuzz/run.sh adds its compiler)
set -euo pipefail

packages=(
  # toolchain
  g++ cmake ninja-build ccache pkg-config lld
  # the layout check of the C++ files (.clang-format) and the tidy gate (.clang-tidy, and
  # clang-query for its string-join check)
  clang-format clang-tidy clang-tools
  # Qt 6 and the libraries on top of it
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-declarative-dev qt6-l10n-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtqml qml6-module-qtquick-shapes
  # the blur behind the frame's panels and the glass panels' rounded clip, where shaders draw
  qml6-module-qt5compat-graphicaleffects
  # the desktop file dialog of the theme editor, and the folder model its Qt Quick version
  # lists files with where the desktop offers no dialog of its own
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  # the WebP and SVG readers of the picture loader (news covers, article pictures, theme
  # backgrounds): Qt's own image plugins decode only PNG, JPEG, GIF and ICO
  qt6-image-formats-plugins libqt6svg6
  # the glass views' shader, compiled at build time, and the software OpenGL that draws it
  # where there is no graphics device (Xvfb)
  qt6-shadertools-dev qt6-shader-baker libgl1-mesa-dri libglx-mesa0
  qcoro-qt6-dev qtkeychain-qt6-dev libsecret-1-0 nlohmann-json3-dev libsqlite3-dev sqlite3
  libbenchmark-dev
  # the one typeface of every view, and the emoji that news and names may hold, which the
  # views draw through the system's fallback font; that fallback is DejaVu, named here rather than
  # left to whichever font fontconfig's packages bring, since the look suite's reference pictures
  # hold its letters (signs that Inter lacks)
  fonts-inter fonts-noto-color-emoji fonts-dejavu-core
  # test environment: private session bus, keyring, X server, certificates
  dbus dbus-x11 gnome-keyring libsecret-tools xvfb xauth openssl
  # a real XEmbed system tray host for the window and tray suites, and the X client library
  # through which the tray suite asks the X server where a window is
  trayer libxcb1-dev
  # a real notification server for the notification suites; the session bus starts it on the
  # first call to its name
  dunst
  # the accessibility bus and a client of it in Python, for the screen-reader walk of the routes,
  # and xdpyinfo, with which the walk sees that each of its X servers takes clients
  at-spi2-core gir1.2-atspi-2.0 python3-gi x11-utils
  # the check of an update installer's Authenticode signature where Windows' own is not there
  osslsigncode
  # the checks of what `cmake --install` puts in place: the desktop entry and the AppStream metainfo
  desktop-file-utils appstream
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get install -y --no-install-recommends "${missing[@]}"; then
  $sudo apt-get update -q
  $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi
