# SPDX-License-Identifier: MIT
# ctlword_regen's one job: copy each file the build made from the table
# (derive/outputs.txt) that has a committed copy to that copy, so that
# changing a field is one edit to fields.def and one run of the target.
# Whatever changes shows in git diff. With CHECK set it writes nothing and
# fails when any copy is not what the build made, naming each and showing
# the diff (the test derived-files-current does this).
#
# cmake -DMANIFEST=... -DSOURCE_DIR=... -DBUILD_DIR=... [-DCHECK=ON] -P regen.cmake
cmake_policy(VERSION 3.21)
include("${CMAKE_CURRENT_LIST_DIR}/outputs.cmake")
ctlword_read_outputs("${MANIFEST}" "${SOURCE_DIR}")
find_program(DIFF diff)
set(stale "")
foreach(i IN LISTS ctlword_outputs)
  set(copy "${ctlword_output_${i}_copy}")
  set(made "${BUILD_DIR}/${ctlword_output_${i}_file}")
  if(NOT copy)
    continue()
  endif()
  if(NOT EXISTS "${made}")
    message(FATAL_ERROR "${made} is not made: build the target ctlword_derived first")
  endif()
  file(READ "${made}" want)
  set(committed "")
  if(EXISTS "${copy}")
    file(READ "${copy}" committed)
  endif()
  if(committed STREQUAL want)
    continue()
  endif()
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${copy}")
  if(CHECK)
    set(diff "")
    if(DIFF)
      execute_process(COMMAND "${DIFF}" -u "${copy}" "${made}" OUTPUT_VARIABLE diff)
    endif()
    message("${shown} is not what the table and the tool make of it now:\n${diff}")
    string(APPEND stale "  ${shown}\n")
  else()
    file(WRITE "${copy}" "${want}")
    message("wrote ${shown}")
  endif()
endforeach()
if(NOT stale STREQUAL "")
  message(FATAL_ERROR "these files are not what the table and the tool make of them now:\n"
                      "${stale}run ctlword_regen (cmake --build ${BUILD_DIR} --target ctlword_regen) "
                      "and look at git diff")
endif()
