# SPDX-License-Identifier: MIT
# The manual page and the README say what the tool prints and where each
# field lies; this holds them to the tool and to the layout. The page is
# rendered (mandoc, or man where that is what is installed), and then:
# - every text it quotes, with each placeholder (an underlined argument name)
#   standing for any text, appears in what the built tool writes;
# - its EXAMPLES report and the README's worked report are exactly the tool's
#   report of 40;
# - the README and the page hold the diagram and the table of fields that
#   ctlword-derive prints from the layout, and the page's prose gives each
#   field the bits the layout gives it.
# Without a renderer the test is skipped, never passed.
#
# cmake -DTOOL=... -DDERIVE=... -DMANPAGE=... -DREADME=... -DGOLDEN=... -DMANDOC=... -DMAN=...
#       [-DEMULATOR=...] -P docs_test.cmake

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

# What the tool writes: the reports of the golden words and of the sixteen
# words that between them name every table entry and both texts of every
# two-way field (every_field_alike.txt, which the report tests hold to the
# tool's report), and the usage line.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
file(READ "${GOLDEN}/every_field_alike.txt" written)
file(STRINGS "${GOLDEN}/words" words REGEX "^[0-9a-f]")
foreach(line IN LISTS words)
  string(REGEX MATCH "^[0-9a-f]+" word "${line}")
  execute_process(COMMAND ${emulator} "${TOOL}" ${word} OUTPUT_VARIABLE out)
  string(APPEND written "${out}")
endforeach()
execute_process(COMMAND ${emulator} "${TOOL}" ERROR_VARIABLE usage)
string(APPEND written "${usage}")
execute_process(COMMAND ${emulator} "${TOOL}" 40 OUTPUT_VARIABLE report_40)

# What the layout gives.
foreach(what diagram fields-markdown fields-mdoc ranges)
  execute_process(COMMAND ${emulator} "${DERIVE}" ${what} OUTPUT_VARIABLE derived_${what}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR derived_${what} STREQUAL "")
    message(FATAL_ERROR "ctlword-derive ${what} failed: ${status}")
  endif()
endforeach()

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

# The diagram and the table of fields, as ctlword-derive prints them: in
# the README's indented blocks, and in the page's source.
file(READ "${MANPAGE}" page_source)
string(REPLACE "\n" "\n    " indented_diagram "    ${derived_diagram}")
string(REGEX REPLACE "    $" "" indented_diagram "${indented_diagram}")
foreach(held "README:readme:indented_diagram" "README:readme:derived_fields-markdown"
             "manual page:page_source:derived_diagram" "manual page:page_source:derived_fields-mdoc")
  string(REPLACE ":" ";" held "${held}")
  list(GET held 0 where)
  list(GET held 1 text)
  list(GET held 2 want)
  string(FIND "${${text}}" "${${want}}" at)
  if(at LESS 0)
    string(APPEND failures "the ${where} does not hold what ctlword-derive prints:\n${${want}}")
  endif()
endforeach()

# The bits the page's prose gives each field, in the report's order, which
# is the layout's: "(bit 7" or "(bits 0 to 3".
string(REGEX MATCHALL "\\(bits? [0-9]+( to [0-9]+)?" said "${flat}")
string(REGEX MATCHALL "bits? [0-9]+( to [0-9]+)?" layout_ranges "${derived_ranges}")
list(TRANSFORM said REPLACE "^\\(" "")
if(NOT said STREQUAL layout_ranges)
  string(APPEND failures "the page gives the fields\n  ${said}\nwhere the layout gives\n  ${layout_ranges}\n")
endif()

if(NOT failures STREQUAL "")
  message(FATAL_ERROR "${failures}")
endif()
message("checked ${count} quoted texts, the EXAMPLES and README reports, the diagram, the table of fields and the bit ranges")
