#include "bureau/composants/fichiers_en_cache.hpp"

// Boost 1.74 wants <utility> before its awaitable header.
#include <utility>

#include <filesystem>
#include <optional>
#include <system_error>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "bureau/journal.hpp"

namespace orvath::composants {

namespace {

struct Entree {
  enum class Genre : std::uint8_t { EnCours, Pret, Echec } genre = Genre::EnCours;
  std::string chemin{};
  bureau::HorlogeDuHote::Instant depuis{};
};

bool fichier_present(const std::string& chemin) {
  std::error_code erreur;
  const auto etat = std::filesystem::status(chemin, erreur);
  return !erreur && std::filesystem::exists(etat);
}

}  // namespace

struct FichiersEnCache::Interieur {
  std::shared_ptr<bureau::PontDesEcrans> pont;
  std::shared_ptr<bureau::SujetsChanges> sujets;
  std::shared_ptr<const bureau::HorlogeDuHote> horloge;

  std::mutex verrou;  // the entries and the worker's start
  std::unordered_map<std::string, Entree> entrees;

  boost::asio::io_context attentes{1};
  std::optional<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> garde;
  std::thread travailleur;

  void ranger(const std::string& cle, Entree entree) {
    {
      std::lock_guard g(verrou);
      entrees[cle] = std::move(entree);
    }
    sujets->marquer_sujet("images");
  }

  // Under the lock: the worker runs, or is started now.
  bool travailleur_pret() {
    if (travailleur.joinable()) return true;
    try {
      garde.emplace(attentes.get_executor());
      travailleur = std::thread([this] { attentes.run(); });
      return true;
    } catch (const std::system_error&) {
      garde.reset();
      return false;
    }
  }
};

FichiersEnCache::FichiersEnCache(std::shared_ptr<bureau::PontDesEcrans> pont,
                                 std::shared_ptr<bureau::SujetsChanges> sujets,
                                 std::shared_ptr<const bureau::HorlogeDuHote> horloge)
    : interieur_(std::make_shared<Interieur>()) {
  interieur_->pont = std::move(pont);
  interieur_->sujets = std::move(sujets);
  interieur_->horloge = std::move(horloge);
}

FichiersEnCache::~FichiersEnCache() {
  Interieur& i = *interieur_;
  {
    std::lock_guard g(i.verrou);
    i.garde.reset();
  }
  i.attentes.stop();
  if (i.travailleur.joinable()) i.travailleur.join();
}

EtatDeFichier etat_de_la_reponse(const std::optional<donnees::ValeurRequete>& reponse, std::string& raison) {
  raison = "pas de fichier";
  if (!reponse || !reponse->est_objet()) return FichierEnEchec{};
  if (const auto* chemin = reponse->trouver("chemin")) {
    if (const std::string* texte = chemin->comme_texte(); texte && !texte->empty()) return FichierPret{*texte};
  }
  if (const auto* erreur = reponse->trouver("erreur")) {
    if (const std::string* texte = erreur->comme_texte()) raison = *texte;
  }
  return FichierEnEchec{};
}

EtatDeFichier FichiersEnCache::fichier(std::string_view cle, std::string_view nom_requete,
                                       donnees::ValeurRequete arguments) {
  Interieur& i = *interieur_;
  const auto maintenant = i.horloge->maintenant();
  std::unique_lock g(i.verrou);
  auto trouvee = i.entrees.find(std::string(cle));
  if (trouvee != i.entrees.end()) {
    const Entree& e = trouvee->second;
    switch (e.genre) {
      case Entree::Genre::EnCours:
        return FichierEnChargement{};
      case Entree::Genre::Pret:
        if (fichier_present(e.chemin)) return FichierPret{e.chemin};
        break;
      case Entree::Genre::Echec:
        // A clock that reads earlier than the failure also waits.
        if (maintenant < e.depuis || maintenant - e.depuis < delai_avant_nouvel_essai) return FichierEnEchec{};
        break;
    }
  } else {
    trouvee = i.entrees.emplace(std::string(cle), Entree{}).first;
  }
  if (!i.travailleur_pret()) {
    trouvee->second = {Entree::Genre::Echec, {}, maintenant};
    auto& j = bureau::journal("orvath::ecrans::expressions");
    if (j.should_log(spdlog::level::info)) j.info("{} : le fil des fichiers n'a pas pu démarrer", nom_requete);
    return FichierEnEchec{};
  }
  trouvee->second = {Entree::Genre::EnCours, {}, maintenant};
  g.unlock();
  // The request starts here, on the caller's thread; only its answer is
  // awaited on the worker.
  auto recepteur = i.pont->demander_en_fond(nom_requete, std::move(arguments));
  boost::asio::co_spawn(
      i.attentes,
      [interieur = interieur_.get(), cle = std::string(cle), nom = std::string(nom_requete),
       recepteur = std::move(recepteur)]() mutable -> boost::asio::awaitable<void> {
        const std::optional<donnees::ValeurRequete> reponse = co_await recepteur.recevoir();
        std::string raison;
        const EtatDeFichier etat = etat_de_la_reponse(reponse, raison);
        if (const auto* pret = std::get_if<FichierPret>(&etat)) {
          interieur->ranger(cle, {Entree::Genre::Pret, pret->chemin, {}});
        } else {
          auto& j = bureau::journal("orvath::ecrans::expressions");
          if (j.should_log(spdlog::level::info)) j.info("{} : {}", nom, raison);
          interieur->ranger(cle, {Entree::Genre::Echec, {}, interieur->horloge->maintenant()});
        }
      },
      boost::asio::detached);
  return FichierEnChargement{};
}

}  // namespace orvath::composants
