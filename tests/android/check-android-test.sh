#!/usr/bin/env bash
# The Android recipe check: the real files pass (with the build's assets), and
# each kind of disagreement in a copy of them is reported.
# Usage: tests/android/check-android-test.sh REPO_ROOT BUILD_DIR
set -uo pipefail
root="$1"
build="$2"
status=0

if ! out=$("$root/scripts/check-android.sh" --host "$build"); then
  echo "the repository's own recipe fails:"; echo "$out"; status=1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy_recipe() {
  rm -rf "$work/r"; mkdir -p "$work/r/assets/scenes" "$work/r/docs" "$work/r/app"
  cp -r "$root/scripts" "$root/android" "$root/cmake" "$work/r/"
  cp "$root/CMakeLists.txt" "$work/r/"
  cp "$root/app/CMakeLists.txt" "$work/r/app/"
  cp "$root/docs/android.md" "$work/r/docs/"
  cp "$root/assets/scenes/index.json" "$work/r/assets/scenes/"
}
manifest=android/app/src/main/AndroidManifest.xml
gradle=android/app/build.gradle
activity=android/app/src/main/java/org/rovan/drive/RovanActivity.java
# what is broken @ the file @ sed expression @ text the report must contain
cases=(
  "network permission@$manifest@s|<uses-permission android:name=\"android.permission.VIBRATE\" />|&<uses-permission android:name=\"android.permission.INTERNET\" />|@expected android.permission.VIBRATE only"
  "second ABI@$gradle@s|abiFilters 'arm64-v8a'|abiFilters 'arm64-v8a', 'x86_64'|@expected arm64-v8a only"
  "portrait@$manifest@s|sensorLandscape|portrait|@not landscape"
  "library not loaded@$activity@s|\"main\"|\"game\"|@must end with \"main\""
  "renamed activity@$manifest@s|org.rovan.drive.RovanActivity|org.rovan.drive.Main|@the activity is not org.rovan.drive.RovanActivity"
  "unpinned library@docs/android.md@/^ *| \`bullet3\` |/d@'bullet3' has no row"
  "old CMake@$gradle@s|version '3.25.1'|version '3.22.1'|@is older than"
)
for c in "${cases[@]}"; do
  IFS='@' read -r what file expr expected <<<"$c"
  copy_recipe
  sed -i "$expr" "$work/r/$file"
  if out=$("$work/r/scripts/check-android.sh" 2>&1); then
    echo "$what: not reported"; status=1
  elif [[ "$out" != *"$expected"* ]]; then
    echo "$what: reported as"; echo "$out"; status=1
  fi
done
# The top-level CMake's Android branch configures: stand-in library folders
# that define the targets the real sources define, then look for libmain.so.
deps="$work/deps"
mkdir -p "$deps"/{SDL,openal-soft,bullet3/src,libsndfile,fmt,spdlog,glm/glm,json/single_include/nlohmann,stb}
echo 'add_library(SDL2 INTERFACE)' >"$deps/SDL/CMakeLists.txt"
echo 'add_library(openal INTERFACE)' >"$deps/openal-soft/CMakeLists.txt"
printf 'add_library(BulletDynamics INTERFACE)\nadd_library(BulletCollision INTERFACE)\nadd_library(LinearMath INTERFACE)\n' >"$deps/bullet3/CMakeLists.txt"
echo 'add_library(sndfile INTERFACE)' >"$deps/libsndfile/CMakeLists.txt"
printf 'add_library(fmt INTERFACE)\nadd_library(fmt::fmt ALIAS fmt)\n' >"$deps/fmt/CMakeLists.txt"
printf 'add_library(spdlog INTERFACE)\nadd_library(spdlog::spdlog ALIAS spdlog)\n' >"$deps/spdlog/CMakeLists.txt"
touch "$deps/glm/glm/glm.hpp" "$deps/json/single_include/nlohmann/json.hpp" "$deps/stb/stb_image.h"
if ! out=$(cmake -S "$root" -B "$work/android-build" -G Ninja -DANDROID=ON -DROVAN_ANDROID_DEPS_DIR="$deps" \
                 -DROVAN_HOST_TOOLS_DIR="$build/tools" 2>&1); then
  echo "the Android configure fails:"; echo "$out" | tail -20; status=1
elif ! grep -q 'libmain\.so' "$work/android-build/build.ninja"; then
  echo "the Android configure builds no libmain.so"; status=1
elif grep -q 'contentgen\|gtest' "$work/android-build/build.ninja"; then
  echo "the Android configure builds content tools or tests"; status=1
fi

((status == 0)) && echo "check-android: real recipe passes, ${#cases[@]} broken copies reported"
exit $status
