# cupolith_add_test(NAME SOURCES file... LIBRARIES lib...
#                   [MAIN] [QT] [FOLDERS folder...] [DEFINITIONS def...]
#                   [DEPENDS target...] [ENVIRONMENT var=value...]
#                   [TIMEOUT seconds] [DISCOVERY_TIMEOUT seconds])
# One GoogleTest program and its tests for ctest:
#   MAIN         links gtest_main (otherwise the sources bring their own main);
#   QT           runs moc and links Qt's test library;
#   FOLDERS      other folders of the tree (relative to its top) whose
#                headers it includes besides tests/, e.g. bench;
#   DEPENDS      programs it runs, built first;
#   ENVIRONMENT  variables its tests run with.
function(cupolith_add_test name)
  cmake_parse_arguments(T "MAIN;QT" "TIMEOUT;DISCOVERY_TIMEOUT"
                        "SOURCES;LIBRARIES;FOLDERS;DEFINITIONS;DEPENDS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBRARIES})
  if(T_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest)
  endif()
  if(T_QT)
    find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE Qt6::Test)
  endif()
  foreach(folder IN ITEMS tests ${T_FOLDERS})
    cupolith_expose_folder(${name} ${folder} PRIVATE)
  endforeach()
  if(T_DEFINITIONS)
    target_compile_definitions(${name} PRIVATE ${T_DEFINITIONS})
  endif()
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 1500)
  endif()
  set(discovery)
  if(T_DISCOVERY_TIMEOUT)
    set(discovery DISCOVERY_TIMEOUT ${T_DISCOVERY_TIMEOUT})
  endif()
  # The variables go in front of the command through env: a list of more
  # than one handed to the discovered tests' ENVIRONMENT property comes
  # apart into separate arguments, and the later ones and the TIMEOUT after
  # them are lost.
  if(T_ENVIRONMENT)
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR env ${T_ENVIRONMENT})
  endif()
  gtest_discover_tests(${name} ${discovery} PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()
