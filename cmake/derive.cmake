# SPDX-License-Identifier: MIT
# ctlword_derive_file(OUTPUT ARGS...): OUTPUT, made by ctlword-derive from
# the table when the build needs it, as `ctlword-derive -o OUTPUT ARGS...`
# prints it (a command, or fill, blocks or report and what it takes); under
# the emulator in a cross build. A file of the source tree among ARGS, and
# the list of outputs it may print, are dependencies too.
set(ctlword_manifest ${PROJECT_SOURCE_DIR}/derive/outputs.txt)
include(${PROJECT_SOURCE_DIR}/derive/outputs.cmake)
function(ctlword_derive_file output)
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(name ${output} NAME)
  set(depends ctlword_derive ${ctlword_manifest})
  foreach(arg IN LISTS ARGN)
    if(arg MATCHES "^${PROJECT_SOURCE_DIR}/")
      list(APPEND depends ${arg})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:ctlword_derive> -o ${output}
            -m ${ctlword_manifest} ${ARGN}
    DEPENDS ${depends}
    COMMENT "Making ${name} from the table of fields"
    VERBATIM)
endfunction()
