#include "coeur/pont/pont.hpp"

#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/horloge.hpp"
#include "coeur/maitre.hpp"
#include "coeur/pont/reponses_du_pont.hpp"
#include "coeur/pont/messages_montres.hpp"
#include "coeur/reponses_retenues.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::pont {
namespace {

// The coding agent's topic follows every request of its family but its
// state reads.
bool marque_claude(std::string_view nom) { return !nom.ends_with(".etat") && nom != "claude.projets"; }

boost::asio::awaitable<std::string> executer_tache(std::shared_ptr<const Pont> pont, ContexteDuMaitre contexte,
                                                   RequeteNommee requete) {
  auto operation = pont->tache_de_requete(std::move(contexte), std::move(requete));
  std::string reponse = co_await std::move(operation);
  co_return reponse;
}

}  // namespace

std::int64_t decalage_du_maitre(ContexteDuMaitre& contexte) {
  auto etat = contexte.etat->emprunter();
  return etat->horloge ? etat->horloge->decalage_horaire() : 0;
}

std::string reponse_de_famille(const ContexteDuMaitre& contexte, std::string_view nom, ReponseDePont issue) {
  if (auto* r = issue.comme_reponse()) {
    for (const std::string& sujet : r->sujets) signaler_sujet(contexte.flux, sujet);
    return std::move(r->texte);
  }
  if (const auto* e = issue.comme_erreur()) return reponse_erreur(e->texte);
  return verifier_methode(nom);
}

std::shared_ptr<Pont> Pont::creer() { return std::shared_ptr<Pont>(new Pont()); }

void Pont::verifier_non_fige(const char* quoi) const {
  if (fige_) erreur_fatale("le pont est déjà branché", quoi);
}

void Pont::inscrire_famille(Famille famille, TraitantDeFamille traitant) {
  verifier_non_fige("inscrire_famille");
  chaine_.push_back(Inscription{famille, std::move(traitant)});
}

void Pont::ajouter_crochet_apres_requete(CrochetApresRequete crochet) {
  verifier_non_fige("ajouter_crochet_apres_requete");
  crochets_.push_back(std::move(crochet));
}

void Pont::definir_auteur_du_compte(AuteurDuCompte auteur) {
  verifier_non_fige("definir_auteur_du_compte");
  auteur_du_compte_ = std::move(auteur);
}

void Pont::brancher(BranchementsDuMaitre& branchements) {
  fige_ = true;
  branchements.fusionner_messages_montres = &fusionner_messages_montres;
  branchements.tache_de_requete = [pont = std::shared_ptr<const Pont>(shared_from_this())](
                                      ContexteDuMaitre contexte, RequeteNommee requete) {
    return executer_tache(pont, std::move(contexte), std::move(requete));
  };
}

boost::asio::awaitable<std::string> Pont::tache_de_requete(ContexteDuMaitre contexte, RequeteNommee requete) const {
  RequeteDePont r{std::move(requete.nom), std::move(requete.arguments), requete.drapeau, 0};
  r.decalage_horaire = decalage_du_maitre(contexte);
  auto operation = traiter_requete(std::move(contexte), std::move(r));
  std::string reponse = co_await std::move(operation);
  co_return reponse;
}

boost::asio::awaitable<ReponseDePont> Pont::appeler_les_familles(ContexteDuMaitre contexte,
                                                                 const RequeteDePont& requete) const {
  for (const Inscription& inscription : chaine_) {
    if (!dans_la_famille(inscription.famille, requete.nom)) continue;
    auto operation = inscription.traitant(contexte, requete);
    ReponseDePont issue = co_await std::move(operation);

    if (inscription.famille == Famille::Claude && marque_claude(requete.nom)) {
      signaler_sujet(contexte.flux, "claude");
    }
    if (issue.est_suivant()) continue;

    if (auto* reponse = issue.comme_reponse()) {
      if (inscription.famille == Famille::Communautes && !est_reponse_d_erreur(reponse->texte) &&
          !est_lecture_communautes(requete.nom)) {
        reponse->sujets.emplace_back("communautes");
      }
      if (inscription.famille == Famille::Propositions && requete.nom == "veyla.accepter") {
        reponse->sujets.emplace_back("jour");
        reponse->sujets.emplace_back("espaces");
      }
    }
    co_return issue;
  }
  co_return ReponseDePont::suivant();
}

boost::asio::awaitable<std::string> Pont::traiter_requete(ContexteDuMaitre contexte, RequeteDePont requete) const {
  auto appel = appeler_les_familles(contexte, requete);
  ReponseDePont issue = co_await std::move(appel);

  std::string reponse = reponse_de_famille(contexte, requete.nom, std::move(issue));

  for (const CrochetApresRequete& crochet : crochets_) {
    auto operation = crochet(contexte, requete, std::move(reponse));
    reponse = co_await std::move(operation);
  }

  auto auteur_du_compte = auteur(contexte);
  co_return retenir_reponse(*contexte.etat, requete.nom, requete.arguments, std::move(reponse), auteur_du_compte);
}

std::optional<Identifiant16> Pont::auteur(ContexteDuMaitre& contexte) const {
  if (!auteur_du_compte_) return std::nullopt;
  return auteur_du_compte_(contexte);
}

boost::asio::awaitable<std::string> Pont::requete_immediate(const Maitre& maitre, std::string nom,
                                                            std::string arguments) {
  RequeteDePont requete{std::move(nom), arguments_de_requete(std::move(arguments)), maitre.drapeau_de_requete(), 0};
  auto travail = [pont = shared_from_this(), requete = std::move(requete)](
                     ContexteDuMaitre contexte) mutable -> boost::asio::awaitable<std::string> {
    auto [envoi, reception] = fil::UnCoup<std::string>::creer();
    requete.decalage_horaire = decalage_du_maitre(contexte);
    pont->mettre_en_file_immediate(contexte, std::move(requete), std::move(envoi));
    std::optional<std::string> reponse = co_await reception.recevoir();
    if (!reponse) erreur_fatale(texte_tache_du_maitre_perdue);
    co_return std::move(*reponse);
  };
  auto operation = sur_fil_maitre(maitre, std::move(travail));
  std::string reponse = co_await std::move(operation);
  co_return reponse;
}

void Pont::mettre_en_file_immediate(ContexteDuMaitre& contexte, RequeteDePont requete,
                                    fil::UnCoup<std::string>::Envoyeur reponse) {
  if (requete.nom == "messages.envoyer") montrer_message(*contexte.etat, requete.arguments);
  {
    std::lock_guard garde(file_mutex_);
    file_immediate_.push_back(RequeteEnFile{std::move(requete), std::move(reponse)});
  }
  // lancer_requetes_immediates: one worker at a time; a running worker
  // takes the new request.
  {
    auto etat = contexte.etat->emprunter();
    if (etat->requetes_immediates_en_cours) return;
    etat->requetes_immediates_en_cours = true;
  }
  lancer_sur_fil_maitre(requetes_immediates(shared_from_this(), contexte));
}

std::optional<Pont::RequeteEnFile> Pont::prendre_en_file() {
  std::lock_guard garde(file_mutex_);
  if (file_immediate_.empty()) return std::nullopt;
  RequeteEnFile suivante = std::move(file_immediate_.front());
  file_immediate_.pop_front();
  return suivante;
}

boost::asio::awaitable<void> Pont::requetes_immediates(std::shared_ptr<Pont> pont, ContexteDuMaitre contexte) {
  while (auto suivante = pont->prendre_en_file()) {
    const RequeteDePont& requete = suivante->requete;
    std::optional<std::string> reponse = reponse_retenue(*contexte.etat, requete.nom, requete.arguments);
    if (!reponse) {
      auto operation = pont->traiter_requete(contexte, requete);
      reponse = co_await std::move(operation);
    }
    if (requete.nom == "messages.envoyer") marquer_message_envoye(*contexte.etat, requete.arguments);
    suivante->reponse.envoyer(std::move(*reponse));
  }
  contexte.etat->emprunter()->requetes_immediates_en_cours = false;
}

}  // namespace orvath::coeur::pont
