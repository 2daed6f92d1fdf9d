# SPDX-License-Identifier: MIT
# The manual page and the README say what the tool prints; this holds them to
# it. The page is rendered (mandoc, or man where that is what is installed),
# and then:
# - every text it quotes, with each placeholder (an underlined argument name)
#   standing for any text, appears in what the built tool writes;
# - its EXAMPLES report and the README's worked report are exactly the tool's
#   report of 40;
# - the README and the page draw the same diagram of the word, and it puts
#   every field where the header's layout does.
# Without a renderer the test is skipped, never passed.
#
# cmake -DTOOL=... -DMANPAGE=... -DREADME=... -DHEADER=... -DMANDOC=... -DMAN=... [-DEMULATOR=...]
#       -P docs_test.cmake

cmake_policy(VERSION 3.21)
string(ASCII 8 backspace)
string(ASCII 1 underlined)
string(ASCII 2 placeholder)

if(MANDOC)
  execute_process(COMMAND "${MANDOC}" -Tascii -Owidth=300 "${MANPAGE}"
                  OUTPUT_VARIABLE page RESULT_VARIABLE status)
elseif(MAN)
  # Overstriking, not colour codes, so that underlining can be seen.
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env MANWIDTH=300 MAN_KEEP_FORMATTING=1
                          GROFF_NO_SGR=1 "${MAN}" -E ascii -l "${MANPAGE}"
                  OUTPUT_VARIABLE page RESULT_VARIABLE status)
else()
  message("SKIPPED: neither mandoc nor man is installed to render the manual page")
  return()
endif()
if(NOT status EQUAL 0 OR page STREQUAL "")
  message(FATAL_ERROR "rendering ${MANPAGE} failed: ${status}")
endif()

# Underlined characters are placeholders; bold is only emphasis.
string(REPLACE "_${backspace}" "${underlined}" page "${page}")
string(REGEX REPLACE ".${backspace}" "" page "${page}")
string(REGEX REPLACE "(${underlined}[^${underlined}])+" "${placeholder}" marked "${page}")
string(REPLACE "${placeholder}" "" plain "${marked}")
string(REPLACE "${underlined}" "" plain "${plain}")

# What the tool writes: reports that name every table entry and both texts
# of every two-way field, the worked report, and the usage line.
set(words 0 62117991 4220222 66337BB3 8440444 6A557DD5 C660666 6E777FF7 10880008 72997999
          14AA022A 76BB7BBB 18CC044C 7ADD7DDD 1CEE066E 7EFF7FFF 40)
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
set(written "")
foreach(word IN LISTS words)
  execute_process(COMMAND ${emulator} "${TOOL}" ${word} OUTPUT_VARIABLE out)
  string(APPEND written "${out}")
endforeach()
execute_process(COMMAND ${emulator} "${TOOL}" ERROR_VARIABLE usage)
string(APPEND written "${usage}")
execute_process(COMMAND ${emulator} "${TOOL}" 40 OUTPUT_VARIABLE report_40)

set(failures "")

# Every quoted text, lines joined, placeholders standing for any text.
string(REGEX REPLACE "\n *" " " flat "${marked}")
string(REGEX MATCHALL "\"[^\"]+\"" quotes "${flat}")
list(LENGTH quotes count)
if(count LESS 10)
  string(APPEND failures "found only ${count} quoted texts in the rendered page\n")
endif()
foreach(quote IN LISTS quotes)
  string(REGEX REPLACE "^\"(.*)\"$" "\\1" text "${quote}")
  string(REGEX REPLACE "([][\\\\.*+?^$|()])" "\\\\\\1" pattern "${text}")
  string(REPLACE "${placeholder}" "[^\n]+" pattern "${pattern}")
  string(REGEX MATCH "${pattern}" found "${written}")
  if(found STREQUAL "")
    string(REPLACE "${placeholder}" "ARG" shown "${text}")
    string(APPEND failures "the page quotes \"${shown}\", which the tool never writes\n")
  endif()
endforeach()

# The block of lines from the one holding the marker up to the next blank
# line, without the indentation its lines share.
function(block_at text marker out)
  string(FIND "${text}" "${marker}" at)
  if(at LESS 0)
    set(${out} "(no \"${marker}\" found)" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" 0 ${at} before)
  string(FIND "${before}" "\n" line_start REVERSE)
  math(EXPR line_start "${line_start} + 1")
  string(SUBSTRING "${text}" ${line_start} -1 rest)
  string(FIND "${rest}" "\n\n" end)
  string(SUBSTRING "${rest}" 0 ${end} rest)
  string(REPLACE "\n" ";" lines "${rest}")
  set(indent 1000)
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^ *" spaces "${line}")
    string(LENGTH "${spaces}" n)
    if(n LESS indent)
      set(indent ${n})
    endif()
  endforeach()
  set(block "")
  foreach(line IN LISTS lines)
    string(SUBSTRING "${line}" ${indent} -1 line)
    string(REGEX REPLACE " +$" "" line "${line}")
    string(APPEND block "${line}\n")
  endforeach()
  set(${out} "${block}" PARENT_SCOPE)
endfunction()

block_at("${plain}" "$ ctlword 40" example)
string(FIND "${example}" "\n" first_end)  # the command line itself
math(EXPR first_end "${first_end} + 1")
string(SUBSTRING "${example}" ${first_end} -1 example)
if(NOT example STREQUAL report_40)
  string(APPEND failures "the page's EXAMPLES report:\n${example}is not the tool's:\n${report_40}")
endif()

file(READ "${README}" readme)
block_at("${readme}" "the val is : 64" readme_report)
if(NOT readme_report STREQUAL report_40)
  string(APPEND failures "the README's report:\n${readme_report}is not the tool's:\n${report_40}")
endif()

block_at("${plain}" "31 30 29" page_diagram)
block_at("${readme}" "31 30 29" readme_diagram)
if(NOT page_diagram STREQUAL readme_diagram)
  string(APPEND failures "the page's diagram:\n${page_diagram}is not the README's:\n${readme_diagram}")
endif()

# The diagram against the layout in the header: each field of more than one
# bit named in a cell under its highest and lowest bit numbers, each one-bit
# field named on a drop line under its bit number, and each bit no field
# covers marked // under its number.
file(STRINGS "${HEADER}" layout_lines REGEX "inline constexpr bit_field")
string(REPLACE "\n" ";" rows "${readme_diagram}")
list(GET rows 0 numbers)
list(GET rows 2 cells)
list(SUBLIST rows 4 -1 drops)
set(covered "")
function(number_at column out)  # the bit number shown over a column, or ""
  string(LENGTH "${numbers}" length)
  if(column GREATER_EQUAL length)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${numbers}" ${column} 2 n)
  string(STRIP "${n}" n)
  set(${out} "${n}" PARENT_SCOPE)
endfunction()
foreach(line IN LISTS layout_lines)
  if(NOT line MATCHES "bit_field ([a-z]+)\\{([0-9]+), ([0-9]+), \"([a-z]+)\"\\}")
    string(APPEND failures "cannot read the layout line: ${line}\n")
    continue()
  endif()
  set(name ${CMAKE_MATCH_4})
  set(low ${CMAKE_MATCH_2})
  math(EXPR high "${CMAKE_MATCH_2} + ${CMAKE_MATCH_3} - 1")
  foreach(bit RANGE ${low} ${high})
    list(APPEND covered ${bit})
  endforeach()
  if(high GREATER low)
    # The cell that holds the name, from the bar before it to the bar after.
    set(shown "(no cell)")
    string(FIND "${cells}" "${name}" at)
    if(at GREATER_EQUAL 0)
      string(SUBSTRING "${cells}" 0 ${at} before)
      string(FIND "${before}" "|" start REVERSE)
      string(SUBSTRING "${cells}" ${at} -1 after)
      string(FIND "${after}" "|" end)
      math(EXPR start "${start} + 1")
      math(EXPR width "${at} + ${end} - ${start}")
      string(SUBSTRING "${numbers}" ${start} ${width} shown)
    endif()
    if(NOT shown MATCHES "^${high} +${low}$")
      string(APPEND failures "the diagram shows ${name} under \"${shown}\", not bits ${high} to ${low}\n")
    endif()
  else()
    # A drop line names the field where the line from its bit ends.
    set(shown "(not named)")
    foreach(drop IN LISTS drops)
      string(FIND "${drop}" " ${name}" at)
      if(at GREATER_EQUAL 0)
        math(EXPR at "${at} + 1")
        number_at(${at} shown)
      endif()
    endforeach()
    if(NOT shown STREQUAL "${low}")
      string(APPEND failures "the diagram names ${name} under bit ${shown}, not bit ${low}\n")
    endif()
  endif()
endforeach()
foreach(bit RANGE 0 31)
  if(NOT bit IN_LIST covered)
    string(FIND "${numbers}" " ${bit} " at)
    if(at LESS 0)
      string(APPEND failures "the diagram does not number the reserved bit ${bit}\n")
    else()
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${cells}" ${at} 2 mark)
      if(NOT mark STREQUAL "//")
        string(APPEND failures "the diagram does not mark the reserved bit ${bit}\n")
      endif()
    endif()
  endif()
endforeach()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
message("checked ${count} quoted texts, the EXAMPLES and README reports and the diagram")
