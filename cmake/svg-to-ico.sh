#!/usr/bin/env bash
# Makes a Windows icon from an SVG picture, with each side the windows draw
# it at (SIDE..., in pixels of a screen of 96 per inch; none: the picture's
# own width) at each scale a screen is commonly set to, 100%, 125%, 150% and
# 200%, so that the system never has to scale a picture:
#   cmake/svg-to-ico.sh PICTURE.svg OUT.ico [SIDE...]
set -euo pipefail
svg=$1
out=$2
shift 2
sides=("$@")
if [ ${#sides[@]} -eq 0 ]; then
  sides=("$(grep -o '<svg[^>]*' "$svg" | grep -o ' width="[0-9]*' | grep -o '[0-9]*$')")
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -A made=()
pngs=()
for side in "${sides[@]}"; do
  for percent in 100 125 150 200; do
    # Rounded to the nearest, half up, as the windows scale.
    scaled=$(((side * percent + 50) / 100))
    [ -n "${made[$scaled]:-}" ] && continue
    made[$scaled]=1
    rsvg-convert -w "$scaled" -h "$scaled" -o "$work/$scaled.png" "$svg"
    pngs+=("$work/$scaled.png")
  done
done
icotool -c -o "$out" "${pngs[@]}"
