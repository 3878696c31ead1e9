#!/usr/bin/env bash
# Regenerates every picture and sound of the demo chapter in content/demo, and the pictures of the
# screens every story shares (popups, notices, the loading overlay) in content/ui, from Debian tools:
# ImageMagick (convert) for the pictures, SoX for the music and the effects. Nothing is downloaded and
# every random choice comes from a fixed seed, so two runs on the same tool versions give the same files.
#
#   tools/make_demo_assets.sh            # writes content/demo/{bg,maren,ilias,icons,ui,fx,music,sfx}/... and content/ui
#   tools/make_demo_assets.sh pictures   # only the pictures (or: sounds; or: overlay, the content/ui part;
#                                        # or: choices, the choice box and the CG thumbnails; or: book,
#                                        # the demo book's places, CGs, covers, banners and sounds)
#
# Sizes follow the story screen: backgrounds fill the 1920 x 1080 stage at 100 pixels per world unit,
# figure layers are measured at 100 pixels per unit (a body of 400 x 840 pixels stands 8.4 units tall on
# the 10.8-unit stage), and the dialogue frames are drawn at their canvas size.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out="$root/content/demo"
shared="$root/content/ui"
book="$root/content/book-src"
menu="$root/content/menu"
CONVERT=${CONVERT:-convert}
SOX=${SOX:-sox}
FONT=${FONT:-/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf}

# Background size in pixels; the stage is 19.2 x 10.8 units at 100 pixels per unit.
BG_W=${BG_W:-1920}
BG_H=${BG_H:-1080}

for tool in "$CONVERT" "$SOX"; do
  if ! command -v "$tool" >/dev/null; then
    echo "make_demo_assets: '$tool' is missing (scripts/setup installs imagemagick and sox)" >&2
    exit 1
  fi
done
[[ -f "$FONT" ]] || { echo "make_demo_assets: font $FONT is missing (fonts-dejavu-core)" >&2; exit 1; }

wanted=${*:-pictures sounds book}
for part in $wanted; do
  [[ $part == pictures || $part == sounds || $part == overlay || $part == choices || $part == book ]] ||
    { echo "usage: $0 [pictures] [sounds] [overlay] [choices] [book]" >&2; exit 2; }
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"/{bg,maren,ilias,icons,ui,fx,music,sfx,cg} "$shared" "$book"/shared/backgrounds/bg \
  "$book"/shared/sounds/{music,sfx} "$book"/cgthumbnail "$menu"
for name in bk101_ch1 bk102_ch1 bk103_ch1 bk104_ch1 bk105_ch1; do mkdir -p "$book/book/$name/cg"; done

# --- helpers --------------------------------------------------------------------------------------

# A fixed-seed linear congruential generator, so that star fields and glints never depend on the tool's
# own random numbers. `rnd N` sets R to a number in [0, N).
seed=1
rnd() {
  seed=$(((seed * 1103515245 + 12345) % 2147483648))
  R=$(((seed / 65536) % $1))
}

# Writes a PNG without time stamps or comments, so the file depends only on its pixels.
png() {
  local target=$1
  shift
  "$CONVERT" "$@" -strip -depth 8 -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt \
    -define png:compression-level=9 "$target"
}

# A painted background: flattened, brushed, and reduced to a palette without dithering (smooth and small).
png_painted() {
  local target=$1
  shift
  "$CONVERT" "$@" +repage -paint 3 -depth 8 -dither None -colors 256 -strip \
    -define png:exclude-chunks=date,time,tEXt,zTXt,iTXt -define png:compression-level=9 "$target"
}

# The stroke of a quadratic curve from (X0, Y0) through control (CX, CY) to (X1, Y1), as short lines with
# round ends (an open path's stroke would also draw its closing line in this ImageMagick).
qcurve() {
  local x0=$1 y0=$2 cx=$3 cy=$4 x1=$5 y1=$6 n=${7:-12} i u px=$1 py=$2 x y s="stroke-linecap round"
  for ((i = 1; i <= n; i++)); do
    u=$((n - i))
    x=$(((u * u * x0 + 2 * u * i * cx + i * i * x1) / (n * n)))
    y=$(((u * u * y0 + 2 * u * i * cy + i * i * y1) / (n * n)))
    s+=" line $px,$py $x,$y"
    px=$x py=$y
  done
  echo "$s"
}

# --- backgrounds ----------------------------------------------------------------------------------

make_harbour_dusk() {
  local W=$BG_W H=$BG_H
  local hz=$((H * 600 / 1000))  # the horizon
  local sx=$((W * 615 / 1000)) sy=$((hz - H * 38 / 1000)) sr=$((H * 74 / 1000))
  seed=20240611

  "$CONVERT" -size "${W}x$((hz * 4 / 10))" gradient:'#241d4a'-'#6e3b74' \
    -size "${W}x$((hz - hz * 4 / 10))" gradient:'#6e3b74'-'#ffc781' -append +repage "$tmp/sky.png"
  "$CONVERT" -size "${W}x$((H - hz))" gradient:'#e79a72'-'#1c1838' "$tmp/sea.png"

  # Soft clouds: blurred ellipses in rose and lilac.
  local d="" i x y rx ry
  for i in $(seq 1 16); do
    rnd "$W"; x=$R; rnd $((hz * 62 / 100)); y=$((H / 27 + R))
    rnd $((W / 9)); rx=$((W / 16 + R)); rnd $((H / 36)); ry=$((H / 60 + R))
    d+=" ellipse $x,$y $rx,$ry 0,360"
  done
  "$CONVERT" -size "${W}x${H}" xc:none -fill '#ff9fb0' -draw "$d" -channel A -evaluate multiply 0.45 \
    +channel -blur 0x28 "$tmp/clouds.png"
  d=""
  for i in $(seq 1 9); do
    rnd "$W"; x=$R; rnd $((hz / 3)); y=$((H / 20 + R))
    rnd $((W / 10)); rx=$((W / 12 + R)); rnd $((H / 40)); ry=$((H / 70 + R))
    d+=" ellipse $x,$y $rx,$ry 0,360"
  done
  "$CONVERT" -size "${W}x${H}" xc:none -fill '#3a2a63' -draw "$d" -channel A -evaluate multiply 0.5 \
    +channel -blur 0x30 "$tmp/clouds_dark.png"

  # The sun and its glow.
  "$CONVERT" -size "${W}x${H}" xc:none \
    \( -size "${W}x${H}" xc:none -fill '#ffd27a' -draw "circle $sx,$sy $sx,$((sy - sr * 3))" \
       -channel A -evaluate multiply 0.55 +channel -blur 0x110 \) -compose over -composite \
    \( -size "${W}x${H}" xc:none -fill '#fff1c0' -draw "circle $sx,$sy $sx,$((sy - sr))" -blur 0x5 \) \
    -compose over -composite "$tmp/sun.png"

  # Glints on the water, in a widening column under the sun.
  d=""
  local l
  for i in $(seq 1 90); do
    rnd $((H - hz - 20)); y=$((hz + 6 + R))
    rnd $(((y - hz) / 2 + 60)); x=$((sx - (y - hz) / 4 - 30 + R * 2 / 2))
    rnd 60; l=$((14 + R * (y - hz) / 160))
    d+=" line $((x - l)),$y $((x + l)),$y"
  done
  "$CONVERT" -size "${W}x${H}" xc:none -stroke '#ffe2a6' -strokewidth 3 -draw "$d" -blur 0x1.5 "$tmp/glints.png"


  # Hills, the lighthouse headland, the pier and two moored boats, all in dusk silhouette.
  local hills="polygon 0,$hz 0,$((hz - H * 4 / 100)) $((W * 9 / 100)),$((hz - H * 6 / 100)) \
$((W * 17 / 100)),$((hz - H * 5 / 100)) $((W * 27 / 100)),$((hz - H * 8 / 100)) \
$((W * 37 / 100)),$((hz - H * 4 / 100)) $((W * 45 / 100)),$((hz - H * 2 / 100)) $((W * 52 / 100)),$hz"
  local cliff="polygon $((W * 74 / 100)),$hz $((W * 80 / 100)),$((hz - H * 7 / 100)) \
$((W * 88 / 100)),$((hz - H * 10 / 100)) $W,$((hz - H * 12 / 100)) $W,$hz"
  local lx=$((W * 86 / 100)) ly=$((hz - H * 9 / 100))
  local tower="polygon $((lx - 18)),$ly $((lx - 11)),$((ly - 150)) $((lx + 11)),$((ly - 150)) $((lx + 18)),$ly"
  local lamp="rectangle $((lx - 14)),$((ly - 172)) $((lx + 14)),$((ly - 150))"
  local roof="polygon $((lx - 18)),$((ly - 172)) $lx,$((ly - 192)) $((lx + 18)),$((ly - 172))"
  local stripes="rectangle $((lx - 16)),$((ly - 60)) $((lx + 16)),$((ly - 44)) \
rectangle $((lx - 13)),$((ly - 120)) $((lx + 13)),$((ly - 104))"
  local pier="polygon 0,$((H * 82 / 100)) $((W * 44 / 100)),$((hz + H * 9 / 100)) \
$((W * 44 / 100)),$((hz + H * 10 / 100)) 0,$((H * 87 / 100))"
  # Pier posts, each with a lantern on top: a warm glow round a bright core.
  local posts="" glow="" core="" lx2 ly2
  for i in 0 1 2 3 4 5 6 7; do
    x=$((W * (20 + i * 55) / 1000)); y=$((H * 86 / 100 - i * (H * 22 / 1000)))
    posts+=" rectangle $x,$((y - 40)) $((x + 14 - i)),$((y + 60 - i * 5))"
    lx2=$((x + (14 - i) / 2)); ly2=$((y - 50 + i))
    glow+=" circle $lx2,$ly2 $((lx2 + 36 - i * 2)),$ly2"
    core+=" circle $lx2,$ly2 $((lx2 + 8 - i / 2)),$ly2"
  done
  "$CONVERT" -size "${W}x${H}" xc:none -fill '#ffb257' -draw "$glow" -channel A -evaluate multiply 0.6 \
    +channel -blur 0x18 -fill '#fff4d0' -draw "$core" "$tmp/lanterns.png"
  local boat1="path 'M $((W * 50 / 100)),$((hz + 40)) L $((W * 62 / 100)),$((hz + 40)) \
L $((W * 60 / 100)),$((hz + 64)) L $((W * 52 / 100)),$((hz + 64)) Z'"
  local mast1="line $((W * 555 / 1000)),$((hz + 40)) $((W * 555 / 1000)),$((hz - 150))"
  local sail1="polygon $((W * 557 / 1000)),$((hz - 140)) $((W * 557 / 1000)),$((hz + 30)) $((W * 605 / 1000)),$((hz + 30))"
  local boat2="path 'M $((W * 66 / 100)),$((hz + 80)) L $((W * 73 / 100)),$((hz + 80)) \
L $((W * 715 / 1000)),$((hz + 98)) L $((W * 675 / 1000)),$((hz + 98)) Z'"
  local mast2="line $((W * 695 / 1000)),$((hz + 80)) $((W * 695 / 1000)),$((hz - 60))"

  png_painted "$out/bg/harbour_dusk.png" \
    "$tmp/sky.png" "$tmp/sea.png" -append +repage \
    "$tmp/clouds.png" -compose screen -composite "$tmp/clouds_dark.png" -compose over -composite \
    "$tmp/sun.png" -compose over -composite \
    -fill '#5b3566' -draw "$hills" -fill '#472a58' -draw "$cliff" \
    -fill '#f3e6e0' -draw "$tower" -fill '#b8434f' -draw "$stripes" -fill '#3a2348' -draw "$roof" \
    -fill '#fff3b0' -draw "$lamp" \
    "$tmp/glints.png" -compose screen -composite \
    -fill '#2b1b36' -draw "$boat1" -draw "$boat2" -stroke '#2b1b36' -strokewidth 4 -draw "$mast1" \
    -draw "$mast2" -stroke none -fill '#f1c7a0' -draw "$sail1" \
    -fill '#3a2232' -draw "$pier" -fill '#2a1825' -draw "$posts" \
    "$tmp/lanterns.png" -compose screen -composite \
    \( -size "${W}x${H}" xc:none -fill '#fff6c8' -draw "circle $lx,$((ly - 161)) $((lx + 60)),$((ly - 161))" \
       -channel A -evaluate multiply 0.55 +channel -blur 0x26 \) -compose screen -composite
}

make_rooftop_night() {
  local W=$BG_W H=$BG_H
  local hz=$((H * 64 / 100))  # the top of the city skyline
  seed=777001

  "$CONVERT" -size "${W}x$((H * 45 / 100))" gradient:'#0b1030'-'#1d2660' \
    -size "${W}x$((H - H * 45 / 100))" gradient:'#1d2660'-'#5a4a8a' -append +repage "$tmp/nsky.png"

  # A faint band of nebula and a few soft night clouds.
  local d="" i x y rx ry
  for i in $(seq 1 12); do
    rnd "$W"; x=$R; rnd $((H / 2)); y=$((H / 12 + R))
    rnd $((W / 8)); rx=$((W / 14 + R)); rnd $((H / 30)); ry=$((H / 50 + R))
    d+=" ellipse $x,$y $rx,$ry 0,360"
  done
  "$CONVERT" -size "${W}x${H}" xc:none -fill '#7d5fb8' -draw "$d" -channel A -evaluate multiply 0.3 \
    +channel -blur 0x40 "$tmp/nebula.png"

  # Stars: many small points, some larger ones with a glow.
  local small="" big="" r
  for i in $(seq 1 420); do
    rnd "$W"; x=$R; rnd $((hz + 40)); y=$R
    rnd 10; r=$((R < 7 ? 1 : 2))
    small+=" circle $x,$y $((x + r)),$y"
  done
  for i in $(seq 1 28); do
    rnd "$W"; x=$R; rnd $((hz - 80)); y=$R
    big+=" circle $x,$y $((x + 4)),$y"
  done
  "$CONVERT" -size "${W}x${H}" xc:none -fill '#fffbe8' -draw "$small" \
    \( -size "${W}x${H}" xc:none -fill '#cfe0ff' -draw "$big" -blur 0x7 \) -compose screen -composite \
    -fill '#ffffff' -draw "$big" "$tmp/stars.png"

  # A crescent moon with its halo.
  local mx=$((W * 80 / 100)) my=$((H * 17 / 100)) mr=$((H * 6 / 100))
  "$CONVERT" -size "${W}x${H}" xc:none \
    \( -size "${W}x${H}" xc:none -fill '#c9d6ff' -draw "circle $mx,$my $((mx + mr * 4)),$my" \
       -channel A -evaluate multiply 0.35 +channel -blur 0x80 \) -compose over -composite \
    \( -size "${W}x${H}" xc:none -fill '#fff6dc' -draw "circle $mx,$my $((mx + mr)),$my" \
       -fill black -draw "circle $((mx + mr * 45 / 100)),$((my - mr * 20 / 100)) $((mx + mr * 145 / 100)),$my" \
       -transparent black -blur 0x1 \) -compose over -composite "$tmp/moon.png"

  # The skyline: blocks of varying height with lit windows.
  local blocks="" windows="" bx=0 bw bh wx wy
  while ((bx < W)); do
    rnd 140; bw=$((90 + R)); rnd 220; bh=$((60 + R))
    blocks+=" rectangle $bx,$((hz - bh)) $((bx + bw)),$H"
    for ((wy = hz - bh + 18; wy < H; wy += 34)); do
      for ((wx = bx + 14; wx < bx + bw - 20; wx += 28)); do
        rnd 10
        ((R < 3)) && windows+=" rectangle $wx,$wy $((wx + 12)),$((wy + 16))"
      done
    done
    bx=$((bx + bw + 6))
  done
  "$CONVERT" -size "${W}x${H}" xc:none -fill '#161a3c' -draw "$blocks" -fill '#ffd88a' -draw "$windows" \
    \( -size "${W}x${H}" xc:none -fill '#ffbe6a' -draw "$windows" -blur 0x6 \) -compose screen -composite \
    "$tmp/city.png"

  # The roof: a parapet, a water tank, an antenna mast, and a string of lights across the view.
  local floor="polygon 0,$((H * 80 / 100)) $W,$((H * 77 / 100)) $W,$H 0,$H"
  local ledge="polygon 0,$((H * 78 / 100)) $W,$((H * 75 / 100)) $W,$((H * 77 / 100)) 0,$((H * 80 / 100))"
  local rails="" rx2
  for ((rx2 = 20; rx2 < W; rx2 += 80)); do
    rails+=" line $rx2,$((H * 78 / 100 - 90 - rx2 * 30 / W)) $rx2,$((H * 79 / 100 - rx2 * 30 / W))"
  done
  local rail_top="line 0,$((H * 78 / 100 - 90)) $W,$((H * 75 / 100 - 90))"
  local tank="rectangle $((W * 6 / 100)),$((H * 48 / 100)) $((W * 15 / 100)),$((H * 70 / 100))"
  local tank_roof="polygon $((W * 55 / 1000)),$((H * 48 / 100)) $((W * 105 / 1000)),$((H * 42 / 100)) $((W * 155 / 1000)),$((H * 48 / 100))"
  local legs="rectangle $((W * 7 / 100)),$((H * 70 / 100)) $((W * 75 / 1000)),$((H * 79 / 100)) \
rectangle $((W * 14 / 100)),$((H * 70 / 100)) $((W * 145 / 1000)),$((H * 79 / 100))"
  local mast="line $((W * 92 / 100)),$((H * 76 / 100)) $((W * 92 / 100)),$((H * 30 / 100)) \
line $((W * 90 / 100)),$((H * 40 / 100)) $((W * 94 / 100)),$((H * 40 / 100)) \
line $((W * 905 / 1000)),$((H * 50 / 100)) $((W * 935 / 1000)),$((H * 50 / 100))"
  # The string of lights hangs on a quadratic curve; the wire passes through its points.
  local wire="stroke-linecap round" bulbs="" bglow="" t xq yq px=0 py=0
  for i in $(seq 0 24); do
    # Points on the wire's quadratic curve, t = i / 24 (fixed point, thousandths).
    t=$((i * 1000 / 24))
    xq=$((W * t / 1000))
    yq=$(((H * 22 * (1000 - t) * (1000 - t) + 2 * H * 52 * (1000 - t) * t + H * 18 * t * t) / 100000000))
    ((i > 0)) && wire+=" line $px,$py $xq,$yq"
    px=$xq py=$yq
    ((i == 0 || i == 24)) && continue
    bulbs+=" circle $xq,$((yq + 8)) $((xq + 6)),$((yq + 8))"
    bglow+=" circle $xq,$((yq + 8)) $((xq + 26)),$((yq + 8))"
  done
  local red_light="circle $((W * 92 / 100)),$((H * 30 / 100)) $((W * 92 / 100 + 7)),$((H * 30 / 100))"

  png_painted "$out/bg/rooftop_night.png" \
    "$tmp/nsky.png" "$tmp/nebula.png" -compose screen -composite "$tmp/stars.png" -compose screen -composite \
    "$tmp/moon.png" -compose over -composite "$tmp/city.png" -compose over -composite \
    -fill '#2a2440' -draw "$floor" -fill '#3a3356' -draw "$ledge" \
    -stroke '#0e0f22' -strokewidth 5 -draw "$rails" -draw "$rail_top" -stroke none \
    -fill '#121430' -draw "$tank" -draw "$tank_roof" -draw "$legs" \
    -stroke '#121430' -strokewidth 6 -draw "$mast" -stroke '#0d0e20' -strokewidth 3 -fill none -draw "$wire" \
    -stroke none \
    \( -size "${W}x${H}" xc:none -fill '#ffcf7a' -draw "$bglow" -channel A -evaluate multiply 0.6 +channel \
       -blur 0x12 \) -compose screen -composite \
    -fill '#fff2c4' -draw "$bulbs" -fill '#ff5a5a' -draw "$red_light" \
    \( -size "${W}x${H}" xc:none -fill '#ffcf7a' -draw "ellipse $((W / 2)),$((H * 88 / 100)) $((W * 40 / 100)),$((H * 6 / 100)) 0,360" \
       -channel A -evaluate multiply 0.16 +channel -blur 0x40 \) -compose screen -composite
}

# --- figures --------------------------------------------------------------------------------------
# A body layer is 400 x 840 pixels with the head's centre at (200, 150); a face layer is 240 x 300 with
# the same point at (120, 150), so the figure files place the face 2.7 units above the body's centre.

# Soft shading over a sprite: darker towards the bottom and the right, kept inside the sprite's shape.
shade() {
  local file=$1 w h
  w=$("$CONVERT" "$file" -format %w info:)
  h=$("$CONVERT" "$file" -format %h info:)
  png "$file" "$file" \
    \( -size "${h}x${w}" gradient:'#ffffff00'-'#2a1a3a40' -rotate -90 \) -compose atop -composite \
    \( -size "${w}x${h}" gradient:'#ffffff00'-'#2a1a3a2c' \) -compose atop -composite
}

# face NAME EXPRESSION: the head, hair, eyes, brows, mouth and blush of one expression.
face() {
  local who=$1 expr=$2
  local skin skin_shade hair hair_hi line iris lip
  local -a base=()
  if [[ $who == maren ]]; then
    skin='#ffe1cf' skin_shade='#e9b9a3' hair='#b4532e' hair_hi='#e28454' line='#4a2418' iris='#3f8f6b' lip='#c8525a'
    base=(-fill "$hair" -draw "ellipse 120,122 98,104 0,360"
      -fill "$skin" -draw "path 'M 50,140 Q 50,250 120,262 Q 190,250 190,140 Q 190,70 120,70 Q 50,70 50,140 Z'"
      -fill "$hair" -draw "path 'M 26,170 Q 26,38 120,28 Q 214,38 214,170 Q 204,118 180,96 Q 168,136 132,118 Q 120,98 104,124 Q 80,142 62,104 Q 44,132 26,170 Z'"
      -draw "path 'M 26,150 Q 18,232 38,296 L 62,296 Q 50,222 58,148 Z'"
      -draw "path 'M 214,150 Q 222,232 202,296 L 178,296 Q 190,222 182,148 Z'"
      -fill none -stroke "$hair_hi" -strokewidth 6 -draw "$(qcurve 66 64 120 40 174 64)" -stroke none
      -fill '#f6c75a' -draw "circle 192,92 192,80" -fill '#fff0b8' -draw "circle 192,92 192,87")
  else
    skin='#f4d2b8' skin_shade='#d9a98d' hair='#2c3042' hair_hi='#56607e' line='#1f2230' iris='#5b7fa8' lip='#b0605a'
    base=(-fill "$hair" -draw "ellipse 120,116 92,86 0,360"
      -fill "$skin" -draw "ellipse 50,178 11,17 0,360" -draw "ellipse 190,178 11,17 0,360"
      -draw "path 'M 54,140 Q 56,238 120,264 Q 184,238 186,140 Q 186,72 120,72 Q 54,72 54,140 Z'"
      -fill "$hair" -draw "path 'M 38,160 Q 34,48 120,36 Q 206,48 202,160 L 190,116 L 176,132 L 162,98 L 140,126 L 124,94 L 104,128 L 84,100 L 72,134 L 54,112 Z'"
      -fill none -stroke "$hair_hi" -strokewidth 5 -draw "$(qcurve 74 62 120 44 168 64)" -stroke none)
  fi
  local nose=(-fill none -stroke "$skin_shade" -strokewidth 3 -draw "$(qcurve 121 194 115 206 123 209)" -stroke none)

  # Eyes: open (with a lid line), closed in a smile, narrowed, or looking down.
  local -a eyes=()
  local ex
  for ex in 88 152; do
    case $expr in
      smile)
        eyes+=(-fill none -stroke "$line" -strokewidth 5 -draw "$(qcurve $((ex - 14)) 177 $ex 160 $((ex + 14)) 177)" -stroke none) ;;
      shy)
        eyes+=(-fill white -draw "ellipse $ex,178 13,8 0,360" -fill "$iris" -draw "ellipse $ex,181 8,7 0,360"
          -fill "$line" -draw "circle $ex,182 $((ex + 3)),182"
          -fill none -stroke "$line" -strokewidth 4 -draw "$(qcurve $((ex - 15)) 175 $ex 170 $((ex + 15)) 175)" -stroke none) ;;
      *)
        eyes+=(-fill white -draw "ellipse $ex,173 14,11 0,360" -fill "$iris" -draw "ellipse $ex,174 9,11 0,360"
          -fill "$line" -draw "circle $ex,175 $((ex + 4)),175" -fill white -draw "circle $((ex - 3)),170 $((ex - 1)),170"
          -fill none -stroke "$line" -strokewidth 4 -draw "$(qcurve $((ex - 16)) 169 $ex 157 $((ex + 16)) 167)" -stroke none) ;;
    esac
  done
  if [[ $expr == angry ]]; then
    # Lids pressed down towards the nose.
    eyes+=(-fill "$skin" -draw "polygon 70,150 106,150 106,172 70,163" -draw "polygon 134,150 170,150 170,163 134,172"
      -fill none -stroke "$line" -strokewidth 4 -draw "line 72,163 104,171" -draw "line 136,171 168,163" -stroke none)
  fi

  local brow_width=4
  [[ $who == ilias ]] && brow_width=6
  local -a brows=(-fill none -stroke "$line" -strokewidth "$brow_width")
  case $expr in
    angry) brows+=(-draw "line 70,140 104,154" -draw "line 136,154 170,140") ;;
    shy) brows+=(-draw "$(qcurve 72 152 90 146 104 142)" -draw "$(qcurve 136 142 150 146 168 152)") ;;
    smile) brows+=(-draw "$(qcurve 72 146 88 134 104 142)" -draw "$(qcurve 136 142 152 134 168 146)") ;;
    *) brows+=(-draw "$(qcurve 72 148 88 140 104 146)" -draw "$(qcurve 136 146 152 140 168 148)") ;;
  esac
  brows+=(-stroke none)

  local -a mouth=()
  case $expr in
    smile) mouth=(-fill '#8a2f3a' -draw "path 'M 102,222 Q 120,248 138,222 Q 120,228 102,222 Z'"
      -fill '#e77a82' -draw "ellipse 120,236 9,4 0,360") ;;
    angry) mouth=(-fill none -stroke "$lip" -strokewidth 4 -draw "$(qcurve 106 236 120 224 134 236)" -stroke none) ;;
    shy) mouth=(-fill none -stroke "$lip" -strokewidth 3 -draw "$(qcurve 110 231 115 226 120 231) $(qcurve 120 231 125 236 130 231)" -stroke none) ;;
    *) mouth=(-fill none -stroke "$lip" -strokewidth 4 -draw "$(qcurve 107 226 120 235 133 226)" -stroke none) ;;
  esac

  local blush_alpha=0
  case $expr in smile) blush_alpha=0.35 ;; shy) blush_alpha=0.8 ;; esac
  local -a blush=()
  if [[ $blush_alpha != 0 ]]; then
    blush=(\( -size 240x300 xc:none -fill '#ff7f96' -draw "ellipse 76,206 18,9 0,360" -draw "ellipse 164,206 18,9 0,360"
      -channel A -evaluate multiply "$blush_alpha" +channel -blur 0x4 \) -compose over -composite)
    if [[ $expr == shy ]]; then
      blush+=(-fill none -stroke '#e0607a' -strokewidth 2 -draw "line 66,208 72,200" -draw "line 76,208 82,200"
        -draw "line 158,208 164,200" -draw "line 168,208 174,200" -stroke none)
    fi
  fi

  local -a glasses=()
  if [[ $who == ilias ]]; then
    glasses=(-fill '#ffffff22' -stroke '#3b3f52' -strokewidth 3 -draw "roundrectangle 64,156 112,192 10,10"
      -draw "roundrectangle 128,156 176,192 10,10" -fill none -draw "$(qcurve 112 170 120 164 128 170)"
      -draw "line 64,168 52,164" -draw "line 176,168 188,164" -stroke none)
  fi

  png "$out/$who/face_$expr.png" -size 240x300 xc:none "${base[@]}" "${nose[@]}" "${eyes[@]}" "${brows[@]}" \
    "${mouth[@]}" "${blush[@]}" "${glasses[@]}"
}

# body NAME OUTFIT: hair behind the head, neck, clothes, arms and hands.
body() {
  local who=$1 outfit=$2 skin hair
  local -a draw=()
  if [[ $who == maren ]]; then
    skin='#ffe1cf' hair='#b4532e'
    draw=(-fill "$hair" -draw "path 'M 106,84 Q 62,260 92,452 Q 200,486 308,452 Q 338,260 294,84 Z'"
      -fill "$skin" -draw "rectangle 180,200 220,304" -fill '#e9b9a3' -draw "polygon 180,236 220,236 220,252 200,262 180,252")
    local torso="path 'M 118,300 Q 200,286 282,300 Q 330,312 338,360 L 346,840 L 54,840 L 62,360 Q 70,312 118,300 Z'"
    local arml="path 'M 64,350 Q 36,480 48,640 L 94,646 Q 92,500 106,384 Z'"
    local armr="path 'M 336,350 Q 364,480 352,640 L 306,646 Q 308,500 294,384 Z'"
    if [[ $outfit == coat ]]; then
      draw+=(-fill '#2f3e63' -stroke '#1b2340' -strokewidth 3 -draw "$torso"
        -fill '#283657' -draw "$arml" -draw "$armr" -stroke none
        -fill '#22304f' -draw "polygon 164,302 200,430 140,360" -draw "polygon 236,302 200,430 260,360"
        -fill '#d9a441' -draw "circle 172,480 179,480" -draw "circle 228,480 235,480"
        -draw "circle 172,570 179,570" -draw "circle 228,570 235,570" -draw "circle 172,660 179,660" -draw "circle 228,660 235,660"
        -fill '#c8443c' -draw "path 'M 158,290 Q 200,322 242,290 L 248,316 Q 200,350 152,316 Z'"
        -draw "polygon 218,324 252,330 266,476 234,482"
        -stroke '#f0d6c0' -strokewidth 2 -draw "line 238,482 236,496" -draw "line 248,480 247,494" -draw "line 258,478 258,492" -stroke none
        -fill '#1b2340' -draw "rectangle 60,636 96,650" -draw "rectangle 304,636 340,650")
    else
      draw+=(-fill '#f28b7a' -stroke '#b85a55' -strokewidth 3 -draw "$torso" -stroke none
        -fill "$skin" -draw "path 'M 70,380 Q 40,500 50,640 L 92,646 Q 92,520 104,410 Z'"
        -draw "path 'M 330,380 Q 360,500 350,640 L 308,646 Q 308,520 296,410 Z'"
        -fill '#f6a393' -stroke '#b85a55' -strokewidth 3 -draw "ellipse 86,360 34,44 0,360" -draw "ellipse 314,360 34,44 0,360" -stroke none
        -fill "$skin" -draw "path 'M 166,300 Q 200,350 234,300 Z'"
        -fill '#fff3e8' -draw "circle 120,430 130,430" -draw "circle 260,410 270,410" -draw "circle 150,620 162,620"
        -draw "circle 250,700 260,700" -draw "circle 110,760 120,760" -draw "circle 290,560 298,560" -draw "circle 200,800 210,800"
        -fill '#ffd36a' -draw "circle 120,430 124,430" -draw "circle 260,410 264,410" -draw "circle 150,620 155,620"
        -draw "circle 250,700 254,700" -draw "circle 110,760 114,760" -draw "circle 290,560 293,560" -draw "circle 200,800 204,800"
        -fill '#f7d36a' -stroke '#c79a3a' -strokewidth 2 -draw "polygon 62,478 338,478 340,530 60,530"
        -draw "ellipse 200,504 26,22 0,360" -draw "polygon 190,520 170,600 196,590" -draw "polygon 210,520 232,600 206,590" -stroke none
        -fill '#8fd3c7' -draw "rectangle 50,610 92,618" -draw "rectangle 308,610 350,618")
    fi
    draw+=(-fill "$skin" -draw "ellipse 72,664 21,27 0,360" -draw "ellipse 328,664 21,27 0,360")
  else
    skin='#f4d2b8' hair='#2c3042'
    draw=(-fill "$skin" -draw "rectangle 178,204 222,304" -fill '#d9a98d' -draw "polygon 178,240 222,240 222,256 200,266 178,256")
    local torso="path 'M 106,298 Q 200,284 294,298 Q 346,312 354,372 L 358,840 L 42,840 L 46,372 Q 54,312 106,298 Z'"
    local arml="path 'M 50,354 Q 24,490 36,650 L 86,656 Q 86,510 100,388 Z'"
    local armr="path 'M 350,354 Q 376,490 364,650 L 314,656 Q 314,510 300,388 Z'"
    if [[ $outfit == sweater ]]; then
      draw+=(-fill '#d7a64a' -stroke '#9c7430' -strokewidth 3 -draw "$torso" -fill '#c9973f' -draw "$arml" -draw "$armr" -stroke none
        -fill '#b98a36' -draw "path 'M 150,296 Q 200,330 250,296 L 256,318 Q 200,356 144,318 Z'"
        -fill none -stroke '#e8c16e' -strokewidth 4
        -draw "$(qcurve 150 380 160 420 150 460) $(qcurve 150 460 140 500 150 540) $(qcurve 150 540 160 580 150 620) $(qcurve 150 620 140 660 150 700) $(qcurve 150 700 160 740 150 780)"
        -draw "$(qcurve 250 380 240 420 250 460) $(qcurve 250 460 260 500 250 540) $(qcurve 250 540 240 580 250 620) $(qcurve 250 620 260 660 250 700) $(qcurve 250 700 240 740 250 780)"
        -stroke '#b98a36' -strokewidth 3 -draw "line 200,360 200,820"
        -stroke '#3a3d4c' -strokewidth 12 -draw "$(qcurve 140 318 200 372 260 318)" -stroke none
        -fill '#3a3d4c' -draw "roundrectangle 118,300 150,346 10,10" -draw "roundrectangle 250,300 282,346 10,10"
        -fill '#7fb2e5' -draw "circle 134,323 140,323" -draw "circle 266,323 272,323"
        -fill '#b98a36' -draw "rectangle 36,628 86,656" -draw "rectangle 314,628 364,656")
    else
      draw+=(-fill '#30333f' -stroke '#1a1c24' -strokewidth 3 -draw "$torso" -fill '#2a2d38' -draw "$arml" -draw "$armr" -stroke none
        -fill '#f4f4f8' -draw "polygon 158,296 200,440 242,296"
        -fill '#4d7fd1' -draw "polygon 192,312 208,312 214,420 200,440 186,420"
        -fill '#3e4252' -draw "polygon 158,296 200,450 140,372 150,330" -draw "polygon 242,296 200,450 260,372 250,330"
        -fill '#ff9fb4' -draw "polygon 262,448 296,448 292,470 266,470"
        -fill '#9aa0b4' -draw "circle 200,520 206,520" -draw "circle 200,600 206,600"
        -fill '#f4f4f8' -draw "rectangle 38,636 86,652" -draw "rectangle 314,636 362,652")
    fi
    draw+=(-fill "$skin" -draw "ellipse 62,672 22,28 0,360" -draw "ellipse 338,672 22,28 0,360")
  fi
  png "$out/$who/body_$outfit.png" -size 400x840 xc:none "${draw[@]}"
  shade "$out/$who/body_$outfit.png"
}

make_figures() {
  local who e
  for who in maren ilias; do
    for e in idle smile angry shy; do face "$who" "$e"; done
  done
  body maren coat
  body maren festival
  body ilias sweater
  body ilias suit
  # A plain shape for figures without art (drawn tinted at 3 x 6 units).
  png "$out/silhouette.png" -size 300x600 xc:none -fill white -draw "circle 150,110 150,30" \
    -draw "path 'M 60,240 Q 150,190 240,240 L 270,600 L 30,600 Z'" -draw "rectangle 128,170 172,220"
}

# --- message icons --------------------------------------------------------------------------------

# icon NAME BACKGROUND FACE: a round portrait in a ring, 180 x 180.
icon() {
  local name=$1 bg=$2 face=$3
  png "$out/icons/$name.png" -size 180x180 xc:none -fill "$bg" -draw "circle 90,90 90,4" \
    \( "$face" -crop 200x200+20+60 +repage -resize 170x170 \) -geometry +5+14 -compose over -composite \
    \( -size 180x180 xc:black -fill white -draw "circle 90,90 90,5" \) -alpha off -compose copy_opacity -composite \
    -fill none -stroke white -strokewidth 6 -draw "circle 90,90 90,8"
}

make_icons() {
  icon maren '#ffd2bd' "$out/maren/face_smile.png"
  icon ilias '#c9ddff' "$out/ilias/face_smile.png"
  # The player: a heart on a pink disc.
  png "$out/icons/player.png" -size 180x180 xc:none -fill '#ffd6e2' -draw "circle 90,90 90,4" \
    -fill '#f0628a' -draw "path 'M 90,140 Q 38,104 40,72 Q 44,44 70,44 Q 84,44 90,62 Q 96,44 110,44 Q 136,44 140,72 Q 142,104 90,140 Z'" \
    -fill '#ffffff90' -draw "ellipse 66,70 10,7 0,360" -fill none -stroke white -strokewidth 6 -draw "circle 90,90 90,8"
}

# --- dialogue frames and widgets ------------------------------------------------------------------

make_ui() {
  # The speech box (1800 x 300): cream, with a rose border and two small hearts in the upper corner (the
  # tap mark sits by the lower one).
  png "$out/ui/chat_box.png" -size 1800x300 xc:none \
    -fill '#fffaf4f4' -stroke '#e7a6c0' -strokewidth 6 -draw "roundrectangle 4,4 1795,295 40,40" \
    -fill none -stroke '#f5d5e2' -strokewidth 3 -draw "roundrectangle 20,20 1779,279 30,30" -stroke none \
    -fill '#f09ab8' -draw "path 'M 1740,80 Q 1716,64 1717,50 Q 1719,38 1730,38 Q 1737,38 1740,46 Q 1743,38 1750,38 Q 1761,38 1763,50 Q 1764,64 1740,80 Z'" \
    -fill '#f7c3d5' -draw "path 'M 1700,66 Q 1686,56 1687,48 Q 1688,41 1694,41 Q 1698,41 1700,46 Q 1702,41 1706,41 Q 1712,41 1713,48 Q 1714,56 1700,66 Z'"
  # The narration box: parchment with corner diamonds.
  png "$out/ui/aside_box.png" -size 1800x300 xc:none \
    -fill '#f6efe2e0' -stroke '#bfa98c' -strokewidth 4 -draw "roundrectangle 4,4 1795,295 18,18" \
    -fill none -stroke '#d9c8ae' -strokewidth 2 -draw "rectangle 24,24 1775,275" -stroke none \
    -fill '#bfa98c' -draw "polygon 24,12 36,24 24,36 12,24" -draw "polygon 1775,12 1787,24 1775,36 1763,24" \
    -draw "polygon 24,264 36,276 24,288 12,276" -draw "polygon 1775,264 1787,276 1775,288 1763,276"
  # The name plate (tinted by the speaker's colour): white with a soft top light and a darker rim.
  png "$out/ui/name_plate.png" -size 460x90 xc:none \
    -fill white -stroke '#d8d8d8' -strokewidth 4 -draw "roundrectangle 3,3 456,86 42,42" -stroke none \
    -fill '#ffffff' -draw "roundrectangle 20,10 440,40 16,16" \
    \( -size 460x90 gradient:'#ffffff00'-'#00000026' \) -compose atop -composite
  # The message bubble and its shadow (both tinted in the scene).
  png "$out/ui/bubble.png" -size 888x200 xc:none -fill white -draw "roundrectangle 2,2 885,197 56,56" \
    -fill none -stroke '#e6e6e6' -strokewidth 3 -draw "roundrectangle 6,6 881,193 52,52"
  png "$out/ui/bubble_shadow.png" -size 888x200 xc:none -fill white -draw "roundrectangle 10,10 877,189 52,52" -blur 0x5
  # The auto button (tinted light or dim by its state): a pill with a play mark and "AUTO".
  png "$out/ui/auto_button.png" -size 140x80 xc:none \
    -fill '#fff6faee' -stroke '#e7a6c0' -strokewidth 4 -draw "roundrectangle 3,3 136,76 36,36" -stroke none \
    -fill '#c45a86' -draw "polygon 22,28 22,52 40,40" \
    -font "$FONT" -pointsize 26 -fill '#5a3a58' -annotate +46+50 'AUTO'
  # The tap mark: a small pink heart with a white rim.
  png "$out/ui/tap_mark.png" -size 60x60 xc:none \
    -fill '#f0628a' -stroke white -strokewidth 4 \
    -draw "path 'M 30,52 Q 6,36 7,22 Q 9,9 21,9 Q 27,9 30,17 Q 33,9 39,9 Q 51,9 53,22 Q 54,36 30,52 Z'"
}

# --- the choice box and the gallery's thumbnails ----------------------------------------------------

make_choices() {
  # An option's text plate (680 x 110): the speech box's cream and rose rim, a heart at each end.
  local heart="path 'M 0,14 Q -16,3 -15,-6 Q -14,-14 -7,-14 Q -2,-14 0,-8 Q 2,-14 7,-14 Q 14,-14 15,-6 Q 16,3 0,14 Z'"
  png "$out/ui/choice_plate.png" -size 680x110 xc:none \
    -fill '#fffaf4f4' -stroke '#e7a6c0' -strokewidth 5 -draw "roundrectangle 3,3 676,106 50,50" \
    -fill none -stroke '#f5d5e2' -strokewidth 2 -draw "roundrectangle 14,14 665,95 40,40" -stroke none \
    -fill '#f09ab8' -draw "translate 44,57 $heart" -draw "translate 636,57 $heart"
  # The frame of a picture option (640 x 330): a rose rim around a dark inset the picture fills.
  png "$out/ui/choice_frame.png" -size 640x330 xc:none \
    -fill '#2a1a3a' -stroke '#e7a6c0' -strokewidth 6 -draw "roundrectangle 4,4 635,325 26,26" \
    -fill none -stroke '#fbe3ec' -strokewidth 2 -draw "roundrectangle 16,16 623,313 18,18"
  # The countdown ring (80 x 80): rose to white, swept round by its fill.
  png "$out/ui/choice_timer.png" \
    \( -size 80x80 radial-gradient:'#ffffff'-'#e0608f' \) \
    \( -size 80x80 xc:black -fill white -draw "circle 40,40 40,3" -fill black -draw "circle 40,40 40,17" \) \
    -alpha off -compose copy_opacity -composite
  # The gallery's thumbnails of the demo's one CG, the lanterns over the roof, sharp and blurred.
  png "$out/cg/cg_lanterns_thumb.png" "$out/bg/rooftop_night.png" -resize 320x180 -colors 256
  png "$out/cg/cg_lanterns_thumb_blur.png" "$out/bg/rooftop_night.png" -resize 320x180 -blur 0x8 -colors 256
}

# --- popups, notices and the loading overlay (content/ui, shared by every story) -------------------
# In the dialogue box's colours: cream panels with a rose rim, rose and lilac buttons. Sizes are the
# canvas sizes the overlay draws them at; the loading pictures are drawn at half size and scaled up.

make_overlay() {
  local heart="path 'M 0,14 Q -16,3 -15,-6 Q -14,-14 -7,-14 Q -2,-14 0,-8 Q 2,-14 7,-14 Q 14,-14 15,-6 Q 16,3 0,14 Z'"
  # The popup panel (1000 x 540): the speech box's cream and rim, a band under the title and two hearts.
  png "$shared/popup_panel.png" -size 1000x540 xc:none \
    -fill '#fffaf4f8' -stroke '#e7a6c0' -strokewidth 6 -draw "roundrectangle 4,4 995,535 44,44" \
    -fill none -stroke '#f5d5e2' -strokewidth 3 -draw "roundrectangle 20,20 979,519 32,32" -stroke none \
    -fill '#fbe3ec' -draw "roundrectangle 60,36 939,118 30,30" \
    -fill '#f09ab8' -draw "translate 96,77 $heart" -draw "translate 904,77 $heart"
  # Buttons (360 x 100): a rose pill for the answer that goes on, a lilac one for the one that holds back.
  local fill rim light name
  for name in popup_button popup_button_quiet; do
    if [[ $name == popup_button ]]; then fill='#e77fa6' rim='#c45a86' light='#f3aecb'; else fill='#b9a7cc' rim='#8f7ca3' light='#d6cae3'; fi
    png "$shared/$name.png" -size 360x100 xc:none \
      -fill "$fill" -stroke "$rim" -strokewidth 4 -draw "roundrectangle 3,3 356,96 46,46" -stroke none \
      -fill "$light" -draw "roundrectangle 24,12 336,40 14,14" \
      \( -size 360x100 gradient:'#ffffff00'-'#2a1a3a30' \) -compose atop -composite
  done
  # The text field (800 x 100): white with the rose rim and a soft inner shadow at the top.
  png "$shared/popup_field.png" -size 800x100 xc:none \
    -fill white -stroke '#e7a6c0' -strokewidth 4 -draw "roundrectangle 3,3 796,96 26,26" -stroke none \
    \( -size 800x100 gradient:'#5a3a5818'-'#ffffff00' \) -compose atop -composite
  # The notice bar (1400 x 264): only its lower 169 pixels come into view, so its top runs off the picture.
  png "$shared/notice_bar.png" -size 1400x264 xc:none \
    -fill '#fffaf4f4' -stroke '#e7a6c0' -strokewidth 6 -draw "roundrectangle 4,-60 1395,258 40,40" \
    -fill none -stroke '#f5d5e2' -strokewidth 3 -draw "roundrectangle 18,-60 1381,244 30,30" -stroke none
  # The notice icon (100 x 100): a white heart on a rose disc.
  png "$shared/notice_icon.png" -size 100x100 xc:none \
    -fill '#e77fa6' -stroke white -strokewidth 5 -draw "circle 50,50 50,5" -stroke none \
    -fill white -draw "translate 50,52 scale 1.9,1.9 $heart"
  # The busy icon (120 x 120): a ring from rose to white; the overlay sweeps it round by its fill.
  png "$shared/loading_icon.png" \
    \( -size 120x120 radial-gradient:'#ffffff'-'#f07aa5' \) \
    \( -size 120x120 xc:black -fill white -draw "circle 60,60 60,6" -fill black -draw "circle 60,60 60,26" \) \
    -alpha off -compose copy_opacity -composite
  # The progress bar: a dark pill with a light rim, and its rose fill.
  png "$shared/loading_bar_frame.png" -size 1200x56 xc:none \
    -fill '#2a1a3acc' -stroke '#fbe3ec' -strokewidth 3 -draw "roundrectangle 2,2 1197,53 26,26"
  png "$shared/loading_bar_fill.png" \
    \( -size 40x1184 gradient:'#f3aecb'-'#e0608f' -rotate -90 \) \
    \( -size 1184x40 xc:black -fill white -draw "roundrectangle 0,0 1183,39 20,20" \) \
    -alpha off -compose copy_opacity -composite \
    -fill '#ffffff50' -draw "roundrectangle 12,5 1171,14 5,5"
  # Two loading pictures (960 x 540): lanterns rising into a dusk sky, and hearts drifting on rose.
  seed=5150
  local i x y r d="" g=""
  for i in $(seq 1 26); do
    rnd 960; x=$R; rnd 520; y=$((10 + R)); rnd 14; r=$((6 + R * (540 - y) / 540))
    d+=" roundrectangle $((x - r)),$((y - r * 13 / 10)) $((x + r)),$((y + r * 13 / 10)) $((r / 2)),$((r / 2))"
    g+=" circle $x,$y $((x + r * 3)),$y"
  done
  "$CONVERT" -size 960x540 gradient:'#1c1838'-'#c9637e' "$tmp/lantern_sky.png"
  png "$shared/loading_lanterns.png" "$tmp/lantern_sky.png" \
    \( -size 960x540 xc:none -fill '#ffb257' -draw "$g" -channel A -evaluate multiply 0.5 +channel -blur 0x10 \) \
    -compose screen -composite -fill '#ffd98a' -draw "$d"
  local -a hearts=()
  local scale
  for i in $(seq 1 18); do
    rnd 960; x=$R; rnd 540; y=$R; rnd 10; scale="1.$R"
    hearts+=(-draw "translate $x,$y scale $scale,$scale $heart")
  done
  "$CONVERT" -size 960x540 gradient:'#f7c3d5'-'#ffe7cf' "$tmp/heart_sky.png"
  png "$shared/loading_hearts.png" "$tmp/heart_sky.png" \
    \( -size 960x540 xc:none -fill '#f09ab8a0' "${hearts[@]}" -blur 0x2 \) -compose over -composite
}

# --- the menu's main screen (content/ui): its backdrop, title bar, panel, hint cards and side buttons --

make_menu_screen() {
  local heart="path 'M 0,14 Q -16,3 -15,-6 Q -14,-14 -7,-14 Q -2,-14 0,-8 Q 2,-14 7,-14 Q 14,-14 15,-6 Q 16,3 0,14 Z'"
  # The backdrop (1920 x 1080): the harbour's dusk sky with drifting lantern lights and a darker sea band
  # under the carousel.
  seed=7321
  local i x y r glow="" dots=""
  for i in $(seq 1 34); do
    rnd 1920; x=$R; rnd 760; y=$((40 + R)); rnd 10; r=$((4 + R))
    glow+=" circle $x,$y $((x + r * 4)),$y"
    dots+=" circle $x,$y $((x + r)),$y"
  done
  "$CONVERT" -size 1920x1080 gradient:'#231a42'-'#d9778f' "$tmp/menu_sky.png"
  png "$shared/menu_background.png" "$tmp/menu_sky.png" \
    \( -size 1920x1080 xc:none -fill '#ffb25780' -draw "$glow" -blur 0x14 \) -compose screen -composite \
    -fill '#ffe3b0d0' -draw "$dots" \
    \( -size 1920x300 gradient:'#2a1a3a00'-'#1a1030e0' \) -gravity south -compose over -composite
  # The title bar (960 x 120): a rose ribbon with a light rim and a heart at each end.
  png "$shared/menu_title.png" -size 960x120 xc:none \
    -fill '#e77fa6' -stroke '#fbe3ec' -strokewidth 5 -draw "roundrectangle 4,4 955,115 56,56" -stroke none \
    -fill '#f3aecb' -draw "roundrectangle 40,14 920,42 14,14" \
    -fill white -draw "translate 70,60 $heart" -draw "translate 890,60 $heart"
  # The bottom panel (1920 x 200): a dark glass strip with a rose line along its top.
  png "$shared/menu_panel.png" -size 1920x200 xc:none \
    \( -size 1920x200 gradient:'#2a1a3ab0'-'#140c22f0' \) -compose over -composite \
    -fill '#f09ab8' -draw "rectangle 0,0 1919,5"
  # The hint card (640 x 170): the popups' cream with the rose rim.
  png "$shared/menu_hint.png" -size 640x170 xc:none \
    -fill '#fffaf4f0' -stroke '#e7a6c0' -strokewidth 5 -draw "roundrectangle 3,3 636,166 36,36" -stroke none \
    -fill '#f09ab8' -draw "translate 40,85 $heart"
  # The side buttons (150 x 110): a rose disc with an arrow back, and a lilac one with a cog.
  png "$shared/menu_back.png" -size 150x110 xc:none \
    -fill '#e77fa6' -stroke white -strokewidth 5 -draw "circle 75,55 75,8" -stroke none \
    -fill white -draw "polygon 48,55 82,30 82,46 104,46 104,64 82,64 82,80"
  local teeth="" a
  for a in 0 45 90 135 180 225 270 315; do
    teeth+=" rotate $a rectangle -7,-33 7,-20 rotate -$a"
  done
  png "$shared/menu_settings.png" -size 150x110 xc:none \
    -fill '#b9a7cc' -stroke white -strokewidth 5 -draw "circle 75,55 75,8" -stroke none \
    -fill white -draw "translate 75,55 $teeth circle 0,0 0,-24" -fill '#b9a7cc' -draw "circle 75,55 75,45"
}

# --- screen effects -------------------------------------------------------------------------------

make_fx() {
  # The intro effect's light (drawn 12 x 10.8 units behind a character being introduced): a warm glow
  # with twelve soft rays, both fading out towards the edges. Drawn at a quarter size, as it is all blur;
  # the stage scales it up.
  local rays
  rays=$(awk 'BEGIN { for (i = 0; i < 12; i++) { a = i * 3.14159265 / 6 + 0.12; w = 0.06
    printf "polygon 150,135 %d,%d %d,%d ", 150 + 210 * cos(a - w), 135 + 210 * sin(a - w),
      150 + 210 * cos(a + w), 135 + 210 * sin(a + w) } }')
  "$CONVERT" -size 300x270 radial-gradient:white-black -evaluate pow 1.7 -evaluate multiply 0.6 "$tmp/glow_a.png"
  "$CONVERT" -size 300x270 xc:black -fill white -draw "$rays" -blur 0x5 \
    \( -size 300x270 radial-gradient:white-black \) -compose multiply -composite -evaluate multiply 0.45 \
    "$tmp/rays_a.png"
  "$CONVERT" "$tmp/glow_a.png" "$tmp/rays_a.png" -compose plus -composite "$tmp/fx_a.png"
  png "$out/fx/intro_glow.png" -size 300x270 radial-gradient:'#fff6e2'-'#ffbcd6' "$tmp/fx_a.png" -alpha off \
    -compose copy-opacity -composite
}

# --- music and effects ----------------------------------------------------------------------------
# Mono 22.05 kHz; music as Ogg Vorbis at a low quality, effects as 16-bit WAV. -R makes SoX repeatable.

RATE=22050

# chord FILE SECONDS NOTE...: a soft pad of sine and triangle voices, slowly swelling.
chord() {
  local file=$1 secs=$2
  shift 2
  local -a voices=()
  local n
  for n in "$@"; do voices+=(sine "$n" triangle "$n"); done
  "$SOX" -R -r "$RATE" -c $(($# * 2)) -n -c 1 -b 16 "$file" synth "$secs" "${voices[@]}" \
    remix - tremolo 4.5 12 fade q 0.35 "$secs" 0.5 gain -n -9
}

# melody FILE NOTE:SECONDS...: plucked notes one after the other ("r" is a rest).
melody() {
  local file=$1
  shift
  local -a parts=()
  local i=0 part note secs
  for part in "$@"; do
    note=${part%%:*} secs=${part##*:}
    if [[ $note == r ]]; then
      "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/m$i.wav" trim 0 "$secs"
    else
      "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/m$i.wav" synth "$secs" pluck "$note" fade 0 "$secs" 0.15 gain -n -14
    fi
    parts+=("$tmp/m$i.wav")
    i=$((i + 1))
  done
  "$SOX" -R "${parts[@]}" "$file"
}

# loop OUT PAD MELODY SECONDS: pad and melody (both of the loop's length) mixed, with room.
loop() {
  local target=$1 pad=$2 tune=$3 secs=$4
  "$SOX" -R -m "$pad" "$tune" -r "$RATE" -c 1 "$tmp/mix.wav" lowpass 3200 reverb 45 50 80 gain -n -3 fade t 0.05 "$secs" 0.3
  "$SOX" -R "$tmp/mix.wav" -C 0 "$target"
}

# song OUT SECONDS "CHORD" "CHORD" "CHORD" "CHORD" NOTE:SECONDS...: four chords of SECONDS each (each a
# list of notes) under a melody of the same length, as one loop.
song() {
  local target=$1 secs=$2 i
  shift 2
  local -a pads=()
  for i in 1 2 3 4; do
    # shellcheck disable=SC2086 # a chord is a list of notes
    chord "$tmp/pad$i.wav" "$secs" $1
    pads+=("$tmp/pad$i.wav")
    shift
  done
  "$SOX" -R "${pads[@]}" "$tmp/pad.wav"
  melody "$tmp/tune.wav" "$@"
  loop "$target" "$tmp/pad.wav" "$tmp/tune.wav" "$(awk "BEGIN { print $secs * 4 }")"
}

make_music() {
  # Harbour at dusk, 10 s: F, Am, B flat, C, warm and unhurried.
  song "$out/music/harbour_loop.ogg" 2.5 "F3 A3 C4 F4" "E3 A3 C4 E4" "D3 F3 Bb3 F4" "E3 G3 C4 G4" \
    C5:0.625 A4:0.625 F5:1.25 E5:0.625 C5:0.625 A4:1.25 D5:0.625 F5:0.625 Bb4:1.25 C5:0.625 E5:0.625 G5:1.25
  # Rooftop at night, 12 s: Dm9, B flat maj7, Gm7, A sus, hushed and starry.
  song "$out/music/rooftop_loop.ogg" 3 "D3 F3 A3 E4" "Bb2 D3 F3 A3" "G2 Bb2 D3 F3" "A2 D3 E3 A3" \
    A5:0.75 r:0.75 E5:0.75 F5:0.75 D5:1.5 r:1.5 F5:0.75 A5:0.75 G5:1.5 E5:0.75 D5:0.75 C#5:1.5
}

make_sfx() {
  # A ship's bell-like chime: two bright plucks with a long ring.
  "$SOX" -R -r 44100 -c 2 -n -r "$RATE" -c 1 -b 16 "$tmp/c1.wav" synth 1.6 pluck E6 pluck B6 remix - fade 0 1.6 1.2 gain -n -4
  "$SOX" -R -r "$RATE" -c 2 -n -c 1 -b 16 "$tmp/c2.wav" synth 1.6 sine G6 sine D7 remix - fade 0 1.6 1.5 gain -n -16
  "$SOX" -R -m "$tmp/c1.wav" "$tmp/c2.wav" -b 16 "$out/sfx/chime.wav" pad 0 0.2 reverb 40 gain -n -3 fade 0 1.8 0.6
  # A whoosh: pink noise through a band that sweeps up and back.
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$out/sfx/whoosh.wav" synth 0.7 pinknoise \
    sinc 400-2400 tremolo 1.4 90 fade q 0.25 0.7 0.35 gain -n -4
  # A tap: a short soft tick.
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$out/sfx/tap.wav" synth 0.06 sine 1400 fade 0 0.06 0.05 gain -n -8
  # A phone buzz: two short hums.
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/b1.wav" synth 0.22 square 170 vol 0.5 lowpass 900 tremolo 40 60 fade 0.01 0.22 0.03 gain -n -10
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/b0.wav" trim 0 0.12
  "$SOX" -R "$tmp/b1.wav" "$tmp/b0.wav" "$tmp/b1.wav" "$out/sfx/phone_buzz.wav"
  # A firework: a low thump with a crackling tail.
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/f1.wav" synth 1.4 brownnoise vol 0.5 lowpass 260 fade 0 1.4 1.3 gain -n -3
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/f2.wav" synth 1.4 whitenoise vol 0.3 highpass 3000 tremolo 23 100 \
    fade 0.2 1.4 1.0 gain -n -20
  "$SOX" -R -m "$tmp/f1.wav" "$tmp/f2.wav" -b 16 "$out/sfx/firework.wav" pad 0 0.2 reverb 30 fade 0 1.6 0.4
}

# --- the demo book (content/book-src and content/menu) ----------------------------------------------
# The book packed for the game server: four new places, the five CGs of the gallery with their
# thumbnails, a cover per chapter and a locked cover per book for the bookshelf, the main screen's book
# covers and banners, and the music and effects the new chapters add. Places and CGs are painted like
# the demo's backgrounds; the figures in the CGs are the demo's own layers.

# A figure as it stands on the stage: its body with a face on top (the face sits 2.7 units above the
# body's centre, so its top-left corner is at (80, 0) on the body).
figure() {
  local who=$1 outfit=$2 expr=$3 target=$4
  png "$target" "$out/$who/body_$outfit.png" "$out/$who/face_$expr.png" -geometry +80+0 -compose over -composite
}

make_ferry_deck() {
  local W=$BG_W H=$BG_H hz=$((BG_H * 56 / 100))
  seed=4404
  "$CONVERT" -size "${W}x${hz}" gradient:'#2c2358'-'#f4a977' "$tmp/fsky.png"
  "$CONVERT" -size "${W}x$((H - hz))" gradient:'#d98a6e'-'#23224a' "$tmp/fsea.png"
  # The island ahead: a hill of lit windows under the lighthouse.
  local island="polygon $((W * 30 / 100)),$hz $((W * 40 / 100)),$((hz - 70)) $((W * 50 / 100)),$((hz - 120)) \
$((W * 58 / 100)),$((hz - 150)) $((W * 66 / 100)),$((hz - 110)) $((W * 76 / 100)),$((hz - 50)) $((W * 84 / 100)),$hz"
  local lx=$((W * 58 / 100)) ly=$((hz - 150)) windows="" i x y
  for i in $(seq 1 60); do
    rnd $((W * 40 / 100)); x=$((W * 36 / 100 + R)); rnd 100; y=$((hz - 8 - R))
    windows+=" rectangle $x,$y $((x + 5)),$((y + 6))"
  done
  "$CONVERT" -size "${W}x${H}" xc:none -fill '#ffd88a' -draw "$windows" \
    \( -size "${W}x${H}" xc:none -fill '#ffb25a' -draw "$windows" -blur 0x5 \) -compose screen -composite \
    "$tmp/fwin.png"
  # Waves: short pale strokes, longer towards the bow.
  local waves="" l
  for i in $(seq 1 120); do
    rnd "$W"; x=$R; rnd $((H - hz - 10)); y=$((hz + 6 + R)); l=$((10 + (y - hz) / 6))
    waves+=" line $((x - l)),$y $((x + l)),$y"
  done
  # The deck: planks in perspective, the rail with its posts, a lifebuoy and a coil of rope.
  local deck="polygon 0,$((H * 74 / 100)) $W,$((H * 70 / 100)) $W,$H 0,$H" planks="" p
  for p in $(seq 0 9); do
    planks+=" line $((p * W / 9 - 200)),$H $((W * 35 / 100 + p * W * 4 / 90)),$((H * 72 / 100))"
  done
  local rail="line 0,$((H * 62 / 100)) $W,$((H * 58 / 100))" posts=""
  for ((x = 60; x < W; x += 220)); do
    posts+=" line $x,$((H * 62 / 100 - x * 4 / 100 * H / W)) $x,$((H * 73 / 100 - x * 4 / 100 * H / W))"
  done
  local bx=$((W * 16 / 100)) by=$((H * 63 / 100))
  png_painted "$book/shared/backgrounds/bg/ferry_deck.png" \
    "$tmp/fsky.png" "$tmp/fsea.png" -append +repage \
    \( -size "${W}x${H}" xc:none -fill '#ffe0a0' -draw "circle $((W * 22 / 100)),$((hz - 40)) $((W * 22 / 100)),$((hz - 110))" \
       -channel A -evaluate multiply 0.7 +channel -blur 0x60 \) -compose screen -composite \
    -fill '#3d2a52' -draw "$island" "$tmp/fwin.png" -compose screen -composite \
    -fill '#f3e6e0' -draw "polygon $((lx - 10)),$ly $((lx - 6)),$((ly - 70)) $((lx + 6)),$((ly - 70)) $((lx + 10)),$ly" \
    -fill '#fff3b0' -draw "rectangle $((lx - 8)),$((ly - 84)) $((lx + 8)),$((ly - 70))" \
    \( -size "${W}x${H}" xc:none -fill '#fff6c8' -draw "circle $lx,$((ly - 77)) $((lx + 40)),$((ly - 77))" -blur 0x18 \) \
    -compose screen -composite \
    \( -size "${W}x${H}" xc:none -stroke '#ffd9b0' -strokewidth 3 -draw "$waves" -blur 0x1.2 \) -compose screen -composite \
    -fill '#6b4636' -draw "$deck" -stroke '#4e3127' -strokewidth 5 -draw "$planks" \
    -stroke '#3a2420' -strokewidth 14 -draw "$rail" -strokewidth 9 -draw "$posts" -stroke none \
    -fill none -stroke '#f2eee8' -strokewidth 34 -draw "circle $bx,$by $((bx + 70)),$by" \
    -stroke '#d2474f' -strokewidth 34 -draw "arc $((bx - 70)),$((by - 70)) $((bx + 70)),$((by + 70)) 0,45" \
    -draw "arc $((bx - 70)),$((by - 70)) $((bx + 70)),$((by + 70)) 90,135" \
    -draw "arc $((bx - 70)),$((by - 70)) $((bx + 70)),$((by + 70)) 180,225" \
    -draw "arc $((bx - 70)),$((by - 70)) $((bx + 70)),$((by + 70)) 270,315" \
    -stroke '#c9a46a' -strokewidth 10 -draw "ellipse $((W * 80 / 100)),$((H * 86 / 100)) 120,40 0,360" \
    -draw "ellipse $((W * 80 / 100)),$((H * 86 / 100)) 80,26 0,360" -stroke none
}

make_pier_sunrise() {
  local W=$BG_W H=$BG_H hz=$((BG_H * 58 / 100))
  seed=9090
  "$CONVERT" -size "${W}x${hz}" gradient:'#7fb6e6'-'#ffd7a3' "$tmp/ssky.png"
  "$CONVERT" -size "${W}x$((H - hz))" gradient:'#f7c58e'-'#2f5a82' "$tmp/ssea.png"
  local sx=$((W * 26 / 100)) sy=$((hz - 30)) d="" i x y l
  for i in $(seq 1 10); do
    rnd "$W"; x=$R; rnd $((hz / 2)); y=$((H / 16 + R))
    d+=" ellipse $x,$y $((W / 14 + R / 2)),$((H / 60 + R / 30)) 0,360"
  done
  local glints=""
  for i in $(seq 1 80); do
    rnd $((H - hz - 20)); y=$((hz + 6 + R)); rnd $(((y - hz) / 2 + 50)); x=$((sx - (y - hz) / 4 - 25 + R))
    l=$((12 + (y - hz) / 12)); glints+=" line $((x - l)),$y $((x + l)),$y"
  done
  # Gulls: two short curves each.
  local gulls=""
  for i in $(seq 1 7); do
    rnd $((W / 2)); x=$((W * 45 / 100 + R)); rnd $((hz / 2)); y=$((H / 10 + R))
    gulls+=" $(qcurve $((x - 22)) $y $((x - 11)) $((y - 12)) $x $y 6) $(qcurve $x $y $((x + 11)) $((y - 12)) $((x + 22)) $y 6)"
  done
  # The pier from the left, its posts, and the Gull moored at its end: hull, cabin, mast and flag.
  local pier="polygon 0,$((H * 78 / 100)) $((W * 58 / 100)),$((hz + 70)) $((W * 58 / 100)),$((hz + 86)) 0,$((H * 86 / 100))"
  local posts="" k
  for k in 0 1 2 3 4 5 6; do
    x=$((W * (30 + k * 80) / 1000)); y=$((H * 84 / 100 - k * (H * 27 / 1000)))
    posts+=" rectangle $x,$((y - 30)) $((x + 16 - k)),$((y + 70 - k * 6))"
  done
  local hx=$((W * 62 / 100)) hy=$((hz + 60))
  local hull="path 'M $hx,$hy L $((hx + 520)),$hy L $((hx + 470)),$((hy + 90)) L $((hx + 40)),$((hy + 90)) Z'"
  local cabin="rectangle $((hx + 120)),$((hy - 110)) $((hx + 330)),$hy"
  local cabin_windows="rectangle $((hx + 140)),$((hy - 90)) $((hx + 190)),$((hy - 50)) rectangle $((hx + 210)),$((hy - 90)) $((hx + 260)),$((hy - 50)) rectangle $((hx + 280)),$((hy - 90)) $((hx + 315)),$((hy - 50))"
  png_painted "$book/shared/backgrounds/bg/pier_sunrise.png" \
    "$tmp/ssky.png" "$tmp/ssea.png" -append +repage \
    \( -size "${W}x${H}" xc:none -fill '#ffffff' -draw "$d" -channel A -evaluate multiply 0.55 +channel -blur 0x26 \) \
    -compose screen -composite \
    \( -size "${W}x${H}" xc:none -fill '#fff0b0' -draw "circle $sx,$sy $sx,$((sy - 240))" -channel A \
       -evaluate multiply 0.6 +channel -blur 0x90 \) -compose screen -composite \
    -fill '#fff7d6' -draw "circle $sx,$sy $sx,$((sy - 70))" \
    \( -size "${W}x${H}" xc:none -stroke '#fff2c0' -strokewidth 3 -draw "$glints" -blur 0x1.5 \) -compose screen -composite \
    -fill none -stroke '#3b4a66' -strokewidth 4 -draw "$gulls" -stroke none \
    -fill '#f4f0ea' -draw "$hull" -fill '#2f5a82' -draw "rectangle $((hx + 20)),$((hy + 40)) $((hx + 500)),$((hy + 52))" \
    -fill '#e8d8c4' -draw "$cabin" -fill '#8fc3e8' -draw "$cabin_windows" \
    -stroke '#4a3a36' -strokewidth 6 -draw "line $((hx + 400)),$hy $((hx + 400)),$((hy - 260))" -stroke none \
    -fill '#e25c5c' -draw "polygon $((hx + 403)),$((hy - 258)) $((hx + 470)),$((hy - 240)) $((hx + 403)),$((hy - 222))" \
    -fill '#7a5646' -draw "$pier" -fill '#5a3d32' -draw "$posts"
}

make_radio_studio() {
  local W=$BG_W H=$BG_H
  seed=31337
  "$CONVERT" -size "${W}x${H}" gradient:'#1d2f3c'-'#0e1820' "$tmp/wall.png"
  # The window: a stormy sky with rain streaks and one bolt of lightning.
  local wx0=$((W * 30 / 100)) wy0=$((H * 8 / 100)) wx1=$((W * 70 / 100)) wy1=$((H * 50 / 100))
  local rain="" i x y
  for i in $(seq 1 260); do
    rnd $((wx1 - wx0)); x=$((wx0 + R)); rnd $((wy1 - wy0)); y=$((wy0 + R))
    rain+=" line $x,$y $((x - 8)),$((y + 30))"
  done
  local bolt="polyline $((W * 56 / 100)),$wy0 $((W * 54 / 100)),$((H * 20 / 100)) $((W * 575 / 1000)),$((H * 24 / 100)) \
$((W * 55 / 100)),$((H * 36 / 100)) $((W * 58 / 100)),$((H * 31 / 100)) $((W * 565 / 1000)),$((H * 46 / 100))"
  "$CONVERT" -size "${W}x${H}" xc:none -fill '#3b4f73' -draw "rectangle $wx0,$wy0 $wx1,$wy1" \
    \( -size "${W}x${H}" xc:none -fill '#8aa0c8' -draw "ellipse $((W * 55 / 100)),$((H * 22 / 100)) 260,90 0,360" \
       -channel A -evaluate multiply 0.6 +channel -blur 0x40 \) -compose screen -composite \
    -fill none -stroke '#f2f6ff' -strokewidth 6 -draw "$bolt" -blur 0x2 \
    -stroke '#fbfdff' -strokewidth 2 -draw "$bolt" \
    \( -size "${W}x${H}" xc:none -stroke '#b8c8e8' -strokewidth 2 -draw "$rain" -channel A -evaluate multiply 0.6 +channel \) \
    -compose over -composite "$tmp/window.png"
  # Shelves of records on the left, the desk with its console, the microphone and the ON AIR sign.
  local shelves="" records="" s r
  for s in 0 1 2; do
    y=$((H * (22 + s * 16) / 100)); shelves+=" rectangle 60,$y $((W * 24 / 100)),$((y + 12))"
    for r in $(seq 0 16); do
      rnd 3; records+=" rectangle $((80 + r * 24)),$((y - 110 + R * 8)) $((96 + r * 24)),$y"
    done
  done
  local desk="polygon 0,$((H * 70 / 100)) $W,$((H * 70 / 100)) $W,$H 0,$H"
  local console="roundrectangle $((W * 22 / 100)),$((H * 62 / 100)) $((W * 78 / 100)),$((H * 74 / 100)) 18,18"
  local knobs="" leds=""
  for i in $(seq 0 23); do
    x=$((W * 24 / 100 + i * W * 22 / 1000)); knobs+=" circle $x,$((H * 655 / 1000)) $((x + 9)),$((H * 655 / 1000))"
    rnd 3; leds+=" rectangle $x,$((H * 695 / 1000 - R * 10)) $((x + 10)),$((H * 715 / 1000))"
  done
  local mx=$((W * 64 / 100)) my=$((H * 48 / 100))
  png_painted "$book/shared/backgrounds/bg/radio_studio.png" "$tmp/wall.png" "$tmp/window.png" -compose over -composite \
    -fill none -stroke '#2c3a46' -strokewidth 22 -draw "rectangle $wx0,$wy0 $wx1,$wy1" \
    -strokewidth 10 -draw "line $((W / 2)),$wy0 $((W / 2)),$wy1" -draw "line $wx0,$(((wy0 + wy1) / 2)) $wx1,$(((wy0 + wy1) / 2))" \
    -stroke none -fill '#5b3f2e' -draw "$shelves" -fill '#a8526a' -draw "$records" \
    -fill '#3a2a24' -draw "$desk" -fill '#26313a' -draw "$console" -fill '#c9d2da' -draw "$knobs" \
    -fill '#7ee0a8' -draw "$leds" \
    -stroke '#1a1f24' -strokewidth 10 -draw "line $mx,$((my + 60)) $mx,$((H * 63 / 100))" -stroke none \
    -fill '#3c444c' -draw "roundrectangle $((mx - 34)),$((my - 60)) $((mx + 34)),$((my + 60)) 30,30" \
    -fill '#5a6470' -draw "roundrectangle $((mx - 24)),$((my - 50)) $((mx + 24)),$((my + 40)) 22,22" \
    -fill '#3a1216' -draw "roundrectangle $((W * 80 / 100)),$((H * 12 / 100)) $((W * 94 / 100)),$((H * 21 / 100)) 16,16" \
    \( -size "${W}x${H}" xc:none -fill '#ff4a5a' -draw "roundrectangle $((W * 80 / 100)),$((H * 12 / 100)) $((W * 94 / 100)),$((H * 21 / 100)) 16,16" \
       -blur 0x22 \) -compose screen -composite \
    -font "$FONT" -pointsize 56 -fill '#ffd9dc' -annotate +$((W * 815 / 1000))+$((H * 188 / 1000)) 'ON AIR' \
    \( -size "${W}x${H}" xc:none -fill '#ffc27a' -draw "ellipse $((W * 88 / 100)),$((H * 66 / 100)) 200,70 0,360" \
       -channel A -evaluate multiply 0.5 +channel -blur 0x40 \) -compose screen -composite
}

make_lamp_room() {
  local W=$BG_W H=$BG_H
  seed=2718
  "$CONVERT" -size "${W}x${H}" gradient:'#0c1238'-'#35407a' "$tmp/lsky.png"
  local stars="" i x y
  for i in $(seq 1 300); do
    rnd "$W"; x=$R; rnd $((H * 60 / 100)); y=$R
    stars+=" circle $x,$y $((x + 1 + R % 2)),$y"
  done
  # Window panes round the lamp, the lamp with its lens rings, its beam over the sea, the brass rail.
  local panes="" p
  for p in 0 1 2 3 4 5; do
    x=$((p * W / 5)); panes+=" line $x,0 $x,$((H * 72 / 100))"
  done
  local cx=$((W / 2)) cy=$((H * 46 / 100)) rings=""
  for p in 1 2 3 4 5; do
    rings+=" ellipse $cx,$cy $((60 + p * 34)),$((90 + p * 40)) 0,360"
  done
  png_painted "$book/shared/backgrounds/bg/lamp_room.png" "$tmp/lsky.png" -fill '#fffbe8' -draw "$stars" \
    -fill '#1a2a58' -draw "polygon 0,$((H * 62 / 100)) $W,$((H * 60 / 100)) $W,$((H * 72 / 100)) 0,$((H * 72 / 100))" \
    \( -size "${W}x${H}" xc:none -fill '#fff2b0' \
       -draw "polygon $cx,$cy $W,$((H * 24 / 100)) $W,$((H * 52 / 100))" \
       -draw "polygon $cx,$cy 0,$((H * 30 / 100)) 0,$((H * 50 / 100))" \
       -channel A -evaluate multiply 0.45 +channel -blur 0x30 \) -compose screen -composite \
    \( -size "${W}x${H}" xc:none -fill '#ffd36a' -draw "ellipse $cx,$cy 340,400 0,360" \
       -channel A -evaluate multiply 0.6 +channel -blur 0x80 \) -compose screen -composite \
    -fill '#fff3c4' -draw "ellipse $cx,$cy 60,90 0,360" \
    -fill none -stroke '#f7d27a' -strokewidth 8 -draw "$rings" \
    -stroke '#1c1a2e' -strokewidth 18 -draw "$panes" -stroke none \
    -fill '#2b2238' -draw "rectangle 0,$((H * 72 / 100)) $W,$H" \
    -fill '#4a3a52' -draw "polygon 0,$((H * 72 / 100)) $W,$((H * 72 / 100)) $W,$((H * 76 / 100)) 0,$((H * 76 / 100))" \
    -stroke '#c9a04a' -strokewidth 12 -draw "line 0,$((H * 82 / 100)) $W,$((H * 82 / 100))" \
    -strokewidth 8 -draw "line 0,$((H * 92 / 100)) $W,$((H * 92 / 100))" -stroke none \
    -fill '#8a6c3a' -draw "rectangle $((cx - 120)),$((H * 62 / 100)) $((cx + 120)),$((H * 82 / 100))"
}

# cg NAME BACKGROUND [FIGURE X Y SCALE]... : a gallery picture, a place with figures standing in it, a
# warm light over them and a soft vignette.
cg() {
  local name=$1 place=$2
  shift 2
  local -a parts=()
  while (($# >= 4)); do
    parts+=(\( "$1" -resize "$4%" \) -geometry "+$2+$3" -compose over -composite)
    shift 4
  done
  png_painted "$book/book/$(cg_book "$name")/cg/$name.png" "$place" "${parts[@]}" \
    \( -size "${BG_W}x${BG_H}" radial-gradient:'#ffe6c000'-'#1a10305a' \) -compose over -composite
  png "$book/cgthumbnail/${name}_thumb.png" "$book/book/$(cg_book "$name")/cg/$name.png" -resize 320x180 -colors 256
  png "$book/cgthumbnail/${name}_thumb_blur.png" "$book/book/$(cg_book "$name")/cg/$name.png" -resize 320x180 \
    -blur 0x8 -colors 256
}

# The CG books' archives, in the order of the gallery's categories 3 to 7.
cg_names=(cg_ferry cg_lanterns cg_sunrise cg_storm cg_lighthouse)
cg_book() {
  local i
  for i in "${!cg_names[@]}"; do
    [[ ${cg_names[$i]} == "$1" ]] && { echo "bk$((101 + i))_ch1"; return; }
  done
}

make_cgs() {
  local bgs="$book/shared/backgrounds/bg" lanterns="" i x y r
  figure maren coat smile "$tmp/maren_coat_smile.png"
  figure maren coat shy "$tmp/maren_coat_shy.png"
  figure maren festival smile "$tmp/maren_festival_smile.png"
  figure ilias suit smile "$tmp/ilias_suit_smile.png"
  figure ilias sweater smile "$tmp/ilias_sweater_smile.png"
  figure ilias sweater shy "$tmp/ilias_sweater_shy.png"
  cg cg_ferry "$bgs/ferry_deck.png" "$tmp/maren_coat_smile.png" 1180 180 110
  # The lantern launch: both of them on the roof under a sky of rising lanterns.
  seed=8080
  for i in $(seq 1 40); do
    rnd "$BG_W"; x=$R; rnd 560; y=$((20 + R)); r=$((8 + (600 - y) / 40))
    lanterns+=" roundrectangle $((x - r)),$((y - r * 13 / 10)) $((x + r)),$((y + r * 13 / 10)) $((r / 2)),$((r / 2))"
  done
  "$CONVERT" "$bgs/rooftop_night.png" \
    \( -size "${BG_W}x${BG_H}" xc:none -fill '#ffb257' -draw "$lanterns" -blur 0x14 \) -compose screen -composite \
    -fill '#ffd98a' -draw "$lanterns" "$tmp/lantern_roof.png"
  cg cg_lanterns "$tmp/lantern_roof.png" "$tmp/maren_festival_smile.png" 520 240 100 \
    "$tmp/ilias_suit_smile.png" 1000 230 100
  cg cg_sunrise "$bgs/pier_sunrise.png" "$tmp/maren_coat_shy.png" 300 200 105
  cg cg_storm "$bgs/radio_studio.png" "$tmp/ilias_sweater_smile.png" 760 220 100
  cg cg_lighthouse "$bgs/lamp_room.png" "$tmp/maren_coat_shy.png" 560 260 95 "$tmp/ilias_sweater_shy.png" 960 250 95
}

# cover FILE PICTURE NUMBER TITLE: a chapter's cover for the bookshelf (300 x 420): a crop of its place
# in a rose frame, with its number and title on a cream ribbon.
cover() {
  local target=$1 picture=$2 number=$3 title=$4
  png "$target" \( "$picture" -resize x420 -gravity center -crop 300x420+0+0 +repage \) \
    \( -size 300x420 xc:none -fill none -stroke '#e7a6c0' -strokewidth 10 -draw "roundrectangle 5,5 294,414 24,24" \) \
    -gravity northwest -compose over -composite -stroke none -strokewidth 1 \
    -fill '#fffaf4e8' -draw "roundrectangle 18,300 281,400 16,16" \
    -font "$FONT" -pointsize 22 -fill '#c45a86' -gravity north -annotate +0+312 "$number" \
    \( -pointsize 20 -fill '#5a3a58' -size 250x54 -background none -gravity center caption:"$title" \) \
    -gravity northwest -geometry +25+340 -compose over -composite -colors 128
}

# locked_cover FILE PICTURE: a book's locked cover, its picture dark and blurred behind a padlock.
locked_cover() {
  local target=$1 picture=$2
  png "$target" \( "$picture" -resize x420 -gravity center -crop 300x420+0+0 +repage -blur 0x10 -modulate 45,60 \) \
    -gravity northwest \
    -fill none -stroke '#b9a7cc' -strokewidth 10 -draw "roundrectangle 5,5 294,414 24,24" \
    -stroke '#f3e9ff' -strokewidth 16 -draw "arc 110,120 190,200 180,360" -stroke none \
    -fill '#f3e9ff' -draw "roundrectangle 96,160 204,250 14,14" -fill '#5a3a58' -draw "circle 150,196 150,184" \
    -draw "rectangle 146,196 154,226" \
    -font "$FONT" -pointsize 26 -fill '#f3e9ff' -gravity north -annotate +0+290 'LOCKED' -colors 64
}

make_covers() {
  local bgs="$book/shared/backgrounds/bg" c
  local -a places=("$bgs/harbour_dusk.png" "$bgs/pier_sunrise.png" "$bgs/radio_studio.png" "$bgs/lamp_room.png")
  local -a titles=("Arrival at Lanternreach" "Sunrise on the Gull" "Static on Harbour Radio" "The Lighthouse Lamp")
  mkdir -p "$book/bookcover/bk0_ch1" "$book/bookcover/bk0_locked" "$book/bookcover/bk1_locked"
  cover "$book/bookcover/bk0_ch1/bk0_ch1.png" "$bgs/ferry_deck.png" "PROLOGUE" "The Last Ferry"
  locked_cover "$book/bookcover/bk0_locked/bk0_locked.png" "$bgs/ferry_deck.png"
  for c in 1 2 3 4; do
    mkdir -p "$book/bookcover/bk1_ch$c"
    cover "$book/bookcover/bk1_ch$c/bk1_ch$c.png" "${places[$((c - 1))]}" "CHAPTER 0$c" "${titles[$((c - 1))]}"
  done
  locked_cover "$book/bookcover/bk1_locked/bk1_locked.png" "$bgs/rooftop_night.png"
  local -a cg_titles=("The Last Ferry" "Lanterns on the Roof" "Sunrise on the Gull" "The Storm Broadcast" "The Lighthouse Lamp")
  for c in "${!cg_names[@]}"; do
    local b=$((101 + c)) picture="$book/book/bk$((101 + c))_ch1/cg/${cg_names[$c]}.png"
    mkdir -p "$book/bookcover/bk${b}_ch1" "$book/bookcover/bk${b}_locked"
    cover "$book/bookcover/bk${b}_ch1/bk${b}_ch1.png" "$picture" "MEMORY" "${cg_titles[$c]}"
    locked_cover "$book/bookcover/bk${b}_locked/bk${b}_locked.png" "$picture"
  done
}

# The main screen's carousel: a cover per story book (480 x 720, drawn at 300 x 450 under the book's name,
# which the menu writes on its own ribbon along the bottom) and a banner per book (1280 x 400).
book_cover() {
  local target=$1 picture=$2
  png "$target" \( "$picture" -resize x720 -gravity center -crop 480x720+0+0 +repage \) -gravity northwest \
    -fill none -stroke '#e7a6c0' -strokewidth 12 -draw "roundrectangle 6,6 473,713 30,30" -stroke none \
    -fill none -stroke '#fbe3ec' -strokewidth 3 -draw "roundrectangle 20,20 459,699 22,22" -stroke none +dither -colors 128
}

make_book_art() {
  local bgs="$book/shared/backgrounds/bg"
  mkdir -p "$menu"
  book_cover "$menu/book_1.png" "$book/book/bk102_ch1/cg/cg_lanterns.png"
  book_cover "$menu/book_0.png" "$book/book/bk101_ch1/cg/cg_ferry.png"
  png "$menu/banner_1.png" \( "$book/book/bk102_ch1/cg/cg_lanterns.png" -resize 1280x -gravity north -crop 1280x400+0+90 +repage \) \
    -gravity northwest \( -size 400x1280 gradient:'#2a1a3ad0'-'#2a1a3a00' -rotate -90 \) -compose over -composite \
    -font "$FONT" -pointsize 54 -fill '#fff3e8' -annotate +60+170 'Lanterns over' -annotate +60+240 'Lanternreach' \
    -pointsize 28 -fill '#f7c3d5' -annotate +62+300 'Four chapters. Two hearts. One island.' +dither -colors 96
  png "$menu/banner_2.png" \( "$bgs/lamp_room.png" -resize 1280x -gravity center -crop 1280x400+0+0 +repage \) \
    -gravity northwest \( -size 400x1280 gradient:'#2a1a3ad0'-'#2a1a3a00' -rotate -90 \) -compose over -composite \
    -font "$FONT" -pointsize 54 -fill '#fff3e8' -annotate +60+190 'A hidden chapter' \
    -pointsize 28 -fill '#f7c3d5' -annotate +62+250 'Grow closer to Maren or Ilias to light the lamp.' +dither -colors 96
}

# Music and effects of the new chapters, in the demo's manner.
make_book_sounds() {
  local music="$book/shared/sounds/music" sfx="$book/shared/sounds/sfx"
  # At sea, 10 s: C, G/B, Am, F, swaying.
  song "$music/sea_loop.ogg" 2.5 "C3 G3 C4 E4" "B2 G3 B3 D4" "A2 E3 A3 C4" "F2 C3 F3 A3" \
    E5:0.625 G5:0.625 C6:1.25 B5:0.625 G5:0.625 D5:1.25 C5:0.625 E5:0.625 A5:1.25 G5:0.625 F5:0.625 C5:1.25
  # The storm night, 12 s: Em, C, D, Bm, low and restless.
  song "$music/storm_loop.ogg" 3 "E2 B2 E3 G3" "C2 G2 C3 E3" "D2 A2 D3 F#3" "B1 F#2 B2 D3" \
    B4:0.75 r:0.75 G4:0.75 A4:0.75 E4:1.5 r:1.5 G4:0.75 B4:0.75 A4:1.5 F#4:0.75 D4:0.75 B3:1.5
  # The longer effects are Ogg Vorbis like the music; the short ones stay WAV.
  # Rain: filtered noise that swells in and out.
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/rain.wav" synth 2.5 pinknoise highpass 900 lowpass 6000 \
    tremolo 0.6 30 fade q 0.5 2.5 0.8 gain -n -12
  "$SOX" -R "$tmp/rain.wav" -C 0 "$sfx/rain.ogg"
  # Thunder: a long low rumble.
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/th.wav" synth 2.2 brownnoise lowpass 180 tremolo 3 70 fade 0 2.2 1.8 gain -n -6
  "$SOX" -R "$tmp/th.wav" -b 16 "$tmp/thunder.wav" pad 0.05 0 reverb 60 gain -n -3
  "$SOX" -R "$tmp/thunder.wav" -C 0 "$sfx/thunder.ogg"
  # Waves: slow washes of noise.
  "$SOX" -R -n -r "$RATE" -c 1 -b 16 "$tmp/waves.wav" synth 3 brownnoise lowpass 900 tremolo 0.7 80 \
    fade q 0.6 3 1 gain -n -8
  "$SOX" -R "$tmp/waves.wav" -C 0 "$sfx/waves.ogg"
}

if [[ " $wanted " == *" pictures "* ]]; then
  make_harbour_dusk
  make_rooftop_night
  make_figures
  make_icons
  make_ui
  make_fx
fi
if [[ " $wanted " == *" pictures "* || " $wanted " == *" overlay "* ]]; then
  make_overlay
  make_menu_screen
fi
if [[ " $wanted " == *" pictures "* || " $wanted " == *" choices "* ]]; then
  make_choices
fi
if [[ " $wanted " == *" sounds "* ]]; then
  make_music
  make_sfx
fi
if [[ " $wanted " == *" book "* ]]; then
  make_ferry_deck
  make_pier_sunrise
  make_radio_studio
  make_lamp_room
  make_cgs
  make_covers
  make_book_art
  make_book_sounds
fi

echo "make_demo_assets: wrote $(find "$out" "$shared" "$book" "$menu" -type f \( -name '*.png' -o -name '*.ogg' -o -name '*.wav' \) | wc -l) files," \
  "$(du -sh "$out" | cut -f1) in content/demo, $(du -sh "$shared" | cut -f1) in content/ui," \
  "$(du -sh "$book" | cut -f1) in content/book-src, $(du -sh "$menu" | cut -f1) in content/menu"
