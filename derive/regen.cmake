# SPDX-License-Identifier: MIT
# Writes every committed file that is made from the layout or from the
# tool's own output, so that changing a field is one edit to fields.def and
# one run of the target ctlword_regen:
# - decoder/include/ctlword/ctlword.h, the layout for C, for those who take
#   the source tree without building it (the build makes its own);
# - the blocks of README.md and man/ctlword.1 between a "derived: NAME" mark
#   and an "end derived" mark (HTML comments in the README, roff comments in
#   the manual page): the facts of the layout, the diagram, the table of
#   fields, the manual page's list of report lines and the report of 40;
# - the golden reports in tests/golden: WORD.txt for each word of the list
#   there, and every_field_alike.txt, the reports of the words whose fields
#   all hold one value; consumer_c0040.txt, what examples/consumer prints
#   for the word c0040; and the trace table of tests/python/trace.log in
#   both formats, with the Python module of this build (PYTHON_DIR) or, where
#   it has none, with one built aside in BUILD_DIR/regen-python. Whatever
#   changes in them shows in the diff.
# What it writes does not depend on how the build was configured.
# With OUT_DIR set it writes the same files there instead, the trace table
# left out: the build does this into BUILD_DIR/derived, and the docs' test
# reads that copy.
# With CHECK set it writes nothing in the source tree and fails when any of
# these files is not what it would write, naming each and showing the diff
# (a ctest test does this, and CI runs the target and fails on git diff).
# The check leaves the trace table to the Python tests, which compare with
# it themselves where the module is built.
#
# cmake -DDERIVE=... -DTOOL=... -DCXX=... -DGENERATOR=... -DSOURCE_DIR=...
#       -DBUILD_DIR=... [-DEMULATOR=...] [-DCHECK=ON | -DOUT_DIR=...]
#       [-DPYTHON=... -DPYTHON_DIR=...] -P regen.cmake
cmake_policy(VERSION 3.21)
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")

# Runs a command in the folder `here` (the build's, where unset).
function(run out)
  if(NOT here)
    set(here "${BUILD_DIR}")
  endif()
  execute_process(COMMAND ${emulator} ${ARGN} OUTPUT_VARIABLE text RESULT_VARIABLE status
                  WORKING_DIRECTORY "${here}")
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
run(block_lines-mdoc "${DERIVE}" lines-mdoc)
run(block_warning "${DERIVE}" warning-markdown)
run(block_values-markdown "${DERIVE}" values-markdown)
run(block_values-mdoc "${DERIVE}" values-mdoc)
set(block_report-40-mdoc ".Bd -literal -offset indent\n$ ctlword 40\n${report_40}.Ed\n")

set(stale "")
# The file as it should be: WANT is its whole text.
function(settle path want)
  if(OUT_DIR)
    set(made "")
    if(EXISTS "${OUT_DIR}/${path}")
      file(READ "${OUT_DIR}/${path}" made)
    endif()
    if(NOT made STREQUAL want)
      file(WRITE "${OUT_DIR}/${path}" "${want}")
    endif()
    return()
  endif()
  set(committed "")
  if(EXISTS "${SOURCE_DIR}/${path}")
    file(READ "${SOURCE_DIR}/${path}" committed)
  endif()
  if(committed STREQUAL want)
    return()
  endif()
  if(CHECK)
    # What it would be, beside the build, and how it differs.
    set(would "${BUILD_DIR}/regen-check/${path}")
    file(WRITE "${would}" "${want}")
    find_program(DIFF diff)
    set(shown "")
    if(DIFF)
      execute_process(COMMAND "${DIFF}" -u "${SOURCE_DIR}/${path}" "${would}" OUTPUT_VARIABLE shown)
    endif()
    message("${path} is not what the table and the tool make of it now:\n${shown}")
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

run(c_header "${DERIVE}" fill "${SOURCE_DIR}/decoder/ctlword.h.in")
settle("decoder/include/ctlword/ctlword.h" "${c_header}")
settle_blocks("README.md" "<!-- derived: " "<!-- end derived -->")
settle_blocks("man/ctlword.1" ".\\\" derived: " ".\\\" end derived")

include("${SOURCE_DIR}/tests/golden/words.cmake")
golden_words(words)
foreach(word IN LISTS words)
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

# What the C++ example prints for c0040, built as the test builds it.
set(consumer "${BUILD_DIR}/regen/consumer")
file(MAKE_DIRECTORY "${BUILD_DIR}/regen")
execute_process(COMMAND "${CXX}" -std=c++17 "-I${SOURCE_DIR}/decoder/include"
                        "${SOURCE_DIR}/examples/consumer/main.cpp" -o "${consumer}"
                RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "examples/consumer does not compile:\n${err}")
endif()
run(consumer_c0040 "${consumer}" c0040)
settle("tests/golden/consumer_c0040.txt" "${consumer_c0040}")

# The trace table of the Python module on its test log, in both formats.
set(trace_missing "")
if(NOT CHECK AND NOT OUT_DIR AND NOT PYTHON_DIR)
  set(aside "${BUILD_DIR}/regen-python")
  message("building the Python module in ${aside} for the trace table's expected outputs")
  execute_process(COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${aside}" -G "${GENERATOR}"
                          -DCMAKE_BUILD_TYPE=Release -DCTLWORD_PYTHON=ON -DBUILD_TESTING=OFF
                          "-DPython3_EXECUTABLE=${PYTHON}"
                  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(status EQUAL 0)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${aside}" --target ctlword_python
                    RESULT_VARIABLE status OUTPUT_VARIABLE err ERROR_VARIABLE err)
  endif()
  if(status EQUAL 0)
    set(PYTHON_DIR "${aside}/python")
  else()
    set(trace_missing "the Python module cannot be built here (pybind11-dev, python3-dev):\n${err}")
  endif()
endif()
if(PYTHON_DIR AND NOT OUT_DIR)
  set(emulator "")  # the module is built for this machine
  # From the log's own folder, so that the file it names is the same in
  # every checkout.
  set(here "${SOURCE_DIR}/tests/python")
  file(STRINGS "${SOURCE_DIR}/tests/python/trace.find" find LIMIT_COUNT 1)
  foreach(format table json)
    set(options --find "${find}")
    set(out tests/python/trace.txt)
    if(format STREQUAL "json")
      list(PREPEND options --json)
      set(out tests/python/trace.jsonl)
    endif()
    run(table "${CMAKE_COMMAND}" -E env "PYTHONPATH=${PYTHON_DIR}" "${PYTHON}" -m ctlword ${options}
        trace.log)
    settle("${out}" "${table}")
  endforeach()
endif()

if(NOT stale STREQUAL "")
  message(FATAL_ERROR "these files are not what the layout and the tool make of them now:\n"
                      "${stale}run ctlword_regen (cmake --build ${BUILD_DIR} --target ctlword_regen) "
                      "and look at git diff")
endif()
if(NOT trace_missing STREQUAL "")
  message(FATAL_ERROR "tests/python/trace.txt and trace.jsonl are not written: ${trace_missing}")
endif()
