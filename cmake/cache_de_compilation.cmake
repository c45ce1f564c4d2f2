# The compiler cache (ccache, when present). A fresh clone in any folder
# reuses what an earlier build of the same sources left in the cache, with
# no setting of the user's:
# - the clone's root is ccache's base folder: the absolute paths below it
#   (the source files, include folders, generated sources) are hashed
#   relative to the build folder, the same in every clone;
# - the build folder is left out of the hash (it differs per clone and only
#   reaches the debug information);
# - the cache may hold at least ORVATH_CCACHE_TAILLE, room for the normal
#   and the sanitizer builds with their test programs (0.25 GB today), three
#   times the code and a few commits of each. A larger size that
#   the user set is kept: the project never shrinks a cache.
# The settings reach ccache through its environment, on each compiler call.
# Each call's statistics also go to the build folder's own journal
# ("ccache.journal"), from which scripts/tester reads the hit rate of that
# build alone, whoever else shares the cache.
set(ORVATH_CCACHE_TAILLE "4G" CACHE STRING "Least size of the compiler cache (ccache's notation)")

find_program(CCACHE_PROGRAM ccache)
if(NOT CCACHE_PROGRAM)
  return()
endif()

# A ccache size ("5.0G", "500M", "0" for no limit) in bytes; -1 when it
# does not read.
function(orvath_octets_ccache resultat texte)
  if(texte MATCHES "^([0-9]+)(\\.[0-9]+)?([kKMGT]?)i?B?$")
    set(entier ${CMAKE_MATCH_1})
    set(fraction "${CMAKE_MATCH_2}")
    set(unite ${CMAKE_MATCH_3})
    set(facteur 1)
    if(unite STREQUAL "k" OR unite STREQUAL "K")
      set(facteur 1000)
    elseif(unite STREQUAL "M")
      set(facteur 1000000)
    elseif(unite STREQUAL "G")
      set(facteur 1000000000)
    elseif(unite STREQUAL "T")
      set(facteur 1000000000000)
    endif()
    # Tenths are enough for a comparison of sizes.
    set(dixiemes 0)
    if(fraction MATCHES "^\\.([0-9])")
      set(dixiemes ${CMAKE_MATCH_1})
    endif()
    math(EXPR octets "${entier} * ${facteur} + ${dixiemes} * ${facteur} / 10")
    set(${resultat} ${octets} PARENT_SCOPE)
  else()
    set(${resultat} -1 PARENT_SCOPE)
  endif()
endfunction()

set(environnement CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1 CCACHE_STATSLOG=${CMAKE_BINARY_DIR}/ccache.journal)
execute_process(COMMAND ${CCACHE_PROGRAM} --get-config max_size
                OUTPUT_VARIABLE taille_reglee OUTPUT_STRIP_TRAILING_WHITESPACE
                RESULT_VARIABLE issue ERROR_QUIET)
orvath_octets_ccache(voulue "${ORVATH_CCACHE_TAILLE}")
orvath_octets_ccache(reglee "${taille_reglee}")
if(issue EQUAL 0 AND reglee GREATER 0 AND reglee LESS voulue)
  list(APPEND environnement CCACHE_MAXSIZE=${ORVATH_CCACHE_TAILLE})
endif()

set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${environnement} ${CCACHE_PROGRAM})
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env ${environnement} ${CCACHE_PROGRAM})
