#include "bureau/exemple/membre_exemple.hpp"

#include <string>

#include "bureau/exemple/expressions_exemple.hpp"
#include "bureau/hote/animation_embarquee.hpp"
#include "embarques/fichiers_d_apparence.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau::exemple {

namespace {

std::shared_ptr<const composants::ApparenceDeProfil> apparence_de(std::string_view nom) {
  auto theme = theme_exemple(nom);
  if (!theme) return nullptr;
  const std::string fichier = "themes/" + std::string(*theme) + ".json";
  for (const auto& f : fichiers_d_apparence()) {
    if (f.nom != fichier) continue;
    auto valeur = donnees::lire_json_general(
        std::string_view(reinterpret_cast<const char*>(f.octets.data()), f.octets.size()));
    if (!valeur) return nullptr;
    auto apparence = composants::lire_apparence_profil(*valeur);
    if (!apparence) return nullptr;
    return std::make_shared<const composants::ApparenceDeProfil>(std::move(*apparence));
  }
  return nullptr;
}

}  // namespace

MembreExemple membre_exemple(EtatExemple& etat, std::string_view nom, std::optional<std::string_view> statut,
                             std::optional<std::uint32_t> couleur_nom, bool connecte) {
  MembreExemple m;
  if (!connecte) {
    m.presence = 4;
  } else if (nom == "Salomé") {
    m.presence = 1;
  } else if (nom == "Noé") {
    m.presence = 2;
  } else {
    m.presence = 0;
  }
  std::optional<std::string_view> vu;
  if (nom == "Yanis") vu = "Vu il y a 42 min";
  if (nom == "Timéo") vu = "Vu hier à 22h10";
  if (nom == "Ambre") vu = "Vu il y a 18 min";
  if (nom == "Maëlle") vu = "Vu il y a 5 min";
  m.id = etat.prochain_identifiant();
  m.nom = std::string(nom);
  m.portrait = personne_exemple(nom);
  if (statut) m.statut = std::string(*statut);
  if (!connecte && vu) m.vu = std::string(*vu);
  m.apparence = apparence_de(nom);
  m.est_moi = nom == pseudo_exemple;
  m.est_odile = nom == "Odile";
  m.badge = BadgeExemple{};
  m.couleur_nom = couleur_nom;
  return m;
}

}  // namespace orvath::bureau::exemple
