#include "coeur/demarrage.hpp"

#include <unistd.h>

#include <mutex>
#include <set>
#include <vector>

#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "coeur/dossier_prive.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/fil/fil_nomme.hpp"
#include "coeur/maitre.hpp"
#include "coeur/nettoyage_du_demarrage.hpp"
#include "coeur/plateforme_du_bureau.hpp"
#include "coeur/service_de_version.hpp"
#include "donnees/magasin.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the long coroutine below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur {

namespace {

std::vector<std::string> composants(const std::filesystem::path& chemin) {
  std::vector<std::string> resultat;
  for (const auto& composant : chemin) {
    if (composant.empty() || composant == ".") continue;
    resultat.push_back(composant.native());
  }
  return resultat;
}

template <class F>
const F& piece(const F& f, const char* nom) {
  if (!f) erreur_fatale("pièce du démarrage manquante", nom);
  return f;
}

void ecrire_sur_la_sortie_d_erreur(const std::string& ligne) {
  std::string texte = ligne + "\n";
  std::string_view reste = texte;
  while (!reste.empty()) {
    const ssize_t n = ::write(STDERR_FILENO, reste.data(), reste.size());
    if (n <= 0) return;
    reste.remove_prefix(static_cast<std::size_t>(n));
  }
}

// The bridge's account opening, then the guarantee that the engine's slot
// is there, absent engine included.
using OuvertureDuCompte =
    std::function<boost::asio::awaitable<void>(ContexteDuMaitre, std::shared_ptr<const ClientRelais>)>;

boost::asio::awaitable<void> ouvrir_le_compte_puis_garantir(ContexteDuMaitre contexte, OuvertureDuCompte ouvrir,
                                                           std::shared_ptr<const ClientRelais> client) {
  // `ouvrir` lives in this frame for as long as the opening runs.
  ContexteDuMaitre copie = contexte;
  auto ouverture = ouvrir(std::move(copie), std::move(client));
  co_await std::move(ouverture);
  {
    auto etat = contexte.etat->emprunter();
    if (!etat->moteur) etat->moteur = std::make_shared<CaseDuMoteur>();
  }
  co_return;
}

}  // namespace

bool premier_demarrage_du_dossier(const std::filesystem::path& dossier) {
  static std::mutex verrou;
  static std::set<std::vector<std::string>> demarres;
  std::lock_guard garde(verrou);
  return demarres.insert(composants(dossier)).second;
}

void poster_le_demarrage(const Maitre& maitre) {
  sur_fil_maitre_bloquant(maitre, [](ContexteDuMaitre contexte) -> boost::asio::awaitable<void> {
    std::shared_ptr<const ClientRelais> client;
    OuvertureDuCompte ouvrir;
    {
      auto etat = contexte.etat->emprunter();
      etat->demarrage_en_cours = true;
      client = client_relais_du_maitre(*etat);
      if (!etat->branchements || !etat->branchements->ouvrir_le_compte) {
        erreur_fatale("service du maître non branché", "ouvrir_le_compte");
      }
      ouvrir = etat->branchements->ouvrir_le_compte;
    }
    return ouvrir_le_compte_puis_garantir(std::move(contexte), std::move(ouvrir), std::move(client));
  });
}

boost::asio::awaitable<std::expected<CoeurLance, std::string>> demarrer_le_coeur(PiecesDuDemarrage pieces) {
  if (!pieces.plateforme) erreur_fatale("pièce du démarrage manquante", "plateforme");
  // 1. The data folder.
  const std::filesystem::path dossier = pieces.plateforme->dossier_de_donnees();
  if (auto cree = creer_dossier_prive(dossier); !cree) {
    co_return std::unexpected("Le dossier de l'app : " + cree.error().message());
  }
  // 2-4.
  piece(pieces.brancher_dossier, "brancher_dossier")(dossier);
  SceauDuLancement sceau = piece(pieces.preparer_le_sceau, "preparer_le_sceau")(dossier, pieces.plateforme);

  // 5-7. First start of this folder in the process: cleanup, sealing pass.
  if (premier_demarrage_du_dossier(dossier)) {
    std::optional<std::filesystem::path> temporaire;
    if (!pieces.plateforme->garder_le_temporaire()) {
      temporaire = pieces.plateforme->dossier_temporaire().value_or(std::filesystem::path("/tmp"));
    }
    nettoyer_au_demarrage(dossier, temporaire, pieces.horloge_murale());
    if (sceau.passe) {
      auto fil = lancer_fil("orvath-scelle", pile_par_defaut, std::move(sceau.passe));
      if (fil) {
        fil->detacher();
      } else {
        ecrire_sur_la_sortie_d_erreur("le scellé du lancement ne démarre pas : " + fil.error().message());
      }
    }
  }

  // 8. The store.
  auto magasin = std::make_shared<donnees::Magasin>(sceau.sceau);
  donnees::enregistrer_magasin(magasin);

  // 9-10.
  std::shared_ptr<Horloge> horloge = piece(pieces.creer_horloge, "creer_horloge")();
  AbonneDuFil abonne = piece(pieces.creer_abonne, "creer_abonne")(horloge);
  ConfigRelais config = piece(pieces.creer_config_relais, "creer_config_relais")(pieces.relais);

  // 11. The core's threads.
  Maitre::Parametres parametres;
  parametres.dossier = dossier;
  parametres.plateforme = pieces.plateforme;
  parametres.horloge = horloge;
  parametres.config_relais = std::move(config);
  parametres.magasin = magasin;
  parametres.version = std::make_shared<VersionDuProgramme>();
  parametres.abonne = std::move(abonne);
  parametres.branchements = pieces.branchements;
  std::shared_ptr<Maitre> maitre = Maitre::lancer(std::move(parametres));

  // 12. The core start job.
  poster_le_demarrage(*maitre);

  // 13. Readiness: no limit on time or on the number of questions.
  auto executeur = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer minuterie(executeur);
  for (;;) {
    auto question = coeur_pret(*maitre);
    const bool pret = co_await std::move(question);
    if (pret) break;
    minuterie.expires_after(intervalle_de_preparation);
    co_await minuterie.async_wait(boost::asio::use_awaitable);
  }
  co_return CoeurLance{std::move(maitre), std::move(pieces.plateforme), std::move(magasin), std::move(horloge)};
}

}  // namespace orvath::coeur
