// The start-up sealing: once per start of the core, on its own thread
// "orvath-scelle", finishes a change of the storage key that was
// interrupted, then seals every plain file of the data folder that the
// local seal covers (files written plain while the key could not be used).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "coeur/messagerie/changement_de_cle_locale.hpp"
#include "coeur/messagerie/sceau_local.hpp"

namespace orvath::coeur {

// What the start-up sealing reads and where it writes its lines. The seal's
// suspension flag is its "plain mode": while set, the store writes plain.
struct ContexteDuScelle {
  std::filesystem::path dossier;
  SceauLocal* sceau = nullptr;
  CoffreDuStockage* coffre = nullptr;
  // The core host's journal: one line.
  std::function<void(std::string)> journal;
  // Sleeps on the monotonic clock for the whole duration; tests shorten it.
  std::function<void(std::chrono::milliseconds)> dormir;
};

// The thread's body. Never fails: what it cannot do waits for a later start
// and is reported through the journal.
void scelle_du_lancement(const ContexteDuScelle& contexte);

}  // namespace orvath::coeur
