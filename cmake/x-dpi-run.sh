#!/usr/bin/env bash
# Runs a Qt program on an X server of another density, as a desktop set to
# scale its screen does: a virtual X server whose Xft.dpi resource (what Qt
# reads to scale its windows) says DPI:
#   cmake/x-dpi-run.sh DPI PROGRAM [ARGS...]
# The server must not reset when the resource's own client goes, or the
# resource goes with it.
set -euo pipefail
dpi=$1
shift
exec xvfb-run -a -s "-screen 0 1600x1200x24 -dpi $dpi -noreset" \
  bash -c 'echo "Xft.dpi: $0" | xrdb -nocpp -merge && QT_QPA_PLATFORM=xcb exec "$@"' "$dpi" "$@"
