#pragma once
// The account requests a screen awaits through a completion slot: sign-out
// and account deletion ("compte.seDeconnecter", "compte.supprimer").

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "coeur/fil/un_coup.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::bureau {

// The slot a screen awaits: filled once with the text to show, or with
// nothing when the request went through.
using CaseDeCompte = coeur::fil::UnCoup<std::optional<std::string>>::Recepteur;

// Starts `nom` with {} as a task of the core environment and returns at
// once. When the core answers, the cached answers of the "compte" family go
// stale, the subject "reglages" is marked, and the slot gets the text of
// `texte_de_reponse_de_compte`. A core that stops first leaves the slot
// empty-handed (its sender dropped).
CaseDeCompte lancer_demande_du_compte(const std::shared_ptr<const ContexteDuCoeur>& contexte, std::string_view nom);

// The text shown for an account answer: its "erreur" text, else its
// "probleme" text; nothing when neither is a text, and nothing either when
// the answer's "phase" is "vide" (the account left this device: the
// request went through).
std::optional<std::string> texte_de_reponse_de_compte(const donnees::ValeurRequete& reponse);

}  // namespace orvath::bureau
