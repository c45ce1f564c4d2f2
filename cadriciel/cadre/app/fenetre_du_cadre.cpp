#include "cadriciel/cadre/app/fenetre_du_cadre.hpp"

#include <algorithm>

namespace orvath::cadriciel::cadre {

std::expected<std::unique_ptr<FenetreDuCadre>, Erreur> FenetreDuCadre::ouvrir(
    Application& app, const CarteDesTouches& carte, const plateforme::OptionsDeFenetre& options) {
  auto f = app.plateforme().ouvrir_fenetre(options);
  if (!f) return std::unexpected(f.error());
  std::unique_ptr<FenetreDuCadre> w(new FenetreDuCadre(app, carte, std::move(*f)));
  auto* brut = w.get();
  w->fenetre_->sur_dessin = [brut] { brut->dessiner(); };
  w->fenetre_->sur_entree = [brut](const plateforme::EvenementDEntree& e) { return brut->entree(e); };
  w->fenetre_->sur_changement_d_apparence = [brut](plateforme::Apparence a) {
    brut->app_.executer([&] {
      auto observateurs = std::move(brut->observateurs_d_apparence_);
      brut->observateurs_d_apparence_.clear();
      std::vector<std::function<bool(plateforme::Apparence, Application&)>> gardes;
      for (auto& o : observateurs)
        if (o(a, brut->app_)) gardes.push_back(std::move(o));
      // Observers added meanwhile come after the kept ones.
      for (auto& o : brut->observateurs_d_apparence_) gardes.push_back(std::move(o));
      brut->observateurs_d_apparence_ = std::move(gardes);
    });
  };
  w->inscription_ = app.inscrire_fenetre([brut] { brut->redessiner(); });
  w->contexte_.fixer_application(&app);
  w->contexte_.fixer_fenetre(w->fenetre_.get());
  auto& boucle = app.plateforme().boucle();
  w->contexte_.fixer_horloge([&boucle] { return boucle.maintenant(); });
  return w;
}

FenetreDuCadre::FenetreDuCadre(Application& app, const CarteDesTouches& carte, std::unique_ptr<plateforme::Fenetre> f)
    : app_(app), arbre_(carte), fenetre_(std::move(f)) {}

namespace {

// The focused input's channel as the platform window calls it: each call
// is one update of the application, and what changes the text asks for a
// frame.
class SaisieDeLaFenetre final : public plateforme::SaisieDeTexte {
 public:
  SaisieDeLaFenetre(Application& app, FenetreDuCadre& fenetre, std::shared_ptr<plateforme::SaisieDeTexte> interne)
      : app_(app), fenetre_(fenetre), interne_(std::move(interne)) {}
  std::optional<std::pair<std::string, plateforme::PlageUtf16>> texte_dans(plateforme::PlageUtf16 p) override {
    return app_.executer([&] { return interne_->texte_dans(p); });
  }
  std::optional<plateforme::SelectionUtf16> selection() override {
    return app_.executer([&] { return interne_->selection(); });
  }
  std::optional<plateforme::PlageUtf16> composition() override {
    return app_.executer([&] { return interne_->composition(); });
  }
  void finir_la_composition() override {
    app_.executer([&] { interne_->finir_la_composition(); });
    fenetre_.redessiner();
  }
  void remplacer(std::optional<plateforme::PlageUtf16> p, std::string_view texte) override {
    app_.executer([&] { interne_->remplacer(p, texte); });
    fenetre_.redessiner();
  }
  void composer(std::optional<plateforme::PlageUtf16> p, std::string_view texte,
                std::optional<plateforme::PlageUtf16> selection) override {
    app_.executer([&] { interne_->composer(p, texte, selection); });
    fenetre_.redessiner();
  }
  std::optional<plateforme::Rectangle> bornes_de(plateforme::PlageUtf16 p) override {
    return app_.executer([&] { return interne_->bornes_de(p); });
  }

 private:
  Application& app_;
  FenetreDuCadre& fenetre_;
  std::shared_ptr<plateforme::SaisieDeTexte> interne_;
};

}  // namespace

FenetreDuCadre::~FenetreDuCadre() {
  fenetre_->fixer_saisie(nullptr);
  if (attente_) app_.plateforme().boucle().annuler(*attente_);
  if (echeance_) app_.plateforme().boucle().annuler(*echeance_);
  fenetre_->sur_dessin = {};
  fenetre_->sur_entree = {};
  fenetre_->sur_changement_d_apparence = {};
}

void FenetreDuCadre::observer_l_apparence(std::function<bool(plateforme::Apparence, Application&)> observateur) {
  observateurs_d_apparence_.push_back(std::move(observateur));
}

void FenetreDuCadre::dessiner() {
  construit_ = true;
  if (!vue) {
    arbre_.commencer_l_image();
    if (construire) construire(arbre_);
    return;
  }
  const plateforme::Taille taille = fenetre_->taille();
  const float largeur = static_cast<float>(taille.largeur), hauteur = static_cast<float>(taille.hauteur);
  if (!contexte_.pointeur()) contexte_.fixer_pointeur(fenetre_->position_du_pointeur());
  contexte_.fixer_echelle(static_cast<float>(fenetre_->echelle()));
  contexte_.fixer_instant(app_.plateforme().boucle().maintenant());
  app_.executer([&] {
    ElementBoite racine = vue();
    if (racine) contexte_.dessiner(*racine, largeur, hauteur);
  });
  if (contexte_.curseur() != curseur_) {
    curseur_ = contexte_.curseur();
    fenetre_->fixer_curseur(curseur_);
  }
  apres_l_image();
  if (rendu_) rendu_->dessiner(contexte_.scene(), largeur, hauteur, static_cast<float>(fenetre_->echelle()));
  // A listener that asked for a frame while painting gets the next one.
  if (contexte_.image_demandee()) {
    contexte_.oublier_la_demande();
    redessiner();
  }
  armer_l_echeance_d_image();
}

void FenetreDuCadre::apres_l_image() {
  if (auto s = contexte_.saisie()) fenetre_->fixer_saisie(std::make_shared<SaisieDeLaFenetre>(app_, *this, s));
  else fenetre_->fixer_saisie(nullptr);
  std::map<IdEntite, Abonnement> gardees;
  for (IdEntite id : contexte_.entites_suivies()) {
    if (gardees.contains(id)) continue;
    auto it = observations_.find(id);
    if (it != observations_.end()) {
      gardees.emplace(id, std::move(it->second));
    } else {
      gardees.emplace(id, app_.observer(id, [this](Application&) { redessiner(); }));
    }
  }
  observations_ = std::move(gardees);
}

void FenetreDuCadre::armer_l_echeance_d_image() {
  const auto t = contexte_.echeance_d_image();
  if (!t) return;
  contexte_.oublier_l_echeance();
  auto& boucle = app_.plateforme().boucle();
  if (echeance_) boucle.annuler(*echeance_);
  const auto delai = std::max(*t - boucle.maintenant(), plateforme::Instant::duration::zero());
  echeance_ = boucle.minuterie(delai, [this] {
    echeance_.reset();
    redessiner();
  });
}

void FenetreDuCadre::focaliser(IdFocus id) {
  arbre_.focaliser(id);
  redessiner();
}

void FenetreDuCadre::armer_l_attente() {
  auto& boucle = app_.plateforme().boucle();
  if (attente_) {
    boucle.annuler(*attente_);
    attente_.reset();
  }
  const auto echeance = arbre_.echeance_de_sequence();
  if (!echeance) return;
  attente_ = boucle.minuterie(*echeance - boucle.maintenant(), [this] {
    attente_.reset();
    app_.executer([this] { arbre_.expirer(app_.plateforme().boucle().maintenant()); });
  });
}

bool FenetreDuCadre::entree(const plateforme::EvenementDEntree& e) {
  if (!construit_) dessiner();
  const auto* touche = std::get_if<plateforme::ToucheEnfoncee>(&e);
  if (!touche) {
    if (!vue || std::holds_alternative<plateforme::ToucheRelachee>(e) ||
        std::holds_alternative<plateforme::ModificateursChanges>(e))
      return false;
    const bool prise = app_.executer([&] { return contexte_.souris(e); });
    if (contexte_.image_demandee()) {
      contexte_.oublier_la_demande();
      redessiner();
    }
    armer_l_echeance_d_image();
    return prise;
  }
  const bool prise = app_.executer([&] { return arbre_.frappe(touche->frappe, app_.plateforme().boucle().maintenant()); });
  armer_l_attente();
  // What a key did shows at the next frame.
  if (prise && vue) redessiner();
  return prise;
}

}  // namespace orvath::cadriciel::cadre
