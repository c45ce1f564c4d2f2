// Under the sanitizers g++ 12 follows a settings value moved into the
// settings' optional through the standard library's variant and wrongly
// reports its members as maybe uninitialised. The warning is reported in
// the library's headers, so it is turned off before they are read.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "coeur/app/claude_code/jeton_agent.hpp"

#include <openssl/crypto.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>
#include <vector>

#include "coeur/app/claude_code/reponses_sessions.hpp"
#include "coeur/app/claude_code/texte_unicode.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"
#include "donnees/utf8.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::Valeur;

void effacer(std::vector<std::uint8_t>& octets) {
  if (!octets.empty()) OPENSSL_cleanse(octets.data(), octets.size());
  octets.clear();
}

}  // namespace

std::expected<std::string, std::string> lire_requete_jeton(std::string_view arguments) {
  const auto echec = [](const donnees::ErreurJson& e) {
    return std::unexpected(std::string(prefixe_donnees_illisibles) + e.message());
  };
  auto valeur = donnees::lire_valeur_octets(arguments.empty() ? std::string_view("{}") : arguments);
  if (!valeur) return echec(valeur.error());
  auto acces = donnees::acces_objet(std::move(*valeur), donnees::StrategieDate::MillisecondesDepuis1970);
  if (!acces) return echec(acces.error());
  std::optional<std::string> texte;
  while (auto cle = acces->membre_suivant()) {
    if (*cle != "texte") {
      acces->ignorer_en_attente();
      continue;
    }
    auto t = donnees::champ_texte(*acces);
    if (!t) return echec(t.error());
    texte = std::move(*t);
  }
  if (!texte) return echec(donnees::erreur_champ_manquant("texte"));
  return std::move(*texte);
}

bool ressemble_a_un_jeton(std::string_view texte) {
  const auto n = static_cast<std::int32_t>(texte.size());
  std::int32_t i = 0;
  std::size_t caracteres = 0;
  while (i < n) {
    UChar32 c;
    U8_NEXT(texte.data(), i, n, c);
    if (c < 0 || u_isUWhiteSpace(c)) return false;
    ++caracteres;
  }
  return caracteres >= 40 && texte.starts_with(prefixe_des_jetons);
}

JetonDeLAgent::JetonDeLAgent(std::shared_ptr<Coffre> coffre, std::shared_ptr<ReglagesDuCompte> reglages,
                             HorlogeMurale horloge)
    : coffre_(std::move(coffre)), reglages_(std::move(reglages)), horloge_(std::move(horloge)) {}

std::expected<void, std::string> JetonDeLAgent::enregistrer(std::string_view texte) {
  const std::string_view rogne = rogner_espaces(texte);
  if (!ressemble_a_un_jeton(rogne)) return std::unexpected(std::string(texte_jeton_refuse));
  const std::span<const std::uint8_t> octets(reinterpret_cast<const std::uint8_t*>(rogne.data()), rogne.size());
  if (auto r = coffre_->ecrire(entree_du_jeton, octets); !r) return std::unexpected(r.error());
  reglages_->ecrire_reglage(reglage_date_du_jeton,
                            donnees::ValeurPlist(donnees::DatePlist{horloge_() - donnees::secondes_de_1970_a_2001}));
  refuse_ = false;
  return {};
}

std::optional<double> JetonDeLAgent::date_d_enregistrement() {
  const auto valeur = reglages_->lire_reglage(reglage_date_du_jeton);
  if (!valeur || valeur->genre() != donnees::ValeurPlist::Genre::Date) return std::nullopt;
  return valeur->date().secondes;
}

std::optional<std::string> JetonDeLAgent::jeton() {
  if (!date_d_enregistrement()) return std::nullopt;
  auto lu = coffre_->lire(entree_du_jeton);
  if (!lu || !lu->has_value()) return std::nullopt;
  std::vector<std::uint8_t>& octets = **lu;
  std::optional<std::string> r;
  if (donnees::est_utf8_valide({reinterpret_cast<const char*>(octets.data()), octets.size()})) r.emplace(octets.begin(), octets.end());
  effacer(octets);
  return r;
}

void JetonDeLAgent::retirer() {
  (void)coffre_->supprimer(entree_du_jeton);
  reglages_->ecrire_reglage(reglage_date_du_jeton, std::nullopt);
  refuse_ = false;
}

donnees::Valeur reponse_du_jeton(const std::optional<std::string>& jeton) {
  Valeur::Objet o;
  o.push_back({donnees::Chaine("jeton"), jeton ? Valeur(*jeton) : Valeur()});
  return Valeur(std::move(o));
}

std::expected<donnees::Valeur, std::string> ecrire_etat_du_jeton(std::optional<double> enregistre, bool refuse) {
  donnees::ObjetEnConstruction o(donnees::StrategieDate::MillisecondesDepuis1970, std::nullopt, 3);
  std::optional<double> expire;
  if (enregistre) expire = *enregistre + validite_du_jeton;
  if (auto r = donnees::ecrire_champ_date_optionnelle(o, "enregistre", enregistre); !r) {
    return std::unexpected(r.error().affichage());
  }
  if (auto r = donnees::ecrire_champ_date_optionnelle(o, "expire", expire); !r) {
    return std::unexpected(r.error().affichage());
  }
  donnees::ecrire_champ_booleen(o, "refuse", refuse);
  return donnees::terminer_variante_structure(std::move(o));
}

}  // namespace orvath::coeur::claude_code
