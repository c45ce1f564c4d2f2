#include "coeur/app/messagerie/application_messagerie.hpp"

#include <bit>
#include <cstring>

#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "coeur/app/messagerie/reception_de_compte.hpp"

namespace orvath::coeur::messagerie {

namespace {

struct EtatSip {
  std::uint64_t v0, v1, v2, v3;
  void tour() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }
  void compresser(std::uint64_t m) {
    v3 ^= m;
    tour();
    v0 ^= m;
  }
};

std::uint64_t petit_boutiste(const std::uint8_t* p, std::size_t n) {
  std::uint64_t v = 0;
  for (std::size_t i = 0; i < n; ++i) v |= std::uint64_t{p[i]} << (8 * i);
  return v;
}

}  // namespace

std::uint64_t siphash13(std::uint64_t k0, std::uint64_t k1, std::span<const std::uint8_t> octets) noexcept {
  EtatSip s{k0 ^ 0x736f6d6570736575ull, k1 ^ 0x646f72616e646f6dull, k0 ^ 0x6c7967656e657261ull,
            k1 ^ 0x7465646279746573ull};
  const std::size_t n = octets.size();
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) s.compresser(petit_boutiste(octets.data() + i, 8));
  s.compresser((std::uint64_t{n & 0xFF} << 56) | petit_boutiste(octets.data() + i, n - i));
  s.v2 ^= 0xFF;
  s.tour();
  s.tour();
  s.tour();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

std::uint64_t empreinte_des_groupes(const EtatMessagerie& etat) {
  Octets flux;
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    flux.push_back(g.pending ? 1 : 0);
    const std::uint64_t longueur = g.signe.state.size();
    for (int i = 0; i < 8; ++i) flux.push_back(static_cast<std::uint8_t>(longueur >> (8 * i)));
    flux.insert(flux.end(), g.signe.state.begin(), g.signe.state.end());
  }
  return siphash13(0, 0, flux);
}

ResultatDApplication ApplicationMessagerie::appliquer(std::optional<std::int64_t>, const EnveloppeOuverte& enveloppe) {
  const IssueDeReception issue = appliquer_message_de_compte(contexte_->etat, enveloppe);
  if (std::holds_alternative<Differe>(issue)) return {false, false, true};
  change_ = true;
  return {true, std::holds_alternative<Nouveau>(issue), false};
}

void ApplicationMessagerie::noter_messages_annonces(std::vector<protocole::Identifiant16> ids) {
  ajouter_identifiants(contexte_->etat, ids);
}

bool ApplicationMessagerie::enregistrer() {
  contexte_->echeance_d_enregistrement.reset();
  noter_envois_partis(*contexte_);
  recalculer_file_envoi(*contexte_);
  return enregistrer_disque(*contexte_);
}

VerificateurDEnvoyeur ApplicationMessagerie::verifier_envoyeur() { return messagerie::verifier_envoyeur(contexte_->etat); }

std::optional<DestinataireAppareil> ApplicationMessagerie::identite_de_l_envoyeur(protocole::VueOctets identite,
                                                                                 protocole::VueOctets appareil) {
  auto d = messagerie::identite_de_l_envoyeur(contexte_->etat, identite, appareil);
  if (!d) return std::nullopt;
  return vers_l_appareil(*d);
}

bool ApplicationMessagerie::sans_demande(protocole::VueOctets identite) {
  return contexte_->etat.identites_exclues.contains(Octets(identite.begin(), identite.end()));
}

bool ApplicationMessagerie::est_pret() { return contexte_->etat.historique_charge; }

std::optional<std::set<protocole::Octets>> ApplicationMessagerie::groupes() {
  std::set<protocole::Octets> ids;
  for (const EntreeDeGroupe& g : contexte_->etat.annuaire.groups) ids.insert(contexte_->etat.identifiant_du_groupe(g.signe.state));
  return ids;
}

std::uint64_t ApplicationMessagerie::empreinte_groupes() { return empreinte_des_groupes(contexte_->etat); }

}  // namespace orvath::coeur::messagerie
