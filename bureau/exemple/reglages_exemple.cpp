#include "bureau/exemple/reglages_exemple.hpp"

namespace orvath::bureau::exemple {

ReglagesExemple reglages_exemple() {
  using namespace std::string_literals;
  const std::pair<const char*, ValeurDeReglage> entrees[] = {
      {"veyla.saisons", true},
      {"veyla.internet", false},
      {"veyla.bulle_cachee", std::int64_t{0}},
      {"veyla.lecture", true},
      {"veyla.mains_libres", false},
      {"veyla.voix", std::int64_t{0}},
      {"veyla.vitesse", 1.0},
      {"messagerie.en_ligne", std::int64_t{0}},
      {"messagerie.vues_stories", true},
      {"communautes.actives", true},
      {"communautes.pseudo", "Aurel"s},
      {"communautes.pseudo_partout", std::int64_t{0}},
      {"communautes.prives", true},
      {"communautes.photo", std::int64_t{0}},
      {"communautes.nom_affiche", "Aurel"s},
      {"communautes.pronoms", "il"s},
      {"communautes.bio", "Randonnées, photos et bons plans."s},
      {"communautes.activite", true},
      {"communautes.jeux", true},
      {"communautes.statut_efface", std::int64_t{4}},
      {"apparence.systeme", true},
      {"apparence.theme", std::int64_t{0}},
      {"apparence.couleur", std::int64_t{-1}},
      {"apparence.fond_messages", std::int64_t{0}},
      {"apparence.fond_communautes", std::int64_t{0}},
      {"apparence.synchroniser", true},
      {"apparence.themes_autres", true},
      {"apparence.animer_autres", std::int64_t{0}},
      {"ordinateur.session", true},
      {"ordinateur.concentration", true},
      {"ordinateur.panneau", true},
      {"ordinateur.double_copie", true},
      {"ordinateur.coin", std::int64_t{1}},
      {"ordinateur.exclusif", false},
      {"ordinateur.vulkan", false},
      {"ordinateur.ville", "Rennes"s},
      {"claude.son", true},
      {"barre.processeur", true},
      {"barre.memoire", true},
      {"barre.reseau", true},
      {"barre.batterie", true},
      {"barre.disposition", "separees"s},
  };
  ReglagesExemple reglages;
  reglages.reserve(std::size(entrees));
  for (const auto& [cle, valeur] : entrees) reglages.emplace(cle, valeur);
  return reglages;
}

StatutsExemple statuts_exemple() {
  const std::pair<const char*, std::string> entrees[] = {
      {"veyla.modele", "Vuriduvur 3 3B (Mistral AI)"},
      {"veyla.place", "2,1 Go"},
      {"veyla.memoire", "4"},
      {"stockage.veyla", "2,1 Go"},
      {"stockage.photos", "214 · 380 Mo"},
      {"stockage.messages", "46 Mo"},
      {"stockage.caches", "128 Mo"},
      {"stockage.total", "2,7 Go"},
      {"synchronisation.appareils", "3"},
      {"synchronisation.dernier", "il y a 2 min"},
      {"synchronisation.relais", "Joignable · 38 ms"},
      {"synchronisation.probleme", "Un appareil n'a rien reçu depuis 12 jours : « iPad de Aurélien »."},
      {"apropos.version", "1.0.0"},
      {"apropos.relais", std::string(relais_exemple)},
      {"claude.etat", "Relié à Orvath"},
      {"claude.jeton", "Jeton enregistré le 2 nov. 2026, expire vers le 2 nov. 2027"},
      {"communautes.statut", "🌤️ Dispo ce week-end"},
      {"communautes.presence", "en_ligne"},
      {"communautes.jeu", std::string(jeu_exemple)},
  };
  StatutsExemple statuts;
  statuts.reserve(std::size(entrees));
  for (const auto& [cle, texte] : entrees) statuts.emplace(cle, texte);
  return statuts;
}

}  // namespace orvath::bureau::exemple
