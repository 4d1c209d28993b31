#!/usr/bin/env bash
# Makes a Windows icon from an SVG picture, with the sides the windows draw it
# at, so that the system never has to scale a picture up:
#   cmake/svg-to-ico.sh PICTURE.svg OUT.ico
set -euo pipefail
svg=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pngs=()
for side in 16 20 24 32 48 64; do
  rsvg-convert -w "$side" -h "$side" -o "$work/$side.png" "$svg"
  pngs+=("$work/$side.png")
done
icotool -c -o "$out" "${pngs[@]}"
