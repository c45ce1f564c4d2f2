#include "protocole/boite_scellee.hpp"

#include <algorithm>

#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::protocole {

std::optional<Octets> nouvelle_boite(VueOctets contenu, VueOctets cle_accord,
                                     VueOctets donnees_associees) {
  const Cle32 ephemere = tirer_cle();
  const Cle32 alea = tirer_cle();
  Nonce nonce;
  tirer_octets(nonce);
  const auto encapsulation = sceller_kem_hybride(cle_accord, ephemere, alea.vue(), libelle_boite);
  if (!encapsulation) return std::nullopt;
  const auto scelle = sceller_aes_gcm(VueOctets(encapsulation->secret).first(32), nonce, contenu,
                                      donnees_associees);
  if (!scelle) return std::nullopt;
  Octets boite;
  boite.reserve(taille_cle_accord + scelle->size());
  boite.insert(boite.end(), encapsulation->ephemere.begin(), encapsulation->ephemere.end());
  boite.insert(boite.end(), encapsulation->chiffre.begin(), encapsulation->chiffre.end());
  boite.insert(boite.end(), scelle->begin(), scelle->end());
  return boite;
}

std::optional<Octets> ouvrir_boite(const PaireKemHybride& paire, VueOctets boite,
                                   VueOctets donnees_associees) {
  if (boite.size() < surcout_boite) return std::nullopt;
  const auto secret = ouvrir_pour_accord(paire, boite.first(32),
                                         boite.subspan(32, pq::mlkem_taille_chiffre), libelle_boite);
  if (!secret) return std::nullopt;
  return ouvrir_valeur_scellee(VueOctets(*secret).first(32), boite.subspan(taille_cle_accord),
                               donnees_associees);
}

}  // namespace orvath::protocole
