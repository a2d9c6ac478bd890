#!/usr/bin/env bash
# Set-up, release build, then runs the game.
#   With a display ($DISPLAY or $WAYLAND_DISPLAY): in a window, arguments
#   passed through to `rovan`.
#   Without one: offscreen, writing a screenshot of the last frame to
#   build/release/rovan-screenshot.png, and says where it is. From the menu
#   (the default) a built-in input script (assets/input/menu-drive.json)
#   picks the sports car, presses Play and drives about 300 m north through
#   the city for 15 s of game time, so the picture is the chase view of a
#   moving car in the city; with --scene test_track it plays
#   assets/input/showcase.json for 5 s; other scenes run 5 s untouched.
#   Arguments are passed through; a --frames/--seconds, --screenshot or
#   --input given there replaces the default.
#   Both start at the menu unless --scene is given.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh

cmake --preset release
cmake --build --preset release -j"$(nproc)"

exe=build/release/app/rovan
if [ ! -x "$exe" ]; then
  echo "run: $exe was not built (no \`rovan\` target in app/CMakeLists.txt yet)" >&2
  exit 1
fi

scene=()
given_scene=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --scene) given_scene="${args[i + 1]:-}" ;;
    --scene=*) given_scene="${args[i]#--scene=}" ;;
  esac
done
if [ -z "$given_scene" ]; then scene=(--scene menu); fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$exe" "${scene[@]}" "$@"
fi

source scripts/headless-env.sh

# Add only the defaults the caller did not choose.
has_duration=0
has_input=0
shot=""
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --frames | --seconds | --frames=* | --seconds=*) has_duration=1 ;;
    --input | --input=*) has_input=1 ;;
    --screenshot) shot="${args[i + 1]:-}" ;;
    --screenshot=*) shot="${args[i]#--screenshot=}" ;;
  esac
done
extra=(--headless "${scene[@]}")
case "${given_scene:-menu}" in
  menu) script=assets/input/menu-drive.json seconds=15 ;;
  test_track) script=assets/input/showcase.json seconds=5 ;;
  *) script="" seconds=5 ;;
esac
if [ "$has_duration" -eq 0 ]; then extra+=(--seconds "$seconds"); fi
if [ "$has_input" -eq 0 ] && [ -n "$script" ]; then extra+=(--input "$script"); fi
if [ -z "$shot" ]; then
  shot=build/release/rovan-screenshot.png
  extra+=(--screenshot "$shot")
fi

rm -f "$shot"
echo "run: no display; running $exe ${extra[*]} $*"
status=0
"$exe" "${extra[@]}" "$@" || status=$?

if [ -s "$shot" ]; then
  echo "run: screenshot written to $(realpath "$shot")"
else
  echo "run: no screenshot was written (no OpenGL ES 3 context could be made here?); the log above shows what ran"
fi
exit "$status"
