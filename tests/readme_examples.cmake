# SPDX-License-Identifier: MIT
# The README's code examples are programs: each ```cpp and ```c block is
# compiled as it stands against the source tree's headers, with the
# warnings as errors, and run; each ```python block is run with the built
# module where it is built (PYTHON_DIR), and skipped otherwise. Each must
# exit 0.
#
# cmake -DREADME=... -DINCLUDE=... -DWORK=... -DCXX=... -DCC=... -DWARNINGS=...
#       [-DPYTHON=... -DPYTHON_DIR=...] -P readme_examples.cmake
cmake_policy(VERSION 3.21)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
file(READ "${README}" text)
separate_arguments(warnings UNIX_COMMAND "${WARNINGS}")

set(count 0)
while(TRUE)
  string(REGEX MATCH "\n```(cpp|c|python)\n" fence "${text}")
  if(fence STREQUAL "")
    break()
  endif()
  set(language "${CMAKE_MATCH_1}")
  string(FIND "${text}" "${fence}" at)
  string(LENGTH "${fence}" fence_length)
  math(EXPR body_at "${at} + ${fence_length}")
  string(SUBSTRING "${text}" ${body_at} -1 text)
  string(FIND "${text}" "```\n" end)
  string(SUBSTRING "${text}" 0 ${end} program)
  string(SUBSTRING "${text}" ${end} -1 text)
  math(EXPR count "${count} + 1")
  set(source "${WORK}/example-${count}.${language}")
  file(WRITE "${source}" "${program}")
  if(language STREQUAL "python")
    if(PYTHON_DIR)
      execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${PYTHON_DIR}" "${PYTHON}" "${source}"
                      RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "the README's example ${count} (python) fails:\n${program}\n${err}")
      endif()
    endif()
    continue()
  endif()
  if(language STREQUAL "cpp")
    set(compile "${CXX}" -std=c++17)
  else()
    set(compile "${CC}" -std=c99)
  endif()
  execute_process(COMMAND ${compile} ${warnings} "-I${INCLUDE}" "${source}" -o "${WORK}/example-${count}"
                  RESULT_VARIABLE status ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the README's example ${count} (${language}) does not compile:\n${program}\n${err}")
  endif()
  execute_process(COMMAND "${WORK}/example-${count}" RESULT_VARIABLE status OUTPUT_QUIET)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the README's example ${count} (${language}) exits with ${status}:\n${program}")
  endif()
endwhile()
if(count LESS 2)
  message(FATAL_ERROR "found ${count} code examples in ${README}, not the C++ and the C one")
endif()
message("compiled and ran ${count} examples")
