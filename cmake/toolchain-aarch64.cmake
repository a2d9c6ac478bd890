# Cross build for 64-bit Arm Linux with Debian's cross toolchain
# (crossbuild-essential-arm64) and the :arm64 multiarch -dev packages, which
# live in /usr/lib/aarch64-linux-gnu and /usr/include beside the amd64 ones.
# Used by the `aarch64` preset; scripts/setup-aarch64.sh installs everything
# named here. Test binaries run through qemu user-mode emulation: binfmt_misc
# is not mounted on these machines, so the emulator is named explicitly and
# ctest / gtest_discover_tests prefix every test command with it.
#
# CMAKE_FIND_ROOT_PATH stays unset on purpose: Debian's multiarch layout keeps
# the arm64 libraries under the host's own /usr, selected by
# CMAKE_LIBRARY_ARCHITECTURE, not in a separate sysroot.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# pkg-config must report the arm64 .pc files, never the amd64 ones. Prefer
# the triplet-named wrapper; without it, point plain pkg-config at the arm64
# directories only.
find_program(ROVAN_CROSS_PKG_CONFIG aarch64-linux-gnu-pkg-config)
if(ROVAN_CROSS_PKG_CONFIG)
  set(PKG_CONFIG_EXECUTABLE ${ROVAN_CROSS_PKG_CONFIG} CACHE FILEPATH "pkg-config for aarch64")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
  set(ENV{PKG_CONFIG_PATH} "")
endif()

# -L makes qemu load the cross toolchain's dynamic loader and libc; the
# libraries of the :arm64 packages are found through /usr/lib/aarch64-linux-gnu.
set(CMAKE_CROSSCOMPILING_EMULATOR "qemu-aarch64-static;-L;/usr/aarch64-linux-gnu")
