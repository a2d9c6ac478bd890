#!/usr/bin/env bash
# The city's performance figures from the command line, with the null
# renderer and no sound device, on a build (default build/release):
#   scripts/city-perf.sh [BUILD_DIR] [SCENE]
# Runs SCENE (default city_busy: 30 AI cars, 60 pedestrians, every crossing)
# for 60 s of game time headless with --report and prints the frame CPU
# (median, 99th percentile, worst, and the split into fixed steps, update and
# render walk), the scene load, the load plus the first frame, and the peak
# RSS (the report's sampled peak and the kernel's high-water mark). The load
# is the command line's own load of the scene (reading every mesh, texture and
# template from disk, as a first load from the menu does); the first frame is
# the run's slowest, with every start call, the player rig and the AI binding.
# Exits 1 when a figure misses its budget: frame median 4 ms, load to first
# frame 400 ms, RSS 120 MiB.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"
scene="${2:-city_busy}"
exe="$build/app/rovan"
[ -x "$exe" ] || { echo "city-perf: $exe is not built" >&2; exit 2; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY ROVAN_RENDERER=null ROVAN_AUDIO=null \
  ROVAN_ASSET_DIR="${ROVAN_ASSET_DIR:-$PWD/assets}" ROVAN_BUILD_ASSET_DIR="${ROVAN_BUILD_ASSET_DIR:-$PWD/$build/assets}" \
  /usr/bin/time -f '%M' -o "$work/maxrss" \
  "$exe" --scene "$scene" --headless --seconds 60 --seed 1 --log-level error --data-dir "$work/data" \
  --report "$work/report.json" >"$work/log.txt" 2>&1 || { cat "$work/log.txt"; echo "city-perf: the run failed" >&2; exit 2; }
python3 - "$work/report.json" "$work/maxrss" "$scene" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
hwm = int(open(sys.argv[2]).read().split()[-1]) / 1024.0
f = r["frameCpuMs"]
load = r["sceneLoadMs"][0]
first = f["total"]["worst"]  # the first frame (start calls, rig, AI binding) is the slowest
print(f"scene {sys.argv[3]}: {r['frames']} frames, {r['counts']['cars']['max']:.0f} cars, "
      f"{r['counts']['aiDrivers']['max']:.0f} AI drivers, {r['counts']['bodies']['max']:.0f} bodies, "
      f"{r['counts']['renderers']['max']:.0f} renderers, {r['errorLines']} error lines")
print(f"frame CPU ms: median {f['total']['median']:.2f}, p99 {f['total']['p99']:.2f}, worst {f['total']['worst']:.1f}; "
      f"median split: fixed steps {f['fixedSteps']['median']:.2f}, update {f['update']['median']:.2f}, "
      f"render walk {f['renderWalk']['median']:.2f}, audio {f['audio']['median']:.2f}")
print(f"scene load {load:.0f} ms; load + first frame {load + first:.0f} ms")
print(f"RSS: peak sampled {r['peakRssMiB']:.1f} MiB, high-water mark {hwm:.1f} MiB")
bad = []
if f["total"]["median"] > 4.0: bad.append("frame median over 4 ms")
if load + first > 400.0: bad.append("load to first frame over 400 ms")
if hwm > 120.0: bad.append("RSS over 120 MiB")
if r["errorLines"]: bad.append("error lines")
for b in bad: print("city-perf: " + b)
sys.exit(1 if bad else 0)
PY
