#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing.
set -euo pipefail

packages=(
  cmake g++ make ninja-build pkg-config
  qt6-base-dev libgl-dev qt6-svg-dev qt6-translations-l10n
  fonts-liberation2 fonts-dejavu-core
  libssl-dev googletest
  libunistring-dev  # names in a checksum list compared in Unicode's composed form
  libxcb1-dev  # the clipboard read off the main thread on X11
)
# The Windows build: the 64-bit MinGW-w64 cross compiler (POSIX thread model,
# for std::thread) and Wine to run what it builds. No recommended packages:
# they would bring the 32-bit Wine and hundreds of others. rsvg-convert and
# icotool turn the program's SVG pictures into the icons of its resources.
# libgcrypt's static MinGW build computes the digests CNG lacks.
windows=(g++-mingw-w64-x86-64-posix wine wine64 librsvg2-bin icoutils libgcrypt-mingw-w64-dev)
case "${1:-}" in
  --test)
    packages+=(clang libclang-rt-14-dev xauth xvfb hyperfine "${windows[@]}")
    packages+=(libgcrypt20-dev)  # the digests the tests compare libcrypto's with
    packages+=(python3 coreutils perl openssl 7zip rhash hashdeep gpg gpg-agent)  # the real tools' checksum forms
    packages+=(fuse3 libfuse3-dev)  # the test file system that lies about sizes and holds reads
    packages+=(desktop-file-utils)  # checks the desktop entry
    packages+=(x11-xserver-utils)  # xrdb: an X server of another DPI for the Qt windows
    ;;
  --windows) packages+=("${windows[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

as_root=()
if [ "$(id -u)" -ne 0 ]; then as_root=(sudo); fi
echo "Installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
