#include "coeur/app/messagerie/reception_de_compte.hpp"

#include <algorithm>
#include <array>

#include "coeur/app/messagerie/genres_de_conversation.hpp"
#include "protocole/compte.hpp"
#include "protocole/hachage.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/piece.hpp"

namespace orvath::coeur::messagerie {

namespace {

using protocole::VueOctets;

bool memes(VueOctets a, VueOctets b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool parmi(std::string_view genre, std::initializer_list<std::string_view> genres) {
  return std::find(genres.begin(), genres.end(), genre) != genres.end();
}

bool est_membre(const IndexDesIdentites::GroupeIndexe& g, VueOctets identite) {
  return g.membres && g.membres->contains(Octets(identite.begin(), identite.end()));
}

// A group whose member list is usable: decoded, not empty, not pending.
bool groupe_utilisable(const IndexDesIdentites::GroupeIndexe& g) {
  return g.membres && !g.membres->empty() && !g.en_attente;
}

bool membre_d_un_groupe_partage(const IndexDesIdentites& index, VueOctets identite) {
  return std::any_of(index.groupes.begin(), index.groupes.end(), [identite](const auto& entree) {
    return groupe_utilisable(entree.second) && est_membre(entree.second, identite);
  });
}

void noter_si_annuaire_change(EtatMessagerie& etat, const Annuaire& avant, double maintenant) {
  if (etat.annuaire == avant) return;
  if (etat.services_de_synchro) {
    etat.services_de_synchro->noter_changements_contacts(etat.annuaire, avant, maintenant);
  }
  etat.effets.emplace_back(effet::CompteModifie{});
}

}  // namespace

void ajouter_identifiants(EtatMessagerie& etat, std::span<const Identifiant16> identifiants) {
  etat.identifiants_ajoutes.insert(etat.identifiants_ajoutes.end(), identifiants.begin(),
                                   identifiants.end());
}

IssueDeReception appliquer_message_de_compte(EtatMessagerie& etat, const EnveloppeOuverte& enveloppe) {
  const protocole::MessageDeCompte& m = enveloppe.contenu;
  const VueOctets s = enveloppe.identite;
  const std::string_view k = m.genre;
  const VueOctets d = m.destination;
  const bool d_groupe = d.size() == 16;

  // 1. Pending contacts.
  if (!d_groupe && !parmi(k, {"verification", "session-perdue", "verification-confirmee"}) &&
      !trouver_contact(etat.annuaire.contacts, s)) {
    for (const Contact& attente : etat.contacts_en_attente) {
      if (memes(protocole::empreinte(attente.identity), s)) return Differe{};
    }
  }

  // 2. The index, the clock, whether the sender is this account.
  const IndexDesIdentites index = index_des_identites(etat);
  const std::int64_t ms = maintenant_ms(etat);
  const double maintenant = protocole::secondes_depuis_2001(ms);
  const bool de_moi = memes(s, index.mon_empreinte);
  const bool bloque = index.est_bloque(s);

  // 3. Kinds decided by their word alone.
  if (parmi(k, {"story", "story-vue", "story-suppression"})) {
    const bool permise = de_moi || (index.est_contact(s) && !bloque);
    etat.effets.emplace_back(effet::StoryRecue{enveloppe, permise});
    return Traite{};
  }
  if (k == "compte") {
    if (de_moi && memes(d, index.mon_empreinte)) {
      if (const auto corps = protocole::lire_corps_compte(m.corps)) {
        if (corps->variante == "piece") {
          if (auto piece = protocole::lire_descripteur_piece(corps->valeur)) {
            etat.effets.emplace_back(effet::DonneesParPiece{std::move(*piece)});
          }
        } else if (etat.services_de_synchro) {
          etat.services_de_synchro->appliquer_donnees_compte(etat, corps->valeur);
        }
      }
    }
    return Traite{};
  }
  if (k == "session-perdue") {
    if (!bloque) etat.effets.emplace_back(effet::SessionPerdue{enveloppe});
    return Traite{};
  }
  if (parmi(k, {"transfert-demande", "transfert", "historique-demande", "historique",
                "rattrapage-demande", "rattrapage", "communautes-prives-demande",
                "communautes-prives"})) {
    if (de_moi) etat.effets.emplace_back(effet::Historique{enveloppe});
    return Traite{};
  }
  if (k == "groupe-jeton") {
    // Like every other kind that changes the directory, a token is taken
    // only from someone this account talks with: a contact, or a member of
    // a group shared with this account, and never from a blocked sender.
    if (de_moi || m.corps.size() != 32 || bloque) return Traite{};
    if (!index.est_contact(s) && !membre_d_un_groupe_partage(index, s)) return Traite{};
    const Annuaire avant = etat.annuaire;
    definir_paire(etat.annuaire.peerTokens, Octets(s.begin(), s.end()), m.corps);
    noter_si_annuaire_change(etat, avant, maintenant);
    return Traite{};
  }

  // 4. Direct records and data records.
  if (k == "direct" || k == "donnees") {
    const IndexDesIdentites::GroupeIndexe* g = d_groupe ? index.groupe(d) : nullptr;
    if ((de_moi && d_groupe) || (de_moi && memes(d, index.mon_empreinte)) ||
        (g && est_membre(*g, s) && !bloque)) {
      etat.effets.emplace_back(effet::DonneesDEspace{enveloppe});
      return Traite{};
    }
    if (k == "donnees" && d_groupe && !bloque) {
      if (g && est_membre(*g, s) && groupe_utilisable(*g)) return Traite{};
      return Differe{};
    }
    return Traite{};
  }

  ContexteDeConversation contexte;
  contexte.index = &index;
  contexte.de_moi = de_moi;
  contexte.maintenant_ms = ms;
  if (d_groupe) {
    // 5. Group-addressed messages.
    if (protocole::est_message_de_groupe(k)) {
      if (etat.services_de_groupes) etat.services_de_groupes->appliquer_message_groupe(etat, enveloppe);
      return Traite{};
    }
    const IndexDesIdentites::GroupeIndexe* g = index.groupe(d);
    if (!g) return Differe{};
    if (!de_moi && bloque) return Traite{};
    if (!groupe_utilisable(*g) || (!de_moi && !est_membre(*g, s))) return Differe{};
    contexte.conversation = identifiant_conversation(index, d);
  } else {
    // 6. Messages to one person; group kinds are not addressed to one.
    if (protocole::est_message_de_groupe(k)) return Traite{};
    Octets pair;
    if (de_moi) {
      pair.assign(d.begin(), d.end());
    } else {
      if (!memes(d, index.mon_empreinte)) return Traite{};
      pair.assign(s.begin(), s.end());
      const bool accepte =
          index.est_contact(pair) ||
          (k == "appareils" && membre_d_un_groupe_partage(index, s)) ||
          ((k == "verification" || k == "verification-confirmee") && index.est_en_attente(s));
      if (!accepte || bloque) return Traite{};
    }
    contexte.conversation = identifiant_conversation(index, pair);
  }
  // 7.
  if (m.id.size() != 16) return Traite{};
  contexte.auteur = identifiant_auteur(index, s);
  return appliquer_genre_de_conversation(etat, enveloppe, contexte);
}

}  // namespace orvath::coeur::messagerie
