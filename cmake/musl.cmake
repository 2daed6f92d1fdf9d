# SPDX-License-Identifier: MIT
# The static tool against musl: a static position-independent executable
# that starts without glibc's start-up, whose reading of the processor's
# features (cpuid, which traps to the hypervisor on a virtual machine) costs
# more than the whole run. Only the tool is built this way: the tests are
# ordinary programs of this machine and start the tool as a process.
#
# The tool uses the C++ standard library through its headers alone (no
# exceptions, no run-time types, nothing of libstdc++ linked), so it can be
# compiled with libstdc++'s and the compiler's headers and musl's C headers
# in place of glibc's, and linked with musl's own start files and libc.a
# and nothing else. A glibc-only symbol would fail that link.
#
# musl's headers and libraries, as Debian installs them (musl-dev, or
# musl-dev:arm64 beside the aarch64 cross compiler).
set(musl_triple ${CMAKE_SYSTEM_PROCESSOR}-linux-musl)
find_path(CTLWORD_MUSL_INCLUDE NAMES stdio.h PATHS /usr/include/${musl_triple}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH DOC "musl's C headers")
find_path(CTLWORD_MUSL_LIB NAMES rcrt1.o PATHS /usr/lib/${musl_triple}
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH DOC "musl's libc.a and start files")
if(NOT CTLWORD_MUSL_INCLUDE OR NOT CTLWORD_MUSL_LIB)
  message(FATAL_ERROR
    "The static tool is linked against musl, which is not installed for ${CMAKE_SYSTEM_PROCESSOR} "
    "(no /usr/include/${musl_triple} or /usr/lib/${musl_triple}/rcrt1.o). On Debian: apt-get "
    "install musl-dev (for aarch64: dpkg --add-architecture arm64, then musl-dev:arm64). Or link "
    "against glibc instead: -DCTLWORD_STATIC_LIBC=glibc (the static-glibc preset).")
endif()

# The compiler's own start and end files and its support library.
function(compiler_file option out)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${option} OUTPUT_VARIABLE file
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS "${file}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} ${option} found no file: ${file}")
  endif()
  set(${out} ${file} PARENT_SCOPE)
endfunction()
compiler_file(-print-file-name=crtbeginS.o crtbegin)
compiler_file(-print-file-name=crtendS.o crtend)
compiler_file(-print-libgcc-file-name libgcc)

# libstdc++'s and the compiler's header folders, in the compiler's order,
# then musl's in place of the C library's.
set(musl_includes "")
foreach(dir IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  if(dir MATCHES "/c\\+\\+/|/lib/gcc[^/]*/[^/]+/[^/]+/include$")
    list(APPEND musl_includes ${dir})
  endif()
endforeach()
list(APPEND musl_includes ${CTLWORD_MUSL_INCLUDE})

set(musl_compile -nostdinc)
foreach(dir IN LISTS musl_includes)
  list(APPEND musl_compile "-isystem${dir}")
endforeach()
# libstdc++'s configuration asks glibc's version through a macro of
# glibc's; musl is not glibc, so every such test is false.
list(APPEND musl_compile "-D__GLIBC_PREREQ(major,minor)=0")

# The start files around the objects: musl's rcrt1.o (which relocates the
# position-independent program itself), crti.o and crtn.o, the compiler's
# crtbeginS.o and crtendS.o; then musl's libc.a and the compiler's libgcc.
set(musl_link_first ${CTLWORD_MUSL_LIB}/rcrt1.o ${CTLWORD_MUSL_LIB}/crti.o ${crtbegin})
set(musl_link_last ${CTLWORD_MUSL_LIB}/libc.a ${libgcc} ${crtend} ${CTLWORD_MUSL_LIB}/crtn.o)

# Builds `target` against musl as a static-pie executable, hardened as far
# as musl allows: PIE, relro with immediate binding, the stack protector
# where a function needs it, stack-clash protection and cf-protection.
# musl has no fortified functions, so there is nothing to fortify.
function(ctlword_link_musl target)
  target_compile_options(${target} PRIVATE -fPIE ${musl_compile} ${hardening_compile})
  target_link_options(${target} PRIVATE -static-pie -nostdlib ${hardening_link} ${musl_link_first})
  target_link_libraries(${target} PRIVATE ${musl_link_last})
endfunction()

# The same recipe for bench/startup.sh, which builds its C floor program
# this way: compile flags, then what goes before and after the objects.
list(JOIN musl_compile " " line_compile)
list(JOIN hardening_compile " " line_hardening)
list(JOIN musl_link_first " " line_first)
list(JOIN musl_link_last " " line_last)
file(WRITE ${PROJECT_BINARY_DIR}/musl-static-pie
     "${line_compile} ${line_hardening} -fPIE\n-static-pie -nostdlib ${hardening_link} ${line_first}\n${line_last}\n")
