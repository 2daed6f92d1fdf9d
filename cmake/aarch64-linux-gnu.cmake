# SPDX-License-Identifier: MIT
# aarch64 with Debian's cross compiler (aarch64-linux-gnu-g++). Its programs run under
# qemu-user, which finds the target's loader and libraries under -L.
set(triple aarch64-linux-gnu)
set(processor aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static -L /usr/aarch64-linux-gnu)
