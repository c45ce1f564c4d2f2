#include "coeur/app/messagerie/enregistrements_des_requetes.hpp"

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::ObjetEnConstruction;
using donnees::Valeur;

std::expected<Valeur, ErreurJson> ecrire_liste_gif(std::span<const ResultatGif> gifs) {
  Valeur::Liste liste;
  liste.reserve(gifs.size());
  for (const ResultatGif& g : gifs) {
    ObjetEnConstruction o(donnees::StrategieDate::SecondesDepuis2001);
    donnees::ecrire_champ_texte(o, "id", g.id);
    donnees::ecrire_champ_texte(o, "titre", g.titre);
    donnees::ecrire_champ_texte(o, "apercu", g.apercu);
    donnees::ecrire_champ_entier(o, "largeur", g.largeur);
    donnees::ecrire_champ_entier(o, "hauteur", g.hauteur);
    donnees::ecrire_champ_texte(o, "gif", g.gif);
    donnees::ecrire_champ_booleen(o, "favori", g.favori);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return Valeur(std::move(liste));
}

std::expected<ReglagePseudo, ErreurJson> lire_reglage_pseudo(std::span<const std::uint8_t> octets) {
  auto valeur = donnees::lire_valeur_octets(octets);
  if (!valeur) return std::unexpected(std::move(valeur.error()));
  if (!valeur->est_objet()) return std::unexpected(donnees::erreur_de_type(*valeur, "un objet"));
  ReglagePseudo r;
  bool vus[4] = {false, false, false, false};
  // The raw entries: a key met twice is an error here, not dropped.
  for (const donnees::EntreeObjet& entree : valeur->entrees()) {
    const std::string_view k = entree.cle;
    const Valeur& v = entree.valeur;
    int i = k == "pseudo" ? 0 : k == "messagesPrives" ? 1 : k == "communautes" ? 2 : k == "pseudoMessagerie" ? 3 : -1;
    if (i < 0) continue;
    if (vus[i]) return std::unexpected(ErreurJson::lecture("duplicate field `" + std::string(k) + "`"));
    vus[i] = true;
    if (v.est_nul()) continue;
    if (i == 0) {
      if (!v.est_texte()) return std::unexpected(donnees::erreur_de_type(v, "un texte"));
      r.pseudo = std::string(v.texte());
      continue;
    }
    if (!v.est_booleen()) return std::unexpected(donnees::erreur_de_type(v, "un booléen"));
    (i == 1 ? r.messages_prives : i == 2 ? r.communautes : r.pseudo_messagerie) = v.booleen();
  }
  return r;
}

void enregistrer_annonces(donnees::Magasin& magasin, const std::filesystem::path& chemin,
                          const std::map<std::string, std::string>& table) {
  ObjetEnConstruction o(donnees::StrategieDate::SecondesDepuis2001);
  for (const auto& [cle, valeur] : table) donnees::ecrire_champ_texte(o, cle, valeur);
  std::expected<std::string, std::string> texte = std::unexpected(std::string());
  std::string tampon;
  tampon.reserve(256);
  if (auto ecrit = donnees::ecrire_valeur(tampon, donnees::terminer_variante_structure(std::move(o)), {}); ecrit) {
    texte = std::move(tampon);
  } else {
    texte = std::unexpected(ecrit.error().message());
  }
  (void)donnees::ecrire_document(magasin, chemin, texte, false);
}

}  // namespace orvath::coeur::messagerie
