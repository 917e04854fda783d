#!/usr/bin/env bash
# Draws the program's pictures that have a drawing as their source: every
# src/images/NAME.svg becomes src/images/NAME.png at the size the drawing
# gives, with rsvg-convert (Debian package librsvg2-bin, which
# scripts/install-deps.sh installs). The PNGs are committed next to their
# sources, so that building needs no renderer; run this after changing a
# drawing and commit both.
#
#   scripts/draw-images.sh           render every drawing to its PNG
#   scripts/draw-images.sh --check   render to a temporary folder and fail if a
#                                    committed PNG differs from its drawing (pixel
#                                    by pixel, with ImageMagick's compare, so that
#                                    another renderer version's slightly different
#                                    edges and PNG bytes pass)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
images=$here/src/images
check=0
[ "${1:-}" = --check ] && check=1
command -v rsvg-convert >/dev/null || { echo "missing rsvg-convert (scripts/install-deps.sh installs librsvg2-bin)"; exit 1; }
[ $check -eq 0 ] || command -v compare >/dev/null || { echo "missing compare (scripts/install-deps.sh installs imagemagick)"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for drawing in "$images"/*.svg; do
  [ -e "$drawing" ] || continue
  name=$(basename "$drawing" .svg)
  rsvg-convert --format=png --output="$work/$name.png" "$drawing"
  if [ $check -eq 0 ]; then
    cp "$work/$name.png" "$images/$name.png"
    echo "drew src/images/$name.png"
  else
    # Pixels more than 2 % apart in any channel (alpha included); compare
    # prints their count.
    differing=$(compare -metric AE -fuzz 2% "$work/$name.png" "$images/$name.png" null: 2>&1 || true)
    if [ "$differing" != 0 ]; then
      echo "src/images/$name.png is not the rendering of $name.svg ($differing pixels differ): run scripts/draw-images.sh"
      status=1
    fi
  fi
done
exit $status
