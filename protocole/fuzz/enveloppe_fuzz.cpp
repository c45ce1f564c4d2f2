// libFuzzer target of the envelope: its session header, its opening
// prologue, and the whole opening (`pas_de_cliquet`) by a device that holds
// one established session. The peer of that session is hostile and knows
// every key it shares with us, so it controls every byte we open: the
// fuzzer's bytes are used three ways, chosen by the first byte.
//
//   0  the raw envelope, and the same bytes as a header and as a prologue;
//   1  the sealed inner record (sender, header, message ciphertext), sealed
//      to this device as any sender can;
//   2  a message number and the plaintext of a message of the established
//      session, sealed with that session's keys under a real header, so the
//      opening goes through the chain, the skipped keys and the content
//      reader.
//
// The devices, the session and every draw are fixed, so that an input gives
// the same run in every process. The committed seeds come from this world:
// `ORVATH_GRAINES_ENVELOPPE=<folder> build/fuzz/fuzz/enveloppe` writes them
// (Alice's second envelope whole, its inner record, and message 1 of mode 2
// holding that message's plaintext) and stops.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "protocole/accord_hybride.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/canon.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/compte.hpp"
#include "protocole/entete.hpp"
#include "protocole/hachage.hpp"
#include "protocole/ouverture.hpp"
#include "protocole/signature.hpp"

namespace {

using namespace orvath::protocole;

constexpr std::int64_t t0 = 1'700'000'000'000;

Octets octets_de(const std::string& graine, std::size_t n) {
  Octets o;
  std::uint32_t compteur = 0;
  while (o.size() < n) {
    const std::string bloc = graine + "/" + std::to_string(compteur++);
    const Empreinte h = empreinte(octets_du_texte(bloc));
    o.insert(o.end(), h.begin(), h.end());
  }
  o.resize(n);
  return o;
}

// Draws from a hash chain: the same bytes in every process.
class SourceDeterministe final : public SourceAleatoire {
 public:
  void remplir(std::span<std::uint8_t> sortie) override {
    const Octets o = octets_de("tirage/" + std::to_string(compteur_++), sortie.size());
    std::copy(o.begin(), o.end(), sortie.begin());
  }

 private:
  std::uint64_t compteur_ = 0;
};

// A device: identity, agreement key, published pre-keys, session table.
struct Appareil {
  explicit Appareil(const std::string& nom)
      : signature(std::make_shared<const PaireDeSignature>(
            paire_depuis_graine(octets_de(nom + "/signature", 64), libelles_identite))) {
    const Empreinte id = signature->empreinte_publique();
    identite.assign(id.begin(), id.end());
    appareil = octets_de(nom + "/appareil", 16);
    boite = octets_de(nom + "/boite", 32);
    accord = std::make_shared<const PaireKemHybride>(*paire_kem_depuis_graine(octets_de(nom + "/accord", 96)));
    accords = {accord};
    const Octets graine_signee = octets_de(nom + "/signee", 96);
    reserve.signees.push_back({7, secret_depuis(graine_signee)});
    const auto paire_signee = paire_kem_depuis_graine(graine_signee);
    publiee.publique.assign(paire_signee->publique().begin(), paire_signee->publique().end());
    publiee.id = 7;
    const SignatureHybride s = signer_hybride(*signature, enonce_pre_cle(appareil, publiee.id, publiee.publique));
    publiee.signature_p256.assign(s.begin(), s.begin() + 64);
    publiee.signature_mldsa.assign(s.begin() + 64, s.end());
    const Octets g = octets_de(nom + "/unique", 96);
    reserve.uniques.push_back({100, secret_depuis(g)});
    const auto p = paire_kem_depuis_graine(g);
    unique = PreCleUnique{Octets(p->publique().begin(), p->publique().end()), 100};
  }

  IdentiteLocale locale() const {
    auto paire = signature;
    return {identite, appareil, accord,
            [paire](VueOctets message) -> std::expected<std::pair<Octets, Octets>, std::string> {
              const SignatureHybride s = signer_hybride(*paire, message);
              return std::pair{Octets(s.begin(), s.begin() + 64), Octets(s.begin() + 64, s.end())};
            }};
  }
  Octets cle_accord() const { return Octets(accord->publique().begin(), accord->publique().end()); }
  AppareilExpediteur expediteur() const {
    return {appareil, Octets(signature->publique().begin(), signature->publique().end()), cle_accord()};
  }

  std::shared_ptr<const PaireDeSignature> signature;
  Octets identite, appareil, boite;
  std::shared_ptr<const PaireKemHybride> accord;
  std::vector<std::shared_ptr<const PaireKemHybride>> accords;
  PreCleSignee publiee;
  PreCleUnique unique;
  ReservePreCles reserve;
  TableDeSessions table;
};

Octets message(std::uint8_t n) {
  MessageDeCompte m;
  m.genre = "texte";
  m.id.assign(16, n);
  m.destination.assign(32, 0xAB);
  m.creation = static_cast<std::uint64_t>(t0);
  m.corps.assign(40, n);
  return ecrire_message_de_compte(m);
}

// Alice opened a session to Bruno, who received her first message; her
// second message's header is the header that mode 2 numbers anew.
struct Monde {
  Monde() : alice("alice"), bruno("bruno") {
    const ClesDistantes distantes{bruno.appareil,
                                  Octets(bruno.signature->publique().begin(), bruno.signature->publique().end()),
                                  bruno.cle_accord()};
    auto etat = ouvrir_session_sortante(alice.locale(), bruno.identite, distantes, bruno.publiee, bruno.unique, t0);
    if (!etat) std::abort();
    ranger_session(std::move(*etat), true, alice.table);
    const AppareilDestinataire vers_bruno{bruno.identite, bruno.appareil, bruno.cle_accord(), bruno.boite};
    auto premier = sceller_envoi({alice.identite, alice.appareil, alice.boite}, message(1), vers_bruno, nullptr,
                                 alice.table, t0);
    if (!premier) std::abort();
    auto ouvert = pas_de_cliquet(*premier, entrees());
    if (!ouvert) std::abort();
    bruno.reserve.ouvertures.push_back({ouvert->session, 0});
    ranger_session(std::move(ouvert->etat), true, bruno.table);

    // The fixed outer layer: one encapsulation to Bruno's agreement key.
    const Cle32 e(std::span<const std::uint8_t, 32>(octets_de("e", 32).data(), 32));
    const Octets alea = octets_de("m", 32);
    auto encapsulation =
        sceller_kem_hybride(bruno.cle_accord(), e, std::span<const std::uint8_t, 32>(alea.data(), 32), "zerval1-scelle");
    if (!encapsulation) std::abort();
    ephemere.assign(encapsulation->ephemere.begin(), encapsulation->ephemere.end());
    chiffre_kem.assign(encapsulation->chiffre.begin(), encapsulation->chiffre.end());
    secret_externe = Cle32(VueOctets(encapsulation->secret).first<32>());

    // Alice's second message, opened by hand down to its header.
    auto second = sceller_envoi({alice.identite, alice.appareil, alice.boite}, message(2), vers_bruno, nullptr,
                                alice.table, t0);
    if (!second) std::abort();
    enveloppe_connue = *second;
    auto c = decoder_canonique(*second, 4);
    auto s = ouvrir_pour_accord(*bruno.accord, (*c)[1], (*c)[2], "zerval1-scelle");
    auto interieur = ouvrir_valeur_scellee(VueOctets(*s).first(32), (*c)[3], bruno.boite);
    interieur_connu = *interieur;
    auto champs = decoder_canonique(*interieur, 5);
    entete = *decoder_entete((*champs)[3]);
    lien = encoder_lien(alice.identite, alice.appareil, bruno.identite, bruno.appareil);
    const EtatCliquet& session = bruno.table.front().second.front();
    chaine = *session.receiveChain;
    numero_recu = session.receiveNumber;
  }

  EntreesDOuverture entrees() const {
    EntreesDOuverture e;
    e.accords = bruno.accords;
    e.identite = bruno.identite;
    e.appareil = bruno.appareil;
    e.boite = bruno.boite;
    const Appareil* a = &alice;
    e.trouver_appareil = [a](VueOctets id, VueOctets dev) -> std::optional<AppareilExpediteur> {
      if (std::equal(id.begin(), id.end(), a->identite.begin(), a->identite.end()) &&
          std::equal(dev.begin(), dev.end(), a->appareil.begin(), a->appareil.end())) {
        return a->expediteur();
      }
      return std::nullopt;
    };
    e.sessions = &bruno.table;
    e.pre_cles = &bruno.reserve;
    e.maintenant_ms = t0;
    return e;
  }

  // The envelope around an inner record, sealed to Bruno.
  Octets envelopper(VueOctets interieur) const {
    const Nonce n{};
    auto scelle = sceller_aes_gcm(secret_externe, n, interieur, bruno.boite);
    return encoder_canonique({ChampCanonique::texte("zerval1-enveloppe"), ChampCanonique::octets(ephemere),
                              ChampCanonique::octets(chiffre_kem), ChampCanonique::octets(*scelle)});
  }

  Appareil alice, bruno;
  Octets enveloppe_connue;
  Octets interieur_connu;
  Octets ephemere, chiffre_kem;
  Cle32 secret_externe;
  EnteteSession entete;
  Octets lien;
  OctetsSecrets chaine;
  std::int64_t numero_recu = 0;
};

const Monde& monde() {
  static SourceDeterministe source;
  static SourceAleatoireRemplacee remplacee(source);
  static const Monde m;
  return m;
}

// Mode 2: message `numero` of Bruno's receiving chain with `clair` inside.
Octets message_de_la_session(const Monde& m, std::uint64_t numero, std::uint64_t precedent, VueOctets clair) {
  EnteteSession h = m.entete;
  h.numero = numero;
  h.precedent = precedent;
  const Octets entete = encoder_entete(h);
  Octets cle = octets_de("inconnue", 32);
  if (numero >= static_cast<std::uint64_t>(m.numero_recu)) {
    Octets c(m.chaine.begin(), m.chaine.end());
    for (auto i = static_cast<std::uint64_t>(m.numero_recu); i <= numero; ++i) {
      const PasDeChaine pas = pas_de_chaine(c);
      cle.assign(pas.message.data(), pas.message.data() + 32);
      c.assign(pas.suivante.data(), pas.suivante.data() + 32);
    }
  }
  const Secret<44> materiel = materiel_de_message(cle);
  const VueOctets mat(materiel);
  Octets associees = entete;
  associees.insert(associees.end(), m.lien.begin(), m.lien.end());
  auto chiffre = sceller_aes_gcm_sans_nonce(mat.first(32), mat.subspan<32, 12>(), clair, associees);
  return encoder_canonique({ChampCanonique::texte("zerval1-scelle"), ChampCanonique::octets(m.alice.identite),
                            ChampCanonique::octets(m.alice.appareil), ChampCanonique::octets(entete),
                            ChampCanonique::octets(*chiffre)});
}

void ecrire_graines(const std::filesystem::path& dossier) {
  const Monde& m = monde();
  std::filesystem::create_directories(dossier);
  auto ecrire = [&](const char* nom, std::uint8_t mode, VueOctets octets) {
    std::ofstream f(dossier / nom, std::ios::binary);
    f.put(static_cast<char>(mode));
    f.write(reinterpret_cast<const char*>(octets.data()), static_cast<std::streamsize>(octets.size()));
  };
  ecrire("enveloppe", 0, m.enveloppe_connue);
  ecrire("interieur", 1, m.interieur_connu);
  Octets session = {0, 1, 0};
  const Octets clair = message(2);
  session.insert(session.end(), clair.begin(), clair.end());
  ecrire("session", 2, session);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* dossier = std::getenv("ORVATH_GRAINES_ENVELOPPE")) {
    ecrire_graines(dossier);
    std::exit(0);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  const Monde& m = monde();
  if (taille == 0) return 0;
  const VueOctets reste(octets + 1, taille - 1);
  Octets enveloppe;
  switch (octets[0] % 3) {
    case 0:
      if (auto h = decoder_entete(reste)) {
        if (encoder_entete(*h) != Octets(reste.begin(), reste.end())) std::abort();
      }
      if (auto o = decoder_ouverture(reste)) {
        if (encoder_ouverture(*o) != Octets(reste.begin(), reste.end())) std::abort();
      }
      enveloppe.assign(reste.begin(), reste.end());
      break;
    case 1:
      enveloppe = m.envelopper(reste);
      break;
    default: {
      // Two bytes of message number (some dozens past the chain's: longer
      // skips are mode 1's), one of previous-chain length, then the
      // plaintext.
      if (reste.size() < 3) return 0;
      const std::uint64_t numero = (std::uint64_t{reste[0]} << 8 | reste[1]) % 64;
      enveloppe = m.envelopper(message_de_la_session(m, numero, reste[2], reste.subspan(3)));
      break;
    }
  }
  auto ouverte = pas_de_cliquet(enveloppe, m.entrees());
  if (ouverte) {
    // What opened was read by the content reader: it must write back.
    if (!lire_message_de_compte(ecrire_message_de_compte(ouverte->contenu))) std::abort();
  }
  return 0;
}
