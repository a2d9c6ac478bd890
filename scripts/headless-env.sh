# Sourced by test.sh, test-aarch64.sh and run.sh: environment for running
# without a screen or a sound card. Without a display SDL uses its offscreen
# video driver (GLES 3 through EGL on Mesa's llvmpipe) and plain EGL uses the
# surfaceless platform and audio goes to null devices (the test presets also
# set null audio for every test run, display or not, so a window run of the
# game keeps its sound). Values already set in the environment win.

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-offscreen}"
  export EGL_PLATFORM="${EGL_PLATFORM:-surfaceless}"
  export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
  export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
fi
