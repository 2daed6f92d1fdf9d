# SPDX-License-Identifier: MIT
# The manual page's own prose says what the tool prints and where each field
# lies (its diagram, table of fields, facts and example are written by
# ctlword_regen, and checked by the derived-files-current test); this holds
# the prose to the tool and to the layout. The page is rendered (mandoc, or
# man where that is what is installed), and then:
# - every text it quotes, with each placeholder (an underlined argument name)
#   standing for any text, appears in what the built tool writes;
# - the prose gives each field, in the report's order, the bits the layout
#   gives it.
# Without a renderer the test is skipped, never passed.
#
# The page and the reports are the build's own (ctlword_derived makes them):
# a changed text is held to the prose before ctlword_regen commits it.
#
# cmake -DTOOL=... -DDERIVE=... -DMANPAGE=... -DGOLDEN=... -DMANDOC=... -DMAN=...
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

# What the tool writes: the reports of the golden words and of the words
# that between them name every table entry and both texts of every two-way
# field (every_field_alike.txt, which the report tests hold to the tool's
# report), and the usage line.
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
file(READ "${GOLDEN}/every_field_alike.txt" written)
include("${CMAKE_CURRENT_LIST_DIR}/golden/words.cmake")
golden_words(words)
foreach(word IN LISTS words)
  execute_process(COMMAND ${emulator} "${TOOL}" ${word} OUTPUT_VARIABLE out)
  string(APPEND written "${out}")
endforeach()
execute_process(COMMAND ${emulator} "${TOOL}" ERROR_VARIABLE usage)
string(APPEND written "${usage}")

# What the layout gives.
execute_process(COMMAND ${emulator} "${DERIVE}" ranges OUTPUT_VARIABLE derived_ranges
                RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR derived_ranges STREQUAL "")
  message(FATAL_ERROR "ctlword-derive ranges failed: ${status}")
endif()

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
message("checked ${count} quoted texts and the bit ranges of the prose")
