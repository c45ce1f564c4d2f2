#include "bureau/modeles/modeles.hpp"

#include <array>
#include <string_view>

#include "bureau/coeur/source_communautes.hpp"
#include "bureau/coeur/source_des_conversations_du_coeur.hpp"
#include "bureau/coeur/source_du_fil_du_coeur.hpp"
#include "bureau/ecrans/theme_app.hpp"

namespace orvath::modeles {

Modeles modeles_du_coeur(std::shared_ptr<const bureau::ContexteDuCoeur> contexte) {
  Modeles m;
  m.conversations = bureau::source_des_conversations_du_coeur(contexte);
  m.fil = bureau::source_du_fil_du_coeur(contexte);
  m.communautes = bureau::source_communautes_du_coeur(contexte);
  m.documents = bureau::lecteur_de_documents(contexte);
  m.assistant = bureau::source_assistant(contexte);
  m.notes = bureau::source_notes(contexte);
  m.jour = bureau::source_jour(contexte);
  m.claude = bureau::source_claude(contexte);
  m.appels = bureau::service_appels(contexte);
  m.pont = bureau::pont_du_coeur(contexte);
  m.sujets = contexte->sujets;
  return m;
}

void installer_les_modeles(cadriciel::cadre::Application& app, Modeles modeles) {
  auto pont = modeles.pont;
  app.fixer_global(std::move(modeles));
  app.fixer_global(ecrans::theme_app::RequetesDuTheme{
      [pont = std::move(pont)](const std::string& nom, const std::string& arguments) {
        static constexpr std::array<std::string_view, 1> sujets = {"reglages"};
        auto lus = donnees::lire_json_general(arguments);
        donnees::ValeurRequete valeur = lus ? std::move(*lus) : donnees::ValeurRequete::objet();
        return donnees::ecrire_json_compact(pont->demander(nom, std::move(valeur), sujets));
      }});
}

}  // namespace orvath::modeles
