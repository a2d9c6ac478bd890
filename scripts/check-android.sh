#!/usr/bin/env bash
# Checks that the Android recipe's files agree with each other and with the
# build, since no SDK or NDK is at hand to build the package itself.
# Usage: scripts/check-android.sh [--host BUILD_DIR] [--deps]
#   --host BUILD_DIR  also check that desktop build's assets as Gradle packages
#                     them (e.g. build/release)
#   --deps            also require the library sources in android/deps/
# Prints one line per problem and exits 1 if there is any.
set -uo pipefail

host=""
with_deps=0
while (($#)); do
  case "$1" in
    --host) host="$(realpath "${2:?--host needs a build folder}")"; shift 2 ;;
    --deps) with_deps=1; shift ;;
    *) echo "usage: $0 [--host BUILD_DIR] [--deps]" >&2; exit 2 ;;
  esac
done
cd "$(dirname "$0")/.."
problems=0
fail() { echo "check-android: $*"; problems=$((problems + 1)); }
need_file() { [[ -f "$1" ]] || fail "$1 is missing"; }

gradle=android/app/build.gradle
manifest=android/app/src/main/AndroidManifest.xml
activity=android/app/src/main/java/org/rovan/drive/RovanActivity.java
deps_cmake=cmake/AndroidDependencies.cmake
doc=docs/android.md
for f in android/settings.gradle android/build.gradle "$gradle" "$manifest" "$activity" "$deps_cmake" \
         cmake/android/stb_implementations.c cmake/WriteAssetList.cmake "$doc" app/CMakeLists.txt; do
  need_file "$f"
done
((problems)) && exit 1

# One ABI: arm64-v8a.
abis=$(grep -o "abiFilters[^\n]*" "$gradle" | sed "s/abiFilters//; s/[ ',\"]\+/ /g" | xargs)
[[ "$abis" == "arm64-v8a" ]] || fail "$gradle: abiFilters is '$abis', expected arm64-v8a only"

# Gradle's CMake is the repository's top-level CMakeLists.txt, and new enough for it.
grep -q 'path "${rovanRoot}/CMakeLists.txt"' "$gradle" || fail "$gradle: externalNativeBuild does not build the top-level CMakeLists.txt"
need_cmake=$(sed -n 's/^cmake_minimum_required(VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
gradle_cmake=$(sed -n "s/^ *version '\([0-9.]*\)'.*/\1/p" "$gradle")
if [[ -z "$gradle_cmake" ]] || [[ "$(printf '%s\n%s\n' "$need_cmake" "$gradle_cmake" | sort -V | head -1)" != "$need_cmake" ]]; then
  fail "$gradle: CMake version '$gradle_cmake' is older than the $need_cmake CMakeLists.txt requires"
fi
grep -qF "file('../..')" "$gradle" || fail "$gradle: rovanRoot is not the repository root (../..)"

# The native library: CMake builds libmain.so, Gradle asks for it, the activity loads it last.
grep -q 'add_library(main SHARED' app/CMakeLists.txt || fail "app/CMakeLists.txt: no shared library 'main' for Android"
grep -q "targets 'main'" "$gradle" || fail "$gradle: the native build target is not 'main'"
libs=$(sed -n 's/.*new String\[\] *{\(.*\)}.*/\1/p' "$activity" | tr -d ' "')
[[ "${libs##*,}" == "main" ]] || fail "$activity: getLibraries() must end with \"main\" (has '$libs')"
[[ ",$libs," == *",SDL2,"* ]] || fail "$activity: getLibraries() does not load SDL2"
grep -q 'ANDROID_STL=c++_shared' "$gradle" && { [[ ",$libs," == *",c++_shared,"* ]] || fail "$activity: c++_shared is used but not loaded"; }
grep -q 'ALSOFT_' "$deps_cmake" && { [[ ",$libs," == *",openal,"* ]] || fail "$activity: OpenAL Soft is built but 'openal' is not loaded"; }

# The activity the manifest names is the class in the Java file.
pkg=$(sed -n 's/^package \(.*\);/\1/p' "$activity")
cls=$(sed -n 's/^public class \([A-Za-z0-9_]*\).*/\1/p' "$activity")
grep -q "android:name=\"$pkg.$cls\"" "$manifest" || fail "$manifest: the activity is not $pkg.$cls"
grep -q "namespace '$pkg'" "$gradle" || fail "$gradle: namespace is not $pkg"
grep -q 'extends SDLActivity' "$activity" || fail "$activity: does not extend SDLActivity"
grep -q 'android-project/app/src/main/java' "$gradle" || fail "$gradle: SDL's Java sources are not on the source path"

# Permissions: vibration only. Landscape. GLES 3.
perms=$(grep -o 'uses-permission android:name="[^"]*"' "$manifest" | sed 's/.*name="//; s/"//' | sort | xargs)
[[ "$perms" == "android.permission.VIBRATE" ]] || fail "$manifest: permissions are '$perms', expected android.permission.VIBRATE only"
grep -q 'android:screenOrientation="sensorLandscape"' "$manifest" || fail "$manifest: the activity is not landscape"
grep -q 'android:glEsVersion="0x00030000"' "$manifest" || fail "$manifest: OpenGL ES 3.0 is not required"

# Every library folder the Android CMake expects is pinned in the doc, and present when asked.
deps=$(sed -n 's/^ *"\([A-Za-z0-9_-]*\):.*"[)]*$/\1/p' "$deps_cmake")
[[ -n "$deps" ]] || fail "$deps_cmake: no library list found"
for d in $deps; do
  grep -q "^ *| \`$d\` |" "$doc" || fail "$doc: library folder '$d' has no row in the version table"
  if ((with_deps)) && [[ ! -d "android/deps/$d" ]]; then fail "android/deps/$d is missing (docs/android.md step 3)"; fi
done

# Packaged assets: the source folder, and the host build's folder with its list.
grep -q 'assets.srcDirs = \["${rovanRoot}/assets", "${hostBuild}/assets"\]' "$gradle" ||
  fail "$gradle: assets are not the source assets plus the host build's assets"
need_file assets/scenes/index.json
if [[ -n "$host" ]]; then
  list="$host/assets/asset-list.txt"
  if [[ ! -f "$list" ]]; then
    fail "$list is missing: build the host first (docs/android.md step 1)"
  else
    head -1 "$list" | grep -qx '# rovan packaged assets 1' || fail "$list: not a packaged asset list"
    # Gradle refuses two source folders that hold the same asset.
    for entry in "$host"/assets/*; do
      name=$(basename "$entry")
      [[ -e "assets/$name" ]] && fail "assets/$name and $host/assets/$name would collide in the APK"
    done
    # Everything listed is in one of the two folders, at its listed size.
    while read -r size path; do
      if [[ -f "assets/$path" ]]; then f="assets/$path"; else f="$host/assets/$path"; fi
      [[ -f "$f" ]] || { fail "$list names $path, which neither folder has"; continue; }
      [[ "$(stat -c %s "$f")" == "$size" ]] || fail "$list: $path is $(stat -c %s "$f") bytes, listed as $size"
    done < <(tail -n +3 "$list")
  fi
fi

if ((problems)); then
  echo "check-android: $problems problem(s)"
  exit 1
fi
echo "check-android: the Android recipe's files agree${host:+ (host build $host)}"
