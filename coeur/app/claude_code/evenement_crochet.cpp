#include "coeur/app/claude_code/evenement_crochet.hpp"

#include <limits>
#include <span>

#include "coeur/app/claude_code/texte_de_demande.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::claude_code {

namespace {

const donnees::Valeur* membre(const donnees::Valeur& objet, std::string_view cle) {
  for (const auto& entree : objet.entrees()) {
    if (entree.cle.vue() == cle) return &entree.valeur;
  }
  return nullptr;
}

std::optional<std::string> texte(const donnees::Valeur& objet, std::string_view cle) {
  const donnees::Valeur* v = membre(objet, cle);
  if (v == nullptr || !v->est_texte()) return std::nullopt;
  return std::string(v->texte());
}

std::optional<std::int32_t> pid_de(const donnees::Valeur& valeur) {
  if (!valeur.est_nombre()) return std::nullopt;
  auto entier = donnees::lire_entier(valeur);
  if (!entier) return std::nullopt;
  if (*entier < std::numeric_limits<std::int32_t>::min() || *entier > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*entier);
}

struct NomDEvenement {
  std::string_view nom;
  GenreDEvenement genre;
};

constexpr NomDEvenement noms_d_evenements[] = {
    {"SessionStart", GenreDEvenement::SessionStart},
    {"UserPromptSubmit", GenreDEvenement::UserPromptSubmit},
    {"PreToolUse", GenreDEvenement::PreToolUse},
    {"PostToolUse", GenreDEvenement::PostToolUse},
    {"PostToolUseFailure", GenreDEvenement::PostToolUse},
    {"Stop", GenreDEvenement::Stop},
    {"Notification", GenreDEvenement::Notification},
    {"PermissionRequest", GenreDEvenement::PermissionRequest},
    {"SessionEnd", GenreDEvenement::SessionEnd},
};

}  // namespace

std::optional<Hote> lire_hote(const donnees::Valeur& valeur) {
  if (valeur.est_objet()) {
    const donnees::Valeur* pid = membre(valeur, "pid");
    auto bundle = texte(valeur, "bundleID");
    auto nom = texte(valeur, "name");
    if (pid == nullptr || !bundle || !nom) return std::nullopt;
    auto n = pid_de(*pid);
    if (!n) return std::nullopt;
    return Hote{*n, std::move(*bundle), std::move(*nom)};
  }
  if (valeur.est_liste()) {
    const auto elements = valeur.liste();
    if (elements.size() != 3 || !elements[1].est_texte() || !elements[2].est_texte()) return std::nullopt;
    auto n = pid_de(elements[0]);
    if (!n) return std::nullopt;
    return Hote{*n, std::string(elements[1].texte()), std::string(elements[2].texte())};
  }
  return std::nullopt;
}

std::optional<RequeteCrochet> lire_requete_crochet(std::string_view ligne) {
  auto valeur = donnees::lire_valeur_octets(ligne);
  if (!valeur || !valeur->est_objet()) return std::nullopt;
  const donnees::Valeur* evenement = membre(*valeur, "event");
  if (evenement == nullptr || !evenement->est_objet()) return std::nullopt;
  RequeteCrochet requete;
  if (const donnees::Valeur* hote = membre(*valeur, "host")) requete.hote = lire_hote(*hote);
  requete.evenement = donnees::Valeur(*evenement);
  return requete;
}

std::optional<EvenementCrochet> lire_evenement_crochet(const donnees::Valeur& evenement) {
  if (!evenement.est_objet()) return std::nullopt;
  auto session = texte(evenement, "session_id");
  auto nom = texte(evenement, "hook_event_name");
  if (!session || session->empty() || !nom) return std::nullopt;
  const NomDEvenement* connu = nullptr;
  for (const auto& n : noms_d_evenements) {
    if (n.nom == *nom) connu = &n;
  }
  if (connu == nullptr) return std::nullopt;

  EvenementCrochet e;
  e.session_id = std::move(*session);
  e.cwd = texte(evenement, "cwd").value_or("");
  e.genre = connu->genre;
  switch (e.genre) {
    case GenreDEvenement::Stop:
      e.transcript_path = texte(evenement, "transcript_path");
      e.last_assistant_message = texte(evenement, "last_assistant_message");
      break;
    case GenreDEvenement::PreToolUse:
    case GenreDEvenement::PermissionRequest: {
      e.tool_use_id = texte(evenement, "tool_use_id");
      e.outil = texte(evenement, "tool_name").value_or("outil");
      const donnees::Valeur* entree = membre(evenement, "tool_input");
      const donnees::Valeur vide = donnees::Valeur::nouvel_objet();
      const donnees::Valeur& objet = (entree != nullptr && entree->est_objet()) ? *entree : vide;
      const std::string nom_d_outil = texte(evenement, "tool_name").value_or("");
      const std::string texte_entier = texte_de_demande(nom_d_outil, objet);
      e.resume = resume_du_texte(texte_entier);
      e.detail = detail_du_texte(texte_entier);
      break;
    }
    case GenreDEvenement::PostToolUse:
      e.tool_use_id = texte(evenement, "tool_use_id");
      e.echec = (*nom == "PostToolUseFailure");
      break;
    case GenreDEvenement::Notification:
      e.notification_type = texte(evenement, "notification_type").value_or("");
      break;
    default:
      break;
  }
  return e;
}

std::optional<donnees::Valeur> suggestions_de_l_evenement(const donnees::Valeur& evenement) {
  if (!evenement.est_objet()) return std::nullopt;
  const donnees::Valeur* s = membre(evenement, "permission_suggestions");
  if (s == nullptr || !s->est_liste() || s->liste().empty()) return std::nullopt;
  return donnees::Valeur(*s);
}

std::string activite_d_outil(const EvenementCrochet& evenement) {
  if (evenement.resume.empty()) return evenement.outil;
  return evenement.outil + " : " + evenement.resume;
}

std::string ligne_de_decision(bool refuse, const std::optional<donnees::Valeur>& suggestions) {
  if (refuse) return "{\"behavior\":\"deny\"}\n";
  if (!suggestions) return "{\"behavior\":\"allow\"}\n";
  std::string ligne = "{\"behavior\":\"allow\",\"updatedPermissions\":";
  donnees::OptionsEcriture options;
  options.barres_non_echappees = true;
  // The suggestions were read from text, so they hold no number that cannot
  // be written; a failure would leave a truncated line, so fall back to a
  // plain allow instead.
  if (!donnees::ecrire_valeur(ligne, *suggestions, options)) return "{\"behavior\":\"allow\"}\n";
  ligne += "}\n";
  return ligne;
}

}  // namespace orvath::coeur::claude_code
