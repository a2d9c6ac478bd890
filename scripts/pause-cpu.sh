#!/usr/bin/env bash
# Measures the CPU a window run of the game uses while running and while
# paused (focus lost), under a private Xvfb display when none is set:
#   scripts/pause-cpu.sh [BUILD_DIR]
# A script makes the game lose focus at 4 s and get it back at 16 s of its
# clock; the CPU time of the process is read from /proc over 2..4 s (running)
# and 6..14 s (paused). Exits 1 when the paused figure is 1 % of a core or more.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/dev}"
exe="$build/app/rovan"
[ -x "$exe" ] || { echo "pause-cpu: $exe is not built" >&2; exit 2; }
work="$(mktemp -d)"
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "pause-cpu: no DISPLAY and no Xvfb" >&2; exit 2; }
  display=":$((90 + RANDOM % 100))"
  Xvfb "$display" -screen 0 1280x720x24 >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
  export DISPLAY="$display"
fi
cat >"$work/pause.json" <<'EOF'
{"events": [{"t": 4, "focus": false}, {"t": 16, "focus": true}, {"t": 18, "quit": true}]}
EOF
ROVAN_ASSET_DIR="${ROVAN_ASSET_DIR:-$PWD/assets}" ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}" \
  "$exe" --size 640x360 --data-dir "$work" --input "$work/pause.json" >"$work/log.txt" 2>&1 &
game=$!
tick=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$game/stat"; }
start=$(date +%s.%N)
at() { sleep "$(awk -v s="$start" -v t="$1" -v now="$(date +%s.%N)" 'BEGIN { d = s + t - now; print (d > 0 ? d : 0) }')"; }
at 2; r0=$(cpu); at 4; r1=$(cpu)
at 6; p0=$(cpu); at 14; p1=$(cpu)
wait "$game" || { cat "$work/log.txt"; echo "pause-cpu: the game failed" >&2; exit 2; }
grep -q "Focus lost: the game is paused" "$work/log.txt" || { cat "$work/log.txt"; echo "pause-cpu: no pause" >&2; exit 2; }
running=$(awk -v a="$r0" -v b="$r1" -v t="$tick" 'BEGIN { printf "%.2f", 100 * (b - a) / t / 2 }')
paused=$(awk -v a="$p0" -v b="$p1" -v t="$tick" 'BEGIN { printf "%.2f", 100 * (b - a) / t / 8 }')
echo "CPU running: $running % of a core; paused: $paused % of a core"
awk -v p="$paused" 'BEGIN { exit p < 1.0 ? 0 : 1 }'
