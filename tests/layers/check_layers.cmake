# Compiles one-line sources against a layer's include folders: a header of
# the layer itself must be found, a header of a layer above it must not.
# Run by ctest with -DCOMPILER=... -DWORK=folder
#   -DCASES=<layer>|<own header>|<header above>|<include dirs, comma-separated>!...
string(REPLACE "!" ";" cases "${CASES}")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 layer)
  list(GET fields 1 own)
  list(GET fields 2 above)
  list(GET fields 3 dirs)
  string(REPLACE "," ";" dirs "${dirs}")
  set(flags)
  foreach(dir IN LISTS dirs)
    list(APPEND flags "-I${dir}")
  endforeach()
  foreach(header IN ITEMS ${own} ${above})
    file(WRITE "${WORK}/probe.cpp" "#include \"${header}\"\n")
    execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only ${flags} "${WORK}/probe.cpp"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(header STREQUAL own AND NOT status EQUAL 0)
      message(FATAL_ERROR "${layer}: its own header ${header} does not compile:\n${out}")
    elseif(header STREQUAL above AND status EQUAL 0)
      message(FATAL_ERROR "${layer}: ${header} is included against the grain and still compiles")
    endif()
  endforeach()
  message(STATUS "${layer} sees ${own} and not ${above}")
endforeach()
