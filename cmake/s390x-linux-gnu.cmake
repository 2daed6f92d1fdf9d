# SPDX-License-Identifier: MIT
# s390x with Debian's cross compiler (s390x-linux-gnu-g++). Its programs run under
# qemu-user, which finds the target's loader and libraries under -L.
set(triple s390x-linux-gnu)
set(processor s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-s390x-static -L /usr/s390x-linux-gnu)
