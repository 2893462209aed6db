# Run by `cmake --install` before anything is installed, for every component:
# writes to ETUDES_RECORD the install root (DESTDIR and prefix) and each of
# ETUDES_FOLDERS (relative to the prefix, parents first) that does not exist
# yet, so that cmake/uninstall.cmake removes the folders this install
# creates and no folder that was there before. Installs of several
# components to the same root add to one record.
include("${CMAKE_CURRENT_LIST_DIR}/install_prefix.cmake")
etudes_install_prefix(prefix)
set(root "$ENV{DESTDIR}${prefix}")
set(created "")
if(EXISTS "${ETUDES_RECORD}")
  file(STRINGS "${ETUDES_RECORD}" lines)
  list(POP_FRONT lines recorded_root)
  if(recorded_root STREQUAL root)
    set(created ${lines})
  endif()
endif()
foreach(folder IN LISTS ETUDES_FOLDERS)
  if(NOT IS_DIRECTORY "${root}/${folder}" AND NOT IS_SYMLINK "${root}/${folder}")
    list(APPEND created "${root}/${folder}")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${root}")
  list(APPEND created "${root}")
endif()
list(REMOVE_DUPLICATES created)
list(JOIN created "\n" text)
file(WRITE "${ETUDES_RECORD}" "${root}\n${text}\n")
