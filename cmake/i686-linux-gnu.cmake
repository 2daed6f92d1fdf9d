# SPDX-License-Identifier: MIT
# 32-bit x86 with Debian's cross compiler (i686-linux-gnu-g++). The kernel runs
# these programs itself: the loader is /lib/ld-linux.so.2 (libc6-i386). The
# run path takes the C library from the same package, since a loader and a C
# library of different builds do not mix, and the C++ runtime from the cross
# compiler where this machine has none for i386.
set(triple i686-linux-gnu)
set(processor i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath,/usr/lib32:/usr/i686-linux-gnu/lib")
