#include "coeur/app/claude_code/pont_sessions.hpp"

#include <vector>

#include <fmt/format.h>

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/notifications_sessions.hpp"
#include "coeur/app/claude_code/reponses_sessions.hpp"
#include "coeur/app/claude_code/travail_a_part.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/json_general.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::ErreurJson;
using donnees::ObjetEnConstruction;
using donnees::StrategieDate;
using donnees::Valeur;

constexpr StrategieDate strategie_des_reponses = StrategieDate::MillisecondesDepuis1970;

ReponseDesSessions erreur(std::string texte) { return ReponseDesSessions(std::unexpect, std::move(texte)); }

ReponseDesSessions illisible(const ErreurJson& e) {
  return erreur(std::string(prefixe_donnees_illisibles) + e.message());
}

// The answer value as the bridge's request value.
ReponseDesSessions finir(std::expected<Valeur, ErreurJson> valeur) {
  if (!valeur) return erreur(valeur.error().affichage());
  auto r = donnees::json_general_depuis_valeur(std::move(*valeur));
  if (!r) return erreur(r.error().affichage());
  return std::move(*r);
}

std::expected<donnees::AccesObjet, ErreurJson> objet_des_arguments(std::string_view arguments) {
  auto valeur = donnees::lire_valeur_octets(arguments.empty() ? std::string_view("{}") : arguments);
  if (!valeur) return std::unexpected(valeur.error());
  return donnees::acces_objet(std::move(*valeur), strategie_des_reponses);
}

std::expected<std::string, ErreurJson> lire_ligne(std::string_view arguments) {
  auto acces = objet_des_arguments(arguments);
  if (!acces) return std::unexpected(acces.error());
  std::optional<std::string> ligne;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "ligne") {
      auto t = donnees::champ_texte(*acces);
      if (!t) return std::unexpected(t.error());
      ligne = std::move(*t);
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!ligne) return std::unexpected(donnees::erreur_champ_manquant("ligne"));
  return std::move(*ligne);
}

struct ArgumentsConversation {
  std::string fichier;
  std::uint64_t octets = octets_de_conversation_par_defaut;
};

std::expected<ArgumentsConversation, ErreurJson> lire_arguments_conversation(std::string_view arguments) {
  auto acces = objet_des_arguments(arguments);
  if (!acces) return std::unexpected(acces.error());
  std::optional<std::string> fichier;
  ArgumentsConversation r;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "fichier") {
      auto t = donnees::champ_texte(*acces);
      if (!t) return std::unexpected(t.error());
      fichier = std::move(*t);
    } else if (*cle == "octets") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (v->est_nul()) continue;
      auto n = donnees::entier_de_valeur(std::move(*v));
      if (!n) return std::unexpected(n.error());
      r.octets = *n;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!fichier) return std::unexpected(donnees::erreur_champ_manquant("fichier"));
  r.fichier = std::move(*fichier);
  return r;
}

std::expected<Valeur, ErreurJson> session_en_valeur(const SessionArchivee& s) {
  ObjetEnConstruction o(strategie_des_reponses, std::nullopt, 9);
  donnees::ecrire_champ_texte(o, "id", s.id);
  donnees::ecrire_champ_texte(o, "fichier", s.fichier);
  donnees::ecrire_champ_texte(o, "cwd", s.cwd);
  donnees::ecrire_champ_texte(o, "projet", s.projet);
  donnees::ecrire_champ_texte_optionnel(o, "copie", s.copie);
  donnees::ecrire_champ_texte_optionnel(o, "branche", s.branche);
  donnees::ecrire_champ_texte(o, "titre", s.titre);
  if (auto r = donnees::ecrire_champ_date(o, "date", s.date - donnees::secondes_de_1970_a_2001); !r) {
    return std::unexpected(r.error());
  }
  ecrire_taille(o, s.taille);
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<Valeur, ErreurJson> groupes_en_valeur(const std::vector<GroupeDeSessions>& groupes) {
  Valeur::Liste liste;
  liste.reserve(groupes.size());
  for (const GroupeDeSessions& g : groupes) {
    Valeur::Liste sessions;
    sessions.reserve(g.sessions.size());
    for (const SessionArchivee& s : g.sessions) {
      auto v = session_en_valeur(s);
      if (!v) return std::unexpected(v.error());
      sessions.push_back(std::move(*v));
    }
    ObjetEnConstruction o(strategie_des_reponses, std::nullopt, 3);
    donnees::ecrire_champ_texte(o, "chemin", g.projet);
    donnees::ecrire_champ_texte(o, "nom", dernier_composant(g.projet));
    donnees::ecrire_champ_valeur(o, "sessions", Valeur(std::move(sessions)));
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return Valeur(std::move(liste));
}

boost::asio::awaitable<ReponseDesSessions> recevoir(std::shared_ptr<ServiceDesSessions> service,
                                                    std::string arguments) {
  auto ligne = lire_ligne(arguments);
  if (!ligne) co_return illisible(ligne.error());
  auto operation = service->recevoir_requete_crochet(std::move(*ligne));
  const SuiteDeRequete suite = co_await std::move(operation);
  ObjetEnConstruction o(strategie_des_reponses);
  switch (suite.genre) {
    case SuiteDeRequete::Genre::Rien:
      break;
    case SuiteDeRequete::Genre::Ligne:
      donnees::ecrire_champ_texte(o, "reponse", suite.contenu);
      break;
    case SuiteDeRequete::Genre::Attendre:
      donnees::ecrire_champ_texte(o, "attendre", suite.contenu);
      break;
  }
  co_return finir(donnees::terminer_variante_structure(std::move(o)));
}

boost::asio::awaitable<ReponseDesSessions> conversation(std::shared_ptr<ServiceDesSessions> service,
                                                        std::string arguments) {
  auto lus = lire_arguments_conversation(arguments);
  if (!lus) co_return illisible(lus.error());
  if (!transcript_admissible(lus->fichier, service->dossier_personnel())) co_return erreur("Fichier refusé.");
  auto recepteur = lancer_lecture_conversation(lus->fichier, lus->octets);
  auto attente = recepteur.recevoir();
  std::optional<ConversationLue> lue = co_await std::move(attente);
  if (!lue) lue.emplace();

  std::vector<EntreeEnReponse> entrees;
  entrees.reserve(lue->entrees.size());
  for (const EntreeConversation& e : lue->entrees) entrees.push_back(entree_en_reponse(e));
  auto liste = ecrire_entrees(entrees);
  if (!liste) co_return finir(std::unexpected(liste.error()));
  ObjetEnConstruction o(strategie_des_reponses, std::nullopt, 2);
  donnees::ecrire_champ_valeur(o, "entrees", std::move(*liste));
  donnees::ecrire_champ_booleen(o, "tronquee", lue->tronquee);
  co_return finir(donnees::terminer_variante_structure(std::move(o)));
}

boost::asio::awaitable<ReponseDesSessions> archive(std::shared_ptr<ServiceDesSessions> service) {
  std::string dossier = fmt::format("{}/.claude/projects", service->dossier_personnel());
  auto recepteur = lancer_a_part("claude-archive", [dossier = std::move(dossier),
                                                    caches = service->caches_de_l_archive()]() mutable {
    return parcourir_archive(dossier, std::move(caches));
  });
  auto attente = recepteur.recevoir();
  std::optional<ArchiveDesSessions> lue = co_await std::move(attente);
  if (!lue) co_return erreur("la lecture des sessions s'est arrêtée");
  service->remplacer_caches_de_l_archive(std::move(lue->caches));
  co_return finir(groupes_en_valeur(lue->groupes));
}

boost::asio::awaitable<ReponseDesSessions> projets(std::shared_ptr<ServiceDesSessions> service,
                                                   std::string arguments) {
  ArgumentsProjets lus = lire_arguments_projets(arguments).value_or(ArgumentsProjets{});
  auto recepteur =
      lancer_a_part("claude-projets", [maison = service->dossier_personnel(), extra = lus.extra.value_or(std::vector<std::string>{}),
                                       limite = lus.limite.value_or(limite_de_projets_par_defaut),
                                       options = service->options_de_decouverte()] {
        return decouvrir_projets(maison, extra, limite, options);
      });
  auto attente = recepteur.recevoir();
  auto trouves = co_await std::move(attente);

  Valeur::Liste liste;
  if (trouves) {
    liste.reserve(trouves->size());
    for (auto& [chemin, etat] : *trouves) {
      auto v = projet_en_valeur(completer_projet(std::move(chemin), etat));
      if (!v) co_return finir(std::unexpected(v.error()));
      liste.push_back(std::move(*v));
    }
  }
  co_return finir(Valeur(std::move(liste)));
}

}  // namespace

bool est_requete_des_sessions(std::string_view nom) noexcept {
  return nom == "claude.recevoir" || nom == "claude.conversation" || nom == "claude.archive" ||
         nom == "claude.projets";
}

std::optional<boost::asio::awaitable<ReponseDesSessions>> filtre_pont_claude_sessions(
    std::shared_ptr<ServiceDesSessions> service, std::string_view nom, std::string_view arguments) {
  if (nom == "claude.recevoir") return recevoir(std::move(service), std::string(arguments));
  if (nom == "claude.conversation") return conversation(std::move(service), std::string(arguments));
  if (nom == "claude.archive") return archive(std::move(service));
  if (nom == "claude.projets") return projets(std::move(service), std::string(arguments));
  return std::nullopt;
}

}  // namespace orvath::coeur::claude_code
