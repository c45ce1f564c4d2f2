#include "coeur/messagerie/envoi_par_moteur.hpp"

namespace orvath::coeur::messagerie {

namespace {

protocole::Octets cle_d_appareil(const protocole::AppareilDestinataire& a) {
  protocole::Octets cle = a.identite;
  cle.insert(cle.end(), a.appareil.begin(), a.appareil.end());
  return cle;
}

}  // namespace

std::expected<ResultatDEnvoi, ErreurDeSession> envoyer_par_moteur(
    const protocole::IdentiteLocale& identite, const protocole::AppareilLocal& local,
    protocole::VueOctets clair, std::span<const DestinataireDEnvoi> destinataires,
    protocole::TableDeSessions& table, const PersisterSessions& persister,
    std::int64_t maintenant_ms) {
  ResultatDEnvoi resultat;
  bool table_changee = false;
  for (const DestinataireDEnvoi& d : destinataires) {
    const protocole::Octets cle = cle_d_appareil(d.appareil);
    const protocole::ListeDeSessions* liste = protocole::sessions_de(table, cle);
    std::optional<protocole::EtatCliquet> ouverte;
    if (!liste || liste->empty()) {
      auto etat = protocole::ouvrir_session_sortante(identite, d.appareil.identite, d.cles,
                                                     d.signee, d.unique, maintenant_ms);
      if (!etat) {
        resultat.non_atteints.push_back(cle);
        continue;
      }
      ouverte = std::move(*etat);
    }
    auto enveloppe = protocole::sceller_envoi(local, clair, d.appareil,
                                              ouverte ? &*ouverte : nullptr, table, maintenant_ms);
    if (enveloppe || enveloppe.error() == protocole::EchecScellement::Illisible) {
      // The seal stored an advanced session, even when its outer layer
      // failed afterwards.
      table_changee = true;
    }
    if (!enveloppe) {
      resultat.non_atteints.push_back(cle);
      continue;
    }
    resultat.enveloppes.push_back(
        {d.appareil.identite, d.appareil.appareil, d.appareil.boite, std::move(*enveloppe)});
  }
  if (table_changee) {
    auto ecrit = persister ? persister(table)
                           : std::expected<void, std::string>(
                                 std::unexpected(std::string("aucun registre pour les sessions")));
    if (!ecrit) return std::unexpected(ErreurDeSession{ErreurDeSession::Registre{ecrit.error()}});
  }
  return resultat;
}

}  // namespace orvath::coeur::messagerie
