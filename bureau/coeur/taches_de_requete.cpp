#include "bureau/coeur/taches_de_requete.hpp"

#include <fmt/format.h>

#include "bureau/journal.hpp"

namespace orvath::bureau {

namespace {

using donnees::ValeurRequete;

const std::string* texte_membre(const ValeurRequete& v, std::string_view cle) {
  if (!v.est_objet()) return nullptr;
  const auto* m = v.trouver(cle);
  return m ? m->comme_texte() : nullptr;
}

ValeurRequete executer_et_noter(const ContexteDesRequetes& c, const RequeteDuHote& r) {
  ValeurRequete reponse = c.executer_requete(r.nom, r.arguments);
  if (const auto* erreur = texte_membre(reponse, "erreur")) {
    const std::string ligne = fmt::format("{} : {}", r.nom, *erreur);
    if (c.journaliser) c.journaliser(ligne);
    auto& j = journal("orvath::coeur::ecrans");
    if (j.should_log(spdlog::level::warn)) j.warn("{}", ligne);
  }
  if (c.cache) c.cache->perimer_la_famille(r.nom);
  return reponse;
}

}  // namespace

void requete_sans_reponse(const ContexteDesRequetes& contexte, const RequeteDuHote& requete) {
  executer_et_noter(contexte, requete);
}

void requete_avec_reponse(const ContexteDesRequetes& contexte, const RequeteDuHote& requete,
                          const coeur::fil::CanalBloquant<ValeurRequete>::Envoyeur& envoi) {
  envoi.envoyer(executer_et_noter(contexte, requete));
}

std::optional<std::string> texte_de_reponse_de_compte(const ValeurRequete& reponse) {
  const std::string* texte = texte_membre(reponse, "erreur");
  if (!texte) texte = texte_membre(reponse, "probleme");
  if (!texte) return std::nullopt;
  const std::string* phase = texte_membre(reponse, "phase");
  if (phase && *phase == "vide") return std::nullopt;
  return *texte;
}

void requete_de_compte(const ContexteDesRequetes& contexte, const std::string& nom,
                       coeur::fil::UnCoup<std::optional<std::string>>::Envoyeur cellule) {
  ValeurRequete reponse = contexte.executer_requete(nom, ValeurRequete::objet());
  if (contexte.cache) contexte.cache->perimer_la_famille("compte.etat");
  if (contexte.sujets) contexte.sujets->marquer_sujet("reglages");
  cellule.envoyer(texte_de_reponse_de_compte(reponse));
}

}  // namespace orvath::bureau
