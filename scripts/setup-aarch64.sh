#!/usr/bin/env bash
# Installs what the `aarch64` preset needs on a Debian 12 amd64 host: the arm64
# foreign architecture, the cross compiler, qemu-user-static (to run the tests)
# and the arm64 -dev packages of every library scripts/setup.sh installs.
# Idempotent: touches apt only when something is missing.
#
# Multiarch rule: a "Multi-Arch: same" package must have the same version in
# every architecture. When the amd64 side was installed from older package
# lists, the arm64 candidate is newer and apt refuses. The install therefore
# asks for the amd64 counterparts in the same transaction (so apt upgrades them
# to the same candidate), and if apt still refuses it upgrades the installed
# amd64 packages that have a newer candidate and tries once more.
set -euo pipefail

HOST_PACKAGES=(
  crossbuild-essential-arm64 qemu-user-static
)

# Libraries with a per-architecture build. glm and nlohmann-json are
# header-only, arch-independent packages: the amd64 install serves both.
ARM64_LIBS=(
  libbullet-dev libsdl2-dev libgles-dev libegl-dev libgl1-mesa-dri libegl-mesa0
  libopenal-dev libsndfile1-dev
  libfmt-dev libspdlog-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
APT=($SUDO apt-get -o DPkg::Lock::Timeout=600)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  echo "setup-aarch64: adding the arm64 architecture"
  $SUDO dpkg --add-architecture arm64
fi

missing=()
for p in "${HOST_PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
for p in "${ARM64_LIBS[@]}"; do
  if ! installed "$p:arm64"; then
    # The amd64 counterpart goes into the same transaction, so both end up at
    # the same version.
    missing+=("$p:arm64" "$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-aarch64: installing ${missing[*]}"
# Always refresh: the arm64 lists may be missing, and the candidates must be
# current for both architectures to agree on versions.
"${APT[@]}" update -qq

install_all() {
  "${APT[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}

if ! install_all; then
  # Typically a "Multi-Arch: same" library whose installed amd64 version is
  # older than the arm64 candidate. Bring those amd64 packages (only those) up
  # to their candidates, repair, and try once more.
  echo "setup-aarch64: apt refused; upgrading Multi-Arch: same amd64 packages, then retrying"
  mapfile -t upgradable < <(apt list --upgradable 2>/dev/null |
    awk -F/ 'NR > 1 && /\[upgradable/ {print $1}' |
    xargs -r dpkg-query -W -f='${Package} ${Multi-Arch}\n' 2>/dev/null |
    awk '$2 == "same" {print $1}' | sort -u)
  if [ ${#upgradable[@]} -gt 0 ]; then
    "${APT[@]}" install -y -qq --no-install-recommends --only-upgrade "${upgradable[@]}"
  fi
  "${APT[@]}" install -y -qq -f --no-install-recommends
  install_all
fi
echo "setup-aarch64: done"
