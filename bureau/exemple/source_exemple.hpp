#pragma once
// The sample services of the screens over the sample state: the
// conversation list, the thread source and the day planner read and change
// `EtatExemple` directly, under the state's lock, and mark the topics of
// what they changed once the lock is released (nothing is marked when an
// operation changed nothing, so a screen that re-reads on a mark never
// loops). In the sample mode a handle is the sample identifier itself.
//
//   auto source = std::make_shared<SourceExemple>(etat, sujets, minuterie);
//   source->envoyer(CleDeFil::conversation(id), {.texte = "Salut"});
//
// All operations run on the screens' thread; the sample thread, the sample
// bridge and the canned replies change the same state under the same lock.

#include <memory>

#include "bureau/coeur/source_des_conversations.hpp"
#include "bureau/coeur/source_du_fil.hpp"
#include "bureau/coeur/sources_des_panneaux.hpp"
#include "bureau/coeur/sujets_changes.hpp"
#include "bureau/exemple/etat_exemple.hpp"
#include "bureau/exemple/horloge_exemple.hpp"

namespace orvath::bureau::exemple {

// The six sizes at which an animated sample picture is drawn; the nearest
// in aspect ratio to `largeur` x `hauteur` (a height of 0 counts 1).
std::pair<std::uint32_t, std::uint32_t> forme_animee(std::uint32_t largeur, std::uint32_t hauteur);

class SourceExemple final : public SourceDesConversations, public SourceDuFil, public SourceJour {
 public:
  SourceExemple(std::shared_ptr<EtatPartage> etat, std::shared_ptr<SujetsChanges> sujets,
                std::shared_ptr<MinuterieExemple> minuterie);

  // The conversation list.
  std::vector<LigneDeConversation> liste() override;
  std::uint64_t non_lus() override;
  void marquer_lu(Poignee conversation) override;
  void epingler(Poignee conversation, bool oui) override;
  void mettre_en_sourdine(Poignee conversation, bool oui) override;
  void suivre_presences(std::vector<Poignee> conversations) override;
  void suivre_presence(std::optional<Poignee> conversation) override;

  // The thread.
  PresentationDuFil presentation(const CleDeFil& cle) override;
  PageDuFil lignes(const CleDeFil& cle, std::optional<Poignee> ancre, std::uint64_t nombre) override;
  std::optional<Poignee> premier_non_lu(const CleDeFil& cle) override;
  std::vector<std::string> qui_ecrit(const CleDeFil& cle) override;
  std::vector<CandidatDeMention> candidats_de_mention(const CleDeFil& cle) override;
  void signaler_frappe(const CleDeFil& cle) override;
  std::expected<Poignee, std::string> envoyer(const CleDeFil& cle, MessageDuComposeur message) override;
  void reagir(const CleDeFil& cle, Poignee message, std::string_view emoji) override;
  std::expected<void, std::string> modifier(const CleDeFil& cle, Poignee message, std::string texte) override;
  std::expected<void, std::string> supprimer(const CleDeFil& cle, Poignee message) override;
  void ouvrir(const CleDeFil& cle) override;
  ImagePartagee image_affichee(Poignee message) override;
  std::optional<std::filesystem::path> chemin_affiche(Poignee message) override;
  std::optional<donnees::ValeurRequete> arguments_du_fil(const CleDeFil& cle) override;
  std::expected<void, std::string> envoyer_audio(const CleDeFil& cle, MessageVocal vocal) override;
  std::optional<std::string> prendre_erreur(const CleDeFil& cle) override;
  void reessayer(const CleDeFil& cle, Poignee message) override;
  void retirer_envoi(const CleDeFil& cle, Poignee message) override;

  // The day planner: its tasks (kind 0) in order; adding and ticking mark
  // "jour".
  std::vector<LigneRappel> apercu() override;
  void ajouter_rappel(std::string_view texte) override;
  void basculer(Poignee poignee, bool courses) override;

  const std::shared_ptr<EtatPartage>& etat() const { return etat_; }
  const std::shared_ptr<MinuterieExemple>& minuterie() const { return minuterie_; }

 private:
  std::shared_ptr<EtatPartage> etat_;
  std::shared_ptr<SujetsChanges> sujets_;
  std::shared_ptr<MinuterieExemple> minuterie_;
};

}  // namespace orvath::bureau::exemple
