#include "protocole/piece.hpp"

#include <algorithm>

#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::protocole {

std::uint64_t nombre_de_morceaux(std::uint64_t taille) noexcept {
  const std::uint64_t n = taille / taille_morceau_piece + (taille % taille_morceau_piece != 0);
  return n == 0 ? 1 : n;
}

Octets entete_morceau_piece(std::uint64_t nombre) {
  return encoder_canonique({ChampCanonique::texte("zerval1-piece"), ChampCanonique::entier(nombre)});
}

bool sceller_morceau_piece(const Cle32& cle, std::uint64_t index, VueOctets entete, VueOctets morceau,
                           std::span<std::uint8_t> sortie) {
  if (morceau.size() > taille_morceau_piece || sortie.size() != morceau.size() + taille_tag) return false;
  return sceller_aes_gcm_dans(cle, nonce_de_compteur(index), morceau, entete, sortie);
}

std::optional<PieceChiffree> chiffrer_piece(VueOctets fichier) {
  PieceChiffree piece{{}, tirer_cle(), {}};
  if (fichier.size() > taille_max_piece) return std::nullopt;
  const std::uint64_t nombre = nombre_de_morceaux(fichier.size());
  const Octets entete = entete_morceau_piece(nombre);
  piece.morceaux.reserve(nombre);
  // The digest is fed chunk by chunk while each chunk is still in cache.
  HachageSha256 hachage;
  for (std::uint64_t i = 0; i < nombre; ++i) {
    const std::size_t debut = i * taille_morceau_piece;
    const VueOctets morceau = fichier.subspan(
        debut, std::min<std::size_t>(taille_morceau_piece, fichier.size() - debut));
    Octets scelle(morceau.size() + taille_tag);
    if (!sceller_morceau_piece(piece.cle, i, entete, morceau, scelle)) {
      return std::nullopt;
    }
    hachage.ajouter(morceau);
    piece.morceaux.push_back(std::move(scelle));
  }
  piece.empreinte = hachage.finir();
  return piece;
}

std::optional<Octets> dechiffrer_piece(std::span<const Octets> morceaux, VueOctets cle,
                                       VueOctets empreinte_attendue) {
  if (morceaux.empty() || morceaux.size() > morceaux_max_piece) return std::nullopt;
  std::size_t total = 0;
  for (const Octets& morceau : morceaux) {
    if (morceau.size() < taille_tag || morceau.size() > taille_morceau_piece + taille_tag) {
      return std::nullopt;
    }
    total += morceau.size() - taille_tag;
  }
  const Octets entete = entete_morceau_piece(morceaux.size());
  Octets clair(total);
  HachageSha256 hachage;
  std::size_t position = 0;
  for (std::size_t i = 0; i < morceaux.size(); ++i) {
    const std::span<std::uint8_t> sortie(clair.data() + position, morceaux[i].size() - taille_tag);
    if (!ouvrir_aes_gcm_dans(cle, nonce_de_compteur(i), morceaux[i], entete, sortie)) {
      effacer(clair);
      return std::nullopt;
    }
    hachage.ajouter(sortie);
    position += sortie.size();
  }
  if (!egal_en_temps_constant(hachage.finir(), empreinte_attendue)) {
    effacer(clair);
    return std::nullopt;
  }
  return clair;
}

Octets ecrire_descripteur_piece(const DescripteurPiece& d) {
  return encoder_canonique({
      ChampCanonique::octets(d.identifiant),
      ChampCanonique::octets(d.secret_lecture),
      ChampCanonique::octets(d.cle),
      ChampCanonique::octets(d.empreinte),
      ChampCanonique::entier(d.taille),
      ChampCanonique::entier(d.morceaux),
  });
}

std::optional<DescripteurPiece> lire_descripteur_piece(VueOctets octets) {
  auto champs = decoder_canonique(octets, 6);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  for (std::size_t i = 0; i < 4; ++i) {
    if (c[i].size() != 32) return std::nullopt;
  }
  const auto taille = lire_entier_canonique(c[4]);
  const auto morceaux = lire_entier_canonique(c[5]);
  if (!taille || !morceaux || *taille > taille_max_piece || *morceaux != nombre_de_morceaux(*taille)) {
    return std::nullopt;
  }
  DescripteurPiece d;
  std::copy(c[0].begin(), c[0].end(), d.identifiant.begin());
  std::copy(c[1].begin(), c[1].end(), d.secret_lecture.begin());
  d.cle = Cle32(c[2].first<32>());
  std::copy(c[3].begin(), c[3].end(), d.empreinte.begin());
  d.taille = *taille;
  d.morceaux = *morceaux;
  return d;
}

}  // namespace orvath::protocole
