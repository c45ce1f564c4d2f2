# Helpers shared by the layers: one static library a layer, one test
# program a layer, both gathered from the folder tree so that adding a
# source or a test file needs no edit here.

set(ORVATH_RACINE ${CMAKE_SOURCE_DIR})
# Known-answer vectors and the test peers live outside the source tree;
# tests skip with a message when the folder is absent.
get_filename_component(ORVATH_VECTEURS "${CMAKE_SOURCE_DIR}/../shared/vectors" ABSOLUTE)
set(ORVATH_PAIRS "${CMAKE_BINARY_DIR}/pairs" CACHE PATH "Folder holding the npm test peers")
# What the build takes from npm (the WGSL translator, the IBM Plex fonts),
# installed by scripts/installer-outils.
set(ORVATH_OUTILS "${CMAKE_SOURCE_DIR}/build/outils" CACHE PATH "Folder holding the npm build tools")

function(orvath_avertissements cible)
  target_compile_options(${cible} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# orvath_bibliotheque(<target> <folder> LIENS <libs...>)
# Every .cpp under <folder>, except tests/ folders, makes the library.
function(orvath_bibliotheque cible dossier)
  cmake_parse_arguments(A "" "" "LIENS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dossier}/*.cpp ${CMAKE_SOURCE_DIR}/${dossier}/*.c)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  if(NOT sources)
    # A layer that holds only headers so far.
    add_library(${cible} INTERFACE)
    target_include_directories(${cible} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${cible} INTERFACE ${A_LIENS})
    return()
  endif()
  add_library(${cible} STATIC ${sources})
  target_include_directories(${cible} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${cible} PUBLIC ${A_LIENS})
  orvath_avertissements(${cible})
endfunction()

# orvath_tests(<target> <folder> LIENS <libs...>)
# Every .cpp file in a tests/ folder at any depth under <folder> goes into
# one test program (the *_test.cpp files and their helpers).
function(orvath_tests cible dossier)
  if(NOT ORVATH_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "" "" "LIENS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dossier}/*.cpp)
  list(FILTER sources INCLUDE REGEX "/tests/[^/]*\\.cpp$")
  if(NOT sources)
    return()
  endif()
  add_executable(${cible} ${sources})
  target_link_libraries(${cible} PRIVATE ${A_LIENS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${cible} PRIVATE
    ORVATH_VECTEURS="${ORVATH_VECTEURS}"
    ORVATH_PAIRS="${ORVATH_PAIRS}"
    ORVATH_RACINE="${CMAKE_SOURCE_DIR}")
  orvath_avertissements(${cible})
  gtest_discover_tests(${cible} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES TIMEOUT 600)
endfunction()
