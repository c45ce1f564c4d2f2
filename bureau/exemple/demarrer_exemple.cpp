#include "bureau/exemple/demarrer_exemple.hpp"

#include <fmt/format.h>

#include "bureau/exemple/animation_exemple.hpp"
#include "bureau/exemple/appels_exemple.hpp"
#include "bureau/exemple/construire_etat_exemple.hpp"
#include "bureau/exemple/etat_pont_exemple.hpp"
#include "bureau/exemple/pont_exemple.hpp"
#include "bureau/exemple/source_exemple.hpp"

namespace orvath::bureau::exemple {

std::optional<std::uint64_t> groupe_en_appel(const EtatExemple& etat) {
  for (const ConversationExemple& c : etat.conversations) {
    if (c.nom == "Foot du dimanche") return c.id;
  }
  return std::nullopt;
}

std::expected<modeles::Modeles, std::string> demarrer_exemple(std::shared_ptr<SujetsChanges> sujets,
                                                              std::shared_ptr<const HorlogeExemple> horloge) {
  EtatExemple etat = construire_etat_exemple(horloge->secondes_unix());
  return demarrer_exemple(std::move(sujets), std::move(horloge), std::move(etat));
}

std::expected<modeles::Modeles, std::string> demarrer_exemple(std::shared_ptr<SujetsChanges> sujets,
                                                              std::shared_ptr<const HorlogeExemple> horloge,
                                                              EtatExemple etat) {
  auto partage = std::make_shared<EtatPartage>();
  partage->etat = std::move(etat);
  const std::optional<std::uint64_t> groupe = groupe_en_appel(partage->etat);

  auto minuterie = MinuterieExemple::creer(horloge);
  auto source = std::make_shared<SourceExemple>(partage, sujets, minuterie);
  if (auto lance = minuterie->lancer(horloge_exemple(partage, sujets, horloge)); !lance) {
    return std::unexpected(fmt::format("le fil de l'exemple : {}", lance.error().message()));
  }
  auto appels = std::make_shared<ServiceAppelsExemple>(groupe, sujets, minuterie);
  auto etat_pont = std::make_shared<EtatPontPartage>();
  etat_pont->etat = reponses_exemple_messagerie();
  auto pont = std::make_shared<PontExemple>(std::move(etat_pont), sujets, partage, minuterie);

  modeles::Modeles m;
  m.conversations = source;
  m.fil = source;
  m.jour = source;
  m.appels = std::move(appels);
  m.pont = std::move(pont);
  m.sujets = std::move(sujets);
  return m;
}

}  // namespace orvath::bureau::exemple
