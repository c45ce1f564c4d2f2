#include "coeur/messagerie/contexte_de_reception.hpp"

#include <cerrno>
#include <csignal>
#include <limits>

#include "coeur/messagerie/enveloppes_de_cote.hpp"
#include "protocole/horloge_murale.hpp"

namespace orvath::coeur::messagerie {

ContexteDeReception::ContexteDeReception(std::shared_ptr<Moteur> moteur, std::string proprietaire)
    : crochet_d_echec(&mettre_de_cote_enveloppe), moteur_(std::move(moteur)), proprietaire_(std::move(proprietaire)) {}

double ContexteDeReception::date_actuelle() const {
  return protocole::secondes_depuis_2001(registre()->maintenant_ms());
}

void ContexteDeReception::noter_session_perdue(const IssueDOuverture& issue) {
  const auto* echec = std::get_if<IssueDOuverture::EnEchec>(&issue.valeur);
  if (!echec) return;
  const auto* perdue = std::get_if<ErreurDeSession::SessionPerdue>(&echec->erreur.genre);
  if (!perdue) return;
  protocole::Octets cle = perdue->identite;
  cle.insert(cle.end(), perdue->appareil.begin(), perdue->appareil.end());
  std::lock_guard garde(perdues_mutex_);
  perdues_[std::move(cle)] = perdue->session;
}

std::optional<protocole::Octets> ContexteDeReception::valeur_de_session_perdue(protocole::VueOctets identite,
                                                                             protocole::VueOctets appareil) const {
  protocole::Octets cle(identite.begin(), identite.end());
  cle.insert(cle.end(), appareil.begin(), appareil.end());
  std::lock_guard garde(perdues_mutex_);
  auto it = perdues_.find(cle);
  if (it == perdues_.end()) return std::nullopt;
  return it->second;
}

bool ContexteDeReception::noter_demande(const protocole::Octets& cle, std::chrono::steady_clock::time_point maintenant,
                                        std::chrono::seconds fenetre) {
  std::lock_guard garde(demandes_mutex_);
  auto it = demandes_.find(cle);
  if (it != demandes_.end() && (maintenant < it->second || maintenant - it->second < fenetre)) return false;
  demandes_[cle] = maintenant;
  return true;
}

std::int64_t ContexteDeReception::allouer_rangs_rejoues(std::size_t n, std::int64_t maintenant_ms) {
  constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
  std::int64_t base = 0;
  if (maintenant_ms > max / 1000 || maintenant_ms < min / 1000) {
    base = maintenant_ms > 0 ? min : max;
  } else {
    base = -(maintenant_ms * 1000);
  }
  std::lock_guard garde(rangs_mutex_);
  if (dernier_rang_rejoue_) {
    base = std::max(base, *dernier_rang_rejoue_ == max ? max : *dernier_rang_rejoue_ + 1);
  } else {
    base = std::max(base, min + 1);
  }
  if (n == 0) {
    dernier_rang_rejoue_.reset();
    return base;
  }
  const auto dernier = static_cast<std::int64_t>(n - 1);
  dernier_rang_rejoue_ = base > max - dernier ? max : base + dernier;
  return base;
}

bool processus_vivant(pid_t processus) {
  if (processus <= 0) return false;
  if (::kill(processus, 0) == 0) return true;
  return errno != ESRCH;
}

bool bail_pris_ailleurs(const std::optional<Bail>& bail, std::string_view proprietaire, double maintenant) {
  if (!bail || bail->proprietaire == proprietaire || !(maintenant < bail->jusqu_a)) return false;
  return processus_vivant(bail->processus);
}

bool bail_d_un_autre_processus(const std::optional<Bail>& bail, pid_t processus, double maintenant) {
  if (!bail || bail->processus == processus || !(maintenant < bail->jusqu_a)) return false;
  return processus_vivant(bail->processus);
}

}  // namespace orvath::coeur::messagerie
