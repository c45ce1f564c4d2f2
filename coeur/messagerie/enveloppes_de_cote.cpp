#include "coeur/messagerie/enveloppes_de_cote.hpp"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/reception.hpp"
#include "protocole/utf8.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

namespace fs = std::filesystem;
using donnees::Valeur;

namespace {

constexpr std::string_view dossier_de_cote = "de-cote";
constexpr auto strategie = donnees::StrategieDate::SecondesDepuis2001;

std::optional<EnveloppeDeCote> lire_de_cote(const RegistreDeReception& registre, std::string chemin) {
  auto clair = protocole::lire_enregistrement_scelle(registre.dossier(), chemin, registre.cle(), registre.magasin());
  if (!clair) return std::nullopt;
  auto valeur = donnees::lire_valeur_octets(*clair);
  if (!valeur) return std::nullopt;
  auto acces = donnees::acces_objet(std::move(*valeur), strategie);
  if (!acces) return std::nullopt;
  std::optional<protocole::Octets> enveloppe;
  std::optional<double> date;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "envelope") {
      auto o = donnees::champ_octets(*acces);
      if (!o) return std::nullopt;
      enveloppe = std::move(*o);
    } else if (*cle == "date") {
      auto d = donnees::champ_date(*acces);
      if (!d) return std::nullopt;
      date = *d;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!enveloppe || !date) return std::nullopt;
  return EnveloppeDeCote{std::move(*enveloppe), std::move(chemin), *date};
}

}  // namespace

boost::asio::awaitable<bool> mettre_de_cote_enveloppe(ContexteDeReception& contexte, EnveloppeEnEchec echec) {
  const auto& registre = *contexte.registre();
  protocole::Identifiant16 id;
  protocole::tirer_octets(id);
  const std::string chemin = std::string(dossier_de_cote) + "/" + donnees::uuid_en_texte(id);
  Valeur::Objet objet;
  objet.push_back({"envelope", Valeur(donnees::encoder_base64(echec.entree.enveloppe))});
  auto date = donnees::date_en_valeur(
      strategie, static_cast<double>(echec.entree.depose_le) / 1000.0 - protocole::ecart_2001);
  if (!date) co_return false;
  objet.push_back({"date", std::move(*date)});
  auto texte = donnees::ecrire_valeur_texte(Valeur(std::move(objet)));
  if (!texte) co_return false;
  auto ecrit = protocole::ecrire_enregistrement_scelle(registre.dossier(), chemin, registre.cle(),
                                                       protocole::octets_du_texte(*texte));
  co_return ecrit.has_value();
}

std::vector<EnveloppeDeCote> lister_enveloppes_de_cote(const RegistreDeReception& registre) {
  std::vector<EnveloppeDeCote> liste;
  std::error_code erreur;
  for (fs::directory_iterator it(registre.dossier() / dossier_de_cote, erreur), fin; !erreur && it != fin;
       it.increment(erreur)) {
    const std::string nom = it->path().filename().string();
    if (!protocole::est_utf8(protocole::octets_du_texte(nom))) continue;
    if (auto lu = lire_de_cote(registre, std::string(dossier_de_cote) + "/" + nom)) liste.push_back(std::move(*lu));
  }
  std::stable_sort(liste.begin(), liste.end(), [](const EnveloppeDeCote& a, const EnveloppeDeCote& b) {
    // The total order of reals: a NaN date sorts after every number.
    if (std::isnan(a.date) || std::isnan(b.date)) return !std::isnan(a.date) && std::isnan(b.date);
    return a.date < b.date;
  });
  return liste;
}

std::expected<void, std::string> supprimer_enveloppe_de_cote(const RegistreDeReception& registre,
                                                            std::string_view chemin) {
  const std::string prefixe = std::string(dossier_de_cote) + "/";
  if (!chemin.starts_with(prefixe)) return {};
  const std::string_view nom = chemin.substr(prefixe.size());
  if (nom.empty() || nom == ".." || nom == "." || nom.find_first_of("/\\") != std::string_view::npos) return {};
  std::error_code erreur;
  fs::remove(registre.dossier() / dossier_de_cote / std::string(nom), erreur);
  if (erreur) return std::unexpected(erreur.message());
  return {};
}

}  // namespace orvath::coeur::messagerie
