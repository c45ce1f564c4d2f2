# Files built into the program as constant bytes: fonts, pictures, icons.
#
# orvath_embarquer(<target> NOM <name> [ESPACE <c++ namespace>] FICHIERS <file>...)
#   makes "embarques/<name>.hpp" with
#     std::span<const orvath::FichierEmbarque> <namespace>::<name>();
#   the files in the given order, each with its base name (extension kept),
#   or with RACINE <folder>, its path relative to that folder ("effets/x.svg").
#   The bytes are placed by the assembler (.incbin); the generated source
#   carries each file's SHA-256, so that a changed file changes the source
#   and no compiler cache hands back old bytes.

set(ORVATH_EMBARQUER_SCRIPT ${CMAKE_CURRENT_LIST_FILE} CACHE INTERNAL "")

function(orvath_embarquer cible)
  cmake_parse_arguments(A "" "NOM;ESPACE;RACINE" "FICHIERS" ${ARGN})
  if(NOT A_ESPACE)
    set(A_ESPACE orvath::embarques)
  endif()
  set(dossier ${CMAKE_CURRENT_BINARY_DIR}/orvath_embarques)
  set(cpp ${dossier}/embarques/${A_NOM}.cpp)
  set(hpp ${dossier}/embarques/${A_NOM}.hpp)
  string(REPLACE ";" "|" liste "${A_FICHIERS}")
  add_custom_command(
    OUTPUT ${cpp} ${hpp}
    COMMAND ${CMAKE_COMMAND} -DNOM=${A_NOM} -DESPACE=${A_ESPACE} "-DFICHIERS=${liste}" "-DRACINE=${A_RACINE}" -DCPP=${cpp} -DHPP=${hpp}
            -P ${ORVATH_EMBARQUER_SCRIPT}
    DEPENDS ${A_FICHIERS} ${ORVATH_EMBARQUER_SCRIPT}
    COMMENT "Fichiers embarqués : ${A_NOM}"
    VERBATIM)
  target_sources(${cible} PRIVATE ${cpp} ${hpp})
  target_include_directories(${cible} PUBLIC ${dossier})
endfunction()

# Script mode: writes the source and the header.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED NOM)
  string(REPLACE "|" ";" fichiers "${FICHIERS}")
  string(MAKE_C_IDENTIFIER "${NOM}" id)
  set(h "#pragma once\n// Generated from the build's embedded files; do not edit.\n#include <cstdint>\n#include <span>\n#include <string_view>\n")
  string(APPEND h "#ifndef ORVATH_FICHIER_EMBARQUE\n#define ORVATH_FICHIER_EMBARQUE\nnamespace orvath {\nstruct FichierEmbarque {\n  std::string_view nom;\n  std::span<const std::uint8_t> octets;\n};\n}  // namespace orvath\n#endif\n")
  string(APPEND h "namespace ${ESPACE} {\nstd::span<const ::orvath::FichierEmbarque> ${NOM}();\n}\n")
  set(c "// Generated from the build's embedded files; do not edit.\n#include \"embarques/${NOM}.hpp\"\n\n")
  set(table "")
  set(i 0)
  foreach(f ${fichiers})
    file(SHA256 "${f}" empreinte)
    if(RACINE)
      file(RELATIVE_PATH base "${RACINE}" "${f}")
    else()
      get_filename_component(base "${f}" NAME)
    endif()
    set(sym "orvath_embarque_${id}_${i}")
    string(APPEND c "// ${base}\n[[maybe_unused]] static const char ${sym}_empreinte[] = \"${empreinte}\";\n")
    string(APPEND c "__asm__(\".section .rodata\\n.balign 16\\n.global ${sym}\\n${sym}:\\n.incbin \\\"${f}\\\"\\n.global ${sym}_fin\\n${sym}_fin:\\n.byte 0\\n.previous\\n\");\n")
    string(APPEND c "extern \"C\" const std::uint8_t ${sym}[];\nextern \"C\" const std::uint8_t ${sym}_fin[];\n")
    string(APPEND table "      {\"${base}\", {${sym}, static_cast<std::size_t>(${sym}_fin - ${sym})}},\n")
    math(EXPR i "${i} + 1")
  endforeach()
  string(APPEND c "\nnamespace ${ESPACE} {\nstd::span<const ::orvath::FichierEmbarque> ${NOM}() {\n  static const ::orvath::FichierEmbarque fichiers[] = {\n${table}  };\n  return fichiers;\n}\n}  // namespace ${ESPACE}\n")
  file(WRITE "${HPP}" "${h}")
  file(WRITE "${CPP}" "${c}")
endif()

# orvath_icones(<variable> <own folder> <name>...)
#   The SVG files of the icons, in the names' order: the program's own
#   drawing "<own folder>/<name>.svg" when there is one, else the Phosphor
#   icon of that name from the build tools (the "-fill" and "-bold" names in
#   their weights, the others regular).
function(orvath_icones variable dossier)
  set(phosphor ${ORVATH_OUTILS}/node_modules/@phosphor-icons/core/assets)
  set(fichiers "")
  foreach(nom ${ARGN})
    if(EXISTS ${dossier}/${nom}.svg)
      list(APPEND fichiers ${dossier}/${nom}.svg)
    elseif(nom MATCHES "-fill$")
      list(APPEND fichiers ${phosphor}/fill/${nom}.svg)
    elseif(nom MATCHES "-bold$")
      list(APPEND fichiers ${phosphor}/bold/${nom}.svg)
    else()
      list(APPEND fichiers ${phosphor}/regular/${nom}.svg)
    endif()
  endforeach()
  set(${variable} ${fichiers} PARENT_SCOPE)
endfunction()
