# SPDX-License-Identifier: MIT
# Every file made from the table is read back by its real consumer: each
# line of derive/outputs.txt names the test that does it, and that test is
# one of this build's (a ctest name, or a GoogleTest suite whose cases are
# named SUITE.CASE). A file with no such test, or one naming a test no
# build defines, fails. A test this build leaves out (a client it was
# configured without) is named and skipped: the build with that client
# runs it.
#
# cmake -DMANIFEST=... -DSOURCE_DIR=... -DBUILD_DIR=... -DCTEST=... -P read_back_test.cmake
include("${SOURCE_DIR}/derive/outputs.cmake")
ctlword_read_outputs("${MANIFEST}" "${SOURCE_DIR}")
execute_process(COMMAND "${CTEST}" --test-dir "${BUILD_DIR}" -N OUTPUT_VARIABLE listed RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ctest -N failed in ${BUILD_DIR}")
endif()
string(REGEX MATCHALL "Test +#[0-9]+: [^\n]+" entries "${listed}")
set(tests "")
foreach(entry IN LISTS entries)
  string(REGEX REPLACE "^Test +#[0-9]+: " "" name "${entry}")
  list(APPEND tests "${name}")
endforeach()
set(unread "")
set(absent "")
foreach(i IN LISTS ctlword_outputs)
  set(file "${ctlword_output_${i}_file}")
  set(by "${ctlword_output_${i}_read_by}")
  if(by STREQUAL "" OR by STREQUAL "-")
    list(APPEND unread "${file}")
    continue()
  endif()
  set(found FALSE)
  foreach(name IN LISTS tests)
    if(name STREQUAL by OR name MATCHES "^([^/]*/)?${by}\\.")
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(found)
    continue()
  endif()
  # A test of another configuration is still a test of the project's: it
  # is named by an add_test or a GoogleTest suite somewhere in the tree.
  file(GLOB_RECURSE lists "${SOURCE_DIR}/CMakeLists.txt" "${SOURCE_DIR}/tests/*.cpp")
  set(defined FALSE)
  foreach(list_file IN LISTS lists)
    if(list_file MATCHES "/(build[^/]*|node_modules)/")
      continue()
    endif()
    file(READ "${list_file}" text)
    if(text MATCHES "add_test\\(NAME ${by}[ \n)]" OR text MATCHES "TEST(_P|_F)?\\(${by},")
      set(defined TRUE)
      break()
    endif()
  endforeach()
  if(defined)
    list(APPEND absent "${file} (${by})")
  else()
    list(APPEND unread "${file} (${by}, which no test is)")
  endif()
endforeach()
if(unread)
  list(JOIN unread "\n  " shown)
  message(FATAL_ERROR "no test reads back:\n  ${shown}\nname in derive/outputs.txt the test that reads each "
                      "with its real consumer")
endif()
if(absent)
  list(JOIN absent "\n  " shown)
  message("SKIPPED: this build has not the tests that read back (a build with their clients runs them):\n"
          "  ${shown}")
endif()
