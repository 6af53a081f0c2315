# Cross build of every module, the LV2 bundle, the tools and the tests for 64-bit ARM Linux with
# Debian's cross compiler and the arm64 libraries of Debian's multiarch (/usr/lib/aarch64-linux-gnu).
# cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# GCC contracts a * b + c into one fused multiply-add by default on aarch64, which rounds once
# where x86-64 rounds twice. The root CMakeLists.txt turns that off for every target; the flags
# here keep it off for anything compiled outside those targets (try_compile, a package's checks).
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off -fno-fast-math")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off -fno-fast-math")

# Headers and libraries come from the arm64 packages only; programs (help2man, gzip) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config of the arm64 packages")

# Tests, the test discovery, the manual pages and the generated LV2 description run the ARM
# programs under Debian's user-mode emulator, with the cross toolchain's C library root. The
# loader found there must get the C library of its own package (libc6-arm64-cross): left to its
# search it takes the multiarch libc6:arm64, a different build of whose internals it knows nothing,
# and every thread or fork then hangs. The other libraries come from the multiarch folders.
find_program(KELTO_QEMU_AARCH64 qemu-aarch64-static NO_CMAKE_FIND_ROOT_PATH)
if(KELTO_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${KELTO_QEMU_AARCH64} -L /usr/aarch64-linux-gnu
      -E LD_LIBRARY_PATH=/usr/aarch64-linux-gnu/lib)
endif()
