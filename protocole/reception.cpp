#include "protocole/reception.hpp"

#include <algorithm>

#include "donnees/fichiers.hpp"
#include "donnees/magasin.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::protocole {
namespace {

// Joining an absolute name would replace the folder, and ".." would climb
// out of it: a record always lies below its registry folder.
std::optional<std::filesystem::path> chemin_de_l_enregistrement(
    const std::filesystem::path& dossier, std::string_view nom) {
  const std::filesystem::path relatif(nom);
  if (nom.empty() || relatif.is_absolute() || relatif.has_root_name() ||
      !relatif.has_filename()) {
    return std::nullopt;
  }
  const bool remonte = std::any_of(relatif.begin(), relatif.end(),
                                   [](const std::filesystem::path& p) { return p == ".."; });
  if (remonte) return std::nullopt;
  return dossier / relatif;
}

}  // namespace

Nonce nonce_aleatoire() {
  Nonce nonce;
  tirer_octets(nonce);
  return nonce;
}

Octets sceller_reception(const Cle32& cle, VueOctets donnees_associees, VueOctets clair,
                         VueNonce nonce) {
  // The key is 32 bytes by type: within AES-GCM's length limits, which the
  // registry's records are far below, the seal cannot fail.
  return *sceller_aes_gcm(cle, nonce, clair, donnees_associees);
}

std::expected<void, std::string> ecrire_enregistrement_scelle(const std::filesystem::path& dossier,
                                                              std::string_view nom,
                                                              const Cle32& cle, VueOctets clair) {
  const auto chemin = chemin_de_l_enregistrement(dossier, nom);
  if (!chemin) return std::unexpected(std::string("nom d'enregistrement invalide"));
  const Nonce nonce = nonce_aleatoire();
  const Octets scelle = sceller_reception(cle, octets_du_texte(nom), clair, nonce);
  if (chemin->has_parent_path()) {
    // A failure here shows in the write below.
    (void)donnees::creer_dossiers(chemin->parent_path());
  }
  auto ecrit = donnees::ecrire_fichier_durable_avec_dossiers(*chemin, scelle);
  if (!ecrit) return std::unexpected(std::move(ecrit.error().texte));
  return {};
}

std::expected<Octets, ErreurReception> lire_enregistrement_scelle(
    const std::filesystem::path& dossier, std::string_view nom, const Cle32& cle,
    const donnees::Magasin& magasin) {
  const auto chemin = chemin_de_l_enregistrement(dossier, nom);
  if (!chemin) return std::unexpected(ErreurReception::Illisible);
  auto octets = donnees::lire_octets_fichier(*chemin);
  if (!octets) return std::unexpected(ErreurReception::Illisible);
  const auto& sceau = magasin.sceau();
  if (sceau && sceau->est_scelle(*octets)) {
    auto ouvert = sceau->ouvrir(*octets);
    if (!ouvert) return std::unexpected(ErreurReception::Illisible);
    octets = std::move(*ouvert);
  }
  auto clair = ouvrir_valeur_scellee(cle, *octets, octets_du_texte(nom));
  if (!clair) return std::unexpected(ErreurReception::Refuse);
  return std::move(*clair);
}

}  // namespace orvath::protocole
