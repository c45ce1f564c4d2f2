#include "bureau/coeur/demandes_du_compte.hpp"

#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/routage_des_requetes.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutine below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

const std::string* texte_membre(const ValeurRequete& v, std::string_view cle) {
  const ValeurRequete* m = v.trouver(cle);
  return m ? m->comme_texte() : nullptr;
}

boost::asio::awaitable<void> tache_du_compte(std::shared_ptr<const ContexteDuCoeur> contexte, std::string nom,
                                             coeur::fil::UnCoup<std::optional<std::string>>::Envoyeur cellule) {
  auto demande = demande_au_coeur(contexte, std::move(nom), ValeurRequete::objet());
  ValeurRequete reponse = co_await std::move(demande);
  contexte->cache->invalider_la_famille("compte");
  contexte->sujets->marquer_sujet("reglages");
  cellule.envoyer(texte_de_reponse_de_compte(reponse));
}

}  // namespace

std::optional<std::string> texte_de_reponse_de_compte(const ValeurRequete& reponse) {
  const std::string* phase = texte_membre(reponse, "phase");
  if (phase && *phase == "vide") return std::nullopt;
  const std::string* texte = texte_membre(reponse, "erreur");
  if (!texte) texte = texte_membre(reponse, "probleme");
  if (!texte) return std::nullopt;
  return *texte;
}

CaseDeCompte lancer_demande_du_compte(const std::shared_ptr<const ContexteDuCoeur>& contexte, std::string_view nom) {
  auto [envoi, reception] = coeur::fil::UnCoup<std::optional<std::string>>::creer();
  lancer_dans_l_environnement(tache_du_compte(contexte, std::string(nom), std::move(envoi)));
  return std::move(reception);
}

}  // namespace orvath::bureau
