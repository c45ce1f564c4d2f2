#include "cadriciel/plateforme/essai/plateforme_essai.hpp"

#include <algorithm>

#include "cadriciel/plateforme/essai/fenetre_essai.hpp"

namespace orvath::cadriciel::plateforme::essai {

std::expected<std::unique_ptr<PlateformeEssai>, Erreur> PlateformeEssai::creer() {
  std::unique_ptr<PlateformeEssai> p(new PlateformeEssai());
  auto* brut = p.get();
  auto boucle = Boucle::creer([brut] { return brut->maintenant_; });
  if (!boucle) return std::unexpected(boucle.error());
  p->boucle_ = std::move(*boucle);
  p->ecrans_ = {Ecran{1, "essai", {{0, 0}, {1920, 1080}}, true}};
  return p;
}

PlateformeEssai::~PlateformeEssai() = default;

void PlateformeEssai::executer(std::function<void()> au_demarrage) {
  quitte_ = false;
  if (au_demarrage) boucle_->publier(std::move(au_demarrage));
  executer_en_attente();
}

void PlateformeEssai::executer_en_attente() {
  while (!quitte_ && boucle_->travail_pret()) boucle_->tourner_sans_attendre();
}

void PlateformeEssai::avancer(std::chrono::nanoseconds duree) {
  const Instant fin = maintenant_ + duree;
  executer_en_attente();
  while (auto echeance = boucle_->prochaine_echeance()) {
    if (*echeance > fin) break;
    maintenant_ = std::max(maintenant_, *echeance);
    executer_en_attente();
  }
  maintenant_ = fin;
  executer_en_attente();
}

std::expected<std::unique_ptr<Fenetre>, Erreur> PlateformeEssai::ouvrir_fenetre(const OptionsDeFenetre& options) {
  if (echec_) {
    auto e = std::move(*echec_);
    echec_.reset();
    return std::unexpected(std::move(e));
  }
  OptionsDeFenetre o = options;
  if (!o.origine) {
    if (auto e = ecran_principal())
      o.origine = Point{e->limites.origine.x + (e->limites.taille.largeur - o.taille.largeur) / 2,
                        e->limites.origine.y + (e->limites.taille.hauteur - o.taille.hauteur) / 2};
  }
  auto f = std::make_unique<FenetreEssai>(*this, o, *boucle_);
  fenetres_.push_back(f.get());
  return std::unique_ptr<Fenetre>(std::move(f));
}

void PlateformeEssai::oublier(FenetreEssai* f) { std::erase(fenetres_, f); }

std::vector<FenetreEssai*> PlateformeEssai::fenetres() const { return fenetres_; }

void PlateformeEssai::simuler_ecrans(std::vector<Ecran> ecrans) {
  ecrans_ = std::move(ecrans);
  if (sur_changement_d_ecrans) sur_changement_d_ecrans();
}

void PlateformeEssai::simuler_apparence(Apparence apparence) {
  apparence_ = apparence;
  for (auto* f : std::vector<FenetreEssai*>(fenetres_)) f->simuler_apparence(apparence);
}

std::expected<std::optional<std::string>, Erreur> PlateformeEssai::lire_selection(Selection selection) {
  const auto it = selections_.find(selection);
  if (it == selections_.end()) return std::optional<std::string>{};
  return std::optional<std::string>{it->second};
}

std::expected<void, Erreur> PlateformeEssai::ecrire_selection(Selection selection, std::string texte) {
  selections_[selection] = std::move(texte);
  return {};
}

void PlateformeEssai::simuler_selection_externe(Selection selection, std::optional<std::string> texte) {
  if (texte) selections_[selection] = std::move(*texte);
  else selections_.erase(selection);
}

}  // namespace orvath::cadriciel::plateforme::essai
