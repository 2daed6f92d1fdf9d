# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix, checks that it holds exactly the
# tool, its compressed man page, the library for others (header, CMake
# package, pkg-config file), the exports the list of files made from the
# table installs, the Python package where it is built, and the
# papers (Debian's copyright and changelog
# for each package, or for the static build the license and the README, all
# under share/doc),
# and runs the installed tool once. The Python package goes where the
# interpreter finds packages under the prefix: for /usr and /usr/local
# (installed under a DESTDIR), a folder on the interpreter's own path.
cmake_policy(VERSION 3.21)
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
include("${SOURCE_DIR}/derive/outputs.cmake")
ctlword_read_outputs("${MANIFEST}" "${SOURCE_DIR}")
foreach(i IN LISTS ctlword_outputs)
  if(ctlword_output_${i}_install MATCHES "^DATADIR(.*)")
    get_filename_component(name "${ctlword_output_${i}_file}" NAME)
    list(APPEND expected "${DATADIR}${CMAKE_MATCH_1}/${name}")
  endif()
endforeach()
if(STATIC)
  list(APPEND expected "${DATADIR}/doc/ctlword/LICENSE" "${DATADIR}/doc/ctlword/README.md")
else()
  foreach(package ctlword ctlword-dev)
    list(APPEND expected "${DATADIR}/doc/${package}/copyright" "${DATADIR}/doc/${package}/changelog.gz")
  endforeach()
endif()
if(PYTHON_MODULE)
  # Where this prefix's packages go, as the package says by being there.
  file(GLOB_RECURSE found RELATIVE "${PREFIX}" "${PREFIX}/__init__.py")
  list(FILTER found INCLUDE REGEX "/ctlword/__init__.py$")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "not one ctlword/__init__.py installed: ${found}")
  endif()
  string(REGEX REPLACE "/ctlword/__init__.py$" "" PYTHON_DIR "${found}")
  foreach(file __init__.py __main__.py _contracts.py _notebook.py _ctlword.pyi _record.py _values.py dask.py gdb.py lldb.py lsp.py py.typed ${PYTHON_MODULE})
    list(APPEND expected "${PYTHON_DIR}/ctlword/${file}")
  endforeach()
  foreach(file __init__.py diff.py dumps.py find.py gtkwave.py inputs.py output.py usage.py words.py)
    list(APPEND expected "${PYTHON_DIR}/ctlword/_trace/${file}")
  endforeach()
  list(APPEND expected "${PYTHON_DIR}/ctlword-${VERSION}.dist-info/METADATA")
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
  message(FATAL_ERROR "installed ctlword 40: status ${status}\nstdout:\n${out}\nstderr:\n${err}"
                      "(against ${GOLDEN}: if a changed report is meant, run ctlword_regen and look at git diff)")
endif()

# The installed Python package, imported from where it was put.
if(PYTHON_MODULE)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env "PYTHONPATH=${PREFIX}/${PYTHON_DIR}" "${PYTHON}" -c
                          "import sys, ctlword, importlib.metadata as m; assert m.version('ctlword') == '${VERSION}'; sys.stdout.write(ctlword.report(0x40))"
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT out STREQUAL expect)
    message(FATAL_ERROR "the installed Python package: status ${status}\n${out}\n${err}")
  endif()
endif()

# For the prefixes of the distribution's own interpreter, the package is
# where that interpreter looks without being told.
if(PYTHON_MODULE)
  execute_process(COMMAND "${PYTHON}" -c "import sys; print('\\n'.join(sys.path))"
                  OUTPUT_VARIABLE searched OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE "\n" ";" searched "${searched}")
  foreach(prefix /usr /usr/local)
    set(stage "${PREFIX}-stage")
    file(REMOVE_RECURSE "${stage}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "DESTDIR=${stage}"
                            "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --config "${CONFIG}" --prefix ${prefix}
                            --component python
                    RESULT_VARIABLE status OUTPUT_QUIET)
    file(GLOB_RECURSE found "${stage}/__init__.py")
    list(FILTER found INCLUDE REGEX "/ctlword/__init__.py$")
    string(REGEX REPLACE "^${stage}(.*)/ctlword/__init__.py$" "\\1" dir "${found}")
    if(NOT status EQUAL 0 OR NOT dir IN_LIST searched)
      message(FATAL_ERROR "with the prefix ${prefix} the package went to ${dir}, where ${PYTHON} does not "
                          "look (it looks in ${searched})")
    endif()
    file(REMOVE_RECURSE "${stage}")
  endforeach()
endif()
