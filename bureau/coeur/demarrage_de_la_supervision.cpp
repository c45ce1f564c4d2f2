#include "bureau/coeur/demarrage_de_la_supervision.hpp"

#include <cstdlib>
#include <system_error>

#include "bureau/journal.hpp"
#include "coeur/maitre.hpp"
#include "donnees/requete/valeur_requete.hpp"
#include "donnees/utf8.hpp"

namespace orvath::bureau {

namespace {

std::optional<std::string> variable_utf8(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (valeur == nullptr || !donnees::est_utf8_valide(valeur)) return std::nullopt;
  return std::string(valeur);
}

}  // namespace

std::optional<std::filesystem::path> chemin_du_programme_crochet(const std::filesystem::path& executable) {
  std::error_code erreur;
  const std::filesystem::path chemin = std::filesystem::read_symlink(executable, erreur);
  if (erreur || !chemin.has_parent_path()) return std::nullopt;
  return chemin.parent_path() / "orvath-hook";
}

EnvironnementDeLAgent environnement_de_l_agent() { return {variable_utf8("HOME"), variable_utf8("USERPROFILE")}; }

std::string dossier_personnel_de_l_agent(const std::optional<std::string>& donnees,
                                         const EnvironnementDeLAgent& environnement) {
  if (donnees) return *donnees + "/personnel";
  if (environnement.home) return *environnement.home;
  if (environnement.userprofile) return *environnement.userprofile;
  return {};
}

std::string arguments_de_claude(std::string_view personnel, std::string_view crochet) {
  donnees::ValeurRequete arguments;
  arguments.inserer("personnel", donnees::utf8_avec_remplacement(personnel));
  arguments.inserer("crochet", donnees::utf8_avec_remplacement(crochet));
  return donnees::ecrire_json_compact(arguments);
}

boost::asio::awaitable<void> demarrer_claude(std::shared_ptr<const coeur::Maitre> maitre, std::string arguments) {
  (void)co_await coeur::requete_nommee(*maitre, "claude.demarrer", std::move(arguments));
}

IssueDuServeurCrochet demarrer_le_serveur_crochet(EmplacementDuCrochet& emplacement,
                                                  const std::filesystem::path& chemin,
                                                  std::shared_ptr<coeur::Maitre> maitre,
                                                  std::weak_ptr<const void> hote,
                                                  SupervisionDuCrochet supervision, RythmeDeLivraison rythme,
                                                  std::shared_ptr<ArretDuCoeur> arret) {
  if (emplacement.occupe()) return IssueDuServeurCrochet::deja_la;
  auto serveur = lancer_serveur_crochet(
      chemin, recepteur_sur_fil_maitre(maitre, std::move(supervision.accueil), std::chrono::seconds(70), std::move(arret)));
  if (!serveur) {
    journal().warn("le socket de Claude Code : {}", serveur.error());
    return IssueDuServeurCrochet::echec;
  }
  // Filled in the meantime: the new server is stopped, the first one stays.
  if (!emplacement.installer(std::move(*serveur))) return IssueDuServeurCrochet::deja_la;
  coeur::sur_fil_maitre_bloquant(
      *maitre, [hote = std::move(hote), decisions = std::move(supervision.decisions), &emplacement,
                rythme](coeur::ContexteDuMaitre contexte) {
        return livrer_decisions_en_boucle(
            hote, decisions, std::move(contexte),
            [&emplacement](std::string_view cle, std::string texte) {
              emplacement.remettre_decision(cle, std::move(texte));
            },
            rythme);
      });
  return IssueDuServeurCrochet::demarre;
}

}  // namespace orvath::bureau
