# SPDX-License-Identifier: MIT
# The golden words in CMake scripts: golden_words(OUT) sets OUT to the words
# of the list beside this file, in hexadecimal as it gives them.
set(golden_words_list "${CMAKE_CURRENT_LIST_DIR}/words")
function(golden_words out)
  file(STRINGS "${golden_words_list}" lines REGEX "^[0-9a-f]")
  set(words "")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "^[0-9a-f]+" word "${line}")
    list(APPEND words "${word}")
  endforeach()
  set(${out} "${words}" PARENT_SCOPE)
endfunction()
