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
# The examples name the fields of c0040 listed below, each with its text as
# the layout (LAYOUT, the build's layout.json) gives it.
# - MODE parent-export: tests/parent, a parent project that adds this tree
#   from source and installs a library of its own that links
#   ctlword::decoder, with its own exported package; then tests/parent/user,
#   a third project, built on what the parent installed. It prints the bop
#   text of a block write with the source-only operation (the bop value the
#   table's warning asks a block write for).
# Every build is of configuration CONFIG, whatever the generator.
#
# cmake -DMODE=... -DSOURCE_DIR=... -DBUILD_DIR=... -DWORK=... -DGENERATOR=... -DCONFIG=...
#       -DCXX=... [-DCC=...] -DWARNINGS=... -DLAYOUT=... [-DPKG_CONFIG=...] -P consumer_test.cmake
set(warnings "${WARNINGS} -Werror")
set(word 0xc0040)
set(shown_fields opcode atype xyblit zmode bop opacity bitmod pattern)
file(READ "${LAYOUT}" layout)
string(JSON count LENGTH "${layout}" fields)
math(EXPR last "${count} - 1")
set(expect "word 000c0040\n")
foreach(name IN LISTS shown_fields)
  set(found FALSE)
  foreach(k RANGE ${last})
    string(JSON field_name GET "${layout}" fields ${k} name)
    if(field_name STREQUAL name)
      string(JSON low GET "${layout}" fields ${k} low)
      string(JSON width GET "${layout}" fields ${k} width)
      math(EXPR value "(${word} >> ${low}) & ((1 << ${width}) - 1)")
      string(JSON text GET "${layout}" fields ${k} texts ${value})
      string(APPEND expect "${name}: ${text}\n")
      set(found TRUE)
      if(name STREQUAL "bop")
        # The parent prints the text of its block write's operation, the
        # one the warning asks a block write for.
        string(JSON source GET "${layout}" warnings 0 other_value)
        string(JSON source_text GET "${layout}" fields ${k} texts ${source})
      endif()
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "the layout has no field ${name}, which the examples print")
  endif()
endforeach()
if(MODE STREQUAL "parent-export")
  set(expect "${source_text}\n")
endif()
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

# A program built in WORK/build: at its top with a single-configuration
# generator, in the folder of its configuration with a multi-configuration one.
function(built out name)
  if(EXISTS "${WORK}/build/${CONFIG}/${name}")
    set(${out} "${WORK}/build/${CONFIG}/${name}" PARENT_SCOPE)
  else()
    set(${out} "${WORK}/build/${name}" PARENT_SCOPE)
  endif()
endfunction()

function(check_runs program)
  execute_process(COMMAND "${program}" c0040 OUTPUT_VARIABLE out RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${program} c0040: status ${status}\n${out}")
  endif()
  if(NOT out STREQUAL expect)
    file(WRITE "${WORK}/out.txt" "${out}")
    find_program(DIFF diff)
    set(shown "")
    if(DIFF)
      file(WRITE "${WORK}/expected.txt" "${expect}")
      execute_process(COMMAND "${DIFF}" -u "${WORK}/expected.txt" "${WORK}/out.txt" OUTPUT_VARIABLE shown)
    endif()
    message(FATAL_ERROR "${program} c0040 prints\n${out}not what the layout gives:\n${shown}")
  endif()
endfunction()

set(generate -G "${GENERATOR}" "-DCMAKE_BUILD_TYPE=${CONFIG}" "-DCMAKE_CONFIGURATION_TYPES=${CONFIG}")
set(configure "${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples/consumer" -B "${WORK}/build"
    ${generate} "-DCMAKE_CXX_COMPILER=${CXX}" "-DCMAKE_CXX_FLAGS=${warnings}")
set(build "${CMAKE_COMMAND}" --build "${WORK}/build" --config "${CONFIG}")
set(install "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${WORK}/prefix")

if(MODE STREQUAL "installed")
  run(${install})
  run(${configure} "-DCMAKE_PREFIX_PATH=${WORK}/prefix")
  run(${build})
  built(program consumer)
  check_runs("${program}")

  if(PKG_CONFIG)
    pkg_config_cflags(cflags)
    separate_arguments(warning_list UNIX_COMMAND "${warnings}")
    run("${CXX}" -std=c++17 ${warning_list} ${cflags}
        "${SOURCE_DIR}/examples/consumer/main.cpp" -o "${WORK}/consumer-pkg-config")
    check_runs("${WORK}/consumer-pkg-config")
  endif()
elseif(MODE STREQUAL "c-installed")
  set(c_warnings "${warnings}")
  run(${install})
  run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/examples/c-consumer" -B "${WORK}/build" ${generate}
      "-DCMAKE_C_COMPILER=${CC}" "-DCMAKE_C_FLAGS=${c_warnings}" "-DCMAKE_PREFIX_PATH=${WORK}/prefix")
  run(${build})
  built(program c-consumer)
  check_runs("${program}")
  if(PKG_CONFIG)
    pkg_config_cflags(cflags)
    separate_arguments(warning_list UNIX_COMMAND "${c_warnings}")
    run("${CC}" -std=c99 ${warning_list} ${cflags}
        "${SOURCE_DIR}/examples/c-consumer/main.c" -o "${WORK}/c-consumer-pkg-config")
    check_runs("${WORK}/c-consumer-pkg-config")
  endif()
elseif(MODE STREQUAL "subdirectory")
  run(${configure} "-DCTLWORD_SOURCE_DIR=${SOURCE_DIR}")
  run(${build})
  built(program consumer)
  check_runs("${program}")
  file(GLOB_RECURSE extra "${WORK}/build/ctlword/*ctlword" "${WORK}/build/ctlword/*ctlword_tests"
       "${WORK}/build/ctlword/CTestTestfile.cmake")
  if(extra)
    message(FATAL_ERROR "adding the source tree built more than the decoder: ${extra}")
  endif()
elseif(MODE STREQUAL "parent-export")
  set(parent "${SOURCE_DIR}/tests/parent")
  run("${CMAKE_COMMAND}" -S "${parent}" -B "${WORK}/parent" ${generate} "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DCMAKE_CXX_FLAGS=${warnings}" "-DCTLWORD_SOURCE_DIR=${SOURCE_DIR}")
  run("${CMAKE_COMMAND}" --build "${WORK}/parent" --config "${CONFIG}")
  run("${CMAKE_COMMAND}" --install "${WORK}/parent" --config "${CONFIG}" --prefix "${WORK}/prefix")
  run("${CMAKE_COMMAND}" -S "${parent}/user" -B "${WORK}/build" ${generate} "-DCMAKE_CXX_COMPILER=${CXX}"
      "-DCMAKE_CXX_FLAGS=${warnings}" "-DCMAKE_PREFIX_PATH=${WORK}/prefix")
  run(${build})
  built(program user)
  check_runs("${program}")
else()
  message(FATAL_ERROR "MODE must be installed, subdirectory, c-installed or parent-export")
endif()
