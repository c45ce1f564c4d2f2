// The main timer task under a clock that moves only when the test moves
// it: the wait it asks before each tick, without and with an account, the
// debounced save, a busy state, and wake-ups that come while it is busy.
// Each row of the table is a script of steps; after each step the timers
// run until they wait again, and the step checks the wait they asked and
// the topics they marked.

#include <boost/asio/steady_timer.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coeur/app/messagerie/minuteries.hpp"
#include "coeur/app/messagerie/tests/contexte_d_essai.hpp"

namespace orvath::coeur::messagerie {
namespace {

using namespace std::chrono_literals;
using Instant = std::chrono::steady_clock::time_point;
using Duree = std::chrono::steady_clock::duration;

// The test's monotonic clock: a timer armed for a deadline ends when the
// clock is moved past it; each arming is noted with the wait it asked.
class HorlogeFactice final : public HorlogeDesMinuteries {
 public:
  explicit HorlogeFactice(const Instant& t) : t_(t) {}
  Instant maintenant() const override { return t_; }
  void armer(boost::asio::steady_timer& minuteur, Instant echeance) override {
    armes_[&minuteur] = echeance;
    attentes.push_back(echeance - t_);
    minuteur.expires_at(echeance <= t_ ? Instant{} : Instant::max());
  }
  void desarmer(boost::asio::steady_timer& minuteur) override { armes_.erase(&minuteur); }
  // After the test moved the clock: ends the waits that are due.
  void echoir() {
    for (auto& [minuteur, echeance] : armes_) {
      if (echeance <= t_) minuteur->cancel();
    }
  }
  std::vector<Duree> attentes;

 private:
  const Instant& t_;
  std::map<boost::asio::steady_timer*, Instant> armes_;
};

struct Etape {
  enum class Quoi { Rien, Avancer, Planifier, Occuper, Liberer, Drapeau, SansCompte } quoi = Quoi::Rien;
  Duree duree{};
  // The wait the timers asked last, when checked.
  std::optional<Duree> attente{};
  // A topic that the step must have marked, or that it must not have.
  std::string marque{};
  std::string absent{};
  // "messages.json" written by the step.
  bool enregistre = false;
};

struct Scenario {
  const char* nom;
  bool avec_compte;
  std::vector<Etape> etapes;
};

using Q = Etape::Quoi;

const std::vector<Scenario> scenarios = {
    {"sans compte, un tic par seconde",
     false,
     {{Q::Avancer, 200ms, 1s},
      {Q::Avancer, 1s, 1s},
      {Q::Avancer, 1s, 1s}}},
    // The presence pass counts from the task's start, the own-device
    // check from the first tick: two ticks every 15 s, 0.2 s apart.
    {"un compte au repos, un tic toutes les 15 s",
     true,
     {{Q::Avancer, 200ms, 14800ms},
      {Q::Avancer, 14800ms, 200ms},
      {Q::Avancer, 200ms, 14800ms},
      {Q::Avancer, 14800ms, 200ms},
      {Q::Avancer, 200ms, 14800ms}}},
    {"un enregistrement 0,8 s après le premier changement d'une rafale",
     true,
     {{Q::Avancer, 200ms, 14800ms},
      {Q::Planifier, {}, 800ms},
      {Q::Avancer, 500ms},
      {Q::Planifier, {}, std::nullopt, "", "", false},
      {Q::Avancer, 299ms, std::nullopt, "", "", false},
      {Q::Avancer, 1ms, std::nullopt, "", "", true}}},
    {"un état occupé est retenté dans les 0,2 s",
     true,
     {{Q::Avancer, 200ms, 14800ms},
      {Q::Occuper},
      {Q::Drapeau, {}, 200ms, "", "compte"},
      {Q::Avancer, 200ms, 200ms, "", "compte"},
      {Q::Avancer, 5s, 200ms, "", "compte"},
      {Q::Liberer},
      {Q::Avancer, 200ms, std::nullopt, "compte"}}},
    {"un réveil pendant un tic n'est pas perdu",
     true,
     {{Q::Avancer, 200ms, 14800ms},
      // The topic "compte" marked during the tick sets the other flag and
      // wakes the timers: a second tick marks "expressions" at once.
      {Q::Drapeau, {}, std::nullopt, "expressions"}}},
    {"le compte fermé, retour au tic d'une seconde",
     true,
     {{Q::Avancer, 200ms, 14800ms},
      {Q::SansCompte, {}, 1s}}},
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.nom; }

class Minuteries_ : public essais::ContexteDEssai, public ::testing::WithParamInterface<Scenario> {
 protected:
  void pomper() {
    for (int i = 0; i < 50; ++i) {
      io_.restart();
      io_.poll();
    }
  }
};

TEST_P(Minuteries_, AttentesDemandees) {
  const Scenario& s = GetParam();
  auto horloge = std::make_shared<HorlogeFactice>(monotone);
  auto place = std::make_shared<PlaceDeLaMessagerie>();
  place->horloge = horloge;
  if (s.avec_compte) place->contexte = c;
  std::vector<std::string> marques;
  std::shared_ptr<Minuteries> m;
  ParametresDesMinuteries p;
  p.signaler = [&](std::string_view sujet) {
    marques.emplace_back(sujet);
    if (sujet == "compte" && m) {
      c->expressions_modifiees = true;
      m->reveil.notifier();
    }
  };
  m = lancer_minuteries(place, std::move(p));
  std::optional<fil::VerrouAsync<std::monostate>::Garde> occupe;
  const auto fichier = dossier.chemin() / "messages.json";

  // The first wait, before any tick.
  pomper();
  EXPECT_EQ(horloge->attentes, std::vector<Duree>{Duree(200ms)});
  for (std::size_t i = 0; i < s.etapes.size(); ++i) {
    const Etape& e = s.etapes[i];
    SCOPED_TRACE(std::string(s.nom) + ", étape " + std::to_string(i));
    marques.clear();
    horloge->attentes.clear();
    std::filesystem::remove(fichier);
    switch (e.quoi) {
      case Q::Rien: break;
      case Q::Avancer:
        monotone += e.duree;
        horloge->echoir();
        break;
      case Q::Planifier: planifier_enregistrement(*c); break;
      case Q::Occuper: occupe = place->verrou.essayer(); ASSERT_TRUE(occupe); break;
      case Q::Liberer: occupe.reset(); break;
      case Q::Drapeau:
        c->compte_modifie = true;
        m->reveil.notifier();
        break;
      case Q::SansCompte:
        place->contexte.reset();
        m->reveil.notifier();
        break;
    }
    pomper();
    if (e.attente) {
      ASSERT_FALSE(horloge->attentes.empty());
      EXPECT_EQ(horloge->attentes.back(), *e.attente);
    }
    auto marque = [&](const std::string& sujet) { return std::ranges::count(marques, sujet) > 0; };
    if (!e.marque.empty()) {
      EXPECT_TRUE(marque(e.marque)) << "« " << e.marque << " » attendu";
    }
    if (!e.absent.empty()) {
      EXPECT_FALSE(marque(e.absent)) << "« " << e.absent << " » inattendu";
    }
    EXPECT_EQ(std::filesystem::exists(fichier), e.enregistre);
  }
  m->arret = true;
  m->reveil.notifier();
  pomper();
}

INSTANTIATE_TEST_SUITE_P(Table, Minuteries_, ::testing::ValuesIn(scenarios));

// This device's stamp in the directory: set at the first tick once my
// verified list holds it, renewed when 4 hours old (not before), never in
// the background nor while my list lacks this device.
TEST_F(Minuteries_, TamponDeMonAppareil) {
  const auto tampon = [this]() -> std::optional<std::int64_t> {
    for (const auto& [cle, valeur] : c->etat.annuaire.activity) {
      if (cle == c->etat.appareil_courant()) return valeur;
    }
    return std::nullopt;
  };
  auto horloge = std::make_shared<HorlogeFactice>(monotone);
  auto place = std::make_shared<PlaceDeLaMessagerie>();
  place->horloge = horloge;
  place->contexte = c;
  std::vector<std::string> marques;
  ParametresDesMinuteries p;
  p.signaler = [&](std::string_view sujet) { marques.emplace_back(sujet); };
  auto m = lancer_minuteries(place, std::move(p));
  const auto avancer = [&](Duree d) {
    monotone += d;
    horloge->echoir();
    pomper();
  };

  // A list without this device: no stamp.
  c->etat.annuaire.devices = moi.liste({essais::CompteDEssai::appareil(0x22)});
  pomper();
  avancer(200ms);
  EXPECT_FALSE(tampon());

  c->etat.annuaire.devices = moi.liste({essais::CompteDEssai::appareil(0x11), essais::CompteDEssai::appareil(0x22)});
  const std::int64_t debut = ms;
  avancer(15s);
  avancer(200ms);
  EXPECT_EQ(tampon(), debut);
  EXPECT_TRUE(std::ranges::count(marques, "compte") > 0);

  const struct {
    std::int64_t plus_tard_ms;
    bool premier_plan;
    std::int64_t attendu;  // from `debut`
  } cas[] = {
      {14'399'999, true, 0},             // not yet 4 hours
      {14'400'000, false, 0},            // in the background
      {14'400'000, true, 14'400'000},    // exactly 4 hours
  };
  for (const auto& k : cas) {
    ms = debut + k.plus_tard_ms;
    c->premier_plan = k.premier_plan;
    avancer(15s);
    avancer(200ms);
    EXPECT_EQ(tampon(), debut + k.attendu) << k.plus_tard_ms << (k.premier_plan ? "" : " arrière-plan");
  }
  m->arret = true;
  m->reveil.notifier();
  pomper();
}

using DelaiDesMinuteries = essais::ContexteDEssai;

// The wait of an open account: the earliest deadline, within 0.2 s and 15 s.
TEST_F(DelaiDesMinuteries, LaPlusProcheEcheanceBornee) {
  const Instant t0{};
  const Instant maintenant = t0 + 10s;
  struct Cas {
    std::optional<Duree> enregistrement;  // from now
    std::optional<Duree> verification;   // since t0
    Duree attendu;
  };
  const std::vector<Cas> cas = {
      {std::nullopt, std::nullopt, 5s},        // presence pass at t0 + 15 s
      {800ms, std::nullopt, 800ms},            // the save comes first
      {10ms, std::nullopt, 200ms},             // never under 0.2 s
      {-1s, std::nullopt, 200ms},              // a passed deadline too
      {std::nullopt, -10s, 200ms},             // a check long overdue
      {std::nullopt, -3s, 2s},                 // the check's 15 s
  };
  for (const Cas& k : cas) {
    c->echeance_d_enregistrement.reset();
    if (k.enregistrement) c->echeance_d_enregistrement = maintenant + *k.enregistrement;
    std::optional<Instant> verification;
    if (k.verification) verification = t0 + *k.verification;
    EXPECT_EQ(prochain_delai(*c, maintenant, t0, verification), k.attendu);
  }
  EXPECT_EQ(prochain_delai(*c, t0 + 100s, t0 + 100s, std::nullopt), 15s) << "at most 15 s";
}

}  // namespace
}  // namespace orvath::coeur::messagerie
