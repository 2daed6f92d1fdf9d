# SPDX-License-Identifier: MIT
# The hardening Debian gives its own packages, for the tool's own targets:
# a position-independent executable, stack protection, fortified libc calls
# and read-only relocations bound at start-up. Each flag is checked, so a
# compiler or target without one still builds.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)
check_pie_supported()

add_library(ctlword_hardening INTERFACE)
set(hardening_compile "")
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "cxx_has${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    list(APPEND hardening_compile ${flag})
  endif()
endforeach()
# Fortification needs the optimiser; a debug build would only warn. Some
# toolchains (Ubuntu's) define it already, at another level: it is undefined
# first, so the two never clash. The sanitizers check the same calls better
# and do not mix with it, so their builds turn it off.
set(fortify -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
option(CTLWORD_FORTIFY "Fortify the C library calls (the flags are in cmake/hardening.cmake)" ON)
if(CTLWORD_FORTIFY)
  target_compile_options(ctlword_hardening INTERFACE ${hardening_compile}
    "$<$<NOT:$<CONFIG:Debug>>:${fortify}>")
else()
  target_compile_options(ctlword_hardening INTERFACE ${hardening_compile})
endif()

set(hardening_link "")
check_linker_flag(CXX "-Wl,-z,relro,-z,now" linker_has_relro_now)
if(linker_has_relro_now)
  set(hardening_link "-Wl,-z,relro,-z,now")
  target_link_options(ctlword_hardening INTERFACE ${hardening_link})
endif()

# The flags as chosen, for bench/startup.sh to build its C floor alike; it
# adds the position-independent link itself (-pie or -static-pie).
list(JOIN hardening_compile " " hardening_compile_line)
list(JOIN fortify " " fortify_line)
file(WRITE ${PROJECT_BINARY_DIR}/hardening-flags
     "${hardening_compile_line} ${fortify_line} ${hardening_link}\n")
