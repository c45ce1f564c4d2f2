// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/app/messagerie/session_perdue.hpp"

#include <algorithm>
#include <compare>

#include "coeur/app/messagerie/contenu_a_envoyer.hpp"
#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/listes_verifiees.hpp"
#include "coeur/app/messagerie/selections.hpp"
#include "coeur/messagerie/registre.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::messagerie {

namespace {

// The URL-safe Base64 text without padding of the member dates' keys.
std::string base64_sans_egal(protocole::VueOctets octets) {
  std::string texte = donnees::encoder_base64(octets);
  while (!texte.empty() && texte.back() == '=') texte.pop_back();
  for (char& c : texte) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  return texte;
}

bool meme_octets(protocole::VueOctets a, protocole::VueOctets b) { return std::ranges::equal(a, b); }

// Whether the device's stored sessions hold the session `id`.
bool session_tenue(const EtatDeReception& registre, protocole::VueOctets cle, protocole::VueOctets id) {
  const protocole::ListeDeSessions* liste = protocole::sessions_de(registre.moteur.sessions, cle);
  return liste && std::ranges::any_of(*liste, [&](const protocole::EtatCliquet& s) { return meme_octets(s.id, id); });
}

}  // namespace

TableParId<double> seuils_de_renvoi(const EtatMessagerie& etat, protocole::VueOctets expediteur, double maintenant) {
  TableParId<double> seuils;
  const double limite = maintenant - duree_des_renvois;
  const IndexDesIdentites index = index_des_identites(etat);
  const bool moi = meme_octets(expediteur, etat.identite_propre());
  if (moi) {
    for (const auto& [conversation, ids] : etat.historique.fils) seuils.insert_or_assign(conversation, limite);
  } else if (trouver_contact(etat.annuaire.contacts, expediteur)) {
    seuils.insert_or_assign(identifiant_conversation(index, expediteur), limite);
  }
  const std::string cle_de_membre = base64_sans_egal(expediteur);
  for (const EntreeDeGroupe& g : etat.annuaire.groups) {
    const auto groupe = etat.decoder_groupe(g.signe.state);
    if (!groupe) continue;
    if (!moi && !trouver_membre(groupe->membres, expediteur)) continue;
    double date = limite;
    if (!moi && g.memberSince) {
      for (const auto& [cle, depuis] : *g.memberSince) {
        if (cle != cle_de_membre) continue;
        if (depuis > date) date = depuis;
        break;
      }
    }
    seuils.insert_or_assign(identifiant_conversation(index, groupe->identifiant), date);
  }
  return seuils;
}

boost::asio::awaitable<void> repondre_a_la_session_perdue(ContexteMessagerie& c, EnveloppeOuverte demande) {
  if (!c.moteur) co_return;
  const auto cible = identite_de_l_envoyeur(c.etat, demande.identite, demande.appareil);
  if (!cible || demande.contenu.genre != "session-perdue") co_return;

  // Only for a session this device holds with that device: anyone can put
  // an envelope in the mailbox, not one sealed in a session of ours.
  protocole::Octets cle = demande.identite;
  cle.insert(cle.end(), demande.appareil.begin(), demande.appareil.end());
  const std::shared_ptr<RegistreDeReception> registre = c.moteur->registre();
  auto lecture = copie_du_registre_de_reception(registre);
  const auto copie = co_await std::move(lecture);
  if (!copie || !session_tenue(*copie, cle, demande.session)) co_return;

  auto changement = avec_registre_de_reception<bool>(registre, [&](EtatDeReception& r) {
    const protocole::ListeDeSessions* liste = protocole::sessions_de(r.moteur.sessions, cle);
    if (!liste) return false;
    protocole::ListeDeSessions gardees;
    for (const protocole::EtatCliquet& s : *liste) {
      if (meme_octets(s.id, demande.session)) gardees.push_back(s);
    }
    protocole::remplacer_liste_de_sessions(r.moteur.sessions, cle, std::move(gardees));
    return true;
  });
  const auto resserre = co_await std::move(changement);
  if (!resserre) co_return;

  // One resend per device in the window (a clock read before the last
  // resend counts as within it).
  const auto maintenant = c.monotone();
  if (const auto dernier = c.renvois_de_session_perdue.find(cle); dernier != c.renvois_de_session_perdue.end()) {
    if (maintenant < dernier->second + intervalle_des_renvois) co_return;
  }
  c.renvois_de_session_perdue.insert_or_assign(cle, maintenant);

  const double date = c.maintenant();
  std::vector<MessageStocke> messages =
      selection_renvoi(c.etat.historique.messages, c.etat.mon_identifiant_auteur(),
                       seuils_de_renvoi(c.etat, demande.identite, date));
  std::ranges::stable_sort(messages, [](const MessageStocke& a, const MessageStocke& b) {
    return std::strong_order(a.sent_at, b.sent_at) < 0;
  });
  if (messages.size() > renvois_max) messages.erase(messages.begin(), messages.end() - renvois_max);

  const std::filesystem::path dossier = c.disque ? c.disque->dossier() : std::filesystem::path();
  const DestinataireAppareil appareil = vers_l_appareil(*cible);
  for (const MessageStocke& m : messages) {
    const auto contenu = contenu_a_envoyer(c.etat, m, dossier, date);
    if (!contenu) continue;
    auto envoi = envoyer_par_moteur(c.moteur, en_envoi(*contenu), {appareil}, false, false);
    (void)co_await std::move(envoi);
  }
}

}  // namespace orvath::coeur::messagerie
