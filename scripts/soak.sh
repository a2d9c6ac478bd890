#!/usr/bin/env bash
# Long-run check: a scene driven for a long stretch of game time by a looping
# scripted drive (full throttle, full lock, hand brake, hard braking, crashes,
# resets, N, F2 restores and F3 restarts), then a run of scene restarts, each
# measured through the run report (--report). Prints the figures and fails
# when one is out of bounds:
#   - no non-finite physics state recovered,
#   - resident memory after the first 5 minutes grows by less than 5 %,
#   - no fixed step takes longer than 8 ms,
#   - after 100 restarts resident memory is within 2 % of what it was after the
#     10th (the first restarts fill caches and the allocator's pools).
# Runs the release build headless with the null renderer and audio backends
# (the frame graph, culling and sound state still run; nothing is drawn).
#
# Usage: scripts/soak.sh [--scene NAME] [--minutes M] [--reloads N] [--no-build]
#   defaults: --scene test_track --minutes 60 --reloads 100
set -euo pipefail
cd "$(dirname "$0")/.."

scene=test_track
minutes=60
reloads=100
build=1
while (($#)); do
  case "$1" in
    --scene) scene="$2"; shift 2 ;;
    --minutes) minutes="$2"; shift 2 ;;
    --reloads) reloads="$2"; shift 2 ;;
    --no-build) build=0; shift ;;
    *) echo "usage: $0 [--scene NAME] [--minutes M] [--reloads N] [--no-build]" >&2; exit 2 ;;
  esac
done

if ((build)); then
  ./scripts/setup.sh
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)"
fi
exe=build/release/app/rovan
out=build/release/soak
mkdir -p "$out"
export ROVAN_RENDERER=null ROVAN_AUDIO=null SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

# One minute of driving, repeated. Key events by name, as in a recording.
key() { printf '{"t": %s, "key": "%s", "down": %s},\n' "$1" "$2" "$3"; }
axis() { printf '{"t": %s, "axis": "%s", "value": %s},\n' "$1" "$2" "$3"; }
tap() { key "$1" "$2" true; key "$(echo "$1 + 0.1" | bc)" "$2" false; }
drive_script() {
  local loops="$1" t
  echo '{"events": ['
  for ((i = 0; i < loops; i++)); do
    t=$((i * 60))
    key "$t" W true
    axis "$((t + 1))" Steer 0.3
    axis "$((t + 6))" Steer -1
    axis "$((t + 12))" Steer null
    key "$((t + 14))" Space true
    key "$((t + 15))" Space false
    key "$((t + 18))" W false
    key "$((t + 18))" S true
    key "$((t + 21))" S false
    tap "$((t + 22))" R
    key "$((t + 23))" W true    # a long straight run: into whatever stands ahead
    key "$((t + 40))" W false
    tap "$((t + 41))" N
    key "$((t + 42))" W true
    axis "$((t + 42))" Steer 1
    key "$((t + 47))" W false
    axis "$((t + 47))" Steer null
    tap "$((t + 48))" F2
    tap "$((t + 52))" C
    if ((i % 5 == 4)); then tap "$((t + 56))" F3; fi
  done
  printf '{"t": %s, "key": "W", "down": false}\n]}\n' "$((loops * 60))"
}
restart_script() {
  local n="$1"
  echo '{"events": ['
  for ((i = 1; i <= n; i++)); do tap "$((i * 2))" F3; done
  printf '{"t": %s, "key": "W", "down": false}\n]}\n' "$((n * 2 + 1))"
}

command -v bc >/dev/null || { echo "soak: needs bc (scripts/setup.sh installs it)" >&2; exit 2; }
command -v python3 >/dev/null || { echo "soak: needs python3 (scripts/setup.sh installs it)" >&2; exit 2; }

drive_script "$minutes" >"$out/drive.json"
restart_script "$reloads" >"$out/restarts.json"

echo "soak: $minutes min of game time on $scene (looping drive)"
start=$(date +%s)
"$exe" --scene "$scene" --headless --seconds "$((minutes * 60))" --seed 7 --log-level error \
  --data-dir "$out/data" --input "$out/drive.json" --report "$out/drive-report.json" >"$out/drive.log" 2>&1 ||
  { echo "soak: the drive run failed (status $?), see $out/drive.log"; tail -5 "$out/drive.log"; exit 1; }
echo "soak: drive run took $(($(date +%s) - start)) s of wall time"
start=$(date +%s)
"$exe" --scene "$scene" --headless --seconds "$((reloads * 2 + 2))" --seed 7 --log-level error \
  --data-dir "$out/data" --input "$out/restarts.json" --report "$out/restart-report.json" >"$out/restart.log" 2>&1 ||
  { echo "soak: the restart run failed (status $?), see $out/restart.log"; tail -5 "$out/restart.log"; exit 1; }
echo "soak: restart run took $(($(date +%s) - start)) s of wall time"

status=0
python3 - "$out/drive-report.json" "$out/restart-report.json" "$reloads" <<'PY' || status=$?
import json, sys
drive = json.load(open(sys.argv[1]))
restart = json.load(open(sys.argv[2]))
reloads = int(sys.argv[3])
failures = []

def check(ok, text):
    print(("  ok    " if ok else "  FAIL  ") + text)
    if not ok:
        failures.append(text)

nonfinite = drive["counts"].get("nonFiniteRecoveries", {}).get("atExit", 0)
check(nonfinite == 0, f"non-finite physics recoveries: {nonfinite:.0f}")
samples = drive["rssSamples"]
if samples:
    base = min(samples, key=lambda s: abs(s[0] - 300))
    last = samples[-1]
    growth = (last[1] - base[1]) / base[1] * 100
    check(growth < 5, f"RSS {base[1]:.1f} MiB at {base[0]:.0f} s -> {last[1]:.1f} MiB at {last[0]:.0f} s: {growth:+.2f} % (limit 5 %)")
worst = drive["fixedStepCpuMs"]["worst"]
check(worst <= 8, f"slowest fixed step {worst:.2f} ms (p99 {drive['fixedStepCpuMs']['p99']:.3f} ms; limit 8 ms)")
f = drive["frameCpuMs"]["total"]
print(f"  info  frame CPU median {f['median']:.3f} ms, p99 {f['p99']:.3f} ms, worst {f['worst']:.2f} ms over {drive['frames']} frames")
print(f"  info  errors logged {drive['errorLines']}, peak RSS {drive['peakRssMiB']:.1f} MiB, cars max {drive['counts'].get('cars', {}).get('max', 0):.0f}")
loads = restart["rssAfterSceneLoads"]
check(len(loads) >= reloads + 1, f"scene loads: {len(loads)} (the first and {reloads} restarts)")
if len(loads) >= 12:
    # The first restarts fill caches and the allocator's pools; from the 10th on
    # memory must hold still.
    first, warm, last = loads[1][1], loads[10][1], loads[-1][1]
    change = (last - warm) / warm * 100
    print(f"  info  RSS after restart 1: {first:.1f} MiB, after restart 10: {warm:.1f} MiB")
    check(abs(change) < 2, f"RSS after restart 10: {warm:.1f} MiB, after restart {len(loads) - 1}: {last:.1f} MiB: {change:+.2f} % (limit 2 %)")
lm = restart["sceneLoadMs"]
if len(lm) >= 2:
    print(f"  info  scene load {lm[1]:.1f} ms at restart 1, {lm[-1]:.1f} ms at restart {len(lm) - 1}")
sys.exit(1 if failures else 0)
PY
echo "soak: reports in $out/drive-report.json and $out/restart-report.json"
exit $status
