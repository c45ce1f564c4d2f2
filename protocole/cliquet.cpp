#include "protocole/cliquet.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/hachage.hpp"
#include "protocole/hkdf.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/utf8.hpp"
#include "protocole/x25519.hpp"

namespace orvath::protocole {

namespace {

constexpr std::string_view libelle_cliquet = "zerval1-cliquet";
constexpr std::string_view libelle_message = "zerval1-message";
constexpr std::string_view libelle_scelle = "zerval1-scelle";
constexpr std::string_view libelle_enveloppe = "zerval1-enveloppe";

bool memes_octets(VueOctets a, VueOctets b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

Octets concatener(VueOctets a, VueOctets b) {
  Octets o;
  o.reserve(a.size() + b.size());
  o.insert(o.end(), a.begin(), a.end());
  o.insert(o.end(), b.begin(), b.end());
  return o;
}

std::optional<Octets> sceller_message(VueOctets cle_message, VueOctets clair,
                                      VueOctets donnees_associees) {
  const Secret<44> materiel = materiel_de_message(cle_message);
  const VueOctets m(materiel);
  return sceller_aes_gcm_sans_nonce(m.first(32), m.subspan<32, 12>(), clair, donnees_associees);
}

}  // namespace

PasDeRacine deriver_racine(VueOctets racine, VueOctets materiel) {
  const Secret<64> sortie = hkdf_fixe<64>(materiel, racine, octets_du_texte(libelle_cliquet));
  const VueOctets s(sortie);
  return {Cle32(s.subspan<0, 32>()), Cle32(s.subspan<32, 32>())};
}

PasDeChaine pas_de_chaine(VueOctets chaine) {
  static constexpr std::array<std::uint8_t, 1> un{1};
  static constexpr std::array<std::uint8_t, 1> deux{2};
  Empreinte message = hmac(chaine, un);
  Empreinte suivante = hmac(chaine, deux);
  PasDeChaine pas{Cle32(message), Cle32(suivante)};
  effacer(message);
  effacer(suivante);
  return pas;
}

Secret<44> materiel_de_message(VueOctets cle_message) {
  return hkdf_fixe<44>(cle_message, {}, octets_du_texte(libelle_message));
}

std::optional<Octets> ouvrir_message(VueOctets cle_message, VueOctets chiffre,
                                     VueOctets donnees_associees) {
  if (cle_message.size() != 32) return std::nullopt;
  const Secret<44> materiel = materiel_de_message(cle_message);
  const VueOctets m(materiel);
  return ouvrir_aes_gcm(m.first(32), m.subspan<32, 12>(), chiffre, donnees_associees);
}

// --- Sealing ---------------------------------------------------------------

std::expected<Octets, EchecScellement> sceller_envoi(const AppareilLocal& local, VueOctets clair,
                                                     const AppareilDestinataire& destinataire,
                                                     const EtatCliquet* session,
                                                     TableDeSessions& table,
                                                     std::int64_t maintenant_ms) {
  constexpr auto sans_session = [] { return std::unexpected(EchecScellement::SansSession); };
  constexpr auto illisible = [] { return std::unexpected(EchecScellement::Illisible); };
  // 1. The working copy.
  EtatCliquet etat;
  if (session) {
    etat = *session;
  } else {
    const Octets cle = concatener(destinataire.identite, destinataire.appareil);
    const ListeDeSessions* liste = sessions_de(table, cle);
    if (!liste || liste->empty()) return sans_session();
    etat = liste->front();
  }
  // 2. Binding.
  const Octets lien = encoder_lien(local.identite, local.appareil, destinataire.identite,
                                   destinataire.appareil);
  // 4, 5. The turn, when due.
  if (etat.needTurn) {
    const Secret<128> r = tirer_cles_de_cliquet();
    const VueOctets rv(r);
    if (!etat.theirRatchet || etat.theirRatchet->size() != 32 || !etat.theirKEM) {
      return sans_session();
    }
    const Cle32 r3(rv.subspan<64, 32>());
    const auto dh = x25519_accord(r3, *etat.theirRatchet);
    if (!dh) return sans_session();
    auto kem = pq::encapsuler_mlkem(*etat.theirKEM, rv.subspan<96, 32>());
    if (!kem) return sans_session();
    std::array<std::uint8_t, 64> materiel;
    std::copy(dh->vue().begin(), dh->vue().end(), materiel.begin());
    std::copy(kem->secret.begin(), kem->secret.end(), materiel.begin() + 32);
    const PasDeRacine pas = deriver_racine(etat.rootKey, materiel);
    effacer(materiel);
    effacer(kem->secret);
    etat.rootKey = secret_depuis(pas.racine);
    etat.sendChain = secret_depuis(pas.chaine);
    etat.ownRatchet = secret_depuis(r3);
    etat.ownKEM = secret_depuis(rv.first(64));
    etat.ownKEMCiphertext.assign(kem->chiffre.begin(), kem->chiffre.end());
    etat.previousNumber = etat.sendNumber;
    etat.sendNumber = 0;
    etat.needTurn = false;
  }
  // 6, 7. (Counters outside [0, 2^63 - 1) come only from a damaged record.)
  if (!etat.sendChain || !etat.ownRatchet) return sans_session();
  if (etat.sendNumber < 0 || etat.previousNumber < 0 ||
      etat.sendNumber == std::numeric_limits<std::int64_t>::max()) {
    return sans_session();
  }
  const PaireKemDeSession* kem = paire_kem_de_session(etat);
  if (!kem) return sans_session();
  // 8. One step of the sending chain.
  const PasDeChaine pas = pas_de_chaine(*etat.sendChain);
  // 9. The prologue rides along until the peer answers.
  if (etat.pendingInit && !decoder_ouverture(*etat.pendingInit)) return sans_session();
  // 10. The ratchet public key.
  const auto cliquet = cliquet_public_de_session(etat);
  if (!cliquet) return sans_session();
  etat.sendChain = secret_depuis(pas.suivante);
  // 11, 12. Header and associated data.
  const Octets entete = encoder_entete_brut(
      etat.id, *cliquet, kem->publique, etat.ownKEMCiphertext,
      static_cast<std::uint64_t>(etat.sendNumber), static_cast<std::uint64_t>(etat.previousNumber),
      etat.pendingInit ? VueOctets(*etat.pendingInit) : VueOctets{});
  etat.sendNumber += 1;
  etat.lastUsed = secondes_depuis_2001(maintenant_ms);
  Octets donnees_associees;
  donnees_associees.reserve(entete.size() + lien.size());
  donnees_associees.insert(donnees_associees.end(), entete.begin(), entete.end());
  donnees_associees.insert(donnees_associees.end(), lien.begin(), lien.end());
  // 13. The message layer.
  auto chiffre = sceller_message(pas.message, clair, donnees_associees);
  if (!chiffre) return illisible();  // cannot happen with a 32-byte key
  // 14. The advanced session is stored before anything leaves.
  ranger_session(std::move(etat), true, table);
  // 15 to 19. The outer layer.
  const Cle32 e = tirer_cle();
  const Cle32 m = tirer_cle();
  Nonce n;
  tirer_octets(n);
  const std::array<ChampCanonique, 5> champs_interieurs = {
      ChampCanonique::texte(libelle_scelle), ChampCanonique::octets(local.identite),
      ChampCanonique::octets(local.appareil), ChampCanonique::octets(entete),
      ChampCanonique::octets(*chiffre),
  };
  const Octets interieur = encoder_canonique(champs_interieurs);
  const auto encapsulation = sceller_kem_hybride(destinataire.accord, e, m.vue(), libelle_scelle);
  if (!encapsulation) return illisible();
  const VueOctets secret(encapsulation->secret);
  auto scelle = sceller_aes_gcm(secret.first(32), n, interieur, destinataire.boite);
  if (!scelle) return illisible();
  const std::array<ChampCanonique, 4> champs = {
      ChampCanonique::texte(libelle_enveloppe),
      ChampCanonique::octets(encapsulation->ephemere),
      ChampCanonique::octets(encapsulation->chiffre),
      ChampCanonique::octets(*scelle),
  };
  return encoder_canonique(champs);
}

// --- Opening ---------------------------------------------------------------

bool sauter_cles(EtatCliquet& etat, std::int64_t cible, double maintenant) {
  if (!etat.theirRatchet || !etat.receiveChain || cible < etat.receiveNumber) return true;
  // A counter that a damaged record made negative cannot be skipped from.
  if (etat.receiveNumber < 0) return false;
  if (cible - etat.receiveNumber > sauts_max) return false;
  while (etat.receiveNumber < cible) {
    const PasDeChaine pas = pas_de_chaine(*etat.receiveChain);
    if (etat.receiveNumber >= cible - sauts_gardes) {
      etat.skipped.push_back(
          {*etat.theirRatchet, etat.receiveNumber, secret_depuis(pas.message), maintenant});
    }
    etat.receiveChain = secret_depuis(pas.suivante);
    etat.receiveNumber += 1;
  }
  const double limite = maintenant - age_cle_sautee_max;
  // A date that is not a number fails the comparison and goes too.
  std::erase_if(etat.skipped, [limite](const CleSautee& c) { return !(c.date >= limite); });
  if (etat.skipped.size() > cles_sautees_max) {
    etat.skipped.erase(etat.skipped.begin(),
                       etat.skipped.begin() +
                           static_cast<std::ptrdiff_t>(etat.skipped.size() - cles_sautees_max));
  }
  return true;
}

namespace {

struct InterieurLu {
  Octets identite;
  Octets appareil;
  Octets entete_brut;
  EnteteSession entete;
  Octets chiffre;
  const PaireKemHybride* paire = nullptr;
};

// Stage A: the outer layers, tried with each agreement pair in order.
std::optional<InterieurLu> ouvrir_couches(VueOctets enveloppe, const EntreesDOuverture& entrees) {
  auto champs = decoder_canonique(enveloppe, 4);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  if (texte_de(c[0]) != libelle_enveloppe || c[1].size() != 32 ||
      c[2].size() != pq::mlkem_taille_chiffre || c[3].size() < surcout_scelle) {
    return std::nullopt;
  }
  for (const auto& paire : entrees.accords) {
    if (!paire) continue;
    const auto secret = ouvrir_pour_accord(*paire, c[1], c[2], libelle_scelle);
    if (!secret) continue;
    const VueOctets s(*secret);
    auto clair = ouvrir_aes_gcm(s.first(32), c[3].subspan<0, taille_nonce>(),
                                c[3].subspan(taille_nonce), entrees.boite);
    if (!clair) continue;
    auto interieur = decoder_canonique(*clair, 5);
    if (!interieur) continue;
    const auto& i = *interieur;
    if (texte_de(i[0]) != libelle_scelle || i[1].size() != 32 || i[2].size() != 16) continue;
    auto entete = decoder_entete(i[3]);
    if (!entete) continue;
    InterieurLu lu;
    lu.identite.assign(i[1].begin(), i[1].end());
    lu.appareil.assign(i[2].begin(), i[2].end());
    lu.entete_brut.assign(i[3].begin(), i[3].end());
    lu.entete = std::move(*entete);
    lu.chiffre.assign(i[4].begin(), i[4].end());
    lu.paire = paire.get();
    return lu;
  }
  return std::nullopt;
}

const PreCleStockee* pre_cle_numero(const std::vector<PreCleStockee>& liste,
                                    std::uint64_t numero) {
  for (const PreCleStockee& p : liste) {
    if (p.numero == numero && p.graine.size() == taille_graine_kem_hybride) return &p;
  }
  return nullptr;
}

// Stage D: the new session of a prologue, or none. Only the pre-keys that
// the prologue names are rebuilt.
std::optional<EtatCliquet> repondre(const InterieurLu& lu, const AppareilExpediteur& expediteur,
                                    const EntreesDOuverture& entrees, double maintenant) {
  const OuvertureSession& o = *lu.entete.ouverture;
  if (!lu.entete.chiffre_kem.empty() || !entrees.pre_cles) return std::nullopt;
  const PreCleStockee* signee = pre_cle_numero(entrees.pre_cles->signees, o.id_pre_cle_signee);
  if (!signee) return std::nullopt;
  const PreCleStockee* unique = nullptr;
  if (o.id_pre_cle_unique != 0) {
    unique = pre_cle_numero(entrees.pre_cles->uniques, o.id_pre_cle_unique);
    if (!unique) return std::nullopt;
  }
  const auto paire_signee = paire_kem_depuis_graine(signee->graine);
  std::optional<PaireKemHybride> paire_unique;
  if (unique) paire_unique = paire_kem_depuis_graine(unique->graine);
  if (!paire_signee || (unique && !paire_unique)) return std::nullopt;
  ReponseOuverture r;
  r.identite_ouvreur = lu.identite;
  r.appareil_ouvreur = expediteur.appareil;
  r.accord_ouvreur = expediteur.accord;
  r.signature_ouvreur = expediteur.signature;
  r.identite_propre = entrees.identite;
  r.appareil_propre = entrees.appareil;
  r.accord_propre = lu.paire;
  r.pre_cle_signee = &*paire_signee;
  r.pre_cle_unique = paire_unique ? &*paire_unique : nullptr;
  const auto cles = repondre_ouverture(r, o, lu.entete.session);
  if (!cles) return std::nullopt;
  const VueOctets k(*cles);
  EtatCliquet etat =
      nouvel_etat_cliquet(lu.entete.session, lu.identite, expediteur.appareil, k.first(32),
                          maintenant);
  etat.theirRatchet = lu.entete.cliquet;
  etat.theirKEM = lu.entete.kem;
  etat.receiveChain = secret_depuis(k.subspan(32, 32));
  etat.needTurn = true;
  return etat;
}

bool dans_anciens(const EtatCliquet& etat, VueOctets cliquet) {
  if (!etat.previousRatchets) return false;
  return std::any_of(etat.previousRatchets->begin(), etat.previousRatchets->end(),
                     [cliquet](const Octets& c) { return memes_octets(c, cliquet); });
}

// Stage E: whether the limit flag refuses the skip.
bool trop_de_sauts(const EtatCliquet& etat, const EnteteSession& entete, double maintenant) {
  // Both header numbers are below 2^63; a negative counter (a damaged
  // record) is refused here rather than overflowing below.
  if (etat.receiveNumber < 0) return true;
  const auto numero = static_cast<std::int64_t>(entete.numero);
  const auto precedent = static_cast<std::int64_t>(entete.precedent);
  for (const CleSautee& c : etat.skipped) {
    if (c.number == numero && memes_octets(c.ratchet, entete.cliquet)) return false;
  }
  std::int64_t a_sauter = 0;
  if (etat.theirRatchet && memes_octets(*etat.theirRatchet, entete.cliquet)) {
    if (!etat.receiveChain) return false;
    a_sauter = std::max<std::int64_t>(numero - etat.receiveNumber, 0);
  } else if (dans_anciens(etat, entete.cliquet)) {
    return false;
  } else {
    if (etat.theirRatchet && etat.receiveChain) {
      a_sauter = std::max<std::int64_t>(precedent - etat.receiveNumber, 0);
    }
    a_sauter += numero;
  }
  if (a_sauter <= 0) return false;
  const double limite = maintenant - age_cle_sautee_max;
  const auto jeunes = std::count_if(etat.skipped.begin(), etat.skipped.end(),
                                    [limite](const CleSautee& c) { return !(c.date < limite); });
  return a_sauter > sauts_max_sous_limite || a_sauter + jeunes > sauts_max_sous_limite;
}

enum class IssueDuPas : std::uint8_t { Ouvert, DejaRecu, Perdu };

// Stage F, on the working copy.
IssueDuPas avancer(EtatCliquet& etat, const InterieurLu& lu, VueOctets donnees_associees,
                   double maintenant, Octets& clair) {
  const EnteteSession& h = lu.entete;
  const auto numero = static_cast<std::int64_t>(h.numero);
  // 3. A kept key.
  for (auto it = etat.skipped.begin(); it != etat.skipped.end(); ++it) {
    if (it->number == numero && memes_octets(it->ratchet, h.cliquet)) {
      const OctetsSecrets cle = std::move(it->key);
      etat.skipped.erase(it);
      auto ouvert = ouvrir_message(cle, lu.chiffre, donnees_associees);
      if (!ouvert) return IssueDuPas::Perdu;
      clair = std::move(*ouvert);
      return IssueDuPas::Ouvert;
    }
  }
  if (etat.theirRatchet && memes_octets(*etat.theirRatchet, h.cliquet)) {
    // 4. The current chain.
    if (numero < etat.receiveNumber) return IssueDuPas::DejaRecu;
  } else {
    // 5. Another chain: an old one, or the peer's turn.
    if (dans_anciens(etat, h.cliquet)) return IssueDuPas::DejaRecu;
    if (h.chiffre_kem.empty() || !etat.ownKEM || !etat.ownRatchet) return IssueDuPas::Perdu;
    if (etat.theirRatchet) {
      if (!sauter_cles(etat, static_cast<std::int64_t>(h.precedent), maintenant)) {
        return IssueDuPas::Perdu;
      }
      if (!etat.previousRatchets) etat.previousRatchets.emplace();
      etat.previousRatchets->push_back(*etat.theirRatchet);
      if (etat.previousRatchets->size() > anciens_cliquets_max) {
        etat.previousRatchets->erase(
            etat.previousRatchets->begin(),
            etat.previousRatchets->begin() +
                static_cast<std::ptrdiff_t>(etat.previousRatchets->size() - anciens_cliquets_max));
      }
    }
    if (etat.ownRatchet->size() != 32) return IssueDuPas::Perdu;
    const Cle32 propre(VueOctets(*etat.ownRatchet).first<32>());
    const auto dh = x25519_accord(propre, h.cliquet);
    if (!dh || h.chiffre_kem.size() != pq::mlkem_taille_chiffre) return IssueDuPas::Perdu;
    const PaireKemDeSession* kem = paire_kem_de_session(etat);
    if (!kem) return IssueDuPas::Perdu;
    auto k = pq::decapsuler_mlkem(kem->cle, h.chiffre_kem);
    if (!k) return IssueDuPas::Perdu;
    std::array<std::uint8_t, 64> materiel;
    std::copy(dh->vue().begin(), dh->vue().end(), materiel.begin());
    std::copy(k->begin(), k->end(), materiel.begin() + 32);
    effacer(*k);
    const PasDeRacine pas = deriver_racine(etat.rootKey, materiel);
    effacer(materiel);
    etat.rootKey = secret_depuis(pas.racine);
    etat.receiveChain = secret_depuis(pas.chaine);
    etat.theirRatchet = h.cliquet;
    etat.theirKEM = h.kem;
    etat.receiveNumber = 0;
    etat.needTurn = true;
  }
  // 6. The chain.
  if (!sauter_cles(etat, numero, maintenant) || !etat.receiveChain) return IssueDuPas::Perdu;
  const PasDeChaine pas = pas_de_chaine(*etat.receiveChain);
  etat.receiveChain = secret_depuis(pas.suivante);
  etat.receiveNumber += 1;
  auto ouvert = ouvrir_message(pas.message, lu.chiffre, donnees_associees);
  if (!ouvert) return IssueDuPas::Perdu;
  clair = std::move(*ouvert);
  return IssueDuPas::Ouvert;
}

}  // namespace

std::expected<EnveloppeOuverte, EchecDOuverture> pas_de_cliquet(VueOctets enveloppe,
                                                                const EntreesDOuverture& entrees) {
  using Genre = EchecDOuverture::Genre;
  // A.
  auto lu = ouvrir_couches(enveloppe, entrees);
  if (!lu) return std::unexpected(EchecDOuverture{Genre::Illisible, {}, {}, {}});
  const auto echec = [&lu](Genre g) {
    return std::unexpected(EchecDOuverture{g, lu->identite, lu->appareil, lu->entete.session});
  };
  // B.
  std::optional<AppareilExpediteur> expediteur;
  if (entrees.trouver_appareil) expediteur = entrees.trouver_appareil(lu->identite, lu->appareil);
  if (!expediteur) return echec(Genre::ExpediteurInconnu);
  const double maintenant = secondes_depuis_2001(entrees.maintenant_ms);
  // C.
  std::optional<EtatCliquet> travail;
  if (entrees.sessions) {
    const Octets cle = concatener(lu->identite, expediteur->appareil);
    if (const ListeDeSessions* liste = sessions_de(*entrees.sessions, cle)) {
      for (const EtatCliquet& s : *liste) {
        if (!memes_octets(s.id, lu->entete.session)) continue;
        if (s.remoteIdentity.size() == 32 && memes_octets(s.remoteIdentity, lu->identite) &&
            memes_octets(s.remoteDevice, expediteur->appareil)) {
          travail = s;
        }
        break;
      }
    }
  }
  if (!travail) {
    if (!lu->entete.ouverture) return echec(Genre::SessionPerdue);
    if (entrees.pre_cles) {
      for (const OuvertureAcceptee& a : entrees.pre_cles->ouvertures) {
        if (memes_octets(a.session, lu->entete.session)) {
          return echec(lu->entete.numero == 0 ? Genre::DejaRecu : Genre::SessionPerdue);
        }
      }
    }
    // D.
    travail = repondre(*lu, *expediteur, entrees, maintenant);
    if (!travail) return echec(Genre::SessionPerdue);
  }
  // E.
  if (entrees.limite && trop_de_sauts(*travail, lu->entete, maintenant)) {
    return echec(Genre::TropDeSauts);
  }
  // F.
  EtatCliquet& etat = *travail;
  const Octets lien = encoder_lien(lu->identite, lu->appareil, entrees.identite, entrees.appareil);
  etat.lastUsed = maintenant;
  // The header's bytes are its canonical encoding: the decoder accepts no
  // other form, so they equal `encoder_entete` of the decoded header.
  const Octets donnees_associees = concatener(lu->entete_brut, lien);
  Octets clair;
  switch (avancer(etat, *lu, donnees_associees, maintenant, clair)) {
    case IssueDuPas::DejaRecu:
      return echec(Genre::DejaRecu);
    case IssueDuPas::Perdu:
      return echec(Genre::SessionPerdue);
    case IssueDuPas::Ouvert:
      break;
  }
  etat.pendingInit.reset();
  etat.lastUsed = maintenant;
  // G.
  auto contenu = lire_message_de_compte(clair);
  effacer(clair);
  if (!contenu) return echec(Genre::Illisible);
  EnveloppeOuverte ouverte;
  ouverte.depuis_ouverture = lu->entete.ouverture.has_value();
  ouverte.pre_cle_unique =
      lu->entete.ouverture ? lu->entete.ouverture->id_pre_cle_unique : std::uint64_t{0};
  ouverte.identite = std::move(lu->identite);
  ouverte.appareil = std::move(lu->appareil);
  ouverte.session = std::move(lu->entete.session);
  ouverte.contenu = std::move(*contenu);
  ouverte.etat = std::move(etat);
  return ouverte;
}

}  // namespace orvath::protocole
