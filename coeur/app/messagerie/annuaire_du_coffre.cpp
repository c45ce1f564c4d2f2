#include "coeur/app/messagerie/annuaire_du_coffre.hpp"

#include <fmt/format.h>

namespace orvath::coeur::messagerie {

bool sauvegarder_annuaire(DisqueMessagerie& disque, const Annuaire& annuaire) {
  std::lock_guard garde(disque.sauvegarde_mutex_);
  if (disque.sauvegarde_ && *disque.sauvegarde_ == annuaire) return true;
  auto texte = ecrire_annuaire(annuaire);
  if (!texte) {
    disque.plateforme()->journaliser(
        fmt::format("{} n'a pas pu être encodé : {}", nom_de_la_sauvegarde, texte.error().message()));
    return false;
  }
  auto ecrit = disque.plateforme()->ecrire_secret(nom_de_la_sauvegarde, *texte);
  if (!ecrit) {
    disque.plateforme()->journaliser(
        fmt::format("{} n'a pas pu être écrit dans le coffre : {}", nom_de_la_sauvegarde, ecrit.error()));
    return false;
  }
  disque.sauvegarde_ = std::make_shared<const Annuaire>(annuaire);
  return true;
}

void oublier_annuaire_sauvegarde(DisqueMessagerie& disque) {
  std::lock_guard garde(disque.sauvegarde_mutex_);
  disque.sauvegarde_.reset();
}

std::variant<std::monostate, Annuaire, AnnuaireIllisible> lire_annuaire_du_coffre(DisqueMessagerie& disque) {
  auto secret = disque.plateforme()->lire_secret(nom_de_la_sauvegarde);
  if (!secret) {
    disque.plateforme()->journaliser(
        fmt::format("le secret {} n'a pas pu être lu : {}", nom_de_la_sauvegarde, secret.error()));
    return AnnuaireIllisible{};
  }
  if (!*secret) return std::monostate{};
  auto annuaire = lire_enregistrement(protocole::octets_du_texte(**secret));
  if (!annuaire) {
    disque.plateforme()->journaliser(fmt::format("{} n'a pas pu être décodé : {}", nom_de_la_sauvegarde,
                                                 donnees::erreur_sans_contenu(annuaire.error().message())));
    return AnnuaireIllisible{};
  }
  return std::move(*annuaire);
}

}  // namespace orvath::coeur::messagerie
