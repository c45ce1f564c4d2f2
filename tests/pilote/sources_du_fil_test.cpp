// The host's thread source between two devices through the local relay: a
// private message shows at once on the sender's side, then once when the
// core holds it, and reaches the other device once; the other's typing
// name shows and goes away by the view's own republication; a send whose
// deposit failed goes again at once with `reessayer`.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/pilote/pilote_d_essai.hpp"

namespace orvath::pilote::essais {
namespace {

std::string conversation(const Appareil& a) { return R"({"conversation":")" + a.conversation + "\"}"; }

// The rows whose text is `texte`, in a "pilote.fil.lignes" answer.
std::vector<donnees::ValeurRequete> lignes_de(const std::string& reponse, std::string_view texte) {
  std::vector<donnees::ValeurRequete> trouvees;
  auto lu = donnees::lire_json_general(reponse);
  const auto* lignes = lu && lu->est_objet() ? lu->trouver("lignes") : nullptr;
  if (!lignes || !lignes->est_tableau()) return trouvees;
  for (const auto& l : lignes->elements()) {
    const auto* t = l.trouver("texte");
    if (t && t->est_texte() && t->texte() == texte) trouvees.push_back(l);
  }
  return trouvees;
}

std::optional<std::uint64_t> nombre(const std::string& reponse, std::string_view cle) {
  auto lu = donnees::lire_json_general(reponse);
  const auto* v = lu && lu->est_objet() ? lu->trouver(cle) : nullptr;
  return v ? v->comme_u64() : std::nullopt;
}

std::size_t ecrivent(const std::string& reponse) {
  auto lu = donnees::lire_json_general(reponse);
  const auto* v = lu && lu->est_objet() ? lu->trouver("quiEcrit") : nullptr;
  return v && v->est_tableau() ? v->elements().size() : 0;
}

class SourceDuFilADeux : public DeuxAppareils {
 protected:
  std::string envoyer(Appareil& a, std::string_view texte) {
    return a.pilote->requete("pilote.fil.envoyer",
                             R"({"conversation":")" + a.conversation + R"(","texte":")" + std::string(texte) + "\"}");
  }
  std::string lignes(Appareil& a) { return a.pilote->requete("pilote.fil.lignes", conversation(a)); }
  template <class Condition>
  std::string attendre_les_lignes(Appareil& a, Condition condition) {
    return attendre(a, "pilote.fil.lignes", conversation(a), condition);
  }
};

TEST_F(SourceDuFilADeux, UnMessageSeMontreToutDeSuitePuisUneFois) {
  demarrer(a_);
  demarrer(b_);
  const auto poignee = nombre(envoyer(a_, "Bonjour B"), "poignee");
  ASSERT_TRUE(poignee) << a_.journal();
  // At once: the row is there, mine, exactly once.
  auto vu = lignes_de(lignes(a_), "Bonjour B");
  ASSERT_EQ(vu.size(), 1u);
  EXPECT_EQ(vu[0].trouver("poignee")->comme_u64(), poignee);
  EXPECT_TRUE(vu[0].trouver("moi")->booleen());
  // Once the core holds it and B got it: no shown item left, still once.
  const std::string tenu = attendre_les_lignes(a_, [&](const std::string& r) {
    const auto l = lignes_de(r, "Bonjour B");
    return nombre(r, "montres") == 0u && l.size() == 1 && l[0].trouver("etat")->comme_u64() >= 2u;
  });
  vu = lignes_de(tenu, "Bonjour B");
  ASSERT_EQ(vu.size(), 1u) << tenu;
  EXPECT_EQ(nombre(tenu, "montres"), 0u) << tenu;
  EXPECT_GE(vu[0].trouver("etat")->comme_u64().value_or(0), 2u) << tenu;
  const std::string chez_b = attendre_les_lignes(b_, [](const std::string& r) { return !lignes_de(r, "Bonjour B").empty(); });
  EXPECT_EQ(lignes_de(chez_b, "Bonjour B").size(), 1u) << chez_b << b_.journal();
  EXPECT_FALSE(lignes_de(chez_b, "Bonjour B")[0].trouver("moi")->booleen());
}

TEST_F(SourceDuFilADeux, LeNomDeQuiEcritVientPuisSEnVa) {
  demarrer(a_);
  demarrer(b_);
  // The conversation exists on both sides first.
  ASSERT_TRUE(nombre(envoyer(a_, "Salut"), "poignee"));
  ASSERT_FALSE(lignes_de(attendre_les_lignes(b_, [](const std::string& r) { return !lignes_de(r, "Salut").empty(); }),
                         "Salut")
                   .empty());
  EXPECT_EQ(a_.pilote->requete("pilote.fil.frappe", conversation(a_)), "{}");
  const std::string ecrit = attendre_les_lignes(b_, [](const std::string& r) { return ecrivent(r) == 1; });
  ASSERT_EQ(ecrivent(ecrit), 1u) << ecrit << b_.journal();
  // Nobody types any more: the name goes by the view's own republication,
  // and no republication stays scheduled.
  const std::string fini = attendre_les_lignes(b_, [](const std::string& r) {
    auto lu = donnees::lire_json_general(r);
    return ecrivent(r) == 0 && lu && !lu->trouver("prevu")->booleen();
  });
  EXPECT_EQ(ecrivent(fini), 0u) << fini;
}

TEST_F(SourceDuFilADeux, UnEnvoiEnEchecRepartAvecReessayer) {
  demarrer(b_);
  demarrer(a_);
  // A's messaging clock stands still: a deposit that failed is never due
  // again by itself.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::system_clock::now().time_since_epoch())
                      .count();
  a_.pilote->requete("pilote.horloge", R"({"ms":)" + std::to_string(ms) + "}");
  relais_->journal();
  relais_->controler(donnees::ValeurRequete::objet({{"commande", "injecter"},
                                                    {"genre", "statut"},
                                                    {"chemin", "/v1/depot"},
                                                    {"statut", 503},
                                                    {"scellee", false},
                                                    {"fois", 1}}));
  const auto poignee = nombre(envoyer(a_, "Encore une fois"), "poignee");
  ASSERT_TRUE(poignee);
  bool echoue = false;
  const auto fin = std::chrono::steady_clock::now() + 60s;
  while (!echoue && std::chrono::steady_clock::now() < fin) {
    for (const auto& r : relais_->journal()) {
      const auto* chemin = r.trouver("chemin");
      const auto* statut = r.trouver("statut");
      if (chemin && chemin->comme_texte() && *chemin->comme_texte() == "/v1/depot" && statut &&
          statut->comme_u64() == 503u) {
        echoue = true;
      }
    }
    if (!echoue) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(echoue) << a_.journal();
  EXPECT_EQ(a_.pilote->requete("pilote.fil.reessayer", R"({"conversation":")" + a_.conversation +
                                                            R"(","poignee":)" + std::to_string(*poignee) + "}"),
            "{}");
  const std::string chez_b =
      attendre_les_lignes(b_, [](const std::string& r) { return !lignes_de(r, "Encore une fois").empty(); });
  EXPECT_EQ(lignes_de(chez_b, "Encore une fois").size(), 1u) << chez_b << a_.journal();
}

}  // namespace
}  // namespace orvath::pilote::essais
