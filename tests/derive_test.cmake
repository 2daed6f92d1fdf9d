# SPDX-License-Identifier: MIT
# ctlword-derive as its callers use it: its usage and exit statuses, fill's
# placeholders, -o, and layout-json (which programs other than C and C++
# read) held to the bit ranges the prose states and to the texts of the
# tool's own reports (as the build makes them, in build/derived).
#
# cmake -DDERIVE=... -DWORK=... -DGOLDEN=... [-DEMULATOR=...] -P derive_test.cmake
cmake_policy(VERSION 3.21)
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

# Runs ctlword-derive; sets status, out and err.
macro(derive)
  execute_process(COMMAND ${emulator} "${DERIVE}" ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
endmacro()

function(expect what got want)
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${what}: got\n${got}\nwant\n${want}")
  endif()
endfunction()

# No command, an unknown one, or one too many: the usage on standard error,
# status 2, nothing on standard output.
foreach(args "" "nonesuch" "facts;facts" "-o")
  derive(${args})
  expect("ctlword-derive ${args}: status" "${status}" 2)
  expect("ctlword-derive ${args}: standard output" "${out}" "")
  if(NOT err MATCHES "^usage: ctlword-derive ")
    message(FATAL_ERROR "ctlword-derive ${args}: no usage line but\n${err}")
  endif()
endforeach()

# Every command the usage lists prints something and ends well.
derive()
string(REGEX MATCHALL "\n  [a-z-]+ " listed "${err}")
list(LENGTH listed count)
if(count LESS 2)
  message(FATAL_ERROR "the usage lists no commands:\n${err}")
endif()
foreach(command IN LISTS listed)
  string(STRIP "${command}" command)
  derive(${command})
  if(NOT status EQUAL 0 OR out STREQUAL "" OR NOT err STREQUAL "")
    message(FATAL_ERROR "ctlword-derive ${command}: status ${status}\n${err}")
  endif()
  set(printed_${command} "${out}")
endforeach()

# fill replaces each placeholder by a command's output less its last line
# feed, inline or on a line of its own, and leaves the rest as it is.
file(WRITE "${WORK}/template" "a @ b\n@derive:facts@\n[@derive:ranges@]\n")
derive(-o "${WORK}/filled" fill "${WORK}/template")
expect("fill: status" "${status}" 0)
file(READ "${WORK}/filled" filled)
string(REGEX REPLACE "\n$" "" facts "${printed_facts}")
string(REGEX REPLACE "\n$" "" ranges "${printed_ranges}")
expect("fill" "${filled}" "a @ b\n${facts}\n[${ranges}]\n")
# An unknown placeholder, a missing template or an output that cannot be
# written: one line naming it, status 1.
file(WRITE "${WORK}/unknown" "x @derive:nonesuch@\n")
derive(fill "${WORK}/unknown")
expect("fill of an unknown placeholder: status" "${status}" 1)
expect("fill of an unknown placeholder" "${err}"
       "ctlword-derive: ${WORK}/unknown: no command for the placeholder at byte 2\n")
derive(fill "${WORK}/missing")
expect("fill of a missing template: status" "${status}" 1)
expect("fill of a missing template" "${err}"
       "ctlword-derive: ${WORK}/missing: No such file or directory\n")
derive(-o "${WORK}/missing/out" facts)
expect("-o into a missing folder: status" "${status}" 1)
expect("-o into a missing folder" "${err}"
       "ctlword-derive: ${WORK}/missing/out: No such file or directory\n")

# layout-json: each field's name and bits as the prose gives them, one text
# for each value, each text one the tool prints for that value, and the
# reserved bits those no field covers.
set(json "${printed_layout-json}")
string(JSON fields GET "${json}" fields)
string(JSON field_count LENGTH "${fields}")
string(REGEX MATCHALL "[^\n]+" range_lines "${printed_ranges}")
list(LENGTH range_lines range_count)
expect("layout-json's fields" "${field_count}" "${range_count}")
file(READ "${GOLDEN}/every_field_alike.txt" alike)
math(EXPR last "${field_count} - 1")
set(covered 0)
foreach(k RANGE ${last})
  string(JSON name GET "${json}" fields ${k} name)
  string(JSON low GET "${json}" fields ${k} low)
  string(JSON width GET "${json}" fields ${k} width)
  math(EXPR high "${low} + ${width} - 1")
  set(bits "bits ${low} to ${high}")
  if(width EQUAL 1)
    set(bits "bit ${low}")
  endif()
  list(GET range_lines ${k} range)
  expect("layout-json's field ${k}" "${name}: ${bits}" "${range}")
  string(JSON texts GET "${json}" fields ${k} texts)
  string(JSON text_count LENGTH "${texts}")
  math(EXPR values "1 << ${width}")
  expect("layout-json's texts of ${name}" "${text_count}" "${values}")
  # Between them the reports of the alike words give every value of every
  # field, so each text must be in them.
  math(EXPR top "${values} - 1")
  foreach(v RANGE ${top})
    string(JSON text GET "${json}" fields ${k} texts ${v})
    string(FIND "${alike}" "${text}" at)
    if(at LESS 0)
      message(FATAL_ERROR "layout-json's text ${v} of ${name}, \"${text}\", is in no report")
    endif()
  endforeach()
  math(EXPR covered "${covered} | (((1 << ${width}) - 1) << ${low})")
endforeach()
string(JSON bits GET "${json}" reserved_bits)
string(JSON bit_count LENGTH "${bits}")
set(reserved 0)
if(bit_count GREATER 0)
  math(EXPR last_bit "${bit_count} - 1")
  foreach(b RANGE ${last_bit})
    string(JSON bit GET "${json}" reserved_bits ${b})
    math(EXPR reserved "${reserved} | (1 << ${bit})")
  endforeach()
endif()
math(EXPR all "${covered} | ${reserved}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR both "${covered} & ${reserved}")
expect("layout-json's reserved bits and fields cover" "${all}" "0xffffffff")
expect("layout-json's reserved bits in a field" "${both}" 0)
message("ctlword-derive: ${count} commands, fill, -o and layout-json as they should be")
