#!/usr/bin/env bash
# Restart and restore loops on the executable, measured through the run
# report (--report): F3 (scene restart) every 2 s, and F2 (car restore) every
# 1 s, on the test track headless with the null renderer and audio backends.
# Prints resident memory after the first and the last restart, and the mean
# frame CPU time of the first rounds against the last ones (the difference of
# two runs that differ by the last rounds only), and fails when memory or
# frame time of the last rounds is more than 5 % above the first.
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
  run "$key" "$period" "$((count - window))"
  run "$key" "$period" "$count"
  python3 - "$out" "$key" "$count" "$window" <<'PY'
import json, sys
out, key, count, window = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
r = lambda n: json.load(open(f"{out}/{key}-{n}.report.json"))
first, before, full = r(window), r(count - window), r(count)
total = lambda x: x["frameCpuMs"]["total"]["mean"] * x["frames"]
ms_first = total(first) / first["frames"]
ms_last = (total(full) - total(before)) / (full["frames"] - before["frames"])
if key == "F3":
    loads = full["rssAfterSceneLoads"]
    rss_first, rss_last = loads[1][1], loads[-1][1]
else:
    samples = full["rssSamples"]
    rss_first = min(samples, key=lambda s: abs(s[0] - window))[1]
    rss_last = samples[-1][1]
rss_change = (rss_last - rss_first) / rss_first * 100
ms_change = (ms_last - ms_first) / ms_first * 100
print(f"{key} x {count}: RSS {rss_first:.1f} -> {rss_last:.1f} MiB ({rss_change:+.1f} %), "
      f"frame CPU {ms_first:.3f} ms (first {window}) -> {ms_last:.3f} ms (last {window}) ({ms_change:+.1f} %)")
sys.exit(0 if rss_change < 5 and ms_change < 5 else 1)
PY
}

status=0
loop F3 2 "$restarts" || status=1
loop F2 1 "$restores" || status=1
exit $status
