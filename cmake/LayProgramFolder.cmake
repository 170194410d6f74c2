# Copies the shipped program-folder files next to the executable without overwriting
# what the program itself changes there: SP.ini, and the palettes with their previews
# (loading a palette into a slot replaces files below pal).
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f IN LISTS files)
  if(f MATCHES "\\.keep$")
    continue()
  endif()
  get_filename_component(d ${DST}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${d})
  if((f STREQUAL "SP.ini" OR f MATCHES "^pal/") AND EXISTS ${DST}/${f})
    continue()
  endif()
  file(COPY_FILE ${SRC}/${f} ${DST}/${f} ONLY_IF_DIFFERENT)
endforeach()
foreach(d ico pal pal/TmB ref)
  file(MAKE_DIRECTORY ${DST}/${d})
endforeach()
