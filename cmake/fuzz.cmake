# The libFuzzer targets: one program a reader of outside bytes, each in a
# `fuzz/` folder beside the code it exercises. Built only with
# -DORVATH_FUZZ=ON and clang 16 or later (libstdc++ 12's <expected>), in a
# build folder of their own; the product stays on g++. scripts/fuzz makes
# that build and runs the targets.
#
# Everything compiled in such a build is instrumented for the fuzzer and
# built with AddressSanitizer and UndefinedBehaviorSanitizer, so that the
# fuzzer sees the readers' branches and every fault stops the run. Only the
# `fuzz` target (the programs and the libraries they link) is meant to be
# built there.
#
# A fuzz folder holds:
#   CMakeLists.txt      orvath_fuzz(<name> LIENS <libraries>) for each target
#   <name>_fuzz.cpp     the program (LLVMFuzzerTestOneInput)
#   corpus/<name>/      its seed inputs, small, made from the tests' fixtures
#   <name>.dict         its dictionary, where the format has keywords

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "ORVATH_FUZZ demande clang : relancer cmake avec CXX=clang++-19 (ou clang++-16)")
endif()
include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS "-std=c++2b")
check_cxx_source_compiles("#include <expected>
int main() { std::expected<int, int> e = 1; return *e - 1; }" ORVATH_CLANG_A_EXPECTED)
unset(CMAKE_REQUIRED_FLAGS)
if(NOT ORVATH_CLANG_A_EXPECTED)
  message(FATAL_ERROR "ORVATH_FUZZ : ce clang ne compile pas <expected> ; il faut clang 16 ou plus")
endif()

# Undefined behaviour stops the input like a memory fault does.
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
# Boost 1.74 looks for clang's old coroutine macro and misses the standard
# coroutines that clang 16 and later give with libstdc++.
add_compile_definitions(BOOST_ASIO_HAS_CO_AWAIT=1 BOOST_ASIO_HAS_STD_COROUTINE=1)

add_custom_target(fuzz)
set(ORVATH_FUZZ_SORTIE ${CMAKE_BINARY_DIR}/fuzz)
file(REMOVE_RECURSE ${ORVATH_FUZZ_SORTIE}/cibles)

# orvath_fuzz(<name> LIENS <libraries...> [SOURCES <more sources...>])
# Builds <name>_fuzz.cpp of the calling folder into build/.../fuzz/<name>
# and records where its corpus and dictionary lie, for scripts/fuzz.
function(orvath_fuzz nom)
  cmake_parse_arguments(A "" "" "LIENS;SOURCES" ${ARGN})
  add_executable(${nom} ${CMAKE_CURRENT_SOURCE_DIR}/${nom}_fuzz.cpp ${A_SOURCES})
  target_link_libraries(${nom} PRIVATE ${A_LIENS})
  target_include_directories(${nom} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_options(${nom} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${nom} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ORVATH_FUZZ_SORTIE})
  orvath_avertissements(${nom})
  add_dependencies(fuzz ${nom})
  # One line a target: its source folder, where corpus/<name>/ and
  # <name>.dict lie.
  file(WRITE ${ORVATH_FUZZ_SORTIE}/cibles/${nom} "${CMAKE_CURRENT_SOURCE_DIR}\n")
endfunction()

# Reads every fuzz/ folder of the tree (after the layers, whose libraries
# the targets link).
function(orvath_fuzz_dossiers)
  # The post-quantum and curve arithmetic reads no outside bytes of its own
  # (the readers check sizes before calling it), and coverage callbacks in
  # its inner loops made every envelope opening several times slower: it
  # keeps the sanitizers without the fuzzer's instrumentation.
  file(GLOB arithmetique ${CMAKE_SOURCE_DIR}/protocole/pq/*.cpp ${CMAKE_SOURCE_DIR}/protocole/x25519.cpp)
  if(arithmetique)
    set_source_files_properties(${arithmetique} DIRECTORY ${CMAKE_SOURCE_DIR}/protocole
                                PROPERTIES COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
  endif()
  set(motifs)
  foreach(chemin "*" "*/*" "*/*/*" "*/*/*/*" "*/*/*/*/*")
    list(APPEND motifs ${CMAKE_SOURCE_DIR}/${chemin}/fuzz/CMakeLists.txt)
  endforeach()
  file(GLOB listes CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${motifs})
  list(FILTER listes EXCLUDE REGEX "^(build|outils|tests)/")
  list(SORT listes)
  foreach(liste ${listes})
    get_filename_component(dossier ${liste} DIRECTORY)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${dossier} ${CMAKE_BINARY_DIR}/${dossier})
  endforeach()
endfunction()
