# Android builds take every library from source, because the NDK has none of
# the Debian packages the desktop build uses. The sources sit in
# ROVAN_ANDROID_DEPS_DIR (android/deps/ by default), one folder per library,
# at the versions docs/android.md pins (the same versions Debian 12 ships, so
# both builds run the same code). This file builds them for the NDK's ABI and
# gives each the target name the engine modules link against on the desktop
# (PkgConfig::BULLET, SDL2::SDL2, ...), so engine/ needs no Android branches.
#
# Included from the top-level CMakeLists.txt when ANDROID is set (the NDK's
# toolchain file sets it); never in a desktop build.

set(ROVAN_ANDROID_DEPS_DIR "${CMAKE_CURRENT_LIST_DIR}/../android/deps" CACHE PATH
    "Folder with the library sources an Android build compiles (see docs/android.md)")
get_filename_component(ROVAN_ANDROID_DEPS_DIR "${ROVAN_ANDROID_DEPS_DIR}" ABSOLUTE)

# Folder name -> what the folder must contain. The list is checked by
# scripts/check-android.sh against docs/android.md.
set(ROVAN_ANDROID_DEPS
    "SDL:CMakeLists.txt"
    "openal-soft:CMakeLists.txt"
    "bullet3:CMakeLists.txt"
    "libsndfile:CMakeLists.txt"
    "glm:glm/glm.hpp"
    "json:single_include/nlohmann/json.hpp"
    "fmt:CMakeLists.txt"
    "spdlog:CMakeLists.txt"
    "stb:stb_image.h")
foreach(entry IN LISTS ROVAN_ANDROID_DEPS)
  string(REPLACE ":" ";" parts "${entry}")
  list(GET parts 0 dir)
  list(GET parts 1 probe)
  if(NOT EXISTS "${ROVAN_ANDROID_DEPS_DIR}/${dir}/${probe}")
    message(FATAL_ERROR "Android build: ${ROVAN_ANDROID_DEPS_DIR}/${dir}/${probe} is missing. "
                        "Put the ${dir} sources there as docs/android.md describes.")
  endif()
endforeach()

if(NOT ROVAN_HOST_TOOLS_DIR)
  message(FATAL_ERROR "Android build: set ROVAN_HOST_TOOLS_DIR to a desktop build's tools/ folder. "
                      "The content generators run on the build machine, and the APK packages that "
                      "build's assets (docs/android.md).")
endif()

# Options first, so each library builds only what the game uses.
set(SDL_SHARED ON CACHE BOOL "" FORCE)
set(SDL_STATIC OFF CACHE BOOL "" FORCE)
set(SDL_TEST OFF CACHE BOOL "" FORCE)
set(ALSOFT_UTILS OFF CACHE BOOL "" FORCE)
set(ALSOFT_EXAMPLES OFF CACHE BOOL "" FORCE)
set(ALSOFT_TESTS OFF CACHE BOOL "" FORCE)
set(ALSOFT_INSTALL OFF CACHE BOOL "" FORCE)
set(ALSOFT_REQUIRE_OPENSL ON CACHE BOOL "" FORCE)
set(BUILD_BULLET2_DEMOS OFF CACHE BOOL "" FORCE)
set(BUILD_CPU_DEMOS OFF CACHE BOOL "" FORCE)
set(BUILD_OPENGL3_DEMOS OFF CACHE BOOL "" FORCE)
set(BUILD_EXTRAS OFF CACHE BOOL "" FORCE)
set(BUILD_UNIT_TESTS OFF CACHE BOOL "" FORCE)
set(BUILD_PYBULLET OFF CACHE BOOL "" FORCE)
set(BUILD_ENET OFF CACHE BOOL "" FORCE)
set(BUILD_CLSOCKET OFF CACHE BOOL "" FORCE)
set(INSTALL_LIBS OFF CACHE BOOL "" FORCE)
set(USE_DOUBLE_PRECISION OFF CACHE BOOL "" FORCE)
set(BUILD_PROGRAMS OFF CACHE BOOL "" FORCE)
set(BUILD_EXAMPLES OFF CACHE BOOL "" FORCE)
set(BUILD_TESTING OFF CACHE BOOL "" FORCE)
set(ENABLE_EXTERNAL_LIBS OFF CACHE BOOL "" FORCE)  # libsndfile: WAV only; the game's clips are WAV
set(ENABLE_MPEG OFF CACHE BOOL "" FORCE)
set(SPDLOG_FMT_EXTERNAL ON CACHE BOOL "" FORCE)    # as Debian builds it: one fmt for both
set(FMT_INSTALL OFF CACHE BOOL "" FORCE)

add_subdirectory("${ROVAN_ANDROID_DEPS_DIR}/SDL" deps/SDL EXCLUDE_FROM_ALL)
add_subdirectory("${ROVAN_ANDROID_DEPS_DIR}/openal-soft" deps/openal-soft EXCLUDE_FROM_ALL)
add_subdirectory("${ROVAN_ANDROID_DEPS_DIR}/bullet3" deps/bullet3 EXCLUDE_FROM_ALL)
add_subdirectory("${ROVAN_ANDROID_DEPS_DIR}/libsndfile" deps/libsndfile EXCLUDE_FROM_ALL)
add_subdirectory("${ROVAN_ANDROID_DEPS_DIR}/fmt" deps/fmt EXCLUDE_FROM_ALL)
add_subdirectory("${ROVAN_ANDROID_DEPS_DIR}/spdlog" deps/spdlog EXCLUDE_FROM_ALL)

# Header-only libraries.
add_library(glm::glm INTERFACE IMPORTED GLOBAL)
target_include_directories(glm::glm INTERFACE "${ROVAN_ANDROID_DEPS_DIR}/glm")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json INTERFACE "${ROVAN_ANDROID_DEPS_DIR}/json/single_include")

# Debian's libstb.so holds stb's implementations; here one source file does.
# The engine includes <stb/stb_image.h>, so the headers are reached through a
# folder named stb.
set(ROVAN_STB_INCLUDE "${CMAKE_BINARY_DIR}/deps/stb-include")
file(MAKE_DIRECTORY "${ROVAN_STB_INCLUDE}")
file(CREATE_LINK "${ROVAN_ANDROID_DEPS_DIR}/stb" "${ROVAN_STB_INCLUDE}/stb" SYMBOLIC)
add_library(rovan_stb STATIC "${CMAKE_CURRENT_LIST_DIR}/android/stb_implementations.c")
target_include_directories(rovan_stb PUBLIC "${ROVAN_STB_INCLUDE}")
add_library(PkgConfig::STB INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::STB INTERFACE rovan_stb)

add_library(PkgConfig::BULLET INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::BULLET INTERFACE BulletDynamics BulletCollision LinearMath)
target_include_directories(PkgConfig::BULLET INTERFACE "${ROVAN_ANDROID_DEPS_DIR}/bullet3/src")

add_library(PkgConfig::OPENAL INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::OPENAL INTERFACE openal)
add_library(PkgConfig::SNDFILE INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::SNDFILE INTERFACE sndfile)

# The NDK ships GLES 3 and EGL as system libraries.
add_library(PkgConfig::GLES INTERFACE IMPORTED GLOBAL)
target_link_libraries(PkgConfig::GLES INTERFACE GLESv3 EGL)

if(NOT TARGET SDL2::SDL2)
  add_library(SDL2::SDL2 ALIAS SDL2)
endif()
