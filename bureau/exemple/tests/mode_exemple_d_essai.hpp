#pragma once
// The sample mode as the program starts it (`demarrer_exemple`), on a
// sample clock that the test moves, with its topic set.

#include <gtest/gtest.h>

#include <set>

#include "bureau/exemple/appels_exemple.hpp"
#include "bureau/exemple/construire_etat_exemple.hpp"
#include "bureau/exemple/demarrer_exemple.hpp"
#include "bureau/exemple/pont_exemple.hpp"
#include "bureau/exemple/source_exemple.hpp"
#include "bureau/exemple/tests/horloge_d_essai.hpp"

namespace orvath::bureau::exemple::essai {

// The moment the sample is built at: 2027-01-15 08:00:00 UTC.
inline constexpr std::int64_t maintenant_d_essai = 1800000000;

struct ModeExemple {
  std::shared_ptr<HorlogeDEssai> horloge = std::make_shared<HorlogeDEssai>(maintenant_d_essai);
  std::shared_ptr<SujetsChanges> sujets = std::make_shared<SujetsChanges>();
  modeles::Modeles modeles;

  explicit ModeExemple(std::optional<EtatExemple> etat = std::nullopt) {
    auto m = demarrer_exemple(sujets, horloge, etat ? std::move(*etat) : construire_etat_exemple(maintenant_d_essai));
    if (!m) throw std::runtime_error(m.error());
    modeles = std::move(*m);
    sujets->prendre();
  }

  SourceExemple& source() const { return dynamic_cast<SourceExemple&>(*modeles.fil); }
  PontExemple& pont() const { return dynamic_cast<PontExemple&>(*modeles.pont); }
  ServiceAppelsExemple& appels() const { return dynamic_cast<ServiceAppelsExemple&>(*modeles.appels); }
  EtatPartage& partage() const { return *source().etat(); }

  // Moves the clock, then waits until the sample thread has run what came
  // due.
  void avancer(HorlogeExemple::Duree duree) {
    horloge->avancer(duree);
    EXPECT_TRUE(source().minuterie()->attendre_le_repos(std::chrono::seconds(60)));
  }
  // The topics marked since the last call, in byte order.
  std::set<std::string, std::less<>> marques() { return sujets->prendre(); }

  ConversationExemple& conversation(std::string_view nom) {
    for (ConversationExemple& c : partage().etat.conversations) {
      if (c.nom == nom) return c;
    }
    throw std::runtime_error("pas de conversation " + std::string(nom));
  }
};

using Sujets = std::set<std::string, std::less<>>;

// The composer's drafts.
inline MessageDuComposeur texte(std::string t) {
  MessageDuComposeur m;
  m.texte = std::move(t);
  return m;
}
inline MessageVocal vocal(std::string chemin, double duree, std::vector<std::uint8_t> niveaux = {},
                          std::optional<Poignee> reponse = std::nullopt) {
  MessageVocal v;
  v.reponse = reponse;
  v.chemin = std::move(chemin);
  v.niveaux = std::move(niveaux);
  v.duree = duree;
  return v;
}
inline PieceJointe piece(std::string nom, std::string taille, std::uint8_t genre) {
  PieceJointe p;
  p.nom = std::move(nom);
  p.taille = std::move(taille);
  p.genre = genre;
  return p;
}

}  // namespace orvath::bureau::exemple::essai
