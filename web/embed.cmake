# SPDX-License-Identifier: MIT
# Puts the WebAssembly module, as base64, into the page's one placeholder.
# cmake -DWASM=... -DBASE64=... -DTEMPLATE=... -DPAGE=... -P embed.cmake
execute_process(COMMAND "${BASE64}" -w 0 "${WASM}" OUTPUT_VARIABLE encoded RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR encoded STREQUAL "")
  message(FATAL_ERROR "base64 of ${WASM} failed: ${status}")
endif()
file(READ "${TEMPLATE}" html)
string(FIND "${html}" "@CTLWORD_WASM_BASE64@" at)
if(at LESS 0)
  message(FATAL_ERROR "${TEMPLATE} has no @CTLWORD_WASM_BASE64@")
endif()
string(REPLACE "@CTLWORD_WASM_BASE64@" "${encoded}" html "${html}")
file(WRITE "${PAGE}" "${html}")
