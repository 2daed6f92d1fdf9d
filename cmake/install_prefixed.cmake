# SPDX-License-Identifier: MIT
# Run by the install (install(CODE)): installs the build's file `from` into
# the folder `into` (relative to the prefix, or full), with each mention of
# the build's full data folder, `built`, made the data folder of this
# install: CMAKE_INSTALL_PREFIX as cmake --install --prefix or a package's
# install gives it, with `datadir` under it (or `datadir` where it is full).
# DESTDIR, where it is set, is put before the folder as install(FILES) does.
if(IS_ABSOLUTE "${datadir}")
  set(full "${datadir}")
else()
  set(full "${CMAKE_INSTALL_PREFIX}/${datadir}")
endif()
if(NOT IS_ABSOLUTE "${into}")
  set(into "${CMAKE_INSTALL_PREFIX}/${into}")
endif()
file(READ "${from}" text)
string(REPLACE "${built}" "${full}" text "${text}")
get_filename_component(name "${from}" NAME)
get_filename_component(folder "${from}" DIRECTORY)
set(made "${folder}/installed/${name}")
file(WRITE "${made}" "${text}")
file(INSTALL "${made}" DESTINATION "${into}"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
