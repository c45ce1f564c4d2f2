#pragma once
// The sample bridge: in the sample mode the screens' requests come here in
// place of the core. Every request runs at once on the caller's thread,
// with no cache, and is offered to the sample families in one fixed order:
//
//   1. "smileys.saisie" and "smileys.envoi", answered here;
//   2. expressions, 3. search, 4. the planner, 5. the coding agent,
//   6. "mail.*", 7. settings, 8. thread actions: the families of the later
//      sample answers, each declining a name it does not take (the ones
//      not built yet decline every name);
//   9. "communautes.*" and "tags.*": the community routing, which always
//      answers;
//  10. under the bridge state's lock, the arms of the bridge state's own
//      documents: messages, contacts, groups, stories, position.
//
// A name that nothing takes answers the empty object {}. Arguments are read
// leniently: a missing or ill-typed text is the empty text, a boolean
// false, a copied value null; unknown identifiers change nothing.
//
// Topics are marked once the locks guarding the change are released, and
// only after a request that changed something: a read or a refusal marks
// nothing, so a screen that re-reads on a mark never loops.
//
//   auto pont = std::make_shared<PontExemple>(etat_pont, sujets, etat, minuterie);
//   pont->demander("contacts.liste", {}, {});   // the six sample contacts
//
// Lock order: the bridge state's lock before the sample state's, never the
// reverse; the topic set's lock may be taken under either.

#include <memory>
#include <string_view>

#include "bureau/coeur/pont_des_ecrans.hpp"
#include "bureau/coeur/sujets_changes.hpp"
#include "bureau/exemple/etat_exemple.hpp"
#include "bureau/exemple/etat_pont_exemple.hpp"
#include "bureau/exemple/horloge_exemple.hpp"
#include "bureau/exemple/quotidien_exemple.hpp"

namespace orvath::bureau::exemple {

// Which family answered a request (the step of the order above), or
// `aucune` for the empty object of a name that nothing takes.
enum class FamilleExemple : std::uint8_t {
  smileys,
  communautes,
  messagerie,
  contacts,
  groupes,
  stories,
  aucune,
};
std::string_view nom_de_famille_exemple(FamilleExemple famille) noexcept;

struct ReponseExemple {
  donnees::ValeurRequete valeur;
  FamilleExemple famille = FamilleExemple::aucune;
};

class PontExemple final : public PontDesEcrans {
 public:
  PontExemple(std::shared_ptr<EtatPontPartage> etat_pont, std::shared_ptr<SujetsChanges> sujets,
              std::shared_ptr<EtatPartage> etat, std::shared_ptr<MinuterieExemple> minuterie);

  // The whole request: the answer and the family that gave it.
  ReponseExemple repondre(std::string_view nom, const donnees::ValeurRequete& arguments);

  donnees::ValeurRequete demander(std::string_view nom, donnees::ValeurRequete arguments,
                                  std::span<const std::string_view> sujets) override;
  using PontDesEcrans::demander;
  void envoyer(std::string_view nom, donnees::ValeurRequete arguments) override;
  // Filled before it returns, except a "traduction." answer, which comes
  // 100 ms later from the sample thread.
  RecepteurDeReponse demander_en_fond(std::string_view nom, donnees::ValeurRequete arguments) override;
  std::optional<std::string> texte_d_identifiant(Poignee poignee) override;
  std::optional<Poignee> identifiant_de_texte(std::string_view texte) override;

  const std::shared_ptr<EtatPontPartage>& etat_pont() const { return etat_pont_; }
  const std::shared_ptr<QuotidienExemple>& quotidien() const { return quotidien_; }

 private:
  std::shared_ptr<EtatPontPartage> etat_pont_;
  std::shared_ptr<SujetsChanges> sujets_;
  std::shared_ptr<EtatPartage> etat_;
  std::shared_ptr<MinuterieExemple> minuterie_;
  std::shared_ptr<QuotidienExemple> quotidien_;
};

}  // namespace orvath::bureau::exemple
