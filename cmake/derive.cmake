# SPDX-License-Identifier: MIT
# ctlword_derive_file(OUTPUT ARGS...): OUTPUT, made by ctlword-derive from
# the table when the build needs it, as `ctlword-derive -o OUTPUT ARGS...`
# prints it (a command, or fill TEMPLATE); under the emulator in a cross
# build. A template among ARGS is a dependency too.
function(ctlword_derive_file output)
  get_filename_component(folder ${output} DIRECTORY)
  get_filename_component(name ${output} NAME)
  set(depends ctlword_derive)
  foreach(arg IN LISTS ARGN)
    if(IS_ABSOLUTE ${arg})
      list(APPEND depends ${arg})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:ctlword_derive> -o ${output} ${ARGN}
    DEPENDS ${depends}
    COMMENT "Making ${name} from the table of fields"
    VERBATIM)
endfunction()
