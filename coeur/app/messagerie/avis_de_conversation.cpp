// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/app/messagerie/avis_de_conversation.hpp"

#include <array>
#include <cmath>
#include <limits>

#include "coeur/app/messagerie/corps_de_conversation.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "coeur/app/messagerie/modifications_de_l_historique.hpp"
#include "coeur/app/messagerie/requetes_messagerie.hpp"
#include "protocole/compte.hpp"

namespace orvath::coeur::messagerie {

namespace {

using Resultat = ResultatDAvis;

Resultat introuvable() { return std::unexpected(ErreurMessagerie::introuvable()); }

Envoi avis(const ContexteMessagerie& c, std::string_view genre, const Octets& pair, const Octets& corps) {
  const std::int64_t ms = std::max<std::int64_t>(maintenant_ms(c.etat), 0);
  return nouvel_envoi(genre, pair, corps, SourcesDuContenu{[ms] { return static_cast<std::uint64_t>(ms); }});
}

}  // namespace

std::int64_t millisecondes_tronquees(double date) noexcept {
  const double ms = (date + 978307200.0) * 1000.0;
  if (std::isnan(ms)) return 0;
  if (ms >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (ms <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ms);
}

boost::asio::awaitable<Resultat> envoyer_lu(ContexteMessagerie& c, Identifiant16 conversation) {
  const Identifiant16 moi = c.etat.mon_identifiant_auteur();
  const auto non_lus = c.etat.historique.messages_non_lus(conversation, moi);
  if (non_lus.empty()) co_return Resultat{};
  const double plus_recente = non_lus.back().second;
  c.etat.historique.noter_date_par_personne(conversation, moi, plus_recente, c.maintenant());
  noter_changement_local(c, "messagerie-lu");
  planifier_enregistrement(c);
  std::vector<Identifiant16> ids;
  ids.reserve(non_lus.size());
  for (const auto& [id, date] : non_lus) ids.push_back(id);
  const auto pair = pair_de_conversation(c.etat, conversation);
  if (!pair) co_return introuvable();
  Envoi envoi = avis(c, "lu", *pair, protocole::encoder_liste_octets(ids));
  envoi.heure = static_cast<std::uint64_t>(std::max<std::int64_t>(millisecondes_tronquees(plus_recente), 0));
  co_await mettre_en_file_ou_envoyer(c, std::move(envoi), conversation);
  co_return Resultat{};
}

boost::asio::awaitable<Resultat> envoyer_reaction(ContexteMessagerie& c, std::string texte, Identifiant16 message) {
  const MessageStocke* m = c.etat.historique.trouver_message(message);
  if (!m) co_return introuvable();
  const Identifiant16 conversation = m->conversation;
  const Identifiant16 moi = c.etat.mon_identifiant_auteur();
  c.etat.historique.reagir(texte, message, moi);
  planifier_enregistrement(c);
  std::string mienne;
  if (const auto t = c.etat.historique.reactions.find(message); t != c.etat.historique.reactions.end()) {
    if (const auto r = t->second.find(moi); r != t->second.end()) mienne = r->second;
  }
  const auto pair = pair_de_conversation(c.etat, conversation);
  if (!pair) co_return introuvable();
  co_await mettre_en_file_ou_envoyer(c, avis(c, "reaction", *pair, ecrire_corps_identifiant_et_texte(message, mienne)),
                                     conversation);
  co_return Resultat{};
}

boost::asio::awaitable<Resultat> envoyer_suppression(ContexteMessagerie& c, Identifiant16 message) {
  const MessageStocke* m = c.etat.historique.trouver_message(message);
  if (!m || m->author != c.etat.mon_identifiant_auteur()) co_return introuvable();
  const Identifiant16 conversation = m->conversation;
  supprimer_message(c.etat.historique, message, c.maintenant());
  c.etat.noter_message_supprime(message);
  planifier_enregistrement(c);
  const auto pair = pair_de_conversation(c.etat, conversation);
  if (!pair) co_return introuvable();
  const std::array<Identifiant16, 1> ids{message};
  co_await mettre_en_file_ou_envoyer(c, avis(c, "suppression", *pair, protocole::encoder_liste_octets(ids)),
                                     conversation);
  co_return Resultat{};
}

boost::asio::awaitable<Resultat> envoyer_modification(ContexteMessagerie& c, Identifiant16 message, std::string texte,
                                                      std::vector<MentionDeRequete> mentions) {
  const MessageStocke* m = c.etat.historique.trouver_message(message);
  if (!m) co_return introuvable();
  const Identifiant16 conversation = m->conversation;
  auto [propre, gardees] =
      preparer_texte_et_mentions(texte, mentions_de_membres(mentions, fiche_groupe(c.etat, conversation)));
  if (propre.empty()) co_return introuvable();
  std::optional<std::vector<Mention>> stockees;
  if (!gardees.empty()) stockees = std::move(gardees);
  const auto modifie = modifier_message(c.etat.historique, message, propre, std::move(stockees), c.maintenant(),
                                        c.etat.mon_identifiant_auteur());
  if (!modifie) co_return introuvable();
  planifier_enregistrement(c);
  const auto pair = pair_de_conversation(c.etat, conversation);
  if (!pair) co_return introuvable();
  Envoi envoi = avis(c, "modification", *pair, ecrire_corps_identifiant_et_texte(message, modifie->text));
  envoi.annexe = encoder_mentions(c.etat, *modifie);
  co_await mettre_en_file_ou_envoyer(c, std::move(envoi), conversation);
  co_return Resultat{};
}

boost::asio::awaitable<std::expected<void, std::string>> modifier_message_en_fond(ContexteMessagerie& c,
                                                                                  Identifiant16 message,
                                                                                  std::string texte) {
  const auto r = co_await envoyer_modification(c, message, std::move(texte), {});
  if (!r) co_return std::unexpected(message_d_erreur(r.error()));
  co_return std::expected<void, std::string>{};
}

boost::asio::awaitable<std::expected<std::optional<Identifiant16>, std::string>> ecrire_apres_suppression(
    ContexteMessagerie& c, Identifiant16 existant, ArgumentsEcriture nouveau) {
  using R = std::expected<std::optional<Identifiant16>, std::string>;
  const auto supprime = co_await envoyer_suppression(c, existant);
  if (!supprime) co_return R(std::unexpected(message_d_erreur(supprime.error())));
  auto ecrit = co_await ecrire_message(c, std::move(nouveau));
  if (!ecrit) co_return R(std::unexpected(message_d_erreur(ecrit.error())));
  co_return R(*ecrit);
}

boost::asio::awaitable<Resultat> effacer_conversation(ContexteMessagerie& c, Identifiant16 conversation) {
  const double maintenant = c.maintenant();
  c.etat.historique.retirer_du_fil(conversation, maintenant);
  planifier_enregistrement(c);
  const auto pair = pair_de_conversation(c.etat, conversation);
  if (!pair) co_return introuvable();
  Envoi envoi = avis(c, "effacement", *pair, {});
  // Only my own devices act on a clearing: the peers are not told.
  co_await envoyer_message_de_groupe(c, std::move(envoi), mes_appareils_verifies(c.etat));
  co_return Resultat{};
}

boost::asio::awaitable<void> envoyer_ecriture(ContexteMessagerie& c, Identifiant16 conversation) {
  const auto maintenant = c.monotone();
  if (const auto it = c.derniers_ecrits.find(conversation);
      it != c.derniers_ecrits.end() && maintenant - it->second < intervalle_d_ecriture) {
    co_return;
  }
  c.derniers_ecrits.insert_or_assign(conversation, maintenant);
  const auto pair = pair_de_conversation(c.etat, conversation);
  if (!pair) co_return;
  const std::vector<Destinataire> destinataires = destinataires_de_conversation(c.etat, *pair, std::nullopt, false);
  if (destinataires.empty() || !c.moteur) co_return;
  (void)co_await envoyer_par_moteur(c.moteur, avis(c, "ecrit", *pair, *pair), vers_les_appareils(destinataires),
                                    false, false);
}

boost::asio::awaitable<void> envoyer_avis_de_mention(ContexteMessagerie& c, std::vector<AvisDeMention> avis) {
  for (const AvisDeMention& a : avis) {
    const IndexDesIdentites index = index_des_identites(c.etat);
    std::optional<Identifiant16> conversation;
    for (const Contact& contact : c.etat.annuaire.contacts) {
      const Octets empreinte = empreinte_identite(contact.identity);
      if (identifiant_auteur(index, empreinte) == a.mentionne) {
        conversation = identifiant_conversation(index, empreinte);
        break;
      }
    }
    if (!conversation) continue;
    ArgumentsEcriture e;
    e.conversation = *conversation;
    e.texte = a.nom + " vous a mentionné·e dans une note de l'espace « " + a.espace + " ».";
    (void)co_await ecrire_message(c, std::move(e));
  }
}

}  // namespace orvath::coeur::messagerie
