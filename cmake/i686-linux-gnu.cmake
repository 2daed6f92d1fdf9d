# SPDX-License-Identifier: MIT
# 32-bit x86 with Debian's cross compiler (i686-linux-gnu-g++). The kernel runs
# these programs itself: the loader is /lib/ld-linux.so.2 (libc6-i386). The
# run path takes the C library from the same package, since a loader and a C
# library of different builds do not mix, and the C++ runtime from the cross
# compiler where this machine has none for i386.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-Wl,-rpath,/usr/lib32:/usr/i686-linux-gnu/lib")
