#include "coeur/etat_du_maitre.hpp"

#include <mutex>

#include "coeur/environnement_du_maitre.hpp"
#include "coeur/fil/erreur_fatale.hpp"
#include "coeur/horloge.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur {

namespace {

const BranchementsDuMaitre& branchements_de(const EtatDuMaitre& etat) {
  if (!etat.branchements) erreur_fatale("les services du maître ne sont pas branchés");
  return *etat.branchements;
}

const BranchementsDuMaitre& branchements_de_pointeur(const std::shared_ptr<const BranchementsDuMaitre>& b) {
  if (!b) erreur_fatale("les services du maître ne sont pas branchés");
  return *b;
}

template <class F>
const F& branchement(const F& f, const char* nom) {
  if (!f) erreur_fatale("service du maître non branché", nom);
  return f;
}

}  // namespace

EtatDuMaitre EtatDuMaitre::depuis(EnvironnementDuMaitre& environnement) {
  EtatDuMaitre etat;
  etat.dossier = environnement.dossier;
  etat.canal_par_defaut = environnement.canal_par_defaut;
  etat.plateforme = environnement.plateforme;
  etat.horloge = environnement.horloge;
  etat.magasin = environnement.magasin;
  etat.version = environnement.version;
  etat.delais_memoire = environnement.delais_memoire;
  etat.config_relais = std::move(environnement.config_relais);
  etat.sur_ordinateur = environnement.sur_ordinateur;
  etat.branchements = environnement.branchements;
  return etat;
}

CelluleDuMaitre::CelluleDuMaitre(EtatDuMaitre etat)
    : etat_(std::move(etat)), proprietaire_(identite_du_fil_courant()) {}

CelluleDuMaitre::Emprunt CelluleDuMaitre::emprunter() {
  if (!(identite_du_fil_courant() == proprietaire_)) {
    erreur_fatale("l'état du maître utilisé hors de son fil");
  }
  if (emprunte_) erreur_fatale("l'état du maître est déjà emprunté");
  emprunte_ = true;
  return Emprunt(this);
}

std::shared_ptr<AppPartagee> app_du_maitre(CelluleDuMaitre& cellule) {
  auto etat = cellule.emprunter();
  return obtenir_app(*etat);
}

std::shared_ptr<CaseDuMoteur> moteur_du_maitre(CelluleDuMaitre& cellule) {
  return cellule.emprunter()->moteur;
}

std::shared_ptr<EtatDeMigration> migration_du_maitre(CelluleDuMaitre& cellule) {
  return cellule.emprunter()->migration;
}

std::shared_ptr<EtatDesCommunautes> communautes_du_maitre(CelluleDuMaitre& cellule) {
  return cellule.emprunter()->communautes;
}

bool direct_ouvert(CelluleDuMaitre& cellule) {
  std::shared_ptr<Minuteries> minuteries;
  std::shared_ptr<const BranchementsDuMaitre> branchements;
  {
    auto etat = cellule.emprunter();
    minuteries = etat->minuteries;
    branchements = etat->branchements;
  }
  if (!minuteries) return false;
  const auto& pret = branchement(branchements_de_pointeur(branchements).direct_pret, "direct_pret");
  return pret(*minuteries);
}

void retenir_enregistrement_notifications(CelluleDuMaitre& cellule, std::pair<std::string, std::string> paire) {
  auto etat = cellule.emprunter();
  etat->enregistrement_notifications = std::move(paire);
}

std::string canal_de_notification(std::optional<std::string> canal, CelluleDuMaitre& cellule) {
  if (canal) return std::move(*canal);
  return cellule.emprunter()->canal_par_defaut;
}

std::expected<void, std::string> noter_jeton_de_notification(CelluleDuMaitre& cellule,
                                                             const donnees::ValeurRequete& arguments) {
  constexpr std::string_view illisible = "Les données reçues ne se lisent pas : ";
  const donnees::ValeurRequete* jeton = arguments.trouver("jeton");
  if (jeton == nullptr || !jeton->est_texte()) return std::unexpected(std::string(illisible) + "jeton");
  std::optional<std::string> canal;
  if (const donnees::ValeurRequete* valeur = arguments.trouver("canal"); valeur != nullptr && !valeur->est_nul()) {
    if (!valeur->est_texte()) return std::unexpected(std::string(illisible) + "canal");
    canal = valeur->texte();
  }
  std::string choisi = canal_de_notification(std::move(canal), cellule);
  retenir_enregistrement_notifications(cellule, {std::move(choisi), jeton->texte()});
  return {};
}

std::shared_ptr<const ClientRelais> client_relais_du_maitre(EtatDuMaitre& etat) {
  if (etat.client_relais) return etat.client_relais;
  ConfigRelais constructeur = std::exchange(etat.config_relais, nullptr);
  if (!constructeur) erreur_fatale("la configuration du relais a déjà servi");
  std::shared_ptr<const ClientRelais> client = constructeur();
  constructeur = nullptr;
  if (etat.app) {
    std::lock_guard garde(etat.app->verrou);
    etat.app->contexte.client_relais = client;
  }
  etat.client_relais = client;
  return client;
}

std::shared_ptr<AppPartagee> obtenir_app(EtatDuMaitre& etat) {
  const std::int64_t decalage = etat.horloge ? etat.horloge->decalage_horaire() : 0;
  if (etat.app) return etat.app;
  auto client = client_relais_du_maitre(etat);
  const auto& construire = branchement(branchements_de(etat).construire_app, "construire_app");
  std::shared_ptr<AppPartagee> app = construire(EntreesDeLApp{etat.plateforme, etat.dossier, etat.magasin, decalage});
  if (!app) erreur_fatale("le contexte de l'app n'a pas été construit");
  {
    std::lock_guard garde(app->verrou);
    app->contexte.client_relais = std::move(client);
  }
  etat.app = app;
  return app;
}

namespace {

struct Rien {};

template <class T>
std::shared_ptr<T> sans_echec(std::expected<std::shared_ptr<T>, Rien> resultat) {
  return std::move(*resultat);
}

}  // namespace

std::shared_ptr<PartageDePosition> partage_de_position(CelluleDuMaitre& cellule, AppPartagee& app) {
  using Construire = std::function<std::expected<std::shared_ptr<PartageDePosition>, Rien>(
      std::shared_ptr<const BranchementsDuMaitre>)>;
  return sans_echec(service_a_l_usage<PartageDePosition, std::shared_ptr<const BranchementsDuMaitre>, Rien>(
      cellule, &EtatDuMaitre::position,
      [](EtatDuMaitre& etat) { return etat.branchements; },
      Construire([&app](std::shared_ptr<const BranchementsDuMaitre> b) {
        if (!b) erreur_fatale("les services du maître ne sont pas branchés");
        return std::expected<std::shared_ptr<PartageDePosition>, Rien>(
            branchement(b->construire_position, "construire_position")(app));
      })));
}

std::shared_ptr<EtatModeration> objet_partage_du_maitre(CelluleDuMaitre& cellule, AppPartagee& app) {
  using Construire = std::function<std::expected<std::shared_ptr<EtatModeration>, Rien>(
      std::shared_ptr<const BranchementsDuMaitre>)>;
  return sans_echec(service_a_l_usage<EtatModeration, std::shared_ptr<const BranchementsDuMaitre>, Rien>(
      cellule, &EtatDuMaitre::moderation,
      [](EtatDuMaitre& etat) { return etat.branchements; },
      Construire([&app](std::shared_ptr<const BranchementsDuMaitre> b) {
        if (!b) erreur_fatale("les services du maître ne sont pas branchés");
        return std::expected<std::shared_ptr<EtatModeration>, Rien>(
            branchement(b->construire_moderation, "construire_moderation")(app));
      })));
}

std::shared_ptr<EtatClaude> etat_claude_du_maitre(const ContexteDuMaitre& contexte) {
  struct Valeurs {
    EntreesDeClaude entrees;
    std::shared_ptr<const BranchementsDuMaitre> branchements;
  };
  using Construire = std::function<std::expected<std::shared_ptr<EtatClaude>, Rien>(Valeurs)>;
  return sans_echec(service_a_l_usage<EtatClaude, Valeurs, Rien>(
      *contexte.etat, &EtatDuMaitre::claude,
      [](EtatDuMaitre& etat) {
        auto app = obtenir_app(etat);
        return Valeurs{EntreesDeClaude{etat.dossier, etat.magasin, etat.plateforme, std::move(app)},
                       etat.branchements};
      },
      Construire([&contexte](Valeurs v) {
        if (!v.branchements) erreur_fatale("les services du maître ne sont pas branchés");
        return std::expected<std::shared_ptr<EtatClaude>, Rien>(
            branchement(v.branchements->construire_claude, "construire_claude")(v.entrees, contexte));
      })));
}

std::expected<std::shared_ptr<EtatMail>, std::string> service_mail_du_maitre(const ContexteDuMaitre& contexte) {
  struct Valeurs {
    std::filesystem::path dossier;
    std::shared_ptr<PlateformeDuBureau> plateforme;
    std::shared_ptr<const BranchementsDuMaitre> branchements;
  };
  using Construire = std::function<std::expected<std::shared_ptr<EtatMail>, std::string>(Valeurs)>;
  return service_a_l_usage<EtatMail, Valeurs, std::string>(
      *contexte.etat, &EtatDuMaitre::mail,
      [](EtatDuMaitre& etat) { return Valeurs{etat.dossier, etat.plateforme, etat.branchements}; },
      Construire([&contexte](Valeurs v) {
        if (!v.branchements) erreur_fatale("les services du maître ne sont pas branchés");
        return branchement(v.branchements->construire_mail, "construire_mail")(v.dossier, v.plateforme, contexte);
      }));
}

}  // namespace orvath::coeur
