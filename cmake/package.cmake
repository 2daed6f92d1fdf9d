# SPDX-License-Identifier: MIT
# What goes beside the tool when it is installed or packaged, and the
# packages cpack makes: a Debian package (cpack -G DEB) from the ordinary
# build, a tarball (cpack -G TGZ) from the static one.

# gzip -9n stores no name and no time stamp, so each build gives the same
# bytes; Debian wants manual pages and changelogs compressed this way.
find_program(GZIP gzip REQUIRED)
function(ctlword_gzip source name)
  set(plain ${PROJECT_BINARY_DIR}/${name})
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${plain}
    COMMAND ${GZIP} -9nf ${plain}
    DEPENDS ${source}
    VERBATIM)
endfunction()
# The changelog's newest entry is the release this tree builds: its version
# is the project's, written in CMakeLists.txt, and the two must agree.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/changelog newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^ctlword \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog begins \"${newest}\", not an entry for ${PROJECT_VERSION}, "
                      "the version in CMakeLists.txt: add an entry for it")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog)

ctlword_gzip(${PROJECT_SOURCE_DIR}/man/ctlword.1 ctlword.1)
ctlword_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
add_custom_target(ctlword_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/ctlword.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

install(FILES ${PROJECT_BINARY_DIR}/ctlword.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT tool)

if(CTLWORD_STATIC)
  # Installed into a prefix, the license and the README go with the other
  # papers. The tarball is for machines where nothing is installed: it
  # carries them at its top instead, from a component of its own that a
  # plain install leaves out.
  install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT papers)
  install(FILES LICENSE README.md DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)
else()
  # Debian's copyright file: the head of packaging/copyright.in, then the
  # license text, each line indented by one space and each blank line a dot.
  file(READ ${PROJECT_SOURCE_DIR}/packaging/copyright.in copyright)
  file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE license_lines)
  foreach(line IN LISTS license_lines)
    if(line STREQUAL "")
      string(APPEND copyright " .\n")
    else()
      string(APPEND copyright " ${line}\n")
    endif()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/copyright "${copyright}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${PROJECT_SOURCE_DIR}/packaging/copyright.in ${PROJECT_SOURCE_DIR}/LICENSE)
  # Each Debian package carries its own copy of both.
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ctlword COMPONENT tool)
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/ctlword-dev COMPONENT dev)
  if(CTLWORD_PYTHON)
    install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-ctlword COMPONENT python)
  endif()
endif()

# cpack -G DEB: two packages, the tool (ctlword) and the library for those
# who build on it (ctlword-dev). cpack -G TGZ in a static build: the tool.
set(CPACK_PACKAGE_NAME ctlword)
set(CPACK_PACKAGE_VENDOR "The ctlword developers")
set(CPACK_PACKAGE_CONTACT "ctlword developers <ctlword@example.org>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_TOOL_PACKAGE_NAME ctlword)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_TOOL_PACKAGE_SHLIBDEPS ON)
# The first line of each is the project's description.
set(CPACK_DEBIAN_TOOL_DESCRIPTION
"ctlword takes one 32-bit drawing-control word of a graphics accelerator's
drawing engine, in hexadecimal, and prints what each of its bit fields
selects: the drawing operation, access mode, depth compare, boolean
operation, source format, patterning and transparency, one line per item.
It hints at further engine registers that may need loading and warns when
a block write comes without the source-only boolean operation.")
set(CPACK_DEBIAN_DEV_PACKAGE_NAME ctlword-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DEV_DESCRIPTION
"The library behind ctlword, for those who build on it: the header
<ctlword/control_word.hpp> holds the layout of a graphics accelerator's
32-bit drawing-control word and the texts that name every value of its
fields, as constant data and constexpr code. Drivers, emulators
and test benches use it to split a word into its fields, to put a word
together from them, and to have the compiler check both. For C programs,
<ctlword/ctlword.h> gives the same layout and texts as C99 macros and
tables, generated from the C++ header.
.
It comes with a CMake package (find_package(ctlword), target
ctlword::decoder) and a pkg-config file (ctlword).")

# python3-ctlword: the Python module, for the Python it was built against.
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-ctlword)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${python_next_minor})")
# Byte-compiled on install and cleaned up on remove (py3compile, py3clean).
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA ${PROJECT_SOURCE_DIR}/packaging/python3-ctlword/postinst
                                              ${PROJECT_SOURCE_DIR}/packaging/python3-ctlword/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
"The Python module ctlword decodes and builds the 32-bit drawing-control
words of a graphics accelerator's drawing engine through the same C++ that
the ctlword tool runs: its reading of a hexadecimal word, its split into
fields and its report, byte for byte. It names every field value with the
tool's texts, compares words, and splits a whole buffer of words at once.
.
python3 -m ctlword turns a log of words into a table, or into JSON.")

if(CTLWORD_STATIC)
  # The tarball holds the tool alone, named for the machine it runs on.
  set(CPACK_COMPONENTS_ALL tool tarball)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};tool;/"
                                   "${PROJECT_BINARY_DIR};${PROJECT_NAME};tarball;/")
  set(CPACK_PACKAGE_FILE_NAME ctlword-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}-static)
elseif(CTLWORD_PYTHON)
  set(CPACK_COMPONENTS_ALL tool dev python)
else()
  set(CPACK_COMPONENTS_ALL tool dev)
endif()
include(CPack)
