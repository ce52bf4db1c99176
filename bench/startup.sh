#!/usr/bin/env bash
# Startup to the first presented frame, and peak memory: the game against the floor (a bare SDL2 +
# OpenGL ES window that presents one frame), side by side; the game's first frame is its loading
# screen, and beside it the time to the first frame of play (`cafe --until-play`: the start scene
# has loaded "Main" and its first frame is presented). The floor is also run drawing one triangle
# (`cafe_floor --draw`), which shows what the driver's first shader draw alone costs.
# Builds nothing: build first (`make build`).
# Runs offscreen, so no display is needed.
#
# The game's command runs two frames, so the audio device (opened after the first) is opened and
# closed too. Wall times are taken from the shell's clock in nanoseconds (`/usr/bin/time`, which
# gives the peak memory, counts in 10 ms steps, too coarse beside a floor of 30-40 ms).
#
#   bench/startup.sh [runs]            default 9 runs of each, after one warm-up run each
#   BUILD_DIR=build/release            where the binaries are
#   GAME="path/to/cafe --offscreen --frames 2"   the command measured against the floor
#   PLAY="path/to/cafe --offscreen --until-play" the command timed to the first frame of play
set -euo pipefail

runs=${1:-9}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build/release}
floor="$build/frontend/cafe_floor --offscreen"
drawn="$build/frontend/cafe_floor --offscreen --draw"
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
game=${GAME:-"$build/app/cafe --offscreen --frames 2 --data-dir $data"}
play=${PLAY:-"$build/app/cafe --offscreen --until-play --data-dir $data"}

export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

if [ ! -x /usr/bin/time ]; then
  echo "startup.sh: /usr/bin/time is missing (Debian package 'time')" >&2
  exit 1
fi

# One run: prints "<wall seconds> <max RSS KiB>"; fails when the command fails.
measure() {
  local out tf start end
  tf=$(mktemp)
  start=$(date +%s%N)
  # shellcheck disable=SC2086  # the command is meant to split into words
  if ! /usr/bin/time -v -o "$tf" $1 >/dev/null 2>&1; then
    echo "startup.sh: '$1' failed" >&2
    rm -f "$tf"
    return 1
  fi
  end=$(date +%s%N)
  out=$(cat "$tf")
  rm -f "$tf"
  local wall rss
  wall=$(echo "scale=4; ($end - $start) / 1000000000" | bc -l)
  rss=$(printf '%s\n' "$out" | awk -F': ' '/Maximum resident set size/ { print $2 }')
  echo "$wall $rss"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Warm-up runs first (they fill Mesa's shader cache and the game's program cache, kept in one data
# folder for every run, as a player's is), then `runs` rounds of one floor run and one game run,
# so that a change in the machine's load touches both alike.
ff=$(mktemp)
df=$(mktemp)
gf=$(mktemp)
pf=$(mktemp)
trap 'rm -rf "$data" "$ff" "$df" "$gf" "$pf"' EXIT
measure "$floor" >/dev/null
measure "$drawn" >/dev/null
measure "$game" >/dev/null
measure "$play" >/dev/null
for _ in $(seq "$runs"); do
  measure "$floor" >>"$ff"
  measure "$drawn" >>"$df"
  measure "$game" >>"$gf"
  measure "$play" >>"$pf"
done
# Median wall time; the highest max RSS of the runs.
summary() { echo "$(awk '{ print $1 }' "$1" | median) $(awk '{ print $2 }' "$1" | sort -n | tail -1)"; }
read -r fw fr < <(summary "$ff")
read -r dw dr < <(summary "$df")
read -r gw gr < <(summary "$gf")
read -r pw pr < <(summary "$pf")

printf '%-8s %12s %14s\n' "" "median wall" "peak RSS"
printf '%-8s %10.4f s %10.1f MiB\n' floor "$fw" "$(echo "$fr / 1024" | bc -l)"
printf '%-8s %10.4f s %10.1f MiB   (the floor drawing one triangle: the first shader draw)\n' drawn "$dw" "$(echo "$dr / 1024" | bc -l)"
printf '%-8s %10.4f s %10.1f MiB   (first frames: the loading screen, with the audio device)\n' game "$gw" "$(echo "$gr / 1024" | bc -l)"
printf '%-8s %10.4f s %10.1f MiB   (first frame of play, after the loading screen)\n' play "$pw" "$(echo "$pr / 1024" | bc -l)"
ratio=$(echo "if ($fw > 0) $gw / $fw else 0" | bc -l)
extra=$(echo "($gr - $fr) / 1024" | bc -l)
printf 'game / floor startup: %.2f x (target <= 1.5); memory above the floor: %.1f MiB (target <= 40)\n' "$ratio" "$extra"
pratio=$(echo "if ($fw > 0) $pw / $fw else 0" | bc -l)
pextra=$(echo "($pr - $fr) / 1024" | bc -l)
dextra=$(echo "($dr - $fr) / 1024" | bc -l)
printf 'play / floor: %.2f x (target <= 2); memory above the floor: %.1f MiB (target <= 25), of which the first shader draw %.1f MiB\n' "$pratio" "$pextra" "$dextra"
