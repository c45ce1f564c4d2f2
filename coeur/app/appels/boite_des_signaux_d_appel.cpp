#include "coeur/app/appels/boite_des_signaux_d_appel.hpp"

namespace orvath::coeur::appels {

bool BoiteDesSignauxDAppel::ajouter(SignalDAppel signal) {
  const bool garde = signaux_.size() < signaux_d_appel_max;
  if (garde) signaux_.push_back(std::move(signal));
  if (reveiller_) reveiller_();
  return garde;
}

std::deque<SignalDAppel> BoiteDesSignauxDAppel::prendre_tout() {
  std::deque<SignalDAppel> tout;
  tout.swap(signaux_);
  return tout;
}

}  // namespace orvath::coeur::appels
