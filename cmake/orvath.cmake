# Helpers shared by the layers: one static library a layer (or sub-layer),
# one test program a library, both gathered from the folder tree so that
# adding a source or a test file needs no edit here.

# Known-answer vectors and the test peers live outside the source tree. The
# tests read these folders at run time from one source that the build
# generates (tests/soutien), never from compile definitions: the test
# objects are then the same in every clone and come from the compiler cache.
# The vectors: the folder that the environment variable ORVATH_VECTEURS
# names when the build is configured, else "shared/vectors" beside the clone.
if(DEFINED ENV{ORVATH_VECTEURS})
  set(vecteurs_par_defaut "$ENV{ORVATH_VECTEURS}")
else()
  get_filename_component(vecteurs_par_defaut "${CMAKE_SOURCE_DIR}/../shared/vectors" ABSOLUTE)
endif()
set(ORVATH_VECTEURS "${vecteurs_par_defaut}" CACHE PATH "Folder holding the known-answer vectors")
set(ORVATH_PAIRS "${CMAKE_BINARY_DIR}/pairs" CACHE PATH "Folder holding the npm test peers")
# What the build takes from npm (the WGSL translator, the IBM Plex fonts),
# installed by scripts/installer-outils.
set(ORVATH_OUTILS "${CMAKE_SOURCE_DIR}/build/outils" CACHE PATH "Folder holding the npm build tools")

# The test programs to build: a list of target names or of regular
# expressions matching whole target names (such as
# "orvath_coeur_fil_tests;orvath_coeur_app_.*_tests"); empty builds them
# all. A pass that checks only some layers (a sanitizer pass) names its
# programs here and builds the target `essais`, which then holds only those
# and what they link.
set(ORVATH_ESSAIS "" CACHE STRING "Test programs to build (target names or patterns; empty: all)")

function(orvath_avertissements cible)
  target_compile_options(${cible} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# The sources under <dossier> (the folder itself and below it), except the
# sub-folders named in <sans>, which are libraries of their own. With
# <genre> BIBLIOTHEQUE: the library's sources, without tests/, fuzz/ and
# bench/ folders and without main.cpp; with ESSAIS: the .cpp files of the
# tests/ folders. Paths are matched from the source root, so that the
# clone's own folder names play no part.
function(orvath_sources resultat dossier sans genre)
  file(GLOB_RECURSE trouves CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dossier}/*.cpp ${CMAKE_SOURCE_DIR}/${dossier}/*.c)
  set(gardes)
  foreach(chemin ${trouves})
    file(RELATIVE_PATH relatif ${CMAKE_SOURCE_DIR}/${dossier} ${chemin})
    set(garde ON)
    foreach(sous ${sans})
      if(relatif MATCHES "^${sous}/")
        set(garde OFF)
      endif()
    endforeach()
    if(genre STREQUAL "ESSAIS")
      if(NOT relatif MATCHES "(^|/)tests/[^/]*\\.cpp$")
        set(garde OFF)
      endif()
    elseif(relatif MATCHES "(^|/)(tests|fuzz|bench)/" OR relatif MATCHES "(^|/)main\\.cpp$")
      set(garde OFF)
    endif()
    if(garde)
      list(APPEND gardes ${chemin})
    endif()
  endforeach()
  set(${resultat} ${gardes} PARENT_SCOPE)
endfunction()

# orvath_bibliotheque(<target> <folder> [SANS <sub-folders>...] LIENS <libs...>)
# Every .cpp under <folder>, except tests/ folders, main.cpp and the
# sub-folders named after SANS, makes the library.
function(orvath_bibliotheque cible dossier)
  cmake_parse_arguments(A "" "" "LIENS;SANS" ${ARGN})
  orvath_sources(sources ${dossier} "${A_SANS}" BIBLIOTHEQUE)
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

# True in <resultat> when the test program <cible> is to be built.
function(orvath_essai_choisi resultat cible)
  if(NOT ORVATH_TESTS)
    set(${resultat} OFF PARENT_SCOPE)
  elseif(ORVATH_ESSAIS STREQUAL "")
    set(${resultat} ON PARENT_SCOPE)
  else()
    set(choisi OFF)
    foreach(motif ${ORVATH_ESSAIS})
      if(cible MATCHES "^(${motif})$")
        set(choisi ON)
      endif()
    endforeach()
    set(${resultat} ${choisi} PARENT_SCOPE)
  endif()
endfunction()

# orvath_programme_d_essai(<cible> [DELAI <seconds>])
# Makes <cible> a test program: links the shared test helpers and
# GoogleTest, registers its tests with CTest (each limited to DELAI seconds,
# 600 by default), and adds it to the target `essais`.
function(orvath_programme_d_essai cible)
  cmake_parse_arguments(A "" "DELAI" "" ${ARGN})
  if(NOT A_DELAI)
    set(A_DELAI 600)
  endif()
  target_link_libraries(${cible} PRIVATE orvath_essais GTest::gtest GTest::gmock GTest::gtest_main)
  orvath_avertissements(${cible})
  gtest_discover_tests(${cible} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
                       PROPERTIES TIMEOUT ${A_DELAI})
  add_dependencies(essais ${cible})
endfunction()

# orvath_tests(<target> <folder> [SANS <sub-folders>...] LIENS <libs...>)
# Every .cpp file in a tests/ folder under <folder> (except in the
# sub-folders named after SANS) goes into one test program (the *_test.cpp
# files and their helpers).
function(orvath_tests cible dossier)
  orvath_essai_choisi(choisi ${cible})
  if(NOT choisi)
    return()
  endif()
  cmake_parse_arguments(A "" "" "LIENS;SANS" ${ARGN})
  orvath_sources(sources ${dossier} "${A_SANS}" ESSAIS)
  if(NOT sources)
    return()
  endif()
  add_executable(${cible} ${sources})
  # The library under test (the first one named) is linked whole: each of
  # its objects must then find what it uses in the libraries below it, so
  # that a call into a layer above fails at this link, not only once some
  # test happens to use the object.
  list(POP_FRONT A_LIENS principale)
  get_target_property(genre ${principale} TYPE)
  target_link_libraries(${cible} PRIVATE ${principale} ${A_LIENS})
  if(genre STREQUAL "STATIC_LIBRARY")
    target_link_options(${cible} PRIVATE "LINKER:--whole-archive,$<TARGET_FILE:${principale}>,--no-whole-archive")
  endif()
  orvath_programme_d_essai(${cible})
endfunction()
