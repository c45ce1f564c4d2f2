#include "bureau/coeur/pont_des_ecrans.hpp"

#include <fmt/format.h>

#include <vector>

#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/routage_des_requetes.hpp"
#include "bureau/journal.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

// The refresh of one cached entry: after the spacing wait, the routed
// request; a different answer marks the caller's subjects, in order, once
// the cache is unlocked.
boost::asio::awaitable<void> rafraichir(std::shared_ptr<const ContexteDuCoeur> contexte, std::string cle,
                                        std::string nom, ValeurRequete arguments, std::vector<std::string> sujets,
                                        CacheDesRequetes::Duree attente) {
  auto sommeil = contexte->horloge->dormir(attente);
  co_await std::move(sommeil);
  auto demande = demande_routee(contexte, std::move(nom), std::move(arguments));
  ValeurRequete reponse = co_await std::move(demande);
  const bool differente = contexte->cache->terminer(cle, std::move(reponse), contexte->horloge->maintenant());
  if (differente) {
    for (const std::string& s : sujets) contexte->sujets->marquer_sujet(s);
  }
}

// Runs the request, makes the family stale, then logs an error answer (a
// caller who sees the line finds the family stale); gives the answer.
boost::asio::awaitable<ValeurRequete> demander_et_noter(std::shared_ptr<const ContexteDuCoeur> contexte,
                                                       std::string nom, ValeurRequete arguments, bool avertir) {
  auto demande = demande_au_coeur(contexte, nom, std::move(arguments));
  ValeurRequete reponse = co_await std::move(demande);
  contexte->cache->invalider_la_famille(nom);
  if (auto ligne = ligne_d_erreur(nom, reponse)) {
    contexte->journaliser(*ligne);
    if (avertir) {
      auto& j = journal("orvath::coeur::ecrans");
      if (j.should_log(spdlog::level::warn)) j.warn("{}", *ligne);
    }
  }
  co_return reponse;
}

boost::asio::awaitable<void> tache_d_envoi(std::shared_ptr<const ContexteDuCoeur> contexte, std::string nom,
                                           ValeurRequete arguments) {
  auto demande = demander_et_noter(std::move(contexte), std::move(nom), std::move(arguments), true);
  ValeurRequete reponse = co_await std::move(demande);
  (void)reponse;
}

boost::asio::awaitable<void> tache_en_fond(std::shared_ptr<const ContexteDuCoeur> contexte, std::string nom,
                                           ValeurRequete arguments,
                                           coeur::fil::UnCoup<ValeurRequete>::Envoyeur envoi) {
  auto demande = demander_et_noter(std::move(contexte), std::move(nom), std::move(arguments), false);
  ValeurRequete reponse = co_await std::move(demande);
  envoi.envoyer(std::move(reponse));  // a screen that left drops it
}

class PontDuCoeur final : public PontDesEcrans {
 public:
  explicit PontDuCoeur(std::shared_ptr<const ContexteDuCoeur> contexte) : contexte_(std::move(contexte)) {}

  using PontDesEcrans::demander;

  ValeurRequete demander(std::string_view nom, ValeurRequete arguments,
                         std::span<const std::string_view> sujets) override {
    return demander_en_cache(contexte_, nom, arguments, sujets);
  }
  void envoyer(std::string_view nom, ValeurRequete arguments) override {
    envoyer_au_coeur(contexte_, nom, std::move(arguments));
  }
  RecepteurDeReponse demander_en_fond(std::string_view nom, ValeurRequete arguments) override {
    return bureau::demander_en_fond(contexte_, nom, std::move(arguments));
  }
  std::optional<std::string> texte_d_identifiant(Poignee poignee) override {
    return contexte_->identifiants->texte_d_identifiant(poignee);
  }
  std::optional<Poignee> identifiant_de_texte(std::string_view texte) override {
    return contexte_->identifiants->identifiant_de_texte(texte);
  }

 private:
  std::shared_ptr<const ContexteDuCoeur> contexte_;
};

}  // namespace

std::optional<std::string> ligne_d_erreur(std::string_view nom, const ValeurRequete& reponse) {
  const ValeurRequete* erreur = reponse.trouver("erreur");
  if (erreur == nullptr || !erreur->est_texte()) return std::nullopt;
  if (famille_de_requete(nom) == "compte") return fmt::format("{} : échec (texte non journalisé)", nom);
  return fmt::format("{} : {}", nom, erreur->texte());
}

ValeurRequete demander_en_cache(const std::shared_ptr<const ContexteDuCoeur>& contexte, std::string_view nom,
                                const ValeurRequete& arguments, std::span<const std::string_view> sujets) {
  std::string cle = CacheDesRequetes::cle_de(nom, arguments);
  CacheDesRequetes::Consultation c = contexte->cache->consulter(cle, sujets, contexte->horloge->maintenant());
  if (c.rafraichir_apres) {
    lancer_dans_l_environnement(rafraichir(contexte, std::move(cle), std::string(nom), arguments,
                                           std::vector<std::string>(sujets.begin(), sujets.end()),
                                           *c.rafraichir_apres));
  }
  return std::move(c.valeur);
}

void envoyer_au_coeur(const std::shared_ptr<const ContexteDuCoeur>& contexte, std::string_view nom,
                      ValeurRequete arguments) {
  lancer_dans_l_environnement(tache_d_envoi(contexte, std::string(nom), std::move(arguments)));
}

RecepteurDeReponse demander_en_fond(const std::shared_ptr<const ContexteDuCoeur>& contexte, std::string_view nom,
                                    ValeurRequete arguments) {
  auto [envoi, reception] = coeur::fil::UnCoup<ValeurRequete>::creer();
  lancer_dans_l_environnement(tache_en_fond(contexte, std::string(nom), std::move(arguments), std::move(envoi)));
  return std::move(reception);
}

std::shared_ptr<PontDesEcrans> pont_du_coeur(std::shared_ptr<const ContexteDuCoeur> contexte) {
  return std::make_shared<PontDuCoeur>(std::move(contexte));
}

}  // namespace orvath::bureau
