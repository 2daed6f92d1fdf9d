# SPDX-License-Identifier: MIT
# Writes every committed file that is made from the layout or from the
# tool's own output, so that changing a field is one edit to fields.def and
# one run of the target ctlword_regen:
# - decoder/include/ctlword/ctlword.h, the layout for C, and
#   python/ctlword/_ctlword.pyi, the Python module's types (ctlword-derive);
# - the blocks of README.md and man/ctlword.1 between a "derived: NAME" mark
#   and an "end derived" mark (HTML comments in the README, roff comments in
#   the manual page): the facts of the layout, the diagram, the table of
#   fields, the manual page's list of report lines and the report of 40;
# - the golden reports in tests/golden: WORD.txt for each word of the list
#   there, and every_field_alike.txt, the reports of the words whose fields
#   all hold one value; where the Python module is built (PYTHON_DIR), the
#   trace table of tests/python/trace.log in both formats. Whatever changes
#   in them shows in the diff.
# With CHECK set it writes nothing and fails, naming them, when any of these
# files is not what it would write (a ctest test does this, and CI runs the
# target and fails on git diff).
#
# cmake -DDERIVE=... -DTOOL=... -DSOURCE_DIR=... [-DEMULATOR=...] [-DCHECK=ON]
#       [-DBUILD_DIR=...] [-DPYTHON=... -DPYTHON_DIR=...] -P regen.cmake
cmake_policy(VERSION 3.21)
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

function(run out)
  execute_process(COMMAND ${emulator} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR text STREQUAL "")
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "${command} failed: ${status}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Each line of text, indented four spaces: a markdown code block.
function(indented text out)
  string(REGEX REPLACE "([^\n]*\n)" "    \\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

run(report_40 "${TOOL}" 40)
run(facts "${DERIVE}" facts)
run(diagram "${DERIVE}" diagram)
indented("${report_40}" block_report-40)
set(block_facts "${facts}")
indented("${diagram}" block_diagram)
run(block_fields-markdown "${DERIVE}" fields-markdown)
set(block_diagram-mdoc ".Bd -literal\n${diagram}.Ed\n")
run(block_fields-mdoc "${DERIVE}" fields-mdoc)
run(block_lines-mdoc-head "${DERIVE}" lines-mdoc-head)
run(block_lines-mdoc-tail "${DERIVE}" lines-mdoc-tail)
set(block_report-40-mdoc ".Bd -literal -offset indent\n$ ctlword 40\n${report_40}.Ed\n")

set(stale "")
# The file as it should be: WANT is its whole text.
function(settle path want)
  set(committed "")
  if(EXISTS "${SOURCE_DIR}/${path}")
    file(READ "${SOURCE_DIR}/${path}" committed)
  endif()
  if(committed STREQUAL want)
    return()
  endif()
  if(CHECK)
    set(stale "${stale}  ${path}\n" PARENT_SCOPE)
  else()
    file(WRITE "${SOURCE_DIR}/${path}" "${want}")
    message("wrote ${path}")
  endif()
endfunction()

# The file with each derived block written anew. BEGIN is the mark before
# the block's name, END the line that ends it.
function(settle_blocks path begin end)
  file(READ "${SOURCE_DIR}/${path}" text)
  set(out "")
  while(TRUE)
    string(FIND "${text}" "${begin}" at)
    if(at LESS 0)
      break()
    endif()
    string(LENGTH "${begin}" begin_length)
    math(EXPR name_at "${at} + ${begin_length}")
    string(SUBSTRING "${text}" ${name_at} -1 rest)
    string(FIND "${rest}" "\n" name_end)
    string(SUBSTRING "${rest}" 0 ${name_end} mark_line)
    string(REGEX REPLACE " *-->$" "" name "${mark_line}")
    if(NOT DEFINED block_${name})
      message(FATAL_ERROR "${path}: no derived block is named \"${name}\"")
    endif()
    math(EXPR body_at "${name_at} + ${name_end} + 1")
    string(SUBSTRING "${text}" ${body_at} -1 rest)
    string(FIND "${rest}" "${end}" end_at)
    if(end_at LESS 0)
      message(FATAL_ERROR "${path}: the block \"${name}\" has no \"${end}\"")
    endif()
    string(SUBSTRING "${text}" 0 ${body_at} head)
    string(SUBSTRING "${rest}" ${end_at} -1 text)
    string(APPEND out "${head}${block_${name}}")
    string(LENGTH "${end}" end_length)
    string(SUBSTRING "${text}" 0 ${end_length} end_mark)
    string(APPEND out "${end_mark}")
    string(SUBSTRING "${text}" ${end_length} -1 text)
  endwhile()
  settle("${path}" "${out}${text}")
  set(stale "${stale}" PARENT_SCOPE)
endfunction()

run(c_header "${DERIVE}" c-header)
settle("decoder/include/ctlword/ctlword.h" "${c_header}")
run(python_stub "${DERIVE}" python-stub)
settle("python/ctlword/_ctlword.pyi" "${python_stub}")
settle_blocks("README.md" "<!-- derived: " "<!-- end derived -->")
settle_blocks("man/ctlword.1" ".\\\" derived: " ".\\\" end derived")

file(STRINGS "${SOURCE_DIR}/tests/golden/words" words REGEX "^[0-9a-f]")
foreach(line IN LISTS words)
  string(REGEX MATCH "^[0-9a-f]+" word "${line}")
  run(report "${TOOL}" ${word})
  settle("tests/golden/${word}.txt" "${report}")
endforeach()
run(alike "${DERIVE}" alike-words)
string(REPLACE "\n" ";" alike "${alike}")
set(reports "")
foreach(word IN LISTS alike)
  if(NOT word STREQUAL "")
    run(report "${TOOL}" ${word})
    string(APPEND reports "${report}")
  endif()
endforeach()
settle("tests/golden/every_field_alike.txt" "${reports}")

# The trace table of the Python module on its test log, in both formats,
# where the module is built.
if(PYTHON_DIR)
  set(emulator "")  # the module is built for this machine
  file(STRINGS "${SOURCE_DIR}/tests/python/trace.find" find LIMIT_COUNT 1)
  foreach(format table json)
    set(options --find "${find}")
    set(out tests/python/trace.txt)
    if(format STREQUAL "json")
      list(PREPEND options --json)
      set(out tests/python/trace.jsonl)
    endif()
    run(table "${CMAKE_COMMAND}" -E env "PYTHONPATH=${PYTHON_DIR}" "${PYTHON}" -m ctlword ${options}
        "${SOURCE_DIR}/tests/python/trace.log")
    settle("${out}" "${table}")
  endforeach()
endif()

if(NOT stale STREQUAL "")
  message(FATAL_ERROR "these files are not what the layout and the tool make of them now:\n"
                      "${stale}run `cmake --build ${BUILD_DIR} --target ctlword_regen` and look at the diff")
endif()
