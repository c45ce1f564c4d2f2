# Shaders are written in WGSL and built into the program as SPIR-V:
# translated by the npm WGSL translator (ORVATH_OUTILS), checked with
# spirv-val for Vulkan 1.1, and embedded as a generated C++ source.
#
# orvath_shaders(<target> <file.wgsl>...)
#   one module per file, reached as orvath::shaders::<file stem>() from
#   "shaders/<file stem>.hpp".
# orvath_shaders(<target> NOM <name> SOURCES <file.wgsl>...)
#   one module made of the files joined in order.

find_program(ORVATH_NODE node REQUIRED)
find_program(ORVATH_SPIRV_VAL spirv-val REQUIRED)
set(ORVATH_WGSL_VERS_SPIRV ${CMAKE_CURRENT_LIST_DIR}/wgsl_vers_spirv.mjs CACHE INTERNAL "")

function(orvath_shader_module cible nom)
  set(dossier ${CMAKE_CURRENT_BINARY_DIR}/orvath_shaders)
  set(spv ${dossier}/${nom}.spv)
  set(cpp ${dossier}/shaders/${nom}.cpp)
  set(hpp ${dossier}/shaders/${nom}.hpp)
  add_custom_command(
    OUTPUT ${cpp} ${hpp}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dossier}/shaders
    COMMAND ${ORVATH_NODE} ${ORVATH_WGSL_VERS_SPIRV} spirv ${ORVATH_OUTILS} ${spv} ${ARGN}
    COMMAND ${ORVATH_SPIRV_VAL} --target-env vulkan1.1 ${spv}
    COMMAND ${ORVATH_NODE} ${ORVATH_WGSL_VERS_SPIRV} cpp ${spv} ${nom} ${cpp} ${hpp}
    DEPENDS ${ARGN} ${ORVATH_WGSL_VERS_SPIRV}
    COMMENT "WGSL → SPIR-V: ${nom}"
    VERBATIM)
  target_sources(${cible} PRIVATE ${cpp} ${hpp})
  target_include_directories(${cible} PRIVATE ${dossier})
endfunction()

function(orvath_shaders cible)
  cmake_parse_arguments(A "" "NOM" "SOURCES" ${ARGN})
  if(A_NOM)
    orvath_shader_module(${cible} ${A_NOM} ${A_SOURCES})
  else()
    foreach(fichier ${ARGN})
      get_filename_component(nom ${fichier} NAME_WE)
      orvath_shader_module(${cible} ${nom} ${fichier})
    endforeach()
  endif()
endfunction()
