#include "kit/correctifs/rendu_gpu/texte/base_de_polices.hpp"
#include "donnees/utf8.hpp"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <tuple>

namespace orvath::kit::rendu_gpu {

float etirement_en_fraction(std::uint8_t etape) {
  static constexpr std::array<float, 9> fractions{0.5f, 0.625f, 0.75f, 0.875f, 1.0f,
                                                   1.125f, 1.25f, 1.5f, 2.0f};
  if (etape < 1) etape = 1;
  if (etape > 9) etape = 9;
  return fractions[etape - 1];
}

namespace {

std::uint8_t etape_de_largeur_fontconfig(int largeur) {
  // Fontconfig widths are the CSS percentages.
  static constexpr std::array<int, 9> pourcents{50, 63, 75, 87, 100, 113, 125, 150, 200};
  std::uint8_t meilleure = 5;
  int ecart = 1 << 30;
  for (std::size_t i = 0; i < pourcents.size(); ++i) {
    const int d = std::abs(pourcents[i] - largeur);
    if (d < ecart) {
      ecart = d;
      meilleure = static_cast<std::uint8_t>(i + 1);
    }
  }
  return meilleure;
}

// A name-table string as UTF-8: UTF-16BE for the Unicode and Microsoft
// platforms, one byte a character (ASCII in practice) for the Macintosh one.
std::string nom_en_utf8(const FT_SfntName& nom) {
  std::string sortie;
  if (nom.platform_id == TT_PLATFORM_MACINTOSH) {
    sortie.assign(reinterpret_cast<const char*>(nom.string), nom.string_len);
    return sortie;
  }
  for (FT_UInt i = 0; i + 1 < nom.string_len; i += 2) {
    char32_t c = static_cast<char32_t>((nom.string[i] << 8) | nom.string[i + 1]);
    if (c >= 0xD800 && c < 0xDC00 && i + 3 < nom.string_len) {
      const char32_t bas = static_cast<char32_t>((nom.string[i + 2] << 8) | nom.string[i + 3]);
      if (bas >= 0xDC00 && bas < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (bas - 0xDC00);
        i += 2;
      }
    }
    donnees::ajouter_scalaire(sortie, c);
  }
  return sortie;
}

// Family names: the typographic family (name 16) when the face has one,
// else the legacy family (name 1); English (United States) first.
std::vector<std::string> familles_de(FT_Face face) {
  std::vector<std::string> familles;
  for (const FT_UShort voulu : {FT_UShort{TT_NAME_ID_TYPOGRAPHIC_FAMILY}, FT_UShort{TT_NAME_ID_FONT_FAMILY}}) {
    std::vector<std::pair<int, std::string>> trouves;
    const FT_UInt n = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < n; ++i) {
      FT_SfntName nom;
      if (FT_Get_Sfnt_Name(face, i, &nom) != 0 || nom.name_id != voulu) continue;
      const bool unicode = nom.platform_id == TT_PLATFORM_MICROSOFT || nom.platform_id == TT_PLATFORM_APPLE_UNICODE;
      const bool mac_latin = nom.platform_id == TT_PLATFORM_MACINTOSH && nom.encoding_id == TT_MAC_ID_ROMAN;
      if (!unicode && !mac_latin) continue;
      int rang = 2;
      if (nom.platform_id == TT_PLATFORM_MICROSOFT && nom.language_id == TT_MS_LANGID_ENGLISH_UNITED_STATES) rang = 0;
      else if (mac_latin && nom.language_id == TT_MAC_LANGID_ENGLISH) rang = 1;
      std::string texte = nom_en_utf8(nom);
      if (!texte.empty()) trouves.emplace_back(rang, std::move(texte));
    }
    std::stable_sort(trouves.begin(), trouves.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [rang, texte] : trouves) {
      if (std::find(familles.begin(), familles.end(), texte) == familles.end()) familles.push_back(std::move(texte));
    }
    if (!familles.empty()) return familles;
  }
  if (face->family_name != nullptr) familles.emplace_back(face->family_name);
  return familles;
}

}  // namespace

void BaseDePolices::charger_polices_installees() {
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (config == nullptr) return;
  FcPattern* motif = FcPatternCreate();
  FcObjectSet* champs = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_FAMILY, FC_POSTSCRIPT_NAME, FC_WEIGHT,
                                         FC_SLANT, FC_WIDTH, FC_SPACING, FC_FONTFORMAT, nullptr);
  FcFontSet* ensemble = FcFontList(config, motif, champs);
  std::vector<FaceDeBase> trouvees;
  if (ensemble != nullptr) {
    for (int i = 0; i < ensemble->nfont; ++i) {
      FcPattern* p = ensemble->fonts[i];
      FcChar8* fichier = nullptr;
      if (FcPatternGetString(p, FC_FILE, 0, &fichier) != FcResultMatch) continue;
      FcChar8* format = nullptr;
      if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) == FcResultMatch) {
        const std::string f(reinterpret_cast<const char*>(format));
        if (f != "TrueType" && f != "CFF") continue;  // only OpenType faces can be shaped
      }
      FaceDeBase face;
      face.chemin = reinterpret_cast<const char*>(fichier);
      int index = 0;
      FcPatternGetInteger(p, FC_INDEX, 0, &index);
      face.index = static_cast<std::uint32_t>(index);
      FcChar8* famille = nullptr;
      for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &famille) == FcResultMatch; ++k) {
        std::string texte(reinterpret_cast<const char*>(famille));
        if (std::find(face.familles.begin(), face.familles.end(), texte) == face.familles.end())
          face.familles.push_back(std::move(texte));
      }
      FcChar8* ps = nullptr;
      if (FcPatternGetString(p, FC_POSTSCRIPT_NAME, 0, &ps) == FcResultMatch)
        face.nom_postscript = reinterpret_cast<const char*>(ps);
      double poids = FC_WEIGHT_REGULAR;
      FcPatternGetDouble(p, FC_WEIGHT, 0, &poids);
      face.poids = static_cast<std::uint16_t>(std::clamp(FcWeightToOpenTypeDouble(poids), 1.0, 1000.0));
      int pente = FC_SLANT_ROMAN;
      FcPatternGetInteger(p, FC_SLANT, 0, &pente);
      face.style = pente == FC_SLANT_ITALIC    ? StyleDePolice::italique
                   : pente == FC_SLANT_OBLIQUE ? StyleDePolice::oblique
                                               : StyleDePolice::normal;
      int largeur = FC_WIDTH_NORMAL;
      FcPatternGetInteger(p, FC_WIDTH, 0, &largeur);
      face.etirement = etape_de_largeur_fontconfig(largeur);
      int espacement = FC_PROPORTIONAL;
      FcPatternGetInteger(p, FC_SPACING, 0, &espacement);
      face.monospace = espacement == FC_MONO;
      trouvees.push_back(std::move(face));
    }
    FcFontSetDestroy(ensemble);
  }
  std::sort(trouvees.begin(), trouvees.end(), [](const FaceDeBase& a, const FaceDeBase& b) {
    return std::tie(a.chemin, a.index) < std::tie(b.chemin, b.index);
  });
  for (auto& face : trouvees) {
    face.id = static_cast<IdDeFace>(faces_.size());
    faces_.push_back(std::move(face));
  }

  // The family behind "sans-serif" in this configuration.
  FcPattern* generique = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(config, generique, FcMatchPattern);
  FcDefaultSubstitute(generique);
  FcResult resultat = FcResultNoMatch;
  FcPattern* choisi = FcFontMatch(config, generique, &resultat);
  if (choisi != nullptr) {
    FcChar8* famille = nullptr;
    if (FcPatternGetString(choisi, FC_FAMILY, 0, &famille) == FcResultMatch)
      famille_par_defaut_ = reinterpret_cast<const char*>(famille);
    FcPatternDestroy(choisi);
  }
  FcPatternDestroy(generique);
  FcObjectSetDestroy(champs);
  FcPatternDestroy(motif);
  FcConfigDestroy(config);
}

std::vector<IdDeFace> BaseDePolices::charger_fichier(const FichierDePolice& fichier) {
  std::vector<IdDeFace> nouvelles;
  if (fichier.vide()) return nouvelles;
  FT_Library bibliotheque = nullptr;
  if (FT_Init_FreeType(&bibliotheque) != 0) return nouvelles;
  const auto octets = fichier.octets();
  FT_Long nombre = 1;
  for (FT_Long i = 0; i < nombre; ++i) {
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(bibliotheque, octets.data(), static_cast<FT_Long>(octets.size()), i, &face) != 0) break;
    nombre = face->num_faces;
    if (!FT_IS_SFNT(face)) {
      FT_Done_Face(face);
      break;
    }
    FaceDeBase f;
    f.id = static_cast<IdDeFace>(faces_.size());
    f.familles = familles_de(face);
    if (const char* ps = FT_Get_Postscript_Name(face)) f.nom_postscript = ps;
    f.monospace = FT_IS_FIXED_WIDTH(face);
    f.style = (face->style_flags & FT_STYLE_FLAG_ITALIC) ? StyleDePolice::italique : StyleDePolice::normal;
    f.poids = (face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400;
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 != nullptr && os2->version != 0xFFFF) {
      if (os2->usWeightClass >= 1 && os2->usWeightClass <= 1000) f.poids = os2->usWeightClass;
      if (os2->usWidthClass >= 1 && os2->usWidthClass <= 9) f.etirement = static_cast<std::uint8_t>(os2->usWidthClass);
      if (os2->fsSelection & (1u << 0)) f.style = StyleDePolice::italique;
      else if (os2->fsSelection & (1u << 9)) f.style = StyleDePolice::oblique;
    }
    f.octets = fichier;
    f.index = static_cast<std::uint32_t>(i);
    FT_Done_Face(face);
    nouvelles.push_back(f.id);
    faces_.push_back(std::move(f));
  }
  FT_Done_FreeType(bibliotheque);
  return nouvelles;
}

const FaceDeBase* BaseDePolices::face(IdDeFace id) const {
  return id < faces_.size() ? &faces_[id] : nullptr;
}

std::expected<FichierDePolice, ErreurTexte> BaseDePolices::octets_de(IdDeFace id) {
  if (id >= faces_.size()) return std::unexpected(ErreurTexte{"face absente de la base de polices"});
  FaceDeBase& face = faces_[id];
  if (face.octets.vide()) {
    auto projete = FichierDePolice::projeter(face.chemin);
    if (!projete) return std::unexpected(projete.error());
    // Every face of the same file shares the one mapping.
    for (auto& autre : faces_) {
      if (autre.octets.vide() && autre.chemin == face.chemin) autre.octets = *projete;
    }
  }
  return face.octets;
}

}  // namespace orvath::kit::rendu_gpu
