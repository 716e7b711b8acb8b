#!/usr/bin/env bash
# Installs what the build and the tests need on a fresh Debian 12 machine:
# Debian packages with apt-get when missing, npm packages from the lock file.
set -euo pipefail
cd "$(dirname "$0")/.."

debs=(
  build-essential cmake ninja-build pkg-config
  clang-19 libclang-rt-19-dev llvm-19
  libgtest-dev libgmock-dev libbenchmark-dev nlohmann-json3-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver libsoup-3.0-dev
  libxrandr-dev libxext-dev libxfixes-dev libxdamage-dev libx11-dev
  libpng-dev libspng-dev zlib1g-dev libdeflate-dev libturbojpeg0-dev libwebp-dev libgif-dev
  libssl-dev libsodium-dev libbrotli-dev
  xvfb openbox xdotool wmctrl xcompmgr trayer x11-xserver-utils x11-utils dbus-x11 dbus-daemon
  fonts-noto-cjk gcr minisign brotli openssl imagemagick
  thunar ristretto xclip poppler-utils
)

missing=()
# Node.js may come from another repository that bundles npm; take Debian's only when absent.
command -v node >/dev/null || debs+=(nodejs)
command -v npm >/dev/null || debs+=(npm)
for p in "${debs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  # Wait for another install holding the package lock instead of failing.
  $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
fi

# npm packages, only when the lock file changed since the last install.
if [ -f package-lock.json ]; then
  stamp=node_modules/.lock-stamp
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund
    cp package-lock.json "$stamp"
  fi
fi
