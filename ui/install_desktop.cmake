# Run by `cmake --install` after the window's files are in place; the
# install(CODE) before it in ui/CMakeLists.txt sets the cupolith_*
# variables. CMAKE_INSTALL_PREFIX is the prefix of this install, --prefix
# included, and DESTDIR the staging folder of a packager, if any.

# Where a folder of the install ends up on the target system.
function(cupolith_installed_folder result folder)
  if(IS_ABSOLUTE "${folder}")
    set(${result} "${folder}" PARENT_SCOPE)
  else()
    set(${result} "${CMAKE_INSTALL_PREFIX}/${folder}" PARENT_SCOPE)
  endif()
endfunction()

cupolith_installed_folder(data "${cupolith_datadir}")
cupolith_installed_folder(manuals "${cupolith_mandir}")

# The window's manual page, naming the presets' folder of this prefix
# (presets/CMakeLists.txt installs them there). roff reads a plain - as a
# hyphen, where a path wants the minus sign; and a long path may break
# after any of its slashes (\:), without a hyphen.
string(REPLACE "-" "\\-" CUPOLITH_MAN_PRESETS "${data}/cupolith/presets")
string(REPLACE "/" "/\\:" CUPOLITH_MAN_PRESETS "${CUPOLITH_MAN_PRESETS}")
configure_file("${cupolith_man_template}" "${cupolith_man_page}" @ONLY)
file(INSTALL DESTINATION "${manuals}/man1" TYPE FILE FILES "${cupolith_man_page}")

# A desktop reads the MIME types and the programs that open them from
# caches, so the installed files take effect once these are rebuilt. A
# staged install leaves that to the package's own scripts on the target.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return()
endif()
foreach(step IN ITEMS "update-mime-database;${data}/mime" "update-desktop-database;--quiet;${data}/applications")
  list(GET step 0 tool)
  list(SUBLIST step 1 -1 arguments)
  find_program(cupolith_${tool} ${tool})
  if(NOT cupolith_${tool})
    message(STATUS "Not run, not found: ${tool}")
    continue()
  endif()
  list(JOIN arguments " " shown)
  message(STATUS "Running: ${tool} ${shown}")
  # update-mime-database notes on stderr when the folder is not one the
  # desktop searches (XDG_DATA_DIRS): a choice of the user's, not a failure.
  execute_process(COMMAND "${cupolith_${tool}}" ${arguments} RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    message(WARNING "${tool} ${shown} ended with ${status}")
  endif()
endforeach()
