#pragma once
// The view registry "la vue": the one ready-made value that the
// conversation list and the private conversation threads draw, and the
// shown items "les montrés" (rows the user just sent, shown before the core
// holds them).
//
// The value is rebuilt on the core's master thread from the messaging
// state (`publier_la_vue`): built and compared under the read lock, so the
// screens reading it are never blocked by a build, and put in place under
// the write lock only when it differs from the value it replaces; a
// replacement sets `vue_deja_a_jour` and marks the core topic "messages".
// Before the comparison the shown items are merged in: an item whose
// conversation left the view, or whose message the core now holds, is
// dropped; any other is appended to its conversation's rows and kept.
//
//   // on the master thread, with the messaging context of the account:
//   publier_la_vue(contexte, messagerie);
//   // on the GUI thread:
//   contexte.vue->lire([](const Vue& v) { return v.conversations; });
//
// Lock order: "la vue" before "les montrés", never the reverse. While
// someone types, `prevoir_le_rafraichissement` republishes the view every
// 4.6 seconds of the host's clock, so that typing names expire on screen.

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/ligne_de_fil.hpp"
#include "bureau/coeur/service_des_communautes.hpp"
#include "bureau/coeur/sujets_du_coeur.hpp"
#include "coeur/app/messagerie/vue_messagerie.hpp"

namespace orvath::coeur::messagerie {
class ContexteMessagerie;
}

namespace orvath::bureau {

struct ContexteDuCoeur;

// The delay between two republications while someone types.
inline constexpr std::chrono::milliseconds delai_du_rafraichissement{4600};

struct VueDeConversation {
  std::optional<Poignee> premier_non_lu;
  PresentationDuFil presentation;
  std::vector<LigneDeFil> lignes;  // oldest first
  std::vector<std::string> qui_ecrit;
  std::vector<CandidatDeMention> candidats;
  Identifiant identifiant{};
  friend bool operator==(const VueDeConversation&, const VueDeConversation&) = default;
};

struct Vue {
  std::vector<coeur::messagerie::EntreeDeListe> conversations;  // display order
  std::unordered_map<Poignee, VueDeConversation> fils;
  std::unordered_map<Poignee, ImagePartagee> images;
  std::unordered_map<Poignee, std::filesystem::path> chemins;
  std::uint64_t compte = 0;  // unread messages in all
};

// Full structural equality; images are equal when shared or byte-equal.
bool operator==(const Vue& a, const Vue& b);

// A row shown before the core holds its message.
struct LigneMontree {
  Poignee conversation = 0;
  LigneDeFil ligne;
};

class RegistreDeLaVue final : public VueDuHote {
 public:
  // Runs `lecture` on the current value under the read lock.
  template <class F>
  auto lire(F&& lecture) const {
    std::shared_lock garde(verrou_);
    return lecture(valeur_);
  }

  // The subscriber's follow-up on "messages" (and the presence topics):
  // the republication task the context installed.
  void rafraichir_la_vue() override {
    if (suite_) suite_();
  }
  void fixer_suite(std::function<void()> suite) { suite_ = std::move(suite); }

  // Set while a delayed republication is scheduled.
  std::atomic<bool> rafraichissement_prevu{false};
  // The number of values put in place (for tests and diagnostics).
  std::atomic<std::uint64_t> publications{0};

 private:
  friend void publier_vue_construite(const ContexteDuCoeur&, Vue);
  friend void fusionner_les_montres(RegistreDeLaVue&, Vue&);
  friend void fusionner_dans_la_vue(RegistreDeLaVue&);
  friend void retirer_le_montre(RegistreDeLaVue&, Poignee);
  friend void ajouter_le_montre(RegistreDeLaVue&, LigneMontree);
  friend std::vector<LigneMontree> montres(const RegistreDeLaVue&);

  mutable std::shared_mutex verrou_;  // "la vue"
  Vue valeur_;
  mutable std::mutex verrou_montres_;  // "les montrés"
  std::vector<LigneMontree> montres_;
  std::function<void()> suite_;
};

// --- The build --------------------------------------------------------------

// One row of a private conversation from the messaging view's item.
LigneDeFil ligne_de_bulle(const coeur::messagerie::BulleDeMessage& bulle);
// The registry's value from the messaging view.
Vue vue_de_la_messagerie(coeur::messagerie::VueMessagerie vue);
// The messaging view of the account built with the host's handles and
// images, then turned into the registry's value. On the master thread.
Vue construire_la_vue(const ContexteDuCoeur& contexte, coeur::messagerie::ContexteMessagerie& messagerie,
                      std::int64_t decalage);

// --- Republication ----------------------------------------------------------

// Builds, merges, compares and replaces (see above); on the master thread.
void publier_la_vue(const ContexteDuCoeur& contexte, coeur::messagerie::ContexteMessagerie& messagerie,
                    std::int64_t decalage);
// The same from a value already built: merge, compare, replace, announce.
void publier_vue_construite(const ContexteDuCoeur& contexte, Vue nouvelle);

// Under "les montrés": drops the items whose conversation is not in
// `nouvelle` or whose row the conversation already holds, appends the
// others' rows and keeps them.
void fusionner_les_montres(RegistreDeLaVue& registre, Vue& nouvelle);
// Under the write lock, then "les montrés": merges the shown items into the
// current value.
void fusionner_dans_la_vue(RegistreDeLaVue& registre);
void ajouter_le_montre(RegistreDeLaVue& registre, LigneMontree montre);
// Drops every shown item of that message handle.
void retirer_le_montre(RegistreDeLaVue& registre, Poignee poignee);
std::vector<LigneMontree> montres(const RegistreDeLaVue& registre);

// Posts the republication job to the master thread and waits for it: true
// when the messaging of an account was there to publish. Nothing when the
// core stops.
boost::asio::awaitable<std::optional<bool>> publier_sur_le_maitre(std::shared_ptr<const ContexteDuCoeur> contexte);

// When someone types in a conversation of the view and no republication is
// scheduled: a task of the core environment sleeps 4.6 s on the host's
// clock, republishes, and checks again. Holds the context weakly.
void prevoir_le_rafraichissement(const std::shared_ptr<const ContexteDuCoeur>& contexte);

// The registry's follow-up installed by the account opening: a task that
// republishes on the master thread, then schedules the typing refresh.
void installer_le_suivi_de_la_vue(const std::shared_ptr<ContexteDuCoeur>& contexte);

}  // namespace orvath::bureau
