#pragma once
// The arms of the sample bridge's last step: each answers one request name
// from the bridge state, under its lock, and lists the topics to mark once
// every lock is released. An arm that must take the sample state's lock or
// ask the sample planner releases the bridge state's lock first.

#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "bureau/exemple/etat_exemple.hpp"
#include "bureau/exemple/etat_pont_exemple.hpp"
#include "bureau/exemple/horloge_exemple.hpp"
#include "bureau/exemple/pont_exemple.hpp"
#include "bureau/exemple/quotidien_exemple.hpp"

namespace orvath::bureau::exemple {

struct ContexteDuBras {
  EtatPontExemple& pont;
  std::unique_lock<std::mutex>& garde;  // the bridge state's, held on entry
  EtatPartage* etat;                    // the sample state, when present
  QuotidienExemple& quotidien;
  const HorlogeExemple& horloge;
  const donnees::ValeurRequete& arguments;
  std::vector<std::string_view> a_marquer;
};

using Bras = donnees::ValeurRequete (*)(ContexteDuBras&);

struct BrasExemple {
  std::string_view nom;
  FamilleExemple famille;
  Bras bras;
};

// Messages, position, contacts, groups and stories.
std::span<const BrasExemple> bras_de_messagerie_exemple();

// The lenient argument readers.
std::string texte_argument(const donnees::ValeurRequete& arguments, std::string_view cle);
bool booleen_argument(const donnees::ValeurRequete& arguments, std::string_view cle);
donnees::ValeurRequete copie_argument(const donnees::ValeurRequete& arguments, std::string_view cle);

}  // namespace orvath::bureau::exemple
