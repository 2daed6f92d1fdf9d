# SPDX-License-Identifier: MIT
# The exports are valid against their standards' own schemas, read from
# SCHEMAS (cmsis-svd-1.3/CMSIS-SVD.xsd, ieee-1685-2022/index.xsd) with
# xmllint and no network. Where the schemas or xmllint are missing the test
# says so and is skipped, except under CI (CI=true), where it fails.
#
# cmake -DEXPORTS=... -DSCHEMAS=... -DXMLLINT=... -P exports_test.cmake
cmake_policy(VERSION 3.21)
set(missing "")
if(NOT XMLLINT)
  set(missing "xmllint (Debian's libxml2-utils) is not installed")
elseif(NOT EXISTS "${SCHEMAS}/cmsis-svd-1.3/CMSIS-SVD.xsd" OR NOT EXISTS "${SCHEMAS}/ieee-1685-2022/index.xsd")
  set(missing "the schemas are not in ${SCHEMAS} (set CTLWORD_SCHEMAS to their folder)")
endif()
if(NOT missing STREQUAL "")
  if("$ENV{CI}" STREQUAL "true")
    message(FATAL_ERROR "${missing}; under CI the exports must be checked")
  endif()
  message("SKIPPED: ${missing}")
  return()
endif()
foreach(pair "ctlword.svd;cmsis-svd-1.3/CMSIS-SVD.xsd" "ctlword.ipxact.xml;ieee-1685-2022/index.xsd")
  list(GET pair 0 file)
  list(GET pair 1 schema)
  execute_process(COMMAND "${XMLLINT}" --nonet --noout --schema "${SCHEMAS}/${schema}" "${EXPORTS}/${file}"
                  RESULT_VARIABLE status ERROR_VARIABLE said)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${file} is not valid against ${schema}:\n${said}")
  endif()
  message("${file}: valid against ${schema}")
endforeach()
