# Installs the build into a fresh folder and checks that a desktop finds
# the program there: the binary, its menu entry and its icon.
# cmake -DBUILD=... -DWORK=... -P check_install.cmake
string(RANDOM LENGTH 10 suffix)
set(prefix "${WORK}/install-${suffix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/cupolith share/applications/cupolith.desktop
             share/icons/hicolor/32x32/apps/cupolith.png share/icons/hicolor/256x256/apps/cupolith.png)
  if(NOT EXISTS "${prefix}/${file}")
    message(FATAL_ERROR "not installed: ${file}")
  endif()
endforeach()
file(STRINGS "${prefix}/share/applications/cupolith.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Name=Cupolith" "Exec=cupolith" "Icon=cupolith")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks ${line}")
  endif()
endforeach()
file(REMOVE_RECURSE "${prefix}")
