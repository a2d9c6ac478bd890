#!/usr/bin/env bash
# Runs the benchmarks in bench/ on the release build and prints one table of
# the figures the performance goals are written in, each against its
# baseline measured in the same run (docs/performance.md explains them).
#
# Usage: scripts/bench.sh [--no-build] [BENCH...]
#   BENCH   core render render_components particle animator physics wheel car
#           test_track damage ai city (default: all)
#   --no-build   use build/release as it is
# The raw results stay in build/release/bench-results/<bench>.json, the
# console output in <bench>.log. Only ratios mean anything on a shared
# machine: absolute times move with its load.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build/release
all=(core render render_components particle animator physics wheel car test_track damage ai city replay)
do_build=1
benches=()
for a in "$@"; do
  case "$a" in
    --no-build) do_build=0 ;;
    -h|--help) sed -n '2,13p' "$0"; exit 0 ;;
    *) benches+=("$a") ;;
  esac
done
((${#benches[@]})) || benches=("${all[@]}")
for b in "${benches[@]}"; do
  [[ " ${all[*]} " == *" $b "* ]] || { echo "bench: unknown benchmark '$b' (one of: ${all[*]})" >&2; exit 2; }
done

if ((do_build)); then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc)" --target $(printf '%s_bench ' "${benches[@]}") rovan_generated_content \
    rovan_test_track rovan_city
fi
# shellcheck source=headless-env.sh
source scripts/headless-env.sh
out="$build/bench-results"
mkdir -p "$out"
for b in "${benches[@]}"; do
  exe="$build/bench/${b}_bench"
  [ -x "$exe" ] || { echo "bench: $exe is not built" >&2; exit 2; }
  echo "bench: running ${b}_bench" >&2
  "$exe" --benchmark_out="$out/$b.json" --benchmark_out_format=json >"$out/$b.log" 2>&1 ||
    { tail -20 "$out/$b.log" >&2; echo "bench: ${b}_bench failed (log: $out/$b.log)" >&2; exit 1; }
done

python3 - "$out" "${benches[@]}" <<'PY'
import json, os, sys
out, names = sys.argv[1], sys.argv[2:]
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
runs = {}
for n in names:
    p = os.path.join(out, n + ".json")
    if os.path.exists(p):
        runs[n] = [b for b in json.load(open(p))["benchmarks"] if b.get("run_type", "iteration") == "iteration"]

def find(bench, prefix):
    for b in runs.get(bench, []):
        if b["name"] == prefix or b["name"].startswith(prefix + "/"):
            return b
    return None

def ns(b):
    return b["real_time"] * scale[b.get("time_unit", "ns")]

rows = []
def row(what, figure, baseline, ratio, goal):
    rows.append((what, figure, baseline, ratio, goal))

def pair(bench, a, base, what, goal, unit="ns"):
    x, y = find(bench, a), find(bench, base)
    if x and y:
        row(what, f"{ns(x):.0f} {unit}", f"{ns(y):.0f} {unit}", f"{ns(x) / ns(y):.2f}", goal)

def counter(bench, name, what, key, fmt, goal, base_key=None, ratio_key=None):
    b = find(bench, name)
    if not b:
        return
    base = f"{b[base_key]:{fmt}}" if base_key and base_key in b else "-"
    ratio = f"{b[ratio_key]:.2f}" if ratio_key and ratio_key in b else "-"
    row(what, f"{b[key]:{fmt}}" if key in b else "?", base, ratio, goal)

pair("core", "BM_EngineUpdateDispatch", "BM_PlainVirtualLoop", "update dispatch / plain virtual loop", "-")
pair("render", "BM_NullBackendFrame", "BM_CullOnlyBaseline", "null backend frame, 2 000 items / cull only", "-")
pair("render_components", "BM_ComponentFrame", "BM_BackendOnlyBaseline", "render walk, 2 000 renderers / backend only", "-")
a, b = find("render_components", "BM_ComponentFrame"), find("render_components", "BM_BackendOnlyBaseline")
if a and b:
    row("render walk per renderer (component layer)", f"{(ns(a) - ns(b)) / 2000:.0f} ns", "-", "-", "<= 30 ns")
pair("particle", "BM_ParticleSystemSimulate", "BM_PlainLoopBaseline", "particles, 10 000 / plain loop", "-")
pair("animator", "BM_AnimatorPhase", "BM_PlainCurveLoopBaseline", "animator, 200 walkers / plain curve loop", "-")
counter("physics", "SettleBoxes", "1 000 boxes settling / plain Bullet", "ours_ms_per_step", ".3f", "<= 1.2",
        "bullet_ms_per_step", "ratio")
counter("physics", "SettleCompounds", "1 000 compounds settling / plain Bullet", "ours_ms_per_step", ".3f", "<= 1.2",
        "bullet_ms_per_step", "ratio")
counter("physics", "WheelRayBatch", "wheel contact rays on the mesh, wheels' ray batch / general query (ns per ray)",
        "batch_ns", ".0f", "-", "general_ns", "ratio")
for sub, mesh, goal in ((20, 0, "<= 1.0"), (20, 1, "<= 0.7"), (100, 1, "<= 1.5")):
    counter("wheel", f"CarStep/cars:200/substeps:{sub}/mesh:{mesh}",
            f"wheel colliders, 200 cars, {sub} sub-steps, {'mesh' if mesh else 'box'} ground / btRaycastVehicle (us)",
            "ours_us", ".2f", goal, "bullet_us", "ratio")
for sub in (20, 100):
    counter("car", f"CarStep/cars:200/substeps:{sub}", f"car step, 200 hatchbacks, {sub} sub-steps / btRaycastVehicle (us)",
            "car_us", ".2f", "<= 2.0" if sub == 20 else "-", "rcv_us", "ratio")
b = find("car", "CarStep/cars:200/substeps:20")
if b:
    row("render walk of 200 cars per frame (null backend)", f"{b['render_us'] * 200 / 1000:.2f} ms", "-", "-", "<= 1 ms")
    row("car sound per car-frame (audio frame)", f"{b['audio_us']:.2f} us", "-", "-", "-")
    row("car logic share of the car step", f"{b['ctrl_share']:.2f}", f"{b['wheels_us']:.2f} us", "-", "-")
counter("car", "Parked/cars:200", "parked car, fixed step per car (us), mean of the windows", "car_us", ".3f", "<= 0.2", None, None)
counter("car", "Parked/cars:200", "parked car, fixed step per car (us), fastest window", "min_us", ".3f", "<= 0.2", None, None)
counter("car", "Parked/cars:200", "parked cars asleep (share)", "asleep", ".2f", "1.00")
counter("car", "Controller/cars:200", "CarController fixed step (ns per car)", "ctrl_ns", ".0f", "< 1000")
counter("car", "SoundStep/cars:40", "car sounds per car-frame (us)", "sound_us", ".2f", "-", "without_us", "sound_share")
a, b = find("test_track", "BM_TrackPlus2000Null"), find("test_track", "BM_TrackNull")
if a and b:
    row("test track + 2 000 renderers / bare track (null)", f"{a['cpu_ms']:.2f} ms", f"{b['cpu_ms']:.2f} ms",
        f"{a['cpu_ms'] / b['cpu_ms']:.2f}", "-")
    row("each extra visible renderer (test track, null)", f"{(a['cpu_ms'] - b['cpu_ms']) / 2000 * 1e6:.0f} ns", "-", "-",
        "<= 30 ns")
for b in runs.get("damage", []):
    if b["name"].startswith("BM_WallHit"):
        kmh = b["name"].split("kmh:")[1].split("/")[0]
        row(f"whole-car wall hit at {kmh} km/h: impact fixed step / ordinary step (us)", f"{b['impact_us']:.0f} us",
            f"{b['base_us']:.1f} us", f"{b['ratio']:.0f}", "<= 250 us")
        row(f"whole-car wall hit at {kmh} km/h: worst step of the next 0.5 s (us)", f"{b['worst_us']:.0f} us", "-", "-",
            "<= 250 us")
        if "warm_worst_us" in b:
            row(f"whole-car wall hit at {kmh} km/h: the same, not the process's first crash (us)",
                f"{b['warm_worst_us']:.0f} us", "-", "-", "<= 250 us")
        continue
    row(f"crash impact on the body mesh ({b['name'].split('/manual')[0]})", f"{b['impact_us']:.0f} us",
        f"{b['base_us']:.0f} us", f"{b['ratio']:.1f}", "<= 250 us")
counter("ai", "AIStep/cars:200", "AI car, ms of CPU per simulated car-second", "ms_per_car_s", ".2f", "<= 1.0")
counter("ai", "AIStep/cars:200", "AI driver's share of the AI car step", "driver_share", ".3f", "-")
for name in ("BM_CityFrame", "BM_CityBusyFrame"):
    counter("city", name, f"{name[3:]} on the null backend / test track (ms)", "cpu_ms", ".2f", "-", "baseline_ms", "ratio")

for name, what in (("BM_RecordCity", "replay recorder, city"), ("BM_RecordCityBusy", "replay recorder, city_busy"),
                   ("BM_PlaybackCityBusy", "replay playback frame, city_busy")):
    counter("replay", name, f"{what} / whole frame (us)", "replay_us", ".0f", "-", "frame_us", "ratio")
    counter("replay", name, f"{what}: ring bytes per game second", "bytes_per_s", ".0f", "-")
w = [max(len(str(r[i])) for r in rows + [("measure", "figure", "baseline", "ratio", "goal")]) for i in range(5)]
line = lambda r: "  ".join(str(c).ljust(w[i]) for i, c in enumerate(r))
print(line(("measure", "figure", "baseline", "ratio", "goal")))
print(line(tuple("-" * x for x in w)))
for r in rows:
    print(line(r))
PY
