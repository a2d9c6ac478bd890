#!/usr/bin/env bash
# Restart and restore loops on the executable, measured through the run
# report (--report): F3 (scene restart) every 2 s, and F2 (car restore) every
# 1 s, on the test track headless with the null renderer and audio backends.
# Prints resident memory after the first 10 rounds and at the end, and the
# median frame CPU time of a 10-round run against the full run, and fails
# when memory or frame time of the full run is more than 5 % above.
#
# Usage: scripts/restart-loop.sh [--restarts N] [--restores N] [--exe PATH]
#   defaults: --restarts 300 --restores 600 --exe build/release/app/rovan
set -euo pipefail
cd "$(dirname "$0")/.."

restarts=300
restores=600
exe=build/release/app/rovan
while (($#)); do
  case "$1" in
    --restarts) restarts="$2"; shift 2 ;;
    --restores) restores="$2"; shift 2 ;;
    --exe) exe="$2"; shift 2 ;;
    *) echo "usage: $0 [--restarts N] [--restores N] [--exe PATH]" >&2; exit 2 ;;
  esac
done
[[ -x "$exe" ]] || { echo "restart-loop: $exe is missing (build the release preset first)" >&2; exit 2; }
out=$(dirname "$exe")/restart-loop
mkdir -p "$out"
export ROVAN_RENDERER=null ROVAN_AUDIO=null SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

# A timeline tapping KEY every PERIOD seconds, COUNT times.
taps() {
  python3 - "$1" "$2" "$3" <<'PY'
import json, sys
key, period, count = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
events = []
for i in range(1, count + 1):
    events.append({"t": round(i * period, 3), "key": key, "down": True})
    events.append({"t": round(i * period + 0.1, 3), "key": key, "down": False})
json.dump({"events": events}, open(f"{key}-{count}.json", "w"))
PY
}

# run KEY PERIOD COUNT: one run of COUNT taps; the report goes to OUT/KEY-COUNT.report.json.
run() {
  local key="$1" period="$2" count="$3"
  (cd "$out" && taps "$key" "$period" "$count")
  local seconds
  seconds=$(python3 -c "print(int($period * ($count + 1)))")
  "$exe" --scene test_track --headless --seconds "$seconds" --seed 7 --log-level error --data-dir "$out/data" \
    --input "$out/$key-$count.json" --report "$out/$key-$count.report.json" >"$out/$key-$count.log" 2>&1 ||
    { echo "restart-loop: the $key run failed, see $out/$key-$count.log"; tail -5 "$out/$key-$count.log"; exit 1; }
}

loop() {
  local key="$1" period="$2" count="$3" window=10
  run "$key" "$period" "$window"
  run "$key" "$period" "$count"
  python3 - "$out" "$key" "$count" "$window" "$period" <<'PY'
import json, sys
out, key, count, window, period = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
r = lambda n: json.load(open(f"{out}/{key}-{n}.report.json"))
first, full = r(window), r(count)
# Median frame CPU: scene loads and a busy machine put spikes into the mean.
ms_first = first["frameCpuMs"]["total"]["median"]
ms_last = full["frameCpuMs"]["total"]["median"]
# Memory after the first rounds (destroyed memory is kept for a grace of
# frames, and caches fill once) against the end of the run.
if key == "F3":
    loads = full["rssAfterSceneLoads"]
    rss_first, rss_last = loads[window][1], loads[-1][1]
else:
    samples = full["rssSamples"]
    rss_first = min(samples, key=lambda s: abs(s[0] - window * period))[1]
    rss_last = samples[-1][1]
rss_change = (rss_last - rss_first) / rss_first * 100
ms_change = (ms_last - ms_first) / ms_first * 100
print(f"{key} x {count}: RSS {rss_first:.1f} MiB after {window} -> {rss_last:.1f} MiB after {count} ({rss_change:+.1f} %), "
      f"median frame CPU {ms_first:.3f} ms over {window} -> {ms_last:.3f} ms over {count} ({ms_change:+.1f} %), "
      f"errors {full['errorLines']}")
sys.exit(0 if rss_change < 5 and ms_change < 5 else 1)
PY
}

status=0
loop F3 2 "$restarts" || status=1
loop F2 1 "$restores" || status=1
exit $status
