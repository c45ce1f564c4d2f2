#include "bureau/coeur/cache_des_requetes.hpp"

#include <algorithm>

namespace orvath::bureau {

using donnees::ValeurRequete;

std::string_view famille_de_requete(std::string_view nom) noexcept {
  const auto point = nom.find('.');
  return point == std::string_view::npos ? nom : nom.substr(0, point);
}

std::string CacheDesRequetes::cle_de(std::string_view nom, const ValeurRequete& arguments) {
  std::string cle;
  cle.reserve(nom.size() + 1 + 16);
  cle.append(nom);
  cle.push_back(' ');
  cle += donnees::ecrire_json_compact(arguments);
  return cle;
}

void CacheDesRequetes::purger(Instant maintenant) {
  for (auto it = entrees_.begin(); it != entrees_.end();) {
    const Entree& e = it->second;
    // An entry used after `maintenant` (another caller's later reading)
    // stays.
    const bool vieille = e.dernier_usage <= maintenant && maintenant - e.dernier_usage >= duree_sans_usage;
    if (!e.en_cours && vieille) {
      it = entrees_.erase(it);
    } else {
      ++it;
    }
  }
}

CacheDesRequetes::Consultation CacheDesRequetes::consulter(const std::string& cle,
                                                          std::span<const std::string_view> sujets,
                                                          Instant maintenant) {
  std::lock_guard garde(verrou_);
  if (appels_.fetch_add(1, std::memory_order_relaxed) >= appels_entre_purges) {
    appels_.store(0, std::memory_order_relaxed);
    purger(maintenant);
  }
  auto it = entrees_.find(cle);
  if (it == entrees_.end()) {
    Entree nouvelle;
    nouvelle.cle = cle;
    nouvelle.dernier_envoi = maintenant - ecart_des_envois;
    it = entrees_.emplace(cle, std::move(nouvelle)).first;
  }
  Entree& e = it->second;
  e.dernier_usage = maintenant;
  for (const std::string_view s : sujets) {
    if (std::find(e.sujets.begin(), e.sujets.end(), s) == e.sujets.end()) e.sujets.emplace_back(s);
  }

  Consultation c{e.valeur, std::nullopt};
  if (e.perimee && !e.en_cours) {
    e.perimee = false;
    e.en_cours = true;
    Duree attente = ecart_des_envois;  // a last fetch ahead of the clock waits the whole spacing
    if (e.dernier_envoi <= maintenant) {
      const Duree ecoule = maintenant - e.dernier_envoi;
      attente = ecoule >= ecart_des_envois ? Duree::zero() : Duree(ecart_des_envois) - ecoule;
    }
    c.rafraichir_apres = attente;
  }
  return c;
}

bool CacheDesRequetes::terminer(const std::string& cle, ValeurRequete reponse, Instant maintenant) {
  bool differente = false;
  ValeurRequete ancienne;  // released outside the lock
  {
    std::lock_guard garde(verrou_);
    auto it = entrees_.find(cle);
    if (it == entrees_.end()) return false;
    Entree& e = it->second;
    e.en_cours = false;
    e.dernier_envoi = maintenant;
    differente = !(reponse == e.valeur);
    if (differente) ancienne = std::exchange(e.valeur, std::move(reponse));
  }
  return differente;
}

void CacheDesRequetes::invalider_la_famille(std::string_view nom) {
  const std::string_view famille = famille_de_requete(nom);
  std::lock_guard garde(verrou_);
  for (auto& [cle, e] : entrees_) {
    if (famille_de_requete(cle) == famille) e.perimee = true;
  }
}

void CacheDesRequetes::perimer_le_sujet(std::string_view sujet) {
  std::lock_guard garde(verrou_);
  for (auto& [cle, e] : entrees_) {
    if (std::find(e.sujets.begin(), e.sujets.end(), sujet) != e.sujets.end()) e.perimee = true;
  }
}

std::optional<CacheDesRequetes::Entree> CacheDesRequetes::lire(std::string_view cle) const {
  std::lock_guard garde(verrou_);
  auto it = entrees_.find(std::string(cle));
  if (it == entrees_.end()) return std::nullopt;
  return it->second;
}

std::size_t CacheDesRequetes::taille() const {
  std::lock_guard garde(verrou_);
  return entrees_.size();
}

std::size_t CacheDesRequetes::nombre_en_cours() const {
  std::lock_guard garde(verrou_);
  std::size_t n = 0;
  for (const auto& [cle, e] : entrees_) n += e.en_cours;
  return n;
}

}  // namespace orvath::bureau
