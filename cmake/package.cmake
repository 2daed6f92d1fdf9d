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
ctlword_gzip(${PROJECT_SOURCE_DIR}/man/ctlword.1 ctlword.1)
ctlword_gzip(${PROJECT_SOURCE_DIR}/packaging/changelog changelog)
add_custom_target(ctlword_docs ALL
  DEPENDS ${PROJECT_BINARY_DIR}/ctlword.1.gz ${PROJECT_BINARY_DIR}/changelog.gz)

install(FILES ${PROJECT_BINARY_DIR}/ctlword.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

if(CTLWORD_STATIC)
  # The tarball is for machines where nothing is installed: it carries the
  # license and the README at its top.
  install(FILES LICENSE README.md DESTINATION .)
else()
  # Debian's copyright file: the header of packaging/copyright.in, then the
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
  install(FILES ${PROJECT_BINARY_DIR}/copyright ${PROJECT_BINARY_DIR}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

set(CPACK_PACKAGE_NAME ctlword)
set(CPACK_PACKAGE_VENDOR "The ctlword developers")
set(CPACK_PACKAGE_CONTACT "ctlword developers <ctlword@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "name the fields of a drawing-control word")
set(CPACK_PACKAGE_DESCRIPTION
"ctlword takes one 32-bit drawing-control word of a graphics accelerator's
drawing engine, in hexadecimal, and prints what each of its thirteen bit
fields selects: the drawing operation, access mode, depth compare, boolean
operation, source format, patterning and transparency, one line per item.
It hints at further engine registers that may need loading and warns when
a block write comes without the source-only boolean operation.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The tarball is named for the machine it runs on.
set(CPACK_PACKAGE_FILE_NAME ctlword-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}-static)
include(CPack)
