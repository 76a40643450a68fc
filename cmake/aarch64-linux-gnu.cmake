# Cross build for arm64 (Android's main ABI; here Debian's aarch64 cross compiler and arm64
# multiarch libraries): cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
# scripts/setup.sh arm64 installs what it needs. Programs built here run under qemu-user: CTest
# and the content pack's build prefix them with the emulator below.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# GCC fuses a * b + c into one rounding on arm64 unless told not to (the NDK's clang too);
# x86-64 without FMA never does. Unfused arithmetic keeps every position the same on both, so a
# touch on the edge of a piece hits or misses alike. (Today's traces, rounded to 3 decimals,
# agree either way.)
set(CMAKE_C_FLAGS_INIT "-ffp-contract=off")
set(CMAKE_CXX_FLAGS_INIT "-ffp-contract=off")

# Headers and libraries of the arm64 multiarch packages; programs (java, javac) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

find_program(NURSERY_QEMU_AARCH64 qemu-aarch64)
if(NURSERY_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${NURSERY_QEMU_AARCH64} -L /usr/aarch64-linux-gnu)
endif()

# The JDK's jni.h is the same for every architecture; there is no arm64 JVM to link (the library
# does not link one anyway).
if(EXISTS /usr/lib/jvm/default-java/include/jni.h)
  set(JAVA_INCLUDE_PATH /usr/lib/jvm/default-java/include CACHE PATH "")
  set(JAVA_INCLUDE_PATH2 /usr/lib/jvm/default-java/include/linux CACHE PATH "")
  set(JAVA_AWT_INCLUDE_PATH /usr/lib/jvm/default-java/include CACHE PATH "")
  set(JAVA_AWT_LIBRARY NotNeeded CACHE FILEPATH "")
  set(JAVA_JVM_LIBRARY NotNeeded CACHE FILEPATH "")
endif()
