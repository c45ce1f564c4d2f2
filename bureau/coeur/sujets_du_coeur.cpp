#include "bureau/coeur/sujets_du_coeur.hpp"

#include <array>

namespace orvath::bureau {

namespace {

using namespace std::string_view_literals;

struct Ligne {
  std::string_view sujet;
  std::array<std::string_view, 2> ecrans;
  std::size_t nombre;
};

constexpr Ligne table[] = {
    {"maj", {"maj", "reglages"}, 2},
    {"version", {"maj", "reglages"}, 2},
    {"veyla", {"assistant", "reglages"}, 2},
    {"assistant", {"assistant", "reglages"}, 2},
    {"assistant.ecrit", {"assistant", "reglages"}, 2},
    {"memoire", {"assistant", "reglages"}, 2},
    {"veyla.propositions", {"veyla.propositions", {}}, 1},
    {"jour", {"jour", "espaces"}, 2},
    {"meteo", {"jour", "espaces"}, 2},
    {"agenda", {"jour", "espaces"}, 2},
    {"rappels", {"jour", "espaces"}, 2},
    {"courses", {"jour", "espaces"}, 2},
    {"planning", {"jour", "espaces"}, 2},
    {"notes", {"espaces", "jour"}, 2},
    {"espaces", {"espaces", "jour"}, 2},
    {"documents", {"espaces", "jour"}, 2},
    {"notes.presences", {"espaces", {}}, 1},
    {"ilot", {"ilot", {}}, 1},
    {"migration", {"migration", {}}, 1},
    {"traduction", {"traduction", {}}, 1},
    {"moderation", {"reglages", {}}, 1},
    {"compte", {"reglages", "compte"}, 2},
    {"reglages", {"reglages", "compte"}, 2},
    {"claude", {"code", "reglages"}, 2},
    {"appels", {"appels", "messages"}, 2},
    {"tags", {"reglages", "messages"}, 2},
    {"avatar", {"reglages", "messages"}, 2},
    {"apparence", {"reglages", "messages"}, 2},
    {"stories", {"messages", "reglages"}, 2},
    {"profils", {"messages", "reglages"}, 2},
    {"messages", {"messages", "messages.fil"}, 2},
    {"messages.direct", {"messages.fil", "messages"}, 2},
    {"presence", {"messages.fil", "messages"}, 2},
    {"position", {"messages.fil", "messages"}, 2},
    {"position.moi", {"messages.fil", "messages"}, 2},
    {"communautes", {"communautes", {}}, 1},
    {"communautes.lu", {"communautes", {}}, 1},
    {"communautes.fil", {"communautes.fil", "communautes"}, 2},
    {"communautes.prives", {"communautes", "communautes.fil"}, 2},
    {"communautes.membres", {"communautes.membres", {}}, 1},
    {"expressions", {"expressions", {}}, 1},
};

}  // namespace

std::span<const std::string_view> sujets_du_sujet_du_coeur(std::string_view sujet) noexcept {
  for (const auto& l : table) {
    if (l.sujet == sujet) return {l.ecrans.data(), l.nombre};
  }
  return {};
}

void AbonneDuCoeur::inscrire_le_hote(std::weak_ptr<VueDuHote> hote) {
  std::lock_guard garde(verrou_);
  hote_ = std::move(hote);
}

std::shared_ptr<VueDuHote> AbonneDuCoeur::hote() const {
  std::lock_guard garde(verrou_);
  return hote_.lock();
}

void AbonneDuCoeur::appliquer_sujets_du_coeur(std::string_view sujet) {
  bool sans_marques = false;
  if (sujet == "messages") {
    if (auto h = hote()) {
      if (!h->vue_deja_a_jour.exchange(false)) h->rafraichir_la_vue();
    }
  } else if (sujet == "messages.direct" || sujet == "presence") {
    if (auto h = hote()) {
      h->rafraichir_la_vue();
      sans_marques = true;
    }
  }
  for (std::string_view ecran : sujets_du_sujet_du_coeur(sujet)) {
    cache_->perimer_le_sujet(ecran);
    if (!sans_marques) sujets_->marquer_sujet(ecran);
  }
}

}  // namespace orvath::bureau
