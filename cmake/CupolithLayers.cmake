# The program is built in layers, each a library of its own. A layer's
# headers are reachable only through a folder of the build tree that holds
# a link to that layer's sources and nothing else, and only targets that
# link the layer get that folder: an #include against the grain (output/
# reaching into params/, the core into ui/) fails to build.

# cupolith_add_layer(NAME [QT] SOURCES file... [DEPENDS layer...] [LIBRARIES lib...])
# makes the library cupolith_NAME from NAME/'s sources, whose headers are
# included as "NAME/file.h", linking the layers it builds on.
function(cupolith_add_layer name)
  cmake_parse_arguments(LAYER "QT" "" "SOURCES;DEPENDS;LIBRARIES" ${ARGN})
  add_library(cupolith_${name} STATIC ${LAYER_SOURCES})
  cupolith_expose_folder(cupolith_${name} ${name} PUBLIC)
  foreach(dependency IN LISTS LAYER_DEPENDS)
    target_link_libraries(cupolith_${name} PUBLIC cupolith_${dependency})
  endforeach()
  if(LAYER_LIBRARIES)
    target_link_libraries(cupolith_${name} PUBLIC ${LAYER_LIBRARIES})
  endif()
  if(LAYER_QT)
    set_target_properties(cupolith_${name} PROPERTIES AUTOMOC ON)
  endif()
endfunction()

# Lets `target` include "FOLDER/..." (a folder of the source tree given
# relative to its top) and nothing else of the tree through it.
function(cupolith_expose_folder target folder scope)
  string(REPLACE "/" "_" key "${folder}")
  set(root ${CMAKE_BINARY_DIR}/layers/${key})
  get_filename_component(parent "${root}/${folder}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  if(NOT EXISTS "${root}/${folder}")
    file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${folder}" "${root}/${folder}" SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()
