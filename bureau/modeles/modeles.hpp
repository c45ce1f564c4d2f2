#pragma once
// The screens' model registry: the one application-wide global through
// which every screen reaches the core. The program's start code builds it
// around the core host context once the account is open, and installs it
// with the theme's request sender; the sample-data mode installs other
// implementations of the same interfaces.
//
//   modeles::installer_les_modeles(app, contexte);
//   const auto& m = app.global<modeles::Modeles>();
//   m->pont->demander("reglages.etat", {}, {{"reglages"}});
//
// Every object is shared, lives as long as the application, and is only
// read by the screens.

#include <memory>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/lecteur_de_documents.hpp"
#include "bureau/coeur/pont_des_ecrans.hpp"
#include "bureau/coeur/source_communautes.hpp"
#include "bureau/coeur/source_des_conversations.hpp"
#include "bureau/coeur/source_du_fil.hpp"
#include "bureau/coeur/sources_des_panneaux.hpp"
#include "bureau/hote/service_appels.hpp"
#include "cadriciel/cadre/app/application.hpp"

namespace orvath::modeles {

struct Modeles {
  // The conversation list and the open thread.
  std::shared_ptr<bureau::SourceDesConversations> conversations;
  std::shared_ptr<bureau::SourceDuFil> fil;
  std::shared_ptr<bureau::SourceCommunautes> communautes;
  std::shared_ptr<bureau::LecteurDeDocuments> documents;
  std::shared_ptr<bureau::SourceAssistant> assistant;
  std::shared_ptr<bureau::SourceNotes> notes;
  std::shared_ptr<bureau::SourceJour> jour;
  std::shared_ptr<bureau::SourceClaude> claude;
  std::shared_ptr<bureau::ServiceAppels> appels;
  std::shared_ptr<bureau::PontDesEcrans> pont;
  // The screen subjects that the host marks; the subject listener takes them.
  std::shared_ptr<bureau::SujetsChanges> sujets;
};

// The objects over one opened core.
Modeles modeles_du_coeur(std::shared_ptr<const bureau::ContexteDuCoeur> contexte);

// Installs `modeles` as the application's global, and the theme's request
// sender (`ecrans::theme_app::RequetesDuTheme`) over its bridge: the
// cached read, whose refresh marks "reglages", answered as JSON text.
void installer_les_modeles(cadriciel::cadre::Application& app, Modeles modeles);
inline void installer_les_modeles(cadriciel::cadre::Application& app,
                                  std::shared_ptr<const bureau::ContexteDuCoeur> contexte) {
  installer_les_modeles(app, modeles_du_coeur(std::move(contexte)));
}

}  // namespace orvath::modeles
