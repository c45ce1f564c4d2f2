#include "protocole/derivations.hpp"

#include <algorithm>
#include <charconv>

#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/boite_scellee.hpp"
#include "protocole/hkdf.hpp"

namespace orvath::protocole {
namespace {

constexpr std::string_view libelle_sauvegarde_cle = "zerval1-sauvegarde-cle";
constexpr std::string_view libelle_securite_communaute = "zerval1-communaute-securite";
constexpr std::string_view libelle_cle_vocale = "zerval1-communaute-vocal-cle";
constexpr std::string_view libelle_message_cle_vocale = "zerval1-vocal-cle";
constexpr std::string_view libelle_son_vocal = "zerval1-communaute-vocal-son";
constexpr std::string_view libelle_paquet_son = "zerval1-vocal-son";

// Plain concatenation: the parts joined end to end in one buffer.
Octets joindre(std::initializer_list<VueOctets> parties) {
  std::size_t taille = 0;
  for (VueOctets p : parties) taille += p.size();
  Octets sortie;
  sortie.reserve(taille);
  for (VueOctets p : parties) sortie.insert(sortie.end(), p.begin(), p.end());
  return sortie;
}

std::array<std::uint8_t, 8> gros_boutiste(std::uint64_t n) {
  std::array<std::uint8_t, 8> octets;
  for (int i = 7; i >= 0; --i) {
    octets[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n);
    n >>= 8;
  }
  return octets;
}

// Byte-wise order, a prefix before the longer string.
bool avant(VueOctets a, VueOctets b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

CodeDeSecurite code_de_groupes(const Empreinte512& condense) {
  CodeDeSecurite code;
  for (std::size_t g = 0; g < code.size(); ++g) {
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < 5; ++i) n = (n << 8) | condense[5 * g + i];
    const auto valeur = static_cast<unsigned>(n % 100000);
    char chiffres[5];
    const auto [fin, erreur] = std::to_chars(chiffres, chiffres + 5, valeur);
    (void)erreur;
    code[g].assign(5 - static_cast<std::size_t>(fin - chiffres), '0');
    code[g].append(chiffres, fin);
  }
  return code;
}

Cle32 cle_de_sauvegarde(VueOctets cle_secrete) {
  return hkdf_fixe<32>(cle_secrete, {}, octets_du_texte(libelle_sauvegarde_cle));
}

Octets donnees_associees_sauvegarde(VueOctets cle_publique) {
  const Empreinte e = empreinte(cle_publique);
  return encoder_canonique(
      {ChampCanonique::texte(libelle_sauvegarde), ChampCanonique::octets(e)});
}

Octets donnees_associees_cle_vocale(VueOctets communaute, VueOctets salon, VueOctets expediteur,
                                    VueOctets destinataire, std::uint64_t generation) {
  const auto g = gros_boutiste(generation);
  return joindre({octets_du_texte(libelle_cle_vocale), communaute, salon, expediteur,
                  destinataire, g});
}

Octets enregistrement_cle_vocale(VueOctets communaute, VueOctets salon, VueOctets expediteur,
                                 VueOctets destinataire, std::uint64_t generation,
                                 std::uint64_t heure, VueOctets boite) {
  const Empreinte e = empreinte(boite);
  return encoder_canonique({ChampCanonique::texte(libelle_cle_vocale),
                            ChampCanonique::octets(communaute), ChampCanonique::octets(salon),
                            ChampCanonique::octets(expediteur),
                            ChampCanonique::octets(destinataire),
                            ChampCanonique::entier(generation), ChampCanonique::entier(heure),
                            ChampCanonique::octets(e)});
}

Cle32 cle_de_son(const Cle32& cle_vocale, VueOctets communaute, VueOctets salon) {
  const Octets info = joindre({octets_du_texte(libelle_son_vocal), communaute, salon});
  return hkdf_fixe<32>(cle_vocale, {}, info);
}

Octets donnees_associees_son(VueOctets expediteur, std::uint64_t generation,
                             std::uint64_t heure) {
  return encoder_canonique({ChampCanonique::octets(expediteur),
                            ChampCanonique::entier(generation), ChampCanonique::entier(heure)});
}

std::string_view texte_de(VueOctets octets) {
  return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

}  // namespace

std::optional<Octets> sceller_sauvegarde(VueOctets clair, VueOctets cle_secrete,
                                         VueOctets cle_publique) {
  Nonce nonce;
  tirer_octets(nonce);
  const Cle32 cle = cle_de_sauvegarde(cle_secrete);
  const Octets donnees = donnees_associees_sauvegarde(cle_publique);
  auto scelle = sceller_aes_gcm(cle, nonce, clair, donnees);
  if (!scelle) return std::nullopt;
  Octets blob;
  blob.reserve(libelle_sauvegarde.size() + scelle->size());
  blob.insert(blob.end(), libelle_sauvegarde.begin(), libelle_sauvegarde.end());
  blob.insert(blob.end(), scelle->begin(), scelle->end());
  return blob;
}

std::optional<Octets> ouvrir_sauvegarde(VueOctets blob, VueOctets cle_secrete,
                                        VueOctets cle_publique) {
  const std::size_t l = libelle_sauvegarde.size();
  if (blob.size() < l || texte_de(blob.first(l)) != libelle_sauvegarde) return std::nullopt;
  if (blob.size() < surcout_sauvegarde) return std::nullopt;
  const Cle32 cle = cle_de_sauvegarde(cle_secrete);
  const Octets donnees = donnees_associees_sauvegarde(cle_publique);
  return ouvrir_aes_gcm(cle, blob.subspan(l).first<taille_nonce>(),
                        blob.subspan(l + taille_nonce), donnees);
}

CodeDeSecurite code_de_securite(VueOctets cle_a, VueOctets cle_b) {
  const bool a_d_abord = !avant(cle_b, cle_a);
  const Octets joint = a_d_abord ? joindre({cle_a, cle_b}) : joindre({cle_b, cle_a});
  return code_de_groupes(empreinte_sha512(joint));
}

CodeDeSecurite code_de_securite_communaute(VueOctets communaute, VueOctets empreinte_propre,
                                           VueOctets empreinte_autre) {
  const bool propre_d_abord = !avant(empreinte_autre, empreinte_propre);
  const VueOctets petite = propre_d_abord ? empreinte_propre : empreinte_autre;
  const VueOctets grande = propre_d_abord ? empreinte_autre : empreinte_propre;
  return code_de_groupes(empreinte_sha512(
      joindre({octets_du_texte(libelle_securite_communaute), communaute, petite, grande})));
}

std::optional<Octets> sceller_cle_vocale(const Cle32& cle_vocale, std::uint64_t generation,
                                         VueOctets salon, const ClesDeMembre& cles,
                                         VueOctets destinataire, VueOctets cle_accord_destinataire,
                                         std::uint64_t heure) {
  const VueOctets communaute = cles.communaute;
  const VueOctets expediteur = cles.empreinte_membre();
  const auto boite = nouvelle_boite(
      cle_vocale, cle_accord_destinataire,
      donnees_associees_cle_vocale(communaute, salon, expediteur, destinataire, generation));
  if (!boite) return std::nullopt;
  const SignatureHybride signature = signer_hybride(
      cles.paire, enregistrement_cle_vocale(communaute, salon, expediteur, destinataire,
                                            generation, heure, *boite));
  return encoder_canonique({ChampCanonique::texte(libelle_message_cle_vocale),
                            ChampCanonique::octets(expediteur),
                            ChampCanonique::octets(destinataire),
                            ChampCanonique::entier(generation), ChampCanonique::entier(heure),
                            ChampCanonique::octets(*boite), ChampCanonique::octets(signature)});
}

std::optional<MessageCleVocale> lire_cle_vocale(VueOctets message) {
  const auto champs = decoder_canonique(message, 7);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  if (texte_de(c[0]) != libelle_message_cle_vocale) return std::nullopt;
  const auto generation = lire_entier_canonique(c[3]);
  const auto heure = lire_entier_canonique(c[4]);
  if (!generation || !heure) return std::nullopt;
  return MessageCleVocale{Octets(c[1].begin(), c[1].end()),
                          Octets(c[2].begin(), c[2].end()),
                          *generation,
                          *heure,
                          Octets(c[5].begin(), c[5].end()),
                          Octets(c[6].begin(), c[6].end())};
}

bool verifier_cle_vocale(VueOctets message, VueOctets communaute, VueOctets salon,
                         VueOctets blob_expediteur) {
  const auto m = lire_cle_vocale(message);
  // The signature must come from the sender the message names, not merely
  // from some key the caller happens to hold.
  if (!m || !cle_conforme_a_empreinte(blob_expediteur, m->expediteur)) return false;
  return verifier_signature(blob_expediteur,
                            enregistrement_cle_vocale(communaute, salon, m->expediteur,
                                                      m->destinataire, m->generation, m->heure,
                                                      m->boite),
                            m->signature);
}

std::optional<Cle32> ouvrir_cle_vocale(const MessageCleVocale& message, VueOctets communaute,
                                       VueOctets salon, const PaireKemHybride& paire) {
  auto cle = ouvrir_boite(paire, message.boite,
                          donnees_associees_cle_vocale(communaute, salon, message.expediteur,
                                                       message.destinataire, message.generation));
  if (!cle) return std::nullopt;
  auto resultat = Cle32::depuis(*cle);
  effacer(*cle);
  return resultat;
}

std::optional<Octets> sceller_son_vocal(VueOctets son, VueOctets communaute, VueOctets salon,
                                        VueOctets expediteur, const PaireDeSignature& paire,
                                        const Cle32& cle_vocale, std::uint64_t generation,
                                        std::uint64_t heure) {
  const Cle32 cle = cle_de_son(cle_vocale, communaute, salon);
  Nonce nonce;
  tirer_octets(nonce);
  const auto scelle =
      sceller_aes_gcm(cle, nonce, son, donnees_associees_son(expediteur, generation, heure));
  if (!scelle) return std::nullopt;
  const SignatureHybride signature = signer_hybride(
      paire, message_son_vocal(communaute, salon, expediteur, generation, heure, *scelle));
  return encoder_canonique({ChampCanonique::texte(libelle_paquet_son),
                            ChampCanonique::octets(expediteur),
                            ChampCanonique::entier(generation), ChampCanonique::entier(heure),
                            ChampCanonique::octets(*scelle), ChampCanonique::octets(signature)});
}

Octets message_son_vocal(VueOctets communaute, VueOctets salon, VueOctets expediteur,
                         std::uint64_t generation, std::uint64_t heure, VueOctets scelle) {
  const Empreinte e = empreinte(scelle);
  return encoder_canonique({ChampCanonique::texte(libelle_son_vocal),
                            ChampCanonique::octets(communaute), ChampCanonique::octets(salon),
                            ChampCanonique::octets(expediteur),
                            ChampCanonique::entier(generation), ChampCanonique::entier(heure),
                            ChampCanonique::octets(e)});
}

std::optional<Octets> ouvrir_son_vocal(VueOctets paquet, VueOctets communaute, VueOctets salon,
                                       VueOctets blob_expediteur, const Cle32& cle_vocale) {
  const auto champs = decoder_canonique(paquet, 6);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  if (texte_de(c[0]) != libelle_paquet_son) return std::nullopt;
  const auto generation = lire_entier_canonique(c[2]);
  const auto heure = lire_entier_canonique(c[3]);
  if (!generation || !heure || !cle_conforme_a_empreinte(blob_expediteur, c[1])) {
    return std::nullopt;
  }
  if (!verifier_signature(blob_expediteur,
                          message_son_vocal(communaute, salon, c[1], *generation, *heure, c[4]),
                          c[5])) {
    return std::nullopt;
  }
  const Cle32 cle = cle_de_son(cle_vocale, communaute, salon);
  return ouvrir_valeur_scellee(cle, c[4], donnees_associees_son(c[1], *generation, *heure));
}

Octets message_cle_messagerie(VueOctets empreinte_identite) {
  return encoder_canonique({ChampCanonique::texte("ooydym6-jhuyrpremf-nljjghxrie"),
                            ChampCanonique::octets(empreinte_identite)});
}

Empreinte empreinte_tag(std::string_view champ1, VueOctets champ2, std::string_view champ3,
                        VueOctets champ4) {
  return empreinte(encoder_canonique({ChampCanonique::texte("zerval1-tag"),
                                      ChampCanonique::texte(champ1), ChampCanonique::octets(champ2),
                                      ChampCanonique::texte(champ3),
                                      ChampCanonique::octets(champ4)}));
}

Empreinte tag_communaute(VueOctets communaute, VueOctets champ4) {
  return empreinte(joindre({octets_du_texte("zerval1-tag-communaute"), communaute, champ4}));
}

Octets tag_porte(VueOctets octets, VueOctets a_hacher) {
  const Empreinte e = empreinte(a_hacher);
  return encoder_canonique({ChampCanonique::texte("zerval1-tag-porte"),
                            ChampCanonique::octets(octets), ChampCanonique::octets(e)});
}

Identifiant16 identite_d_appel(VueOctets engagement) {
  const Empreinte e = empreinte(joindre({octets_du_texte("ihlrdp6-kslsc-srbfwbbw"), engagement}));
  Identifiant16 identite{'Z', 'R', 'V'};
  std::copy_n(e.begin(), 13, identite.begin() + 3);
  return identite;
}

std::optional<std::string> premier_id_connu(std::span<const donnees::ValeurRequete> valeurs,
                                            const std::set<std::string, std::less<>>& connus) {
  if (connus.empty()) return std::nullopt;
  for (const donnees::ValeurRequete& v : valeurs) {
    const donnees::ValeurRequete* id = v.est_objet() ? v.trouver("id") : nullptr;
    const std::string* texte = id != nullptr ? id->comme_texte() : nullptr;
    const std::string_view cle = texte != nullptr ? std::string_view(*texte) : std::string_view();
    if (const auto trouve = connus.find(cle); trouve != connus.end()) return *trouve;
  }
  return std::nullopt;
}

}  // namespace orvath::protocole
