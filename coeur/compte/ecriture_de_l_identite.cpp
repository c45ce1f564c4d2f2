#include "coeur/compte/ecriture_de_l_identite.hpp"

#include <system_error>
#include <utility>

#include "donnees/foundation_json/uuid.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/cle.hpp"

namespace orvath::coeur::compte {

using messagerie::ErreurDeMessagerie;

namespace {

constexpr std::size_t taille_cle_de_fichier = 32;

ErreurDeMessagerie erreur_de_cle() { return ErreurDeMessagerie{ErreurDeMessagerie::Identite{}}; }

std::span<const std::uint8_t> octets_du_texte(std::string_view texte) {
  return {reinterpret_cast<const std::uint8_t*>(texte.data()), texte.size()};
}

void effacer_texte(std::string& texte) {
  protocole::effacer({reinterpret_cast<std::uint8_t*>(texte.data()), texte.size()});
}

// The public pair of a stored 96-byte seed; nothing for another length.
std::shared_ptr<const protocole::PaireKemHybride> paire_d_accord(protocole::VueOctets graine) {
  auto paire = protocole::paire_kem_depuis_graine(graine);
  if (!paire) return nullptr;
  return std::make_shared<const protocole::PaireKemHybride>(std::move(*paire));
}

}  // namespace

std::expected<std::optional<IdentiteCompte>, std::string> identite_du_coffre(messagerie::HoteDeLAppareil& hote) {
  auto lu = hote.lire_secret(nom_de_l_identite);
  if (!lu) return std::unexpected(std::move(lu.error()));
  if (!*lu) return std::optional<IdentiteCompte>();
  auto identite = lire_identite_compte(octets_du_texte(**lu));
  effacer_texte(**lu);
  if (!identite) {
    hote.journaliser(std::string(nom_de_l_identite) + " n'a pas pu être décodé : " + identite.error().affichage());
    return std::optional<IdentiteCompte>();
  }
  return std::optional<IdentiteCompte>(std::move(*identite));
}

std::expected<CompteOuvert, ErreurDeMessagerie> ecrire_identite(const PlateformeDuCompte& plateforme,
                                                                EntreesDeLIdentite entrees) {
  messagerie::HoteDeLAppareil& hote = *plateforme.hote;
  const messagerie::CarteAppareil& carte = entrees.carte;

  // 1. The signing material of the stored blobs.
  auto cles = hote.ouvrir_cles_appareil(carte.blob_signature, carte.blob_quantique);
  if (!cles) return std::unexpected(ErreurDeMessagerie::plateforme(std::move(cles.error())));

  // 2. The public agreement values.
  if (carte.accord.size() != protocole::taille_graine_kem_hybride) return std::unexpected(erreur_de_cle());
  auto accord = paire_d_accord(carte.accord);
  if (!accord) return std::unexpected(erreur_de_cle());
  std::shared_ptr<const protocole::PaireKemHybride> accord_precedent;
  if (carte.accord_precedent) accord_precedent = paire_d_accord(*carte.accord_precedent);

  // 3. The record already in the vault.
  auto stockee = identite_du_coffre(hote);
  if (!stockee) return std::unexpected(ErreurDeMessagerie{ErreurDeMessagerie::Verrouillee{}});

  // 4. The file key: the stored one, else a new one unless a registry
  // already depends on a key that is lost.
  protocole::OctetsSecrets cle_de_fichier;
  if (*stockee) {
    cle_de_fichier = (*stockee)->cle_de_fichier;
  } else {
    std::error_code erreur;
    const bool reception = std::filesystem::exists(entrees.dossier / "reception", erreur);
    if (reception || erreur) return std::unexpected(ErreurDeMessagerie{ErreurDeMessagerie::Introuvable{}});
    cle_de_fichier.resize(taille_cle_de_fichier);
    if (entrees.tirer) {
      entrees.tirer(cle_de_fichier);
    } else {
      protocole::tirer_octets(cle_de_fichier);
    }
  }

  // 5. The record as it should be.
  IdentiteCompte nouvelle;
  nouvelle.cle_de_fichier = cle_de_fichier;
  nouvelle.identite = entrees.identite;
  nouvelle.appareil.numero = carte.numero;
  nouvelle.appareil.signature = cles->cle_p256;
  nouvelle.appareil.signature.insert(nouvelle.appareil.signature.end(), cles->cle_mldsa.begin(), cles->cle_mldsa.end());
  nouvelle.appareil.accord.assign(accord->publique().begin(), accord->publique().end());
  nouvelle.appareil.boite = carte.boite;
  nouvelle.appareil.nom = carte.nom;
  nouvelle.accord = carte.accord;
  nouvelle.relais = entrees.relais.adresse;
  nouvelle.cle_du_relais = entrees.relais.cle;
  nouvelle.accord_precedent = carte.accord_precedent;
  nouvelle.blob_signature = carte.blob_signature;
  nouvelle.blob_quantique = carte.blob_quantique;

  // 6-7. Written only when it differs; a refused write or a failed
  // encoding does not stop the opening.
  if (!*stockee || !(**stockee == nouvelle)) {
    if (auto octets = ecrire_identite_compte(nouvelle)) {
      const std::string_view texte(reinterpret_cast<const char*>(octets->data()), octets->size());
      auto ecrit = hote.ecrire_secret(nom_de_l_identite, texte);
      protocole::effacer(*octets);
      if (!ecrit) {
        hote.journaliser(std::string(nom_de_l_identite) + " n'a pas pu être écrit dans le coffre : " + ecrit.error());
      }
    }
  }

  // 8. The registry under the file key, with the identifiers announced
  // before.
  auto cle = protocole::Cle32::depuis(cle_de_fichier);
  if (!cle) return std::unexpected(erreur_de_cle());
  auto registre = messagerie::nouveau_registre_de_reception(entrees.dossier, carte.boite, *cle, entrees.magasin);
  if (!registre) return std::unexpected(ErreurDeMessagerie::plateforme(registre.error().affichage()));
  if (plateforme.annonces) {
    std::vector<protocole::Identifiant16> annonces;
    for (const std::string& texte : plateforme.annonces()) {
      if (auto id = donnees::lire_uuid(texte)) annonces.push_back(*id);
    }
    (*registre)->fixer_annonces_anterieures(std::move(annonces));
  }

  CompteOuvert compte;
  compte.identite = std::move(entrees.identite);
  compte.appareil = std::move(nouvelle.appareil);
  compte.cles = std::move(*cles);
  compte.accord = std::move(accord);
  compte.accord_precedent = std::move(accord_precedent);
  compte.relais = std::move(entrees.relais);
  compte.registre = std::move(*registre);
  return compte;
}

}  // namespace orvath::coeur::compte
