#include "coeur/app/claude_code/reponses_sessions.hpp"

#include "coeur/app/claude_code/travail_a_part.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::claude_code {

namespace {

using donnees::ErreurJson;
using donnees::Valeur;

std::expected<ArgumentsProjets, ErreurJson> lire(std::string_view arguments) {
  auto valeur = donnees::lire_valeur_octets(arguments.empty() ? std::string_view("{}") : arguments);
  if (!valeur) return std::unexpected(valeur.error());
  auto acces = donnees::acces_objet(std::move(*valeur), donnees::StrategieDate::MillisecondesDepuis1970);
  if (!acces) return std::unexpected(acces.error());
  ArgumentsProjets r;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "extra") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (v->est_nul()) continue;
      auto textes = donnees::textes_de_valeur(std::move(*v));
      if (!textes) return std::unexpected(textes.error());
      r.extra = std::move(*textes);
    } else if (*cle == "limite") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(v.error());
      if (v->est_nul()) continue;
      auto n = donnees::entier_de_valeur(std::move(*v));
      if (!n) return std::unexpected(n.error());
      r.limite = *n;
    } else {
      acces->ignorer_en_attente();
    }
  }
  return r;
}

}  // namespace

std::expected<ArgumentsProjets, std::string> lire_arguments_projets(std::string_view arguments) {
  auto r = lire(arguments);
  if (!r) return std::unexpected(std::string(prefixe_donnees_illisibles) + r.error().message());
  return std::move(*r);
}

fil::UnCoup<ConversationLue>::Recepteur lancer_lecture_conversation(std::string chemin, std::uint64_t limite) {
  return lancer_a_part("claude-conversation",
                       [chemin = std::move(chemin), limite] { return lire_conversation(chemin, limite); });
}

EntreeEnReponse entree_en_reponse(const EntreeConversation& entree) {
  const auto date_systeme = [](const std::optional<double>& d) -> std::optional<double> {
    if (!d) return std::nullopt;
    return *d - donnees::secondes_de_1970_a_2001;
  };
  struct Visiteur {
    decltype(date_systeme)& date;
    EntreeEnReponse operator()(const EntreeUtilisateur& e) const {
      return {"utilisateur", e.id, e.texte, date(e.date), std::nullopt, std::nullopt, std::nullopt};
    }
    EntreeEnReponse operator()(const EntreeClaude& e) const {
      return {"claude", e.id, e.texte, date(e.date), std::nullopt, std::nullopt, std::nullopt};
    }
    EntreeEnReponse operator()(const EntreeOutil& e) const {
      return {"outil", e.id, std::nullopt, std::nullopt, e.nom, e.detail, std::nullopt};
    }
    EntreeEnReponse operator()(const EntreeResultat& e) const {
      return {"resultat", e.id, e.texte, std::nullopt, std::nullopt, std::nullopt, e.erreur};
    }
  };
  return std::visit(Visiteur{date_systeme}, entree);
}

std::expected<donnees::Valeur, donnees::ErreurJson> ecrire_entrees(std::span<const EntreeEnReponse> entrees) {
  Valeur::Liste liste;
  liste.reserve(entrees.size());
  for (const EntreeEnReponse& e : entrees) {
    donnees::ObjetEnConstruction o(donnees::StrategieDate::MillisecondesDepuis1970, std::nullopt, 7);
    donnees::ecrire_champ_texte(o, "genre", e.genre);
    donnees::ecrire_champ_texte(o, "id", e.id);
    donnees::ecrire_champ_texte_optionnel(o, "texte", e.texte);
    if (auto r = donnees::ecrire_champ_date_optionnelle(o, "date", e.date); !r) return std::unexpected(r.error());
    donnees::ecrire_champ_texte_optionnel(o, "nom", e.nom);
    donnees::ecrire_champ_texte_optionnel(o, "detail", e.detail);
    donnees::ecrire_champ_booleen_optionnel(o, "erreur", e.erreur);
    liste.push_back(donnees::terminer_variante_structure(std::move(o)));
  }
  return Valeur(std::move(liste));
}

void ecrire_taille(donnees::ObjetEnConstruction& objet, std::uint64_t taille) {
  donnees::ecrire_champ_valeur(objet, "taille", Valeur::non_signe(taille));
}

}  // namespace orvath::coeur::claude_code
