#include "bureau/exemple/animation_exemple.hpp"

#include <vector>

namespace orvath::bureau::exemple {

namespace {

void marquer(SujetsChanges& sujets, std::initializer_list<std::string_view> noms) {
  for (std::string_view nom : noms) sujets.marquer_sujet(nom);
}

}  // namespace

std::vector<std::string> ecrivent_au_battement(std::uint64_t battement) {
  const std::uint64_t phase = battement % 16;
  if (phase <= 5) return {"Éloi Marchand"};
  if (phase <= 9) return {"Éloi Marchand", "Nina Rolland"};
  if (phase <= 12) return {"Nina Rolland"};
  return {};
}

BattementExemple::BattementExemple(std::weak_ptr<EtatPartage> etat, std::shared_ptr<SujetsChanges> sujets,
                                   std::shared_ptr<const HorlogeExemple> horloge)
    : etat_(std::move(etat)), sujets_(std::move(sujets)), horloge_(std::move(horloge)) {}

bool BattementExemple::operator()() {
  auto partage = etat_.lock();
  if (!partage) return false;
  bool frappe = false;
  bool expiration = false;
  bool presences = false;
  {
    std::lock_guard garde(partage->verrou);
    EtatExemple& e = partage->etat;
    const std::uint64_t t = ++battements_;

    for (ConversationExemple& c : e.conversations) {
      if (c.nom != "Resto du vendredi") continue;
      auto voulus = ecrivent_au_battement(t);
      if (voulus != c.ecrivent) {
        c.ecrivent = std::move(voulus);
        frappe = true;
      }
      break;
    }

    const std::int64_t maintenant = horloge_->secondes_unix();
    std::uint64_t visibles = 0;
    for (const ConversationExemple& c : e.conversations) {
      for (const MessageExemple& m : c.messages) {
        if (m.expiration && *m.expiration > maintenant) ++visibles;
      }
    }
    // A drop in the count is a message that has just gone.
    expiration = encore_visibles_ && visibles < *encore_visibles_;
    encore_visibles_ = visibles;

    if (t % 20 == 0) {
      const std::uint64_t phase = (t / 20) % 4;
      for (CommunauteExemple& c : e.communautes) {
        for (GroupeDeMembresExemple& g : c.groupes) {
          for (MembreExemple& m : g.membres) {
            if (m.nom == "Yann") {
              const std::uint8_t voulue = phase == 1 ? 1 : 0;
              presences |= m.presence != voulue;
              m.presence = voulue;
            } else if (m.nom == "Maëlle") {
              const std::uint8_t voulue = phase == 2 ? 0 : 4;
              std::optional<std::string> vu;
              if (phase != 2) vu = "Vu à l'instant";
              presences |= m.presence != voulue || m.vu != vu;
              m.presence = voulue;
              m.vu = std::move(vu);
            }
          }
        }
      }
    }
  }
  if (frappe || expiration) marquer(*sujets_, {"messages.fil", "messages"});
  if (presences) marquer(*sujets_, {"communautes.membres", "communautes"});
  return true;
}

void planifier_reponse(MinuterieExemple& minuterie, std::weak_ptr<EtatPartage> etat,
                       std::shared_ptr<SujetsChanges> sujets, std::uint64_t conversation, std::string auteur,
                       std::string texte) {
  minuterie.planifier(delai_de_frappe, [etat, sujets, conversation, auteur] {
    auto partage = etat.lock();
    if (!partage) return;
    bool change = false;
    {
      std::lock_guard garde(partage->verrou);
      for (ConversationExemple& c : partage->etat.conversations) {
        if (c.id != conversation) continue;
        if (c.ecrivent != std::vector<std::string>{auteur}) {
          c.ecrivent = {auteur};
          change = true;
        }
        break;
      }
    }
    if (change) marquer(*sujets, {"messages.fil", "messages"});
  });
  auto horloge = minuterie.horloge_partagee();
  minuterie.planifier(delai_de_reponse, [etat, sujets, conversation, auteur = std::move(auteur),
                                         texte = std::move(texte), horloge] {
    auto partage = etat.lock();
    if (!partage) return;
    bool trouvee = false;
    {
      std::lock_guard garde(partage->verrou);
      EtatExemple& e = partage->etat;
      MessageExemple reponse;
      reponse.id = e.prochain_identifiant();
      reponse.auteur = auteur;
      reponse.portrait = personne_exemple(auteur);
      reponse.date = horloge->secondes_unix();
      reponse.contenu = ContenuTexte{texte};
      for (ConversationExemple& c : e.conversations) {
        if (c.id != conversation) continue;
        c.ecrivent.clear();
        for (MessageExemple& m : c.messages) {
          if (m.de_moi) m.remise = remise::lu;
        }
        c.messages.push_back(std::move(reponse));
        trouvee = true;
        break;
      }
    }
    if (trouvee) marquer(*sujets, {"messages.fil", "communautes.fil", "messages"});
  });
}

}  // namespace orvath::bureau::exemple
