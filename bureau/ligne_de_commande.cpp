#include "bureau/ligne_de_commande.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <system_error>

#include "donnees/utf8.hpp"

namespace orvath::bureau {

namespace {

using Arguments = std::span<const std::string>;

bool present(Arguments arguments, std::string_view nom) {
  return std::ranges::find(arguments, nom) != arguments.end();
}

// The value after the first occurrence of `nom`: nothing when the option is
// absent, last, or followed by an argument that begins with "--".
std::optional<std::string> valeur(Arguments arguments, std::string_view nom) {
  const auto position = std::ranges::find(arguments, nom);
  if (position == arguments.end() || std::next(position) == arguments.end()) return std::nullopt;
  const std::string& suivant = *std::next(position);
  if (suivant.starts_with("--")) return std::nullopt;
  return suivant;
}

std::string soulignes_en_espaces(std::string texte) {
  std::ranges::replace(texte, '_', ' ');
  return texte;
}

// Decimal digits with one optional leading "+", within 64 bits.
std::optional<std::uint64_t> lire_non_signe(std::string_view texte) {
  if (texte.starts_with('+')) texte.remove_prefix(1);
  if (texte.empty() || !std::ranges::all_of(texte, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t nombre = 0;
  const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), nombre);
  if (erreur != std::errc{} || fin != texte.data() + texte.size()) return std::nullopt;
  return nombre;
}

bool egal_sans_casse(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char x, char y) {
           const auto bas = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
           return bas(x) == bas(y);
         });
}

// A 32-bit real: an optional sign, then decimal notation with an optional
// exponent, or one of the words inf, infinity and nan in any case. A value
// beyond the range of the type becomes an infinity, one below it a zero.
std::optional<float> lire_reel(std::string_view texte) {
  bool negatif = false;
  if (!texte.empty() && (texte.front() == '+' || texte.front() == '-')) {
    negatif = texte.front() == '-';
    texte.remove_prefix(1);
    if (!texte.empty() && (texte.front() == '+' || texte.front() == '-')) return std::nullopt;
  }
  constexpr float infini = std::numeric_limits<float>::infinity();
  if (egal_sans_casse(texte, "inf") || egal_sans_casse(texte, "infinity")) return negatif ? -infini : infini;
  if (egal_sans_casse(texte, "nan")) return std::numeric_limits<float>::quiet_NaN();
  // Only digits, one point and one exponent from here on: the words above
  // are handled, and no other form ("nan(…)", hexadecimal) is a number.
  if (texte.empty() || !std::ranges::all_of(texte, [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
      })) {
    return std::nullopt;
  }
  float nombre = 0;
  const char* debut = texte.data();
  const char* fin_du_texte = debut + texte.size();
  auto [fin, erreur] = std::from_chars(debut, fin_du_texte, nombre, std::chars_format::general);
  if (fin != fin_du_texte) return std::nullopt;
  if (erreur == std::errc::result_out_of_range) {
    // The text is a number, out of the type's range: its exponent's sign
    // tells overflow from underflow.
    const std::size_t e = texte.find_first_of("eE");
    const bool exposant_negatif = e != std::string_view::npos && e + 1 < texte.size() && texte[e + 1] == '-';
    nombre = exposant_negatif ? 0.0f : infini;
  } else if (erreur != std::errc{}) {
    return std::nullopt;
  }
  return negatif ? -nombre : nombre;
}

struct OptionDeTexte {
  std::string_view nom;
  std::optional<std::string> OptionsDeDemarrage::*champ;
  bool soulignes = false;
};

constexpr std::array options_de_texte{
    OptionDeTexte{"--conversation", &OptionsDeDemarrage::conversation, true},
    OptionDeTexte{"--theme", &OptionsDeDemarrage::theme},
    OptionDeTexte{"--musique", &OptionsDeDemarrage::musique},
    OptionDeTexte{"--ilot", &OptionsDeDemarrage::ilot},
    OptionDeTexte{"--module", &OptionsDeDemarrage::module},
    OptionDeTexte{"--donnees", &OptionsDeDemarrage::donnees},
    OptionDeTexte{"--appel", &OptionsDeDemarrage::appel},
    OptionDeTexte{"--feuille", &OptionsDeDemarrage::feuille},
    OptionDeTexte{"--gestes", &OptionsDeDemarrage::gestes, true},
};

struct Interrupteur {
  std::string_view nom;
  bool OptionsDeDemarrage::*champ;
};

constexpr std::array interrupteurs{
    Interrupteur{"--prives", &OptionsDeDemarrage::prives},
    Interrupteur{"--veyla", &OptionsDeDemarrage::veyla},
    Interrupteur{"--musique-apple", &OptionsDeDemarrage::musique_apple},
    Interrupteur{"--sans-ilot", &OptionsDeDemarrage::sans_ilot},
    Interrupteur{"--exemple", &OptionsDeDemarrage::exemple},
    Interrupteur{"--accueil", &OptionsDeDemarrage::accueil},
    Interrupteur{"--migration", &OptionsDeDemarrage::migration},
    Interrupteur{"--session", &OptionsDeDemarrage::arriere_plan},
    Interrupteur{"--arriere-plan", &OptionsDeDemarrage::arriere_plan},
    Interrupteur{"--moins-d-animations", &OptionsDeDemarrage::moins_d_animations},
};

struct OptionDeReel {
  std::string_view nom;
  std::optional<float> OptionsDeDemarrage::*champ;
};

constexpr std::array options_de_reel{
    OptionDeReel{"--largeur", &OptionsDeDemarrage::largeur},
    OptionDeReel{"--hauteur", &OptionsDeDemarrage::hauteur},
};

constexpr std::array<std::pair<std::string_view, PageDeDepart>, 7> pages{{
    {"pour-vous", PageDeDepart::pour_vous},
    {"messages", PageDeDepart::messages},
    {"communautes", PageDeDepart::communautes},
    {"espaces", PageDeDepart::espaces},
    {"traduire", PageDeDepart::traduire},
    {"code", PageDeDepart::code},
    {"mail", PageDeDepart::mail},
}};

constexpr std::array<std::pair<std::string_view, RubriqueDeReglages>, 15> rubriques{{
    {"veyla", RubriqueDeReglages::veyla},
    {"messagerie", RubriqueDeReglages::messagerie},
    {"communautes", RubriqueDeReglages::communautes},
    {"moderation", RubriqueDeReglages::moderation},
    {"avatar", RubriqueDeReglages::avatar},
    {"stockage", RubriqueDeReglages::stockage},
    {"synchronisation", RubriqueDeReglages::synchronisation},
    {"apparence", RubriqueDeReglages::apparence},
    {"sons", RubriqueDeReglages::sons},
    {"confidentialite", RubriqueDeReglages::confidentialite},
    {"autorisations", RubriqueDeReglages::autorisations},
    {"ordinateur", RubriqueDeReglages::ordinateur},
    {"barre", RubriqueDeReglages::barre},
    {"claude", RubriqueDeReglages::claude},
    {"apropos", RubriqueDeReglages::apropos},
}};

constexpr std::array<std::pair<std::string_view, FeuilleDeReglages>, 3> feuilles{{
    {"memoire", FeuilleDeReglages::memoire},
    {"mentions", FeuilleDeReglages::mentions},
    {"licences", FeuilleDeReglages::licences},
}};

template <class T, std::size_t N>
std::optional<T> chercher(const std::array<std::pair<std::string_view, T>, N>& table, std::string_view nom) {
  for (const auto& [cle, valeur] : table) {
    if (cle == nom) return valeur;
  }
  return std::nullopt;
}

bool espace_ou_controle(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;  // controls, tab to carriage return included
  switch (c) {
    case 0x20: case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029:
    case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

DrapeauxDEssai g_drapeaux;

}  // namespace

std::optional<PageDeDepart> page_de_depart(std::string_view nom) { return chercher(pages, nom); }

bool est_lien_profond(std::string_view texte) {
  if (texte.size() < 9 || texte.size() > 2048) return false;
  const std::string_view prefixe = texte.substr(0, 9);
  if (!egal_sans_casse(prefixe, "orvath://") && !egal_sans_casse(prefixe, "zerval://")) return false;
  if (!donnees::est_utf8_valide(texte)) return false;
  for (std::size_t i = 0; i < texte.size();) {
    if (espace_ou_controle(donnees::lire_scalaire(texte, i))) return false;
  }
  return true;
}

LigneDeCommande analyser_ligne_de_commande(Arguments arguments) {
  LigneDeCommande ligne;
  OptionsDeDemarrage& o = ligne.options;

  for (const OptionDeTexte& option : options_de_texte) {
    if (auto texte = valeur(arguments, option.nom)) {
      o.*option.champ = option.soulignes ? soulignes_en_espaces(std::move(*texte)) : std::move(*texte);
    }
  }
  for (const Interrupteur& interrupteur : interrupteurs) {
    if (present(arguments, interrupteur.nom)) o.*interrupteur.champ = true;
  }
  for (const OptionDeReel& option : options_de_reel) {
    if (auto texte = valeur(arguments, option.nom)) o.*option.champ = lire_reel(*texte);
  }

  if (auto nom = valeur(arguments, "--page")) o.page = page_de_depart(*nom);

  if (present(arguments, "--reglages")) {
    const auto nom = valeur(arguments, "--reglages");
    o.rubrique_reglages = RubriqueDeReglages::sans_rubrique;
    if (nom) {
      o.rubrique_reglages = chercher(rubriques, *nom).value_or(RubriqueDeReglages::sans_rubrique);
      o.feuille_reglages = chercher(feuilles, *nom).value_or(FeuilleDeReglages::aucune);
    }
  }

  o.veyla_prete = valeur(arguments, "--veyla") == "prete";

  if (present(arguments, "--sombre")) {
    o.mode = ModeDeCouleur::sombre;
  } else if (present(arguments, "--clair")) {
    o.mode = ModeDeCouleur::clair;
  }

  if (auto texte = valeur(arguments, "--exemple-communautes")) o.communautes_exemple = lire_non_signe(*texte);

  auto adresse = valeur(arguments, "--relais");
  auto cle = valeur(arguments, "--relais-cle");
  if (adresse && cle) o.relais.emplace(std::move(*adresse), std::move(*cle));

  if (!arguments.empty()) {
    const Arguments apres_le_programme = arguments.subspan(1);
    const auto lien = std::ranges::find_if(apres_le_programme, est_lien_profond);
    if (lien != apres_le_programme.end()) o.lien = *lien;
  }

  const bool vrai_micro = present(arguments, "--vrai-micro");
  const bool exemple = present(arguments, "--exemple");
  const bool capture = present(arguments, "--capture");
  ligne.drapeaux.camera_factice = present(arguments, "--camera-factice") || exemple || capture;
  ligne.drapeaux.micro_factice = (exemple || present(arguments, "--donnees") || capture) && !vrai_micro;
  ligne.drapeaux.mode_capture = capture;
  ligne.drapeaux.position_factice = present(arguments, "--position-factice") || exemple || capture;

  ligne.journal = valeur(arguments, "--journal");
  ligne.essai_plantage = o.donnees.has_value() && present(arguments, "--essai-plantage");
  return ligne;
}

void fixer_drapeaux_d_essai(const DrapeauxDEssai& drapeaux) { g_drapeaux = drapeaux; }

const DrapeauxDEssai& drapeaux_d_essai() { return g_drapeaux; }

}  // namespace orvath::bureau
