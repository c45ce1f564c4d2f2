#include "coeur/pont/tous_les_sujets.hpp"

#include <array>
#include <memory>

#include "coeur/etat_du_maitre.hpp"
#include "coeur/reglages.hpp"

namespace orvath::coeur::pont {
namespace {

constexpr std::array<std::string_view, 35> catalogue = {
    "compte",        "migration",       "reglages",           "moderation",   "communautes",
    "communautes.lu", "communautes.prives", "communautes.membres", "communautes.fil", "apparence",
    "documents",     "memoire",         "notes",              "notes.presences", "stories",
    "espaces",       "jour",            "assistant",          "assistant.ecrit", "profils",
    "presence",      "messages.direct", "appels",             "messages",     "veyla",
    "position",      "position.moi",    "traduction",         "claude",       "ilot",
    "maj",           "expressions",     "resynchronisation",  "mail",         "veyla.propositions",
};

}  // namespace

std::span<const std::string_view> catalogue_des_sujets() noexcept { return catalogue; }

bool signaler_tous_les_sujets(ContexteDuMaitre& contexte, Reglages* reglages) {
  // What is dropped goes after the state is given back: a service's end
  // must never find the state taken.
  std::shared_ptr<PartageDePosition> position;
  std::shared_ptr<EtatModeration> moderation;
  std::shared_ptr<Vie> vie;
  std::shared_ptr<EtatBureau> bureau;
  std::shared_ptr<EtatDesCommunautes> communautes;
  std::shared_ptr<EtatDeResynchronisation> resynchronisation;
  {
    auto etat = contexte.etat->emprunter();
    etat->sources_inscrites = false;
    position = std::exchange(etat->position, nullptr);
    moderation = std::exchange(etat->moderation, nullptr);
    vie = std::exchange(etat->vie, nullptr);
    bureau = std::exchange(etat->bureau, nullptr);
    communautes = std::exchange(etat->communautes, nullptr);
    resynchronisation = std::exchange(etat->resynchronisation, nullptr);
  }
  position.reset();
  moderation.reset();
  vie.reset();
  bureau.reset();
  communautes.reset();
  resynchronisation.reset();

  const bool ecrit = reglages != nullptr && reglages->enregistrer();
  for (std::string_view sujet : catalogue) signaler_sujet(contexte.flux, sujet);
  return ecrit;
}

}  // namespace orvath::coeur::pont
