#include "bureau/coeur/recepteur_du_maitre.hpp"

#include "coeur/fil/canal_bloquant.hpp"
#include "coeur/fil/taches_locales.hpp"
#include "coeur/maitre.hpp"

namespace orvath::bureau {

using coeur::claude_code::SuiteDeRequete;

IssueCrochet issue_de_la_suite(SuiteDeRequete suite) {
  switch (suite.genre) {
    case SuiteDeRequete::Genre::Ligne:
      return IssueCrochet::repondre(std::move(suite.contenu));
    case SuiteDeRequete::Genre::Attendre:
      return IssueCrochet::attendre(std::move(suite.contenu));
    case SuiteDeRequete::Genre::Rien:
      break;
  }
  return IssueCrochet::silence();
}

RecepteurCrochet recepteur_sur_fil_maitre(std::shared_ptr<const coeur::Maitre> maitre, AccueilDuCrochet accueil,
                                          std::chrono::milliseconds limite, std::shared_ptr<ArretDuCoeur> arret) {
  auto partage = std::make_shared<const AccueilDuCrochet>(std::move(accueil));
  return [maitre = std::move(maitre), partage, limite,
          arret = std::move(arret)](std::string ligne) -> std::expected<IssueCrochet, std::string> {
    using Canal = coeur::fil::CanalBloquant<SuiteDeRequete>;
    auto [envoi, reception] = Canal::creer();
    const auto poster = [&] {
      maitre->poster([partage, ligne = std::move(ligne), envoi = std::move(envoi)](coeur::ContexteDuMaitre contexte) mutable {
        coeur::lancer_sur_fil_maitre(
            [](std::shared_ptr<const AccueilDuCrochet> accueil, coeur::ContexteDuMaitre c, std::string l,
               Canal::Envoyeur e) -> boost::asio::awaitable<void> {
              (void)e.envoyer(co_await (*accueil)(std::move(c), std::move(l)));
            }(partage, std::move(contexte), std::move(ligne), std::move(envoi)));
      });
    };
    if (!arret) {
      poster();
    } else if (!arret->si_en_marche(poster)) {
      return std::unexpected(std::string(texte_coeur_arrete));
    }
    auto [suite, fermee] = reception.recevoir_jusqu_a(std::chrono::steady_clock::now() + limite);
    if (suite) return issue_de_la_suite(std::move(*suite));
    if (fermee) return std::unexpected(std::string(coeur::texte_tache_du_maitre_perdue));
    return std::unexpected(std::string(texte_maitre_muet));
  };
}

}  // namespace orvath::bureau
