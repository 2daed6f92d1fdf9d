# SPDX-License-Identifier: MIT
# Builds examples/consumer as a user would, with the warnings as errors, and
# runs it on one word:
# - MODE installed: against this build installed into a fresh prefix, found
#   with find_package, and once more with the flags pkg-config gives;
# - MODE subdirectory: with this source tree added by add_subdirectory,
#   which must build no tool and no test;
# - MODE c-installed: examples/c-consumer, C alone, against this build
#   installed, with the C compiler CC, through CMake and through pkg-config.
#   It prints what the C++ example prints.
#
# cmake -DMODE=... -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK=... -DGENERATOR=...
#       -DCXX=... [-DCC=...] -DGOLDEN=... [-DPKG_CONFIG=...] -P consumer_test.cmake
set(warnings "-Wall -Wextra -Wpedantic -Wconversion -Wshadow -Werror")
file(READ "${GOLDEN}" expect)
file(REMOVE_RECURSE "${WORK}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command}: ${status}\n${out}\n${err}")
  endif()
endfunction()

# The flags pkg-config gives for ctlword installed in WORK/prefix.
function(pkg_config_cflags out)
  set(ENV{PKG_CONFIG_PATH} "${WORK}/prefix/share/pkgconfig")
  execute_process(COMMAND "${PKG_CONFIG}" --cflags ctlword OUTPUT_VARIABLE cflags
                  RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "pkg-config --cflags ctlword: ${status}")
  endif()
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  set(${out} ${cflags} PARENT_SCOPE)
endfunction()

function(check_runs program)
  execute_process(COMMAND "${program}" c0040 OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL expect)
    message(FATAL_ERROR "${program} c0040: status ${status}\n${out}")
  endif()
endfunction()

set(configure "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples/consumer" -B "${WORK}/build"
    -G "${GENERATOR}" "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${warnings}")

if(MODE STREQUAL "installed")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK}/prefix")
  run(${configure} "-DCMAKE_PREFIX_PATH=${WORK}/prefix")
  run("${CMAKE_COMMAND}" --build "${WORK}/build")
  check_runs("${WORK}/build/consumer")

  if(PKG_CONFIG)
    pkg_config_cflags(cflags)
    separate_arguments(warning_list UNIX_COMMAND "${warnings}")
    run("${CXX}" -std=c++17 ${warning_list} ${cflags}
        "${SOURCE_DIR}/examples/consumer/main.cpp" -o "${WORK}/consumer-pkg-config")
    check_runs("${WORK}/consumer-pkg-config")
  endif()
elseif(MODE STREQUAL "c-installed")
  set(c_warnings "-Wall -Wextra -Wpedantic -Wconversion -Werror")
  run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${WORK}/prefix")
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples/c-consumer" -B "${WORK}/build" -G "${GENERATOR}"
      "-DCMAKE_C_COMPILER=${CC}" "-DCMAKE_C_FLAGS=${c_warnings}" "-DCMAKE_PREFIX_PATH=${WORK}/prefix")
  run("${CMAKE_COMMAND}" --build "${WORK}/build")
  check_runs("${WORK}/build/c-consumer")
  if(PKG_CONFIG)
    pkg_config_cflags(cflags)
    separate_arguments(warning_list UNIX_COMMAND "${c_warnings}")
    run("${CC}" -std=c99 ${warning_list} ${cflags}
        "${SOURCE_DIR}/examples/c-consumer/main.c" -o "${WORK}/c-consumer-pkg-config")
    check_runs("${WORK}/c-consumer-pkg-config")
  endif()
elseif(MODE STREQUAL "subdirectory")
  run(${configure} "-DCTLWORD_SOURCE_DIR=${SOURCE_DIR}")
  run("${CMAKE_COMMAND}" --build "${WORK}/build")
  check_runs("${WORK}/build/consumer")
  file(GLOB_RECURSE extra "${WORK}/build/ctlword/*ctlword" "${WORK}/build/ctlword/*ctlword_tests"
       "${WORK}/build/ctlword/CTestTestfile.cmake")
  if(extra)
    message(FATAL_ERROR "adding the source tree built more than the decoder: ${extra}")
  endif()
else()
  message(FATAL_ERROR "MODE must be installed or subdirectory")
endif()
