#!/usr/bin/env bash
# Installs every Debian 12 package the project needs to build, test and run.
# Idempotent: asks apt only for what is missing, and only updates the package
# lists when something has to be installed.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git
  libbullet-dev libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libsndfile1-dev
  libglm-dev nlohmann-json3-dev libstb-dev libfmt-dev libspdlog-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
  python3 bc
)

# Installed for the native architecture (or architecture-independent): with
# arm64 added for cross builds, a plain name also matches the :arm64 copy.
native="$(dpkg --print-architecture)"
installed() {
  local status
  status="$(dpkg-query -W -f='${Status} ${Architecture}\n' "$1" 2>/dev/null)" || return 1
  grep -Eq "^install ok installed ($native|all)\$" <<<"$status"
}

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get -o DPkg::Lock::Timeout=600 update -qq
$SUDO apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
