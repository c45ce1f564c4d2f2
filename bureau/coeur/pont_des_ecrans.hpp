#pragma once
// The screens' request bridge: the one way a screen reaches the core.
//
// Three ways to send a named request ("messages.ecrire") with JSON
// arguments:
// - `demander`: the screen draws and needs a value now. The answer comes at
//   once from the request cache (cache_des_requetes.hpp), null before the
//   first answer; a new or stale entry is fetched in the background
//   (through `demande_routee`), and a fetched answer that differs from the
//   cached one marks the subjects the caller named, in order, so the views
//   that follow them draw again and read the new value.
// - `envoyer`: fire and forget, for actions; an error answer is logged.
// - `demander_en_fond`: one answer awaited by a dialog.
// After `envoyer` and `demander_en_fond` the cached answers of the same
// request family go stale.
//
// Identifiers never reach the screens: they hold handles of the table "les
// identifiants", and turn them into UUID texts and back here.
//
//   auto pont = pont_du_coeur(contexte);
//   const auto etat = pont->demander("reglages.etat", {}, {{"reglages"}});
//   pont->envoyer("reglages.web", ValeurRequete::objet({{"oui", true}}));
//
// `demander`, `texte_d_identifiant` and `identifiant_de_texte` run on the
// caller's thread and take only short locks; the requests run as tasks of
// the core environment, each holding the context until it ends.

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "coeur/fil/un_coup.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

using RecepteurDeReponse = coeur::fil::UnCoup<donnees::ValeurRequete>::Recepteur;

class PontDesEcrans {
 public:
  virtual ~PontDesEcrans() = default;

  virtual donnees::ValeurRequete demander(std::string_view nom, donnees::ValeurRequete arguments,
                                          std::span<const std::string_view> sujets) = 0;
  virtual void envoyer(std::string_view nom, donnees::ValeurRequete arguments) = 0;
  virtual RecepteurDeReponse demander_en_fond(std::string_view nom, donnees::ValeurRequete arguments) = 0;
  virtual std::optional<std::string> texte_d_identifiant(Poignee poignee) = 0;
  virtual std::optional<Poignee> identifiant_de_texte(std::string_view texte) = 0;

  // The same read with the subjects written in place.
  donnees::ValeurRequete demander(std::string_view nom, donnees::ValeurRequete arguments,
                                  std::initializer_list<std::string_view> sujets) {
    return demander(nom, std::move(arguments), std::span<const std::string_view>(sujets.begin(), sujets.size()));
  }
};

// The bridge over the opened core.
std::shared_ptr<PontDesEcrans> pont_du_coeur(std::shared_ptr<const ContexteDuCoeur> contexte);

// The bodies of the bridge's operations, which the host's sources call
// directly.
donnees::ValeurRequete demander_en_cache(const std::shared_ptr<const ContexteDuCoeur>& contexte,
                                         std::string_view nom, const donnees::ValeurRequete& arguments,
                                         std::span<const std::string_view> sujets);
inline donnees::ValeurRequete demander_en_cache(const std::shared_ptr<const ContexteDuCoeur>& contexte,
                                                std::string_view nom, const donnees::ValeurRequete& arguments,
                                                std::initializer_list<std::string_view> sujets) {
  return demander_en_cache(contexte, nom, arguments, std::span<const std::string_view>(sujets.begin(), sujets.size()));
}
void envoyer_au_coeur(const std::shared_ptr<const ContexteDuCoeur>& contexte, std::string_view nom,
                      donnees::ValeurRequete arguments);
RecepteurDeReponse demander_en_fond(const std::shared_ptr<const ContexteDuCoeur>& contexte, std::string_view nom,
                                    donnees::ValeurRequete arguments);

// The host log's line of an error answer: "{nom} : {erreur}"; nothing when
// the answer is no error. The account family's answers carry the account's
// words: their line names the failure without its text.
std::optional<std::string> ligne_d_erreur(std::string_view nom, const donnees::ValeurRequete& reponse);

}  // namespace orvath::bureau
