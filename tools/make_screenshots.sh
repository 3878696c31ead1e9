#!/usr/bin/env bash
# Makes the pictures of the game in docs/ from the game itself. It starts the reference server on a free
# loopback port with the demo book (a fresh database in a temporary folder) and plays the game from its
# title screen in a window of a real X server (Xvfb), with `velorath play --screenshot`: a fixed frame
# time, scripted presses and answers, and every reply of the server in before the next frame. Each
# picture is a new player's first session up to its moment, so the same tree gives the same pixels (but for
# the user ID on the settings screen, which the server makes anew for each player).
#
#   tools/make_screenshots.sh              # every picture, into docs/
#   tools/make_screenshots.sh NAME...      # only those (tools/make_screenshots.sh --list names them)
#   OUT=/tmp/shots tools/make_screenshots.sh   # somewhere else
#
# Needs a built tree (VELORATH_BUILD_DIR, build/ by default; scripts/play or scripts/test build one),
# xvfb-run and ImageMagick (both in scripts/setup).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
build=${VELORATH_BUILD_DIR:-build}
out=${OUT:-docs}
velorath=$build/src/app/velorath
CONVERT=${CONVERT:-convert}

# --- the pictures ---------------------------------------------------------------------------------
# Each is a function that plays with `play AT ARGS...` (or `preview`); `size` and `shot_args` come from
# the table below.

# A new player's way in: the agreement, no social login, the prologue's download.
start=(--press StartButton@0.5 --answer EULA=Okay --answer "Facebook Login=No" --answer "Welcome!=Agree")
# Taps on the story every two seconds from $1 to $2.
taps() {
  local t
  for ((t = $1; t <= $2; t += 2)); do printf -- '--press\nTapArea@%s\n' "$t"; done
}
mapfile -t prologue_taps < <(taps 6 26)
# Through the prologue, its name prompt and choice, its interstitial, to the menu's first visit.
unwatched=("${start[@]}" "${prologue_taps[@]}" --prompt Robin --choose L --press Continue@28
  --answer "Rate Us Now=Later")
prologue=("${unwatched[@]}" --ads watch)
# Into book 1's first chapter from the menu.
chapter1=("${prologue[@]}" --press Book1@40 --press bk1_ch1@43 --answer "Arrival at Lanternreach=Start Chapter")
mapfile -t chapter1_taps < <(taps 50 164)

names=(title agreement loading story name-prompt choice main_menu chapter-select chapter-popup
  chapter-complete interstitial gallery settings pillar-box demo)

shoot() {
  case $1 in
    title) play 2 ;;
    agreement) play 1.2 --press StartButton@0.5 ;;
    loading) play 4.1 "${start[@]}" ;;
    story) play 125 "${chapter1[@]}" "${chapter1_taps[@]}" ;;
    name-prompt) play 12.5 "${start[@]}" "${prologue_taps[@]}" ;;
    choice) play 19.2 "${start[@]}" "${prologue_taps[@]}" --prompt Robin ;;
    main_menu) play 39 "${prologue[@]}" ;;
    chapter-select) play 42.5 "${prologue[@]}" --press Book1@40 ;;
    chapter-popup) play 44 "${prologue[@]}" --press Book1@40 --press bk1_ch1@43 ;;
    chapter-complete) play 165 "${chapter1[@]}" "${chapter1_taps[@]}" ;;
    interstitial) play 29.5 "${unwatched[@]}" ;;
    gallery) play 42.5 "${prologue[@]}" --press GalleryButton@40 ;;
    settings) play 42.5 "${prologue[@]}" --press SettingsButton@40 ;;
    pillar-box) size=1280x540 play 39 "${prologue[@]}" ;;
    demo) preview ;;
    *) echo "make_screenshots: no picture named '$1' (--list names them)" >&2; return 2 ;;
  esac
}

# --- running them ---------------------------------------------------------------------------------

if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${names[@]}"
  exit 0
fi
wanted=("$@")
((${#wanted[@]} > 0)) || wanted=("${names[@]}")

for tool in xvfb-run "$CONVERT"; do
  command -v "$tool" >/dev/null || { echo "make_screenshots: $tool is missing (scripts/setup installs it)" >&2; exit 1; }
done
for program in "$velorath" "$build/devserver/velorath-server"; do
  [[ -x $program ]] || { echo "make_screenshots: $program is missing; build first (scripts/test)" >&2; exit 1; }
done
mkdir -p "$out"

tmp=$(mktemp -d -t velorath-shots.XXXXXX)
server=
cleanup() {
  if [[ -n $server ]]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

VELORATH_BUILD_DIR=$build bash scripts/serve --port 0 --data "$tmp/server" --quiet >"$tmp/server.log" 2>&1 &
server=$!
url=
for _ in $(seq 1 600); do
  url=$(sed -n 's/^velorath-server listening on \(http:[^ ]*\).*/\1/p' "$tmp/server.log" | head -n 1)
  [[ -n $url ]] && break
  kill -0 "$server" 2>/dev/null || { cat "$tmp/server.log" >&2; echo "make_screenshots: the server did not start" >&2; exit 1; }
  sleep 0.1
done
[[ -n $url ]] || { echo "make_screenshots: the server did not say where it listens" >&2; exit 1; }

# A window of the given size on a screen of its own; a fresh profile and content cache for each picture,
# so that every one starts from a new player and downloads its chapters.
in_window() {
  local player=$tmp/player-$name
  rm -rf "$player"
  VELORATH_PROFILE_STORE_DIR=$player/profiles VELORATH_CONTENT_CACHE_DIR=$player/cache SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1920x1080x24" "$@" >"$tmp/$name.log" 2>&1 ||
    { cat "$tmp/$name.log" >&2; echo "make_screenshots: $name failed" >&2; return 1; }
}
play() {
  local at=$1
  shift
  in_window "$velorath" play --server "$url" --profile player --size "${size:-1280x720}" \
    --screenshot "$tmp/$name.png" --at "$at" "$@"
}
preview() {
  in_window "$velorath" preview content/demo/script.json --size "${size:-1280x720}" \
    --screenshot "$tmp/$name.png" --at 6.5 --taps 2,4
}

status=0
for name in "${wanted[@]}"; do
  size=
  if ! shoot "$name"; then
    status=1
    continue
  fi
  # The same pixels always give the same file: no time stamps, the strongest compression.
  "$CONVERT" "$tmp/$name.png" -strip -define png:compression-level=9 -define png:exclude-chunks=date,time \
    "$out/$name.png"
  echo "$out/$name.png"
done
exit $status
