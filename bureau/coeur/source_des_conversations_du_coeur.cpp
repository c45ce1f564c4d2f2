#include "bureau/coeur/source_des_conversations_du_coeur.hpp"

#include <mutex>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/ligne_de_fil.hpp"
#include "bureau/coeur/pont_des_ecrans.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

class SourceDesConversationsDuCoeur final : public SourceDesConversations {
 public:
  explicit SourceDesConversationsDuCoeur(std::shared_ptr<const ContexteDuCoeur> contexte)
      : contexte_(std::move(contexte)) {}

  std::vector<LigneDeConversation> liste() override {
    return contexte_->vue->lire([](const Vue& v) {
      std::vector<LigneDeConversation> lignes;
      lignes.reserve(v.conversations.size());
      for (const auto& entree : v.conversations) lignes.push_back(ligne_de_conversation(entree));
      return lignes;
    });
  }

  std::uint64_t non_lus() override {
    return contexte_->vue->lire([](const Vue& v) {
      std::uint64_t n = 0;
      for (const auto& entree : v.conversations) {
        if (!entree.sourdine) n += entree.non_lus;
      }
      return n;
    });
  }

  void marquer_lu(Poignee conversation) override { agir("messages.ouvrir", conversation, {}); }
  void epingler(Poignee conversation, bool oui) override { agir("messages.epingler", conversation, {{"oui", oui}}); }
  void mettre_en_sourdine(Poignee conversation, bool oui) override {
    // A mute without end, or none.
    agir("messages.sourdine", conversation,
         {{"duree", oui ? ValeurRequete(std::string("toujours")) : ValeurRequete()}});
  }

  // The presence the list follows: the conversations on screen, and the
  // one open. The core offers no presence operation for private
  // conversations yet: they are only kept here, and the list shows nobody
  // online meanwhile.
  void suivre_presences(std::vector<Poignee> conversations) override {
    std::lock_guard garde(verrou_);
    suivies_ = std::move(conversations);
  }
  void suivre_presence(std::optional<Poignee> conversation) override {
    std::lock_guard garde(verrou_);
    ouverte_ = conversation;
  }

 private:
  void agir(std::string_view nom, Poignee conversation, std::initializer_list<donnees::MembreRequete> autres) {
    const auto texte = contexte_->identifiants->texte_d_identifiant(conversation);
    if (!texte) return;
    ValeurRequete arguments = ValeurRequete::objet({{"conversation", *texte}});
    for (const auto& [cle, valeur] : autres) arguments.inserer(cle, valeur);
    envoyer_au_coeur(contexte_, nom, std::move(arguments));
  }

  std::shared_ptr<const ContexteDuCoeur> contexte_;
  std::mutex verrou_;
  std::vector<Poignee> suivies_;
  std::optional<Poignee> ouverte_;
};

}  // namespace

LigneDeConversation ligne_de_conversation(const coeur::messagerie::EntreeDeListe& e) {
  LigneDeConversation l;
  l.nom = e.titre;
  l.membres = e.noms_des_membres;
  for (const auto& image : e.images_des_membres) l.portraits_des_membres.push_back(image_de_cle(image));
  l.apercu = e.apercu;
  l.id = e.poignee;
  l.portrait = image_de_cle(e.image);
  l.date = e.derniere_date;
  l.non_lus = e.non_lus;
  l.groupe = e.groupe;
  l.mention = e.mention;
  l.epinglee = e.epinglee;
  l.sourdine = e.sourdine;
  l.en_ligne = e.en_ligne;
  l.ecrit = e.ecrit;
  return l;
}

std::shared_ptr<SourceDesConversations> source_des_conversations_du_coeur(
    std::shared_ptr<const ContexteDuCoeur> contexte) {
  return std::make_shared<SourceDesConversationsDuCoeur>(std::move(contexte));
}

}  // namespace orvath::bureau
