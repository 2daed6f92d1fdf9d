# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix, checks that it holds exactly the
# tool, its compressed man page, the library for others (header, CMake
# package, pkg-config file), the Python package where it is built, and the
# papers (Debian's copyright and changelog
# for each package, or for the static build the license and the README, all
# under share/doc),
# and runs the installed tool once.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

file(GLOB_RECURSE installed RELATIVE "${PREFIX}" "${PREFIX}/*")
list(SORT installed)
set(expected "${BINDIR}/ctlword" "${MANDIR}/man1/ctlword.1.gz"
             "${INCLUDEDIR}/ctlword/control_word.hpp" "${INCLUDEDIR}/ctlword/ctlword.h"
             "${INCLUDEDIR}/ctlword/fields.def"
             "${DATADIR}/cmake/ctlword/ctlwordConfig.cmake"
             "${DATADIR}/cmake/ctlword/ctlwordConfigVersion.cmake"
             "${DATADIR}/cmake/ctlword/ctlwordTargets.cmake"
             "${DATADIR}/pkgconfig/ctlword.pc")
if(STATIC)
  list(APPEND expected "${DATADIR}/doc/ctlword/LICENSE" "${DATADIR}/doc/ctlword/README.md")
else()
  foreach(package ctlword ctlword-dev)
    list(APPEND expected "${DATADIR}/doc/${package}/copyright" "${DATADIR}/doc/${package}/changelog.gz")
  endforeach()
endif()
if(PYTHON_DIR)
  foreach(file __init__.py __main__.py _ctlword.pyi py.typed ${PYTHON_MODULE})
    list(APPEND expected "${PYTHON_DIR}/ctlword/${file}")
  endforeach()
  list(APPEND expected "${DATADIR}/doc/python3-ctlword/copyright" "${DATADIR}/doc/python3-ctlword/changelog.gz")
endif()
list(SORT expected)
if(NOT installed STREQUAL expected)
  message(FATAL_ERROR "installed: ${installed}\nexpected: ${expected}")
endif()

separate_arguments(emulator UNIX_COMMAND "${EMULATOR}")
execute_process(COMMAND ${emulator} "${PREFIX}/${BINDIR}/ctlword" 40
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
file(READ "${GOLDEN}" expect)
if(NOT status EQUAL 0 OR NOT err STREQUAL "" OR NOT out STREQUAL expect)
  message(FATAL_ERROR "installed ctlword 40: status ${status}\nstdout:\n${out}\nstderr:\n${err}")
endif()

# The installed Python package, imported from where it was put.
if(PYTHON_DIR)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${PREFIX}/${PYTHON_DIR}" "${PYTHON}" -c
                          "import sys, ctlword; sys.stdout.write(ctlword.report(0x40))"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL expect)
    message(FATAL_ERROR "the installed Python package: status ${status}\n${out}\n${err}")
  endif()
endif()
