#!/usr/bin/env bash
# Regenerates the pictures of the title screen (the "Login" scene) in content/ui, in the look of the demo
# chapter: its harbour at dusk under a rose haze, the game's name in a serif with a rose rim and a soft
# glow, and the start button as a larger rose pill. ImageMagick only; no random choices, and the files
# carry no time stamps, so two runs on the same tool versions give the same files.
#
#   tools/make_title_assets.sh      # writes content/ui/title_{background,logo,start_button}.png
#
# Sizes are the canvas sizes the scene draws them at (1920 x 1080 canvas).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
shared="$root/content/ui"
harbour="$root/content/demo/bg/harbour_dusk.png"
CONVERT=${CONVERT:-convert}
SERIF=${SERIF:-/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf}
SANS=${SANS:-/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf}

command -v "$CONVERT" >/dev/null ||
  { echo "make_title_assets: '$CONVERT' is missing (scripts/setup installs imagemagick)" >&2; exit 1; }
for font in "$SERIF" "$SANS"; do
  [[ -f "$font" ]] || { echo "make_title_assets: font $font is missing (fonts-dejavu-core)" >&2; exit 1; }
done
[[ -f "$harbour" ]] || { echo "make_title_assets: $harbour is missing (tools/make_demo_assets.sh pictures)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$shared"

# Writes a PNG without time stamps or comments, so the file depends only on its pixels.
png() {
  local target=$1
  shift
  "$CONVERT" "$@" -strip -depth 8 -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt \
    -define png:compression-level=9 "$target"
}

# The background (1920 x 1080): the demo's harbour, softened, under a rose haze that deepens towards
# the foot of the screen where the start button sits, and a darker band at the top behind the name.
png "$shared/title_background.png" "$harbour" -resize 1920x1080\! -blur 0x3 \
  \( -size 1920x1080 gradient:'#2a1a3a70'-'#f07aa560' \) -compose over -composite \
  \( -size 1920x1080 radial-gradient:'#ffffff00'-'#1c183890' \) -compose over -composite

# The name (1200 x 420): "Velorath" in a cream serif with a rose rim over a rose glow, and a line under
# it in small capitals.
"$CONVERT" -size 1200x420 xc:none -font "$SERIF" -pointsize 190 -gravity center \
  -fill '#f07aa5' -annotate +0-30 'Velorath' -blur 0x14 "$tmp/glow.png"
png "$shared/title_logo.png" "$tmp/glow.png" \
  -font "$SERIF" -pointsize 190 -gravity center \
  -stroke '#c45a86' -strokewidth 10 -fill '#c45a86' -annotate +0-30 'Velorath' \
  -stroke none -fill '#fffaf4' -annotate +0-30 'Velorath' \
  -font "$SANS" -pointsize 44 -fill '#fbe3ec' -annotate +0+125 'A HARBOUR ROMANCE' \
  -stroke '#fbe3ec' -strokewidth 3 -draw 'line 170,335 320,335' -draw 'line 880,335 1030,335'

# The start button (520 x 140): the popups' rose pill, larger, with a brighter rim.
png "$shared/title_start_button.png" -size 520x140 xc:none \
  -fill '#e77fa6' -stroke '#fff1f6' -strokewidth 6 -draw "roundrectangle 4,4 515,135 66,66" -stroke none \
  -fill '#f3aecb' -draw "roundrectangle 36,16 484,56 20,20" \
  \( -size 520x140 gradient:'#ffffff00'-'#2a1a3a40' \) -compose atop -composite
