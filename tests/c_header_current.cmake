# SPDX-License-Identifier: MIT
# The committed <ctlword/ctlword.h> is what ctlword-derive makes of the
# layout now: a change to the layout or a text that leaves the C header
# behind fails here, with the header as it should be written beside it.
#
# cmake -DDERIVE=... -DHEADER=... -DFRESH=... [-DEMULATOR=...] -P c_header_current.cmake
separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} "${DERIVE}" c-header OUTPUT_VARIABLE made RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR made STREQUAL "")
  message(FATAL_ERROR "ctlword-derive c-header failed: ${status}")
endif()
file(READ "${HEADER}" committed)
if(NOT made STREQUAL committed)
  file(WRITE "${FRESH}" "${made}")
  message(FATAL_ERROR "${HEADER} is not what ctlword-derive makes of the layout; "
                      "the header as it should be is ${FRESH}: copy it over the committed one")
endif()
message("${HEADER} is what ctlword-derive makes of the layout")
