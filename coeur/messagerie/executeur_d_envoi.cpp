// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

#include "coeur/messagerie/executeur_d_envoi.hpp"

#include <algorithm>
#include <cmath>
#include <compare>
#include <limits>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur::messagerie::file_d_envoi {

using protocole::Identifiant16;
using protocole::Octets;

namespace {

bool contient(const std::vector<Octets>& liste, const Octets& appareil) {
  return std::find(liste.begin(), liste.end(), appareil) != liste.end();
}

// The candidate devices of an entry: its own devices when it is for them
// only, else the peer devices followed by the own devices.
std::vector<Octets> candidats(const EnvoiEnAttente& e, const DestinatairesDeConversation& d) {
  std::vector<Octets> ids;
  if (!e.miens_seulement) {
    for (const auto& p : d.pairs) ids.push_back(p.appareil);
  }
  for (const auto& m : d.miens) ids.push_back(m.appareil);
  return ids;
}

// Its candidates neither reached nor dropped, in order.
std::vector<Octets> en_suspens(const EnvoiEnAttente& e, const DestinatairesDeConversation& d) {
  std::vector<Octets> ids = candidats(e, d);
  std::erase_if(ids, [&](const Octets& a) { return contient(e.atteints, a) || contient(e.abandonnes, a); });
  return ids;
}

// The smaller of two dates in the IEEE total order.
bool avant(double a, double b) { return std::strong_order(a, b) < 0; }

}  // namespace

double delai_de_recul(std::uint64_t tentatives_precedentes) noexcept {
  constexpr std::uint64_t dernier = std::size(pas_de_recul) - 1;
  return pas_de_recul[std::min(tentatives_precedentes, dernier)];
}

std::shared_ptr<Executeur> Executeur::creer(OperationsDeLExecuteur operations, ExpediteurReserve reserve,
                                            ContenuDeLaFile contenu) {
  return std::shared_ptr<Executeur>(new Executeur(std::move(operations), std::move(reserve), std::move(contenu)));
}

Executeur::Executeur(OperationsDeLExecuteur operations, ExpediteurReserve reserve, ContenuDeLaFile contenu)
    : operations_(std::move(operations)),
      reserve_(std::move(reserve)),
      fil_maitre_(std::this_thread::get_id()),
      file_(std::move(contenu.entrees)),
      pleines_depuis_(std::move(contenu.pleines_depuis)) {}

Executeur::~Executeur() = default;

std::vector<EnvoiEnAttente>::iterator Executeur::trouver(const Identifiant16& id) {
  return std::find_if(file_.begin(), file_.end(), [&](const EnvoiEnAttente& e) { return e.id == id; });
}

void Executeur::reveiller() {
  const double maintenant = operations_.maintenant();

  // Expiry, strictly after 30 days.
  std::vector<Identifiant16> expires;
  const std::size_t avant_expiration = file_.size();
  std::erase_if(file_, [&](const EnvoiEnAttente& e) {
    if (!(maintenant - e.cree > age_d_expiration)) return false;
    if (e.message) expires.push_back(*e.message);
    return true;
  });
  for (const auto& m : expires) operations_.noter_expire(m);
  if (file_.size() != avant_expiration) {
    operations_.signaler();
    marquer_a_sauvegarder();
  }

  // Due conversations, in queue order, each once.
  std::vector<Identifiant16> a_lancer;
  for (const EnvoiEnAttente& e : file_) {
    if (!(maintenant >= e.prochain)) continue;
    if (en_cours_.contains(e.conversation)) continue;
    if (std::find(a_lancer.begin(), a_lancer.end(), e.conversation) != a_lancer.end()) continue;
    a_lancer.push_back(e.conversation);
  }
  for (const auto& conversation : a_lancer) {
    if (en_cours_.size() >= travailleurs_max) break;
    en_cours_.insert(conversation);
    lancer_sur_fil_maitre(traiter_conversation(shared_from_this(), conversation));
  }

  annuler_reveil();
  if (en_cours_.size() >= travailleurs_max) return;
  std::optional<double> plus_tot;
  for (const EnvoiEnAttente& e : file_) {
    if (en_cours_.contains(e.conversation)) continue;
    if (!plus_tot || avant(e.prochain, *plus_tot)) plus_tot = e.prochain;
  }
  // A date that is not a number is never due: no timer for it.
  if (!plus_tot || std::isnan(*plus_tot)) return;
  double attente = *plus_tot - operations_.maintenant();
  attente = std::clamp(std::isnan(attente) ? attente_minimale : attente, attente_minimale, attente_maximale);
  attente_du_reveil_ = attente;
  reveil_ = std::make_shared<Reveil>();
  lancer_sur_fil_maitre(dormir_puis_reveiller(shared_from_this(), reveil_, attente));
}

void Executeur::annuler_reveil() {
  attente_du_reveil_.reset();
  if (!reveil_) return;
  reveil_->annule = true;
  if (reveil_->minuteur) reveil_->minuteur->cancel();
  reveil_.reset();
}

boost::asio::awaitable<void> Executeur::dormir_puis_reveiller(std::shared_ptr<Executeur> moi,
                                                              std::shared_ptr<Reveil> reveil, double attente) {
  // A cancelled wake-up ends at once and never pumps.
  if (reveil->annule) co_return;
  auto executeur = co_await boost::asio::this_coro::executor;
  reveil->minuteur.emplace(std::move(executeur), std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                               std::chrono::duration<double>(attente)));
  boost::system::error_code erreur;
  co_await reveil->minuteur->async_wait(boost::asio::redirect_error(boost::asio::use_awaitable, erreur));
  if (reveil->annule || moi->reveil_ != reveil) co_return;
  moi->reveil_.reset();
  moi->attente_du_reveil_.reset();
  moi->reveiller();
}

void Executeur::rendre_dues() {
  const double maintenant = operations_.maintenant();
  for (EnvoiEnAttente& e : file_) {
    if (e.attend_boite_pleine != true && e.prochain > maintenant) e.prochain = maintenant;
  }
  reveiller();
}

void Executeur::marquer_a_sauvegarder() {
  if (!operations_.persister) return;
  a_reecrire_ = true;
  if (!ecriture_en_cours_) sauvegarder();
}

void Executeur::sauvegarder() {
  if (!operations_.persister) return;
  ecriture_en_cours_ = true;
  a_reecrire_ = false;
  auto octets = encoder_file_d_envoi(file_, pleines_depuis_);
  if (!octets) {
    // A date that is not a finite number: the file keeps its previous
    // content and the save ends as if written.
    fin_d_ecriture();
    return;
  }
  lancer_sur_fil_maitre(ecrire(shared_from_this(), std::move(*octets)));
}

boost::asio::awaitable<void> Executeur::ecrire(std::shared_ptr<Executeur> moi, std::vector<std::uint8_t> octets) {
  auto travail = dans_la_reserve(moi->reserve_, [persister = moi->operations_.persister, octets = std::move(octets)]() mutable {
    persister(std::move(octets));
  });
  co_await std::move(travail);
  moi->fin_d_ecriture();
}

void Executeur::fin_d_ecriture() {
  ecriture_en_cours_ = false;
  if (a_reecrire_) {
    sauvegarder();
    return;
  }
  auto attentes = std::move(attentes_);
  attentes_.clear();
  for (auto& a : attentes) a.envoyer({});
}

boost::asio::awaitable<void> Executeur::traiter_conversation(std::shared_ptr<Executeur> moi,
                                                             Identifiant16 conversation) {
  Executeur& x = *moi;
  // The queue as it stood reaches the file before anything of it is sent.
  if (x.ecriture_en_cours_ || x.a_reecrire_) {
    auto [envoyeur, recepteur] = fil::Signal::creer();
    x.attentes_.push_back(std::move(envoyeur));
    auto attente = recepteur.recevoir();
    co_await std::move(attente);
  }

  std::set<Identifiant16> essayes;
  bool demandes = false;
  std::optional<DestinatairesDeConversation> destinataires;
  for (;;) {
    const double maintenant = x.operations_.maintenant();
    std::vector<Identifiant16> candidates;
    for (const EnvoiEnAttente& e : x.file_) {
      if (maintenant >= e.prochain && e.conversation == conversation && !essayes.contains(e.id)) {
        candidates.push_back(e.id);
      }
    }
    if (candidates.empty()) {
      x.operations_.signaler();
      x.marquer_a_sauvegarder();
      break;
    }
    for (const Identifiant16& id : candidates) {
      essayes.insert(id);
      if (!demandes) {
        destinataires = x.operations_.fournir_destinataires(conversation);
        demandes = true;
      }
      auto it = x.trouver(id);
      if (it == x.file_.end()) continue;  // expired meanwhile
      if (!destinataires) {
        x.file_.erase(it);
        continue;
      }
      auto envoi = decoder_envoi(it->contenu);
      if (!envoi) {
        x.file_.erase(it);
        continue;
      }
      const DestinatairesDeConversation& d = *destinataires;
      const std::vector<Octets> cibles = en_suspens(*it, d);
      std::vector<Octets> bloques;
      double plus_tot_avant = std::numeric_limits<double>::quiet_NaN();
      bool anterieure = false;
      for (auto e = x.file_.begin(); e != it; ++e) {
        if (e->conversation != conversation) continue;
        for (auto& a : en_suspens(*e, d)) bloques.push_back(std::move(a));
        if (!anterieure || avant(e->prochain, plus_tot_avant)) plus_tot_avant = e->prochain;
        anterieure = true;
      }
      const auto envoyable = [&](const Octets& a) { return contient(cibles, a) && !contient(bloques, a); };
      std::vector<DestinataireAppareil> pairs_cibles;
      std::vector<DestinataireAppareil> miens_cibles;
      if (!it->miens_seulement) {
        for (const auto& p : d.pairs) {
          if (envoyable(p.appareil)) pairs_cibles.push_back(p);
        }
      }
      for (const auto& m : d.miens) {
        if (envoyable(m.appareil)) miens_cibles.push_back(m);
      }

      Tentative tentative{id, {}, cibles.size()};
      if (pairs_cibles.empty() && miens_cibles.empty() && !cibles.empty()) {
        // Every pending device still waits for an earlier entry: this one
        // waits as long, without counting an attempt.
        if (anterieure && !std::isnan(plus_tot_avant)) it->prochain = std::max(it->prochain, plus_tot_avant);
        x.operations_.signaler();
        continue;
      }
      BilanDEnvoi bilan;
      if (!pairs_cibles.empty() || !miens_cibles.empty()) {
        for (const auto& p : pairs_cibles) tentative.envoyes.push_back(p.appareil);
        for (const auto& m : miens_cibles) tentative.envoyes.push_back(m.appareil);
        const bool silencieux = it->silencieux;
        auto envoi_en_cours = x.operations_.envoyer(std::move(*envoi), std::move(pairs_cibles), std::move(miens_cibles),
                                                  silencieux);
        bilan = co_await std::move(envoi_en_cours);
      }
      x.appliquer_bilan(tentative, bilan, d.pairs);
      x.operations_.signaler();
    }
  }
  x.en_cours_.erase(conversation);
  x.reveiller();
}

void Executeur::appliquer_bilan(const Tentative& tentative, const BilanDEnvoi& bilan,
                                const std::vector<DestinataireAppareil>& pairs) {
  const double maintenant = operations_.maintenant();
  auto it = trouver(tentative.id);
  if (it == file_.end()) return;  // expired while its send was in flight
  EnvoiEnAttente& e = *it;

  std::vector<Octets> atteints_maintenant;
  for (const auto& a : tentative.envoyes) {
    if (!contient(bilan.echoues, a)) atteints_maintenant.push_back(a);
  }
  PleinesDepuis pleines = pleines_depuis_.value_or(PleinesDepuis{});
  std::erase_if(pleines, [&](const auto& p) { return contient(atteints_maintenant, p.first); });
  std::vector<Octets> trop_longtemps;
  for (const auto& a : bilan.echoues) {
    if (!contient(bilan.pleines, a) || contient(bilan.injoignables, a)) continue;
    auto p = std::find_if(pleines.begin(), pleines.end(), [&](const auto& x) { return x.first == a; });
    if (p == pleines.end()) {
      pleines.emplace_back(a, maintenant);
      p = std::prev(pleines.end());
    }
    if (maintenant - p->second > duree_de_boite_pleine) trop_longtemps.push_back(a);
  }
  std::vector<Octets> abandonnes_maintenant;
  for (const auto& a : bilan.echoues) {
    if (contient(bilan.injoignables, a)) abandonnes_maintenant.push_back(a);
  }
  abandonnes_maintenant.insert(abandonnes_maintenant.end(), trop_longtemps.begin(), trop_longtemps.end());
  if (pleines.empty()) {
    pleines_depuis_.reset();
  } else {
    pleines_depuis_ = std::move(pleines);
  }

  for (const auto& a : atteints_maintenant) {
    if (!contient(e.atteints, a)) e.atteints.push_back(a);
  }
  for (const auto& a : abandonnes_maintenant) {
    if (!contient(e.abandonnes, a)) e.abandonnes.push_back(a);
  }
  bool parti = false;
  if (!e.remis) {
    for (const auto& a : atteints_maintenant) {
      if (std::any_of(pairs.begin(), pairs.end(), [&](const DestinataireAppareil& p) { return p.appareil == a; }) &&
          !e.miens_seulement) {
        e.remis = true;
        parti = true;
        break;
      }
    }
  }
  const std::optional<Identifiant16> message = e.message;
  const auto restants = static_cast<std::int64_t>(tentative.cibles) -
                        static_cast<std::int64_t>(atteints_maintenant.size()) -
                        static_cast<std::int64_t>(abandonnes_maintenant.size());
  if (restants <= 0 && (e.remis || e.miens_seulement)) {
    file_.erase(it);
  } else {
    bool en_echec = false;
    bool toutes_pleines = true;
    for (const auto& a : bilan.echoues) {
      if (contient(abandonnes_maintenant, a)) continue;
      en_echec = true;
      if (!contient(bilan.pleines, a)) toutes_pleines = false;
    }
    e.attend_boite_pleine = en_echec && toutes_pleines ? std::optional<bool>(true) : std::nullopt;
    e.prochain = maintenant + delai_de_recul(e.tentatives);
    ++e.tentatives;
  }
  if (parti && message) operations_.noter_parti(*message);
}

void Executeur::ajouter(EnvoiEnAttente entree) { file_.push_back(std::move(entree)); }

boost::asio::awaitable<void> Executeur::ecriture_faite() {
  if (!ecriture_en_cours_ && !a_reecrire_) co_return;
  auto [envoyeur, recepteur] = fil::Signal::creer();
  attentes_.push_back(std::move(envoyeur));
  auto attente = recepteur.recevoir();
  co_await std::move(attente);
}

bool mettre_en_file_d_envoi(const std::shared_ptr<Executeur>& executeur, const Envoi& envoi,
                            std::optional<Identifiant16> message, const Identifiant16& conversation) {
  if (!executeur) return false;
  const auto verifier_le_fil = [&] {
    if (std::this_thread::get_id() != executeur->fil_maitre()) {
      erreur_fatale("la file d'envoi n'est touchée que du fil maître");
    }
  };
  if (message) {
    verifier_le_fil();
    for (const EnvoiEnAttente& e : executeur->file()) {
      if (e.message == message) return true;
    }
  }
  if (executeur->operations_.recalculer) executeur->operations_.recalculer();
  verifier_le_fil();
  EnvoiEnAttente entree;
  entree.contenu = encoder_envoi(envoi);
  const double maintenant = executeur->operations_.maintenant();
  entree.prochain = maintenant;
  entree.cree = maintenant;
  protocole::tirer_octets(entree.id);
  entree.message = message;
  entree.conversation = conversation;
  executeur->ajouter(std::move(entree));
  executeur->operations_.signaler();
  executeur->marquer_a_sauvegarder();
  executeur->reveiller();
  return true;
}

}  // namespace orvath::coeur::messagerie::file_d_envoi
