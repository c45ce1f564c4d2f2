#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "cadriciel/plateforme/erreur.hpp"
#include "cadriciel/plateforme/plateforme.hpp"

namespace orvath::cadriciel::cadre {

using plateforme::Erreur;
class RegistreDePolices;
class SourceDActifs;
using IdEntite = std::uint64_t;

class Application;
template <class T>
class EntiteFaible;
template <class T>
class ContexteDEntite;

// Stops an observation or a subscription when dropped.
class Abonnement {
 public:
  Abonnement() = default;
  explicit Abonnement(std::function<void()> fin) : fin_(std::move(fin)) {}
  Abonnement(Abonnement&& autre) noexcept : fin_(std::exchange(autre.fin_, {})) {}
  Abonnement& operator=(Abonnement&& autre) noexcept {
    if (this != &autre) {
      arreter();
      fin_ = std::exchange(autre.fin_, {});
    }
    return *this;
  }
  Abonnement(const Abonnement&) = delete;
  Abonnement& operator=(const Abonnement&) = delete;
  ~Abonnement() { arreter(); }
  // Keeps the observation for the lifetime of what it observes.
  void detacher() { fin_ = {}; }

 private:
  void arreter() {
    if (auto f = std::exchange(fin_, {})) f();
  }
  std::function<void()> fin_;
};

// A task on the GUI thread. Dropping the handle before the task ran
// cancels it: it never runs. `detacher` lets it run without a handle.
class Tache {
 public:
  Tache() = default;
  explicit Tache(std::shared_ptr<bool> annulee) : annulee_(std::move(annulee)) {}
  Tache(Tache&&) noexcept = default;
  Tache& operator=(Tache&& autre) noexcept {
    if (this != &autre) {
      annuler();
      annulee_ = std::move(autre.annulee_);
    }
    return *this;
  }
  ~Tache() { annuler(); }
  void detacher() { annulee_.reset(); }
  void annuler() {
    if (annulee_) *annulee_ = true;
    annulee_.reset();
  }

 private:
  std::shared_ptr<bool> annulee_;
};

// A strong handle on a piece of state owned by the application: the state
// lives as long as one strong handle does.
template <class T>
class Entite {
 public:
  IdEntite id() const { return id_; }
  EntiteFaible<T> faible() const { return EntiteFaible<T>(valeur_, id_); }
  const T& lire() const { return *valeur_; }
  friend bool operator==(const Entite& a, const Entite& b) { return a.id_ == b.id_; }

 private:
  friend class Application;
  template <class U>
  friend class EntiteFaible;
  Entite(std::shared_ptr<T> v, IdEntite id) : valeur_(std::move(v)), id_(id) {}
  std::shared_ptr<T> valeur_;
  IdEntite id_ = 0;
};

// A handle that does not keep the state alive.
template <class T>
class EntiteFaible {
 public:
  EntiteFaible() = default;
  IdEntite id() const { return id_; }
  std::optional<Entite<T>> promouvoir() const {
    if (auto v = valeur_.lock()) return Entite<T>(std::move(v), id_);
    return std::nullopt;
  }
  bool existe() const { return !valeur_.expired(); }

 private:
  friend class Entite<T>;
  EntiteFaible(std::weak_ptr<T> v, IdEntite id) : valeur_(std::move(v)), id_(id) {}
  std::weak_ptr<T> valeur_;
  IdEntite id_ = 0;
};

// The application: the GUI thread's state and its effects. Entities are
// changed through `mettre_a_jour`; what a change announces (notify,
// events) reaches the observers once the outermost update is over, in the
// order announced, each entity's notification at most once a flush.
class Application {
 public:
  explicit Application(plateforme::Plateforme& plateforme);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  plateforme::Plateforme& plateforme() { return plateforme_; }

  // The text system's font registry and the asset source the program
  // hands the application at start (both outlive it); none in tests that
  // draw no text or no picture.
  void fixer_registre_de_polices(RegistreDePolices* r) { polices_ = r; }
  RegistreDePolices* registre_de_polices() const { return polices_; }
  void fixer_source_d_actifs(SourceDActifs* s) { actifs_ = s; }
  SourceDActifs* source_d_actifs() const { return actifs_; }

  // Opening a link the user chose (text from other people may hold any):
  // an "http", "https" or "mailto" address goes to the desktop's handler,
  // `xdg-open` with the address as its one argument and no shell; the
  // program's own "orvath:" and "zerval:" links go to its router; any other
  // scheme, or an address holding a control character, is refused.
  std::expected<void, Erreur> ouvrir_adresse(std::string_view adresse);
  // What starts the handler (by default `plateforme::lancer_sans_attendre`)
  // and the program's router; tests hand their own.
  using Lanceur = std::function<std::expected<void, Erreur>(const std::vector<std::string>&)>;
  void fixer_lanceur(Lanceur lanceur) { lanceur_ = std::move(lanceur); }
  void fixer_routeur(std::function<void(std::string_view)> routeur) { routeur_ = std::move(routeur); }

  // The open windows: each registers the way to ask it for a frame while it
  // lives; `redessiner_les_fenetres` asks all of them.
  Abonnement inscrire_fenetre(std::function<void()> redessiner);
  void redessiner_les_fenetres();
  std::size_t nombre_de_fenetres() const { return fenetres_.size(); }

  template <class T, class... A>
  Entite<T> nouvelle_entite(A&&... args) {
    return Entite<T>(std::make_shared<T>(std::forward<A>(args)...), prochain_id_++);
  }

  template <class T, class F>
  decltype(auto) mettre_a_jour(const Entite<T>& entite, F&& f) {
    ContexteDEntite<T> cx(*this, entite.faible());
    Portee portee(*this);
    return std::forward<F>(f)(*entite.valeur_, cx);
  }
  // Through a weak handle: an error when the entity is gone.
  template <class T, class F>
  auto mettre_a_jour(const EntiteFaible<T>& faible, F&& f)
      -> std::expected<std::invoke_result_t<F, T&, ContexteDEntite<T>&>, Erreur> {
    auto fort = faible.promouvoir();
    if (!fort) return std::unexpected(Erreur{"l'élément n'existe plus"});
    if constexpr (std::is_void_v<std::invoke_result_t<F, T&, ContexteDEntite<T>&>>) {
      mettre_a_jour(*fort, std::forward<F>(f));
      return {};
    } else {
      return mettre_a_jour(*fort, std::forward<F>(f));
    }
  }

  // Calls `rappel` after each flush in which the entity was notified.
  Abonnement observer(IdEntite entite, std::function<void(Application&)> rappel);
  // Calls `rappel` with each event of type E the entity emits.
  template <class E>
  Abonnement abonner(IdEntite emetteur, std::function<void(const E&, Application&)> rappel) {
    return abonner_brut(emetteur, typeid(E),
                        [r = std::move(rappel)](const void* e, Application& app) { r(*static_cast<const E*>(e), app); });
  }
  void notifier(IdEntite entite);
  template <class E>
  void emettre(IdEntite emetteur, E evenement) {
    auto partage = std::make_shared<E>(std::move(evenement));
    effets_.push_back([this, emetteur, partage] { livrer(emetteur, typeid(E), partage.get()); });
    if (profondeur_ == 0) vider_les_effets();
  }

  // Application-wide values, one a type, with observers of their changes.
  template <class T>
  void fixer_global(T valeur) {
    globales_[typeid(T)] = std::make_shared<T>(std::move(valeur));
    notifier_global(typeid(T));
  }
  template <class T>
  T* global() {
    const auto it = globales_.find(typeid(T));
    return it == globales_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T, class F>
  bool mettre_a_jour_global(F&& f) {
    T* g = global<T>();
    if (!g) return false;
    {
      Portee portee(*this);
      std::forward<F>(f)(*g, *this);
    }
    notifier_global(typeid(T));
    return true;
  }
  template <class T>
  Abonnement observer_global(std::function<void(Application&)> rappel) {
    return observer_global_brut(typeid(T), std::move(rappel));
  }

  // Runs `f` now as one update: what it announces reaches the observers
  // when it returns (input handlers run this way).
  template <class F>
  decltype(auto) executer(F&& f) {
    Portee portee(*this);
    return std::forward<F>(f)();
  }

  // Runs `f` at the loop's next turn on the GUI thread.
  Tache lancer(std::function<void(Application&)> f);
  // Runs `f` once `delai` has passed.
  Tache minuterie(std::chrono::nanoseconds delai, std::function<void(Application&)> f);
  // Runs `f` on the entity at the next turn; ends quietly when the entity
  // is gone by then.
  template <class T>
  Tache lancer_pour(EntiteFaible<T> entite, std::function<void(T&, ContexteDEntite<T>&)> f) {
    return lancer([entite = std::move(entite), f = std::move(f)](Application& app) {
      if (auto fort = entite.promouvoir()) app.mettre_a_jour(*fort, f);
    });
  }

 private:
  // Effects wait while an update is running and flush when the outermost
  // one ends.
  struct Portee {
    explicit Portee(Application& a) : app(a) { ++app.profondeur_; }
    ~Portee() {
      if (--app.profondeur_ == 0) app.vider_les_effets();
    }
    Application& app;
  };
  struct Rappel {
    std::uint64_t cle;
    std::type_index type = typeid(void);
    std::function<void(const void*, Application&)> appel;
  };

  Abonnement abonner_brut(IdEntite emetteur, std::type_index type, std::function<void(const void*, Application&)> f);
  Abonnement observer_global_brut(std::type_index type, std::function<void(Application&)> f);
  void notifier_global(std::type_index type);
  void livrer(IdEntite emetteur, std::type_index type, const void* evenement);
  void vider_les_effets();
  Abonnement retirer_plus_tard(std::map<IdEntite, std::vector<Rappel>>& table, IdEntite cle_table, std::uint64_t cle);

  plateforme::Plateforme& plateforme_;
  Lanceur lanceur_;
  std::function<void(std::string_view)> routeur_;
  RegistreDePolices* polices_ = nullptr;
  SourceDActifs* actifs_ = nullptr;
  std::vector<std::pair<std::uint64_t, std::function<void()>>> fenetres_;
  std::shared_ptr<bool> vivante_ = std::make_shared<bool>(true);
  IdEntite prochain_id_ = 1;
  std::uint64_t prochaine_cle_ = 1;
  int profondeur_ = 0;
  bool en_vidage_ = false;
  std::deque<std::function<void()>> effets_;
  std::set<IdEntite> notifiees_;
  std::map<IdEntite, std::vector<Rappel>> observateurs_;
  std::map<IdEntite, std::vector<Rappel>> abonnes_;
  std::map<std::type_index, std::shared_ptr<void>> globales_;
  std::map<std::type_index, std::vector<std::pair<std::uint64_t, std::function<void(Application&)>>>>
      observateurs_globaux_;
};

// What an update of an entity can do besides changing it.
template <class T>
class ContexteDEntite {
 public:
  ContexteDEntite(Application& app, EntiteFaible<T> entite) : app_(app), entite_(std::move(entite)) {}
  Application& app() { return app_; }
  const EntiteFaible<T>& entite() const { return entite_; }
  void notifier() { app_.notifier(entite_.id()); }
  template <class E>
  void emettre(E evenement) {
    app_.emettre(entite_.id(), std::move(evenement));
  }
  // A task on this entity, ending quietly if the entity is gone first.
  Tache lancer(std::function<void(T&, ContexteDEntite<T>&)> f) { return app_.lancer_pour(entite_, std::move(f)); }

 private:
  Application& app_;
  EntiteFaible<T> entite_;
};

}  // namespace orvath::cadriciel::cadre
