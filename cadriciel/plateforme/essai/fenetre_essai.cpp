#include "cadriciel/plateforme/essai/fenetre_essai.hpp"

#include <algorithm>

#include "cadriciel/plateforme/essai/plateforme_essai.hpp"

namespace orvath::cadriciel::plateforme::essai {

FenetreEssai::FenetreEssai(PlateformeEssai& plateforme, const OptionsDeFenetre& options, Boucle& boucle)
    : plateforme_(plateforme), boucle_(boucle), options_(options), titre_(options.titre) {
  limites_.taille = options.taille;
  if (options.origine) limites_.origine = *options.origine;
  voulues_ = options.decorations;
  fond_ = options.fond;
  affichee_ = options.afficher;
  active_ = options.afficher && options.donner_le_focus;
}

FenetreEssai::~FenetreEssai() {
  *vivante_ = false;
  if (!fermee_) plateforme_.oublier(this);
}

Decorations FenetreEssai::decorations() const {
  if (decorations_serveur_ || voulues_ == DecorationsVoulues::serveur) return DecorationsServeur{};
  if (maximisee_) return DecorationsClient{Tuilage::complet()};
  return DecorationsClient{tuilage_.value_or(Tuilage{})};
}

void FenetreEssai::deplacer(Point origine) {
  if (fermee_) return;
  limites_.origine = origine;
  if (sur_deplacement) sur_deplacement(origine);
}

void FenetreEssai::redimensionner(Taille taille) { simuler_redimensionnement(taille, echelle_); }

void FenetreEssai::activer() { simuler_activation(true); }

void FenetreEssai::basculer_maximisation() {
  if (fermee_) return;
  maximisee_ = !maximisee_;
  demander_image();
}

void FenetreEssai::fermer() {
  if (fermee_) return;
  fermee_ = true;
  plateforme_.oublier(this);
  auto fin = std::move(sur_fermeture);
  sur_entree = {};
  sur_dessin = {};
  sur_redimensionnement = {};
  sur_deplacement = {};
  sur_activation = {};
  sur_survol = {};
  sur_changement_d_apparence = {};
  sur_demande_de_fermeture = {};
  if (fin) fin();
}

void FenetreEssai::demander_image() {
  if (image_demandee_ || fermee_) return;
  image_demandee_ = true;
  std::weak_ptr<bool> vivante = vivante_;
  boucle_.publier([this, vivante] {
    if (vivante.expired()) return;
    image_demandee_ = false;
    if (fermee_) return;
    ++images_dessinees_;
    if (sur_dessin) sur_dessin();
  });
}

bool FenetreEssai::simuler(const EvenementDEntree& evenement) {
  if (fermee_) return false;
  std::visit(
      [&](const auto& e) {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, ToucheEnfoncee> || std::is_same_v<T, ToucheRelachee>) {
          modificateurs_ = e.frappe.modificateurs;
        } else if constexpr (std::is_same_v<T, ModificateursChanges>) {
          modificateurs_ = e.modificateurs;
        } else if constexpr (std::is_same_v<T, PointeurSorti>) {
          modificateurs_ = e.modificateurs;
          pointeur_.reset();
        } else {
          modificateurs_ = e.modificateurs;
          pointeur_ = e.position;
        }
      },
      evenement);
  return sur_entree ? sur_entree(evenement) : false;
}

std::expected<bool, Erreur> FenetreEssai::simuler_frappe(std::string_view texte, std::optional<std::string> caractere) {
  auto frappe = Frappe::analyser(texte);
  if (!frappe) return std::unexpected(frappe.error());
  frappe->caractere = std::move(caractere);
  const bool utilisee = simuler(ToucheEnfoncee{*frappe, false});
  simuler(ToucheRelachee{*frappe});
  return utilisee;
}

void FenetreEssai::simuler_saisie(std::string_view texte) {
  std::size_t i = 0;
  while (i < texte.size()) {
    const auto c = static_cast<unsigned char>(texte[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
    const std::string caractere(texte.substr(i, n));
    Frappe f;
    if (caractere.size() == 1 && caractere[0] >= 'A' && caractere[0] <= 'Z') {
      f.modificateurs.maj = true;
      f.touche = std::string(1, static_cast<char>(caractere[0] - 'A' + 'a'));
    } else if (caractere == " ") {
      f.touche = "space";
    } else {
      f.touche = caractere;
    }
    f.caractere = caractere;
    simuler(ToucheEnfoncee{f, false});
    simuler(ToucheRelachee{f});
    i += n;
  }
}

void FenetreEssai::simuler_redimensionnement(Taille taille, double echelle) {
  if (fermee_) return;
  const bool change = taille != limites_.taille || echelle != echelle_;
  limites_.taille = taille;
  echelle_ = echelle;
  if (!change) return;
  if (sur_redimensionnement) sur_redimensionnement(taille, echelle);
  demander_image();
}

void FenetreEssai::simuler_activation(bool active) {
  if (fermee_ || active == active_) return;
  active_ = active;
  if (sur_activation) sur_activation(active);
}

void FenetreEssai::simuler_tuilage(std::optional<Tuilage> tuilage) {
  tuilage_ = tuilage;
  demander_image();
}

void FenetreEssai::simuler_apparence(Apparence apparence) {
  if (fermee_ || apparence == apparence_) return;
  apparence_ = apparence;
  if (sur_changement_d_apparence) sur_changement_d_apparence(apparence);
}

bool FenetreEssai::simuler_demande_de_fermeture() {
  if (fermee_) return true;
  if (sur_demande_de_fermeture && !sur_demande_de_fermeture()) return false;
  fermer();
  return true;
}

bool FenetreEssai::simuler_composition(std::string_view texte, std::optional<PlageUtf16> selection) {
  auto* s = saisie();
  if (!s) return false;
  s->composer(std::nullopt, texte, selection);
  return true;
}

bool FenetreEssai::simuler_validation(std::string_view texte) {
  auto* s = saisie();
  if (!s) return false;
  s->remplacer(std::nullopt, texte);
  return true;
}

}  // namespace orvath::cadriciel::plateforme::essai
