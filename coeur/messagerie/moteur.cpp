#include "coeur/messagerie/moteur.hpp"

#include <algorithm>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/fil/tous.hpp"
#include "coeur/relais/routes_de_pre_cles.hpp"
#include "protocole/cliquet.hpp"
#include "protocole/ouverture.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

using protocole::Octets;

bool genre_urgent(std::string_view genre) noexcept {
  return genre == "texte" || genre == "photo" || genre == "video" || genre == "fichier" || genre == "ephemere" ||
         genre == "appel-offre";
}

Moteur::Moteur(IdentiteDuMoteur identite, relais::ClientRelais client, std::shared_ptr<RegistreDeReception> registre,
               std::shared_ptr<const protocole::PaireKemHybride> accord, HorlogeMonotone monotone)
    : identite_(std::move(identite)),
      client_(std::move(client)),
      registre_(std::move(registre)),
      monotone_(monotone ? std::move(monotone) : HorlogeMonotone([] { return std::chrono::steady_clock::now(); })),
      accord_(std::move(accord)) {}

std::pair<std::shared_ptr<const protocole::PaireKemHybride>, std::shared_ptr<const protocole::PaireKemHybride>>
Moteur::lire_accords() const {
  std::shared_lock garde(accords_);
  return {accord_, accord_precedent_};
}

void Moteur::changer_accord(std::shared_ptr<const protocole::PaireKemHybride> nouvel) {
  std::unique_lock garde(accords_);
  accord_precedent_ = std::exchange(accord_, std::move(nouvel));
}

std::expected<std::pair<Octets, Octets>, std::string> Moteur::signer_double(protocole::VueOctets message) const {
  auto p256 = identite_.signataires.signer_p256(message);
  if (!p256) return std::unexpected(p256.error());
  auto mldsa = identite_.signataires.signer_mldsa(message);
  if (!mldsa) return std::unexpected(mldsa.error());
  return std::pair{Octets(p256->begin(), p256->end()), Octets(mldsa->begin(), mldsa->end())};
}

std::set<Octets> Moteur::injoignables_actuels() const {
  std::lock_guard garde(injoignables_mutex_);
  return injoignables_;
}

// The openings one send holds: removed, and their waiters woken, when it
// goes, on every path.
class ReservationDOuvertures {
 public:
  ReservationDOuvertures(Moteur& moteur, std::vector<Octets> cles) : moteur_(&moteur), cles_(std::move(cles)) {}
  ReservationDOuvertures(const ReservationDOuvertures&) = delete;
  ReservationDOuvertures& operator=(const ReservationDOuvertures&) = delete;
  ~ReservationDOuvertures() { liberer(); }
  void liberer() {
    if (!moteur_) return;
    std::vector<std::shared_ptr<Moteur::Reveil>> reveils;
    {
      std::lock_guard garde(moteur_->ouvertures_mutex_);
      for (const Octets& cle : cles_) {
        auto it = moteur_->ouvertures_.find(cle);
        if (it == moteur_->ouvertures_.end()) continue;
        reveils.push_back(std::move(it->second));
        moteur_->ouvertures_.erase(it);
      }
    }
    for (auto& r : reveils) {
      r->reveille = true;
      r->minuteur.cancel();
    }
    moteur_ = nullptr;
  }

 private:
  Moteur* moteur_;
  std::vector<Octets> cles_;
};

boost::asio::awaitable<BilanDEnvoi> envoyer_par_moteur(std::shared_ptr<Moteur> moteur, Envoi envoi,
                                                       std::vector<DestinataireAppareil> cibles, bool ephemere,
                                                       bool nouvelles_sessions) {
  Moteur& m = *moteur;
  const bool urgent = genre_urgent(envoi.genre);
  const bool appel = envoi.genre == "appel-offre";
  for (auto& c : cibles) c.silencieux = c.silencieux || !urgent;
  std::erase_if(cibles, [&](const DestinataireAppareil& c) { return c.appareil == m.identite_.appareil; });
  if (ephemere) {
    std::lock_guard garde(m.calmes_mutex_);
    const auto maintenant = m.monotone_();
    std::erase_if(m.calmes_, [maintenant](const auto& e) { return e.second <= maintenant; });
    std::erase_if(cibles, [&](const DestinataireAppareil& c) { return m.calmes_.contains(c.appareil); });
  }
  BilanDEnvoi bilan;
  if (cibles.empty()) co_return bilan;

  std::vector<Octets> cles;
  for (const auto& c : cibles) cles.push_back(c.cle_de_session());
  const auto executeur = co_await boost::asio::this_coro::executor;

  std::vector<std::size_t> choisis;
  std::optional<ReservationDOuvertures> reservation;
  for (;;) {
    // Wait while another send opens a session with one of these devices.
    for (;;) {
      std::shared_ptr<Moteur::Reveil> reveil;
      {
        std::lock_guard garde(m.ouvertures_mutex_);
        for (const Octets& cle : cles) {
          if (auto it = m.ouvertures_.find(cle); it != m.ouvertures_.end()) {
            reveil = it->second;
            break;
          }
        }
      }
      if (!reveil) break;
      // Everything here runs on one thread: no wake-up can slip in between
      // the look-up above and the wait.
      if (!reveil->reveille) {
        boost::system::error_code ignore;
        co_await reveil->minuteur.async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, ignore));
      }
    }
    auto copie = co_await copie_du_registre_de_reception(m.registre_);
    if (!copie) {
      for (const auto& c : cibles) bilan.echoues.push_back(c.appareil);
      co_return bilan;
    }
    choisis.clear();
    for (std::size_t i = 0; i < cibles.size(); ++i) {
      const auto* liste = protocole::sessions_de(copie->moteur.sessions, cles[i]);
      if (nouvelles_sessions || !liste || liste->empty()) choisis.push_back(i);
    }
    std::lock_guard garde(m.ouvertures_mutex_);
    const bool occupee = std::any_of(choisis.begin(), choisis.end(),
                                     [&](std::size_t i) { return m.ouvertures_.contains(cles[i]); });
    if (occupee) continue;
    std::vector<Octets> reservees;
    for (std::size_t i : choisis) {
      m.ouvertures_[cles[i]] = std::make_shared<Moteur::Reveil>(executeur);
      reservees.push_back(cles[i]);
    }
    reservation.emplace(m, std::move(reservees));
    break;
  }

  // Pre-keys of the devices without a session, fetched together.
  std::vector<boost::asio::awaitable<std::expected<relais::PreClesLues, relais::ErreurDuRelais>>> lectures;
  for (std::size_t i : choisis) {
    ++m.lectures_de_pre_cles_;
    lectures.push_back(relais::lire_pre_cles(m.client_, cibles[i].boite, cibles[i].jeton));
  }
  auto pre_cles = co_await fil::tous(std::move(lectures));

  const std::int64_t maintenant_ms = m.registre_->maintenant_ms();
  std::set<std::size_t> en_echec;
  std::map<std::size_t, protocole::EtatCliquet> ouvertes;
  {
    const auto accord = m.lire_accords().first;
    protocole::IdentiteLocale locale{m.identite_.identite, m.identite_.appareil, accord,
                                     [&m](protocole::VueOctets message) { return m.signer_double(message); }};
    for (std::size_t k = 0; k < choisis.size(); ++k) {
      const std::size_t i = choisis[k];
      const auto& c = cibles[i];
      if (!pre_cles[k]) {
        en_echec.insert(i);
        bilan.echoues.push_back(c.appareil);
        continue;
      }
      auto etat = protocole::ouvrir_session_sortante(locale, c.identite, {c.appareil, c.signature, c.accord},
                                                     pre_cles[k]->signee, pre_cles[k]->unique, maintenant_ms);
      if (!etat) {
        en_echec.insert(i);
        bilan.echoues.push_back(c.appareil);
        continue;
      }
      ouvertes.emplace(i, std::move(*etat));
    }
  }

  // Seal every kept device in one registry transaction, then end the
  // reservation whatever happened.
  std::vector<std::size_t> gardees;
  for (std::size_t i = 0; i < cibles.size(); ++i) {
    if (!en_echec.contains(i)) gardees.push_back(i);
  }
  const Octets clair = encoder_envoi(envoi);
  std::vector<std::pair<std::size_t, Octets>> scellees;
  std::vector<Octets> echecs_de_scellement;
  bool registre_ecrit = false;
  {
    auto garde = co_await pont::prendre_verrou_de_stockage(m.registre_->verrou(), pont::limite_de_stockage);
    if (garde) {
      if (auto charge = charger_registre_de_reception(*m.registre_)) {
        EtatDeReception travail = charge->etat;
        const protocole::AppareilLocal local{m.identite_.identite, m.identite_.appareil, m.identite_.boite};
        for (std::size_t i : gardees) {
          const auto& c = cibles[i];
          const protocole::AppareilDestinataire destinataire{c.identite, c.appareil, c.accord, c.boite};
          auto ouverte = ouvertes.find(i);
          auto enveloppe = protocole::sceller_envoi(local, clair, destinataire,
                                                    ouverte != ouvertes.end() ? &ouverte->second : nullptr,
                                                    travail.moteur.sessions, maintenant_ms);
          if (enveloppe) {
            scellees.emplace_back(i, std::move(*enveloppe));
          } else {
            echecs_de_scellement.push_back(c.appareil);
          }
        }
        registre_ecrit = true;
        if (charge->a_ecrire || !(travail == charge->etat)) {
          registre_ecrit = ecrire_registre_de_reception(*m.registre_, travail).has_value();
          if (registre_ecrit && charge->anciens_fichiers) effacer_registre_de_reception(*m.registre_);
        }
      }
    }
  }
  reservation.reset();
  if (!registre_ecrit) {
    // No envelope leaves unless its advanced session is on disk.
    for (std::size_t i : gardees) bilan.echoues.push_back(cibles[i].appareil);
    scellees.clear();
  } else {
    for (auto& a : echecs_de_scellement) bilan.echoues.push_back(std::move(a));
  }

  std::vector<boost::asio::awaitable<ResultatDeDepot>> depots;
  for (auto& [i, enveloppe] : scellees) {
    depots.push_back(deposer_par_la_porte(m.client_, m.porte_, std::move(enveloppe), cibles[i], cibles[i].silencieux,
                                          urgent, ephemere, appel));
  }
  auto resultats = co_await fil::tous(std::move(depots));
  const auto maintenant = m.monotone_();
  for (auto& r : resultats) {
    if (r.reponse && (*r.reponse || !ephemere)) {
      {
        std::lock_guard garde(m.injoignables_mutex_);
        m.injoignables_.erase(r.appareil);
      }
      {
        std::lock_guard garde(m.pleines_mutex_);
        m.pleines_.erase(r.appareil);
      }
      bilan.deposes.push_back(std::move(r.appareil));
    } else if (r.reponse) {
      {
        std::lock_guard garde(m.calmes_mutex_);
        m.calmes_[r.appareil] = maintenant + duree_de_calme;
      }
      bilan.calmes.push_back(std::move(r.appareil));
    } else {
      const auto genre = r.reponse.error().genre;
      std::lock_guard garde_i(m.injoignables_mutex_);
      if (genre == relais::GenreErreurDuRelais::Refuse || genre == relais::GenreErreurDuRelais::Introuvable) {
        m.injoignables_.insert(r.appareil);
      } else {
        m.injoignables_.erase(r.appareil);
      }
      std::lock_guard garde_p(m.pleines_mutex_);
      if (genre == relais::GenreErreurDuRelais::BoitePleine) {
        m.pleines_.insert(r.appareil);
      } else {
        m.pleines_.erase(r.appareil);
      }
      bilan.echoues.push_back(std::move(r.appareil));
    }
  }

  std::lock_guard garde_i(m.injoignables_mutex_);
  std::lock_guard garde_p(m.pleines_mutex_);
  for (const auto& a : bilan.echoues) {
    if (m.injoignables_.contains(a)) bilan.injoignables.push_back(a);
    if (m.pleines_.contains(a)) bilan.pleines.push_back(a);
  }
  co_return bilan;
}

boost::asio::awaitable<BilanDEnvoi> envoyer_contenu(std::shared_ptr<Moteur> moteur,
                                                    std::vector<DestinataireAppareil> destinataires,
                                                    std::vector<DestinataireAppareil> miens, Envoi envoi,
                                                    bool ephemere, bool tout_silencieux) {
  const bool urgent = genre_urgent(envoi.genre);
  std::vector<DestinataireAppareil> cibles;
  cibles.reserve(destinataires.size() + miens.size());
  for (auto& d : destinataires) {
    d.silencieux = tout_silencieux || !urgent;
    cibles.push_back(std::move(d));
  }
  for (auto& d : miens) {
    d.silencieux = true;
    cibles.push_back(std::move(d));
  }
  co_return co_await envoyer_par_moteur(std::move(moteur), std::move(envoi), std::move(cibles), ephemere, false);
}

}  // namespace orvath::coeur::messagerie
