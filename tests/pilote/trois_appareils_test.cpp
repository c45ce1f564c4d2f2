// Three devices through the local relay, each the core of orvath driven by
// its bridge requests: A talks with B and with C. They react, reply, type,
// edit under a fixed clock (accepted at 900 s, refused at 901 s or once
// read), open the thread ("lu" reaches A's delivery state), delete for
// everyone, clear a conversation; A's list orders and counts both. And a
// SIGKILL of B between the application of a reaction and an edit and the
// recording of their ranks: each is applied once, the history unchanged.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "tests/pilote/pilote_d_essai.hpp"

namespace orvath::pilote::essais {
namespace {

class TroisAppareils : public AppareilsDEssai {
 protected:
  void SetUp() override {
    if (const auto absent = relais_absent()) ORVATH_ABSENT() << *absent;
    creer(a_, "A");
    creer(b_, "B");
    creer(c_, "C");
    ab_ = lier(a_, b_);
    ac_ = lier(a_, c_);
    a_.auteur = ab_.auteur_a;
    b_.conversation = ab_.conversation_de_b;
    c_.conversation = ac_.conversation_de_b;
  }

  static std::string envoi(const std::string& conversation, std::string_view texte, std::string_view autres = "") {
    return R"({"conversation":")" + conversation + R"(","texte":")" + std::string(texte) + "\"" +
           std::string(autres) + "}";
  }
  static std::string message(const std::string& id, std::string_view autres = "") {
    return R"({"message":")" + id + "\"" + std::string(autres) + "}";
  }
  static std::string conversation(const std::string& id) { return R"({"conversation":")" + id + R"("})"; }
  static void horloge(Appareil& a, std::int64_t ms) {
    EXPECT_EQ(a.pilote->requete("pilote.horloge", R"({"ms":)" + std::to_string(ms) + "}"), "{}");
  }
  static std::int64_t maintenant_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
  }
  static std::optional<donnees::ValeurRequete> entree(const std::string& liste, const std::string& id) {
    auto lu = donnees::lire_json_general(liste);
    if (!lu || !lu->est_tableau()) return std::nullopt;
    for (const auto& e : lu->elements()) {
      if (e.trouver("id") && e.trouver("id")->texte() == id) return e;
    }
    return std::nullopt;
  }
  static std::vector<std::string> ids_de_la_liste(const std::string& liste) {
    std::vector<std::string> ids;
    auto lu = donnees::lire_json_general(liste);
    if (lu && lu->est_tableau()) {
      for (const auto& e : lu->elements()) ids.push_back(e.trouver("id")->texte());
    }
    return ids;
  }
  static bool booleen(const std::optional<donnees::ValeurRequete>& v, std::string_view cle) {
    const auto* b = v ? v->trouver(cle) : nullptr;
    return b && b->est_booleen() && b->booleen();
  }
  static std::optional<std::uint64_t> entier(const std::optional<donnees::ValeurRequete>& v, std::string_view cle) {
    const auto* n = v ? v->trouver(cle) : nullptr;
    return n ? n->comme_u64() : std::nullopt;
  }
  static std::string texte_de(const std::string& fil, const std::string& id) {
    const auto b = bulle(fil, id);
    return b && b->trouver("texte") ? b->trouver("texte")->texte() : std::string();
  }
  static bool a_l_action(const std::string& fil, const std::string& id, std::string_view action) {
    const auto b = bulle(fil, id);
    const auto* actions = b ? b->trouver("actions") : nullptr;
    if (!actions || !actions->est_tableau()) return false;
    for (const auto& a : actions->elements()) {
      if (a.texte() == action) return true;
    }
    return false;
  }

  // The opened contents waiting in the device's reception journal.
  static std::size_t fichiers_du_journal(const Appareil& a) {
    std::size_t n = 0;
    std::error_code e;
    for (fs::recursive_directory_iterator it(a.donnees(), e), fin; !e && it != fin; it.increment(e)) {
      if (it->is_regular_file(e) && it->path().parent_path().filename() == "recus") ++n;
    }
    return n;
  }

  Appareil a_, b_, c_;
  Liaison ab_, ac_;
};

TEST_F(TroisAppareils, ReagirRepondreModifierLireSupprimerEffacer) {
  demarrer(a_);
  demarrer(b_);
  demarrer(c_);
  const std::string& a_b = ab_.conversation_de_a;
  const std::string& a_c = ac_.conversation_de_a;

  const std::string sb = id_de(b_.pilote->requete("messages.envoyer", envoi(b_.conversation, "Salut A")));
  ASSERT_FALSE(sb.empty());
  ASSERT_TRUE(bulle(attendre_le_fil(a_, a_b, [&](const std::string& f) { return bulle(f, sb).has_value(); }), sb))
      << a_.journal();
  const std::string sc = id_de(c_.pilote->requete("messages.envoyer", envoi(c_.conversation, "Coucou A")));
  ASSERT_TRUE(bulle(attendre_le_fil(a_, a_c, [&](const std::string& f) { return bulle(f, sc).has_value(); }), sc));

  // A's list: C's newer conversation first, one unread in each.
  const std::string liste = a_.pilote->requete("messages.conversations");
  EXPECT_EQ(ids_de_la_liste(liste), (std::vector<std::string>{a_c, a_b})) << liste;
  EXPECT_EQ(entier(entree(liste, a_b), "nonLus"), 1u);
  EXPECT_EQ(entier(entree(liste, a_c), "nonLus"), 1u);
  EXPECT_EQ(a_.pilote->requete("messages.nonLus"), R"({"nonLus":2})");

  // B types: A's list marks the conversation while the signals go on.
  bool ecrit = false;
  for (const auto fin = std::chrono::steady_clock::now() + 60s; !ecrit && std::chrono::steady_clock::now() < fin;) {
    EXPECT_EQ(b_.pilote->requete("messages.ecrire", conversation(b_.conversation)), "{}");
    ecrit = booleen(entree(a_.pilote->requete("messages.conversations"), a_b), "ecrit");
    if (!ecrit) std::this_thread::sleep_for(100ms);
  }
  EXPECT_TRUE(ecrit);

  // A reacts to B's message; B sees who reacted.
  EXPECT_EQ(a_.pilote->requete("messages.reagir", message(sb, R"(,"emoji":"👍")")), "{}");
  const std::string reaction = R"("reactions":[{"emoji":"👍","nombre":1,"moi":false,"noms":["A"]}])";
  EXPECT_NE(attendre_le_fil(b_, [&](const std::string& f) { return f.find(reaction) != std::string::npos; })
                .find(reaction),
            std::string::npos)
      << b_.journal();

  // A answers C's message; C sees the reply.
  const std::string reponse =
      id_de(a_.pilote->requete("messages.envoyer", envoi(a_c, "Bien reçu", R"(,"reponse":")" + sc + "\"")));
  const std::string vu_par_c = attendre_le_fil(c_, [&](const std::string& f) { return bulle(f, reponse).has_value(); });
  const auto b = bulle(vu_par_c, reponse);
  ASSERT_TRUE(b && b->trouver("reponse")) << vu_par_c;
  EXPECT_EQ(b->trouver("reponse")->trouver("id")->texte(), sc);

  // Edits under A's fixed clock.
  const std::int64_t t0 = maintenant_ms();
  horloge(a_, t0);
  const std::string m1 = id_de(a_.pilote->requete("messages.envoyer", envoi(a_b, "premier")));
  const std::string m2 = id_de(a_.pilote->requete("messages.envoyer", envoi(a_b, "second")));
  attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, m1) && bulle(f, m2); });
  horloge(a_, t0 + 900'000);
  EXPECT_EQ(a_.pilote->requete("messages.modifier", message(m1, R"(,"texte":"premier, corrigé")")), "{}");
  horloge(a_, t0 + 901'000);
  EXPECT_EQ(a_.pilote->requete("messages.modifier", message(m2, R"(,"texte":"trop tard")")),
            R"({"erreur":"Introuvable."})");
  EXPECT_EQ(texte_de(attendre_le_fil(b_, [&](const std::string& f) { return texte_de(f, m1) == "premier, corrigé"; }), m1),
            "premier, corrigé");
  EXPECT_EQ(texte_de(fil(b_), m2), "second");

  // A message B has read can no longer be edited: "lu" reaches A.
  const std::string m3 = id_de(a_.pilote->requete("messages.envoyer", envoi(a_b, "troisième")));
  attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, m3).has_value(); });
  horloge(a_, t0 + 905'000);
  EXPECT_TRUE(a_l_action(fil(a_, a_b), m3, "modifier"));
  EXPECT_EQ(b_.pilote->requete("messages.ouvrir", conversation(b_.conversation)), "{}");
  EXPECT_EQ(etat_de(attendre_le_fil(a_, a_b, [&](const std::string& f) { return etat_de(f, m3) == "lu"; }), m3), "lu")
      << a_.journal();
  EXPECT_FALSE(a_l_action(fil(a_, a_b), m3, "modifier"));
  EXPECT_EQ(a_.pilote->requete("messages.modifier", message(m3, R"(,"texte":"après lecture")")),
            R"({"erreur":"Introuvable."})");
  EXPECT_EQ(b_.pilote->requete("messages.nonLus"), R"({"nonLus":0})");

  // A deletes its second message for everyone: a tombstone on both sides.
  EXPECT_EQ(b_.pilote->requete("messages.supprimer", message(m2)), R"({"erreur":"Introuvable."})");
  EXPECT_EQ(a_.pilote->requete("messages.supprimer", message(m2)), "{}");
  const auto supprime = [&](const std::string& f) {
    const auto x = bulle(f, m2);
    return x && booleen(x, "supprime") && x->trouver("genre")->texte() == "supprime" && x->trouver("texte")->texte().empty();
  };
  EXPECT_TRUE(supprime(fil(a_, a_b)));
  EXPECT_TRUE(supprime(attendre_le_fil(b_, supprime))) << fil(b_);

  // A opens B's conversation (nothing unread left there), then clears C's:
  // gone from its list and its thread, still whole at C.
  EXPECT_EQ(a_.pilote->requete("messages.ouvrir", conversation(a_b)), "{}");
  EXPECT_EQ(entier(entree(a_.pilote->requete("messages.conversations"), a_b), "nonLus"), 0u);
  EXPECT_EQ(a_.pilote->requete("messages.supprimerConversation", conversation(a_c)), "{}");
  EXPECT_EQ(fil(a_, a_c), R"({"bulles":[],"plusAncien":false})");
  EXPECT_EQ(ids_de_la_liste(a_.pilote->requete("messages.conversations")), (std::vector<std::string>{a_b}));
  const std::string chez_c = fil(c_);
  EXPECT_TRUE(bulle(chez_c, sc) && bulle(chez_c, reponse)) << chez_c;
}

TEST_F(TroisAppareils, SigkillDeBEntreApplicationEtEnregistrementDUneReactionEtDUneModification) {
  demarrer(a_);
  demarrer(b_);
  const std::string& a_b = ab_.conversation_de_a;
  const std::string sb = id_de(b_.pilote->requete("messages.envoyer", envoi(b_.conversation, "Tu viens ?")));
  attendre_le_fil(a_, a_b, [&](const std::string& f) { return bulle(f, sb).has_value(); });
  horloge(a_, maintenant_ms());
  const std::string m = id_de(a_.pilote->requete("messages.envoyer", envoi(a_b, "J'arrve")));
  ASSERT_TRUE(bulle(attendre_le_fil(b_, [&](const std::string& f) { return bulle(f, m).has_value(); }), m));
  // A's receipt of B's message has reached B and left its mailbox: only
  // what A sends from now on waits there.
  EXPECT_EQ(etat_de(attendre_le_fil(b_, [&](const std::string& f) { return etat_de(f, sb) == "recu"; }), sb), "recu");
  for (const auto fin = std::chrono::steady_clock::now() + 60s;
       enveloppes_en_attente(ab_.boite_b) > 0 && std::chrono::steady_clock::now() < fin;) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(enveloppes_en_attente(ab_.boite_b), 0u) << b_.journal();
  // And B has saved what it applied (a debounced save) and recorded it:
  // its reception journal is empty.
  for (const auto fin = std::chrono::steady_clock::now() + 60s;
       fichiers_du_journal(b_) > 0 && std::chrono::steady_clock::now() < fin;) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(fichiers_du_journal(b_), 0u) << b_.journal();
  ASSERT_EQ(b_.pilote->arreter(), 0);

  // B away: the reaction and the edit wait at the relay.
  EXPECT_EQ(a_.pilote->requete("messages.reagir", message(sb, R"(,"emoji":"❤️")")), "{}");
  EXPECT_EQ(a_.pilote->requete("messages.modifier", message(m, R"(,"texte":"J'arrive")")), "{}");
  for (const auto fin = std::chrono::steady_clock::now() + 60s;
       enveloppes_en_attente(ab_.boite_b) < 2 && std::chrono::steady_clock::now() < fin;) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(enveloppes_en_attente(ab_.boite_b), 2u) << a_.journal();

  // B applies both, saves, and is killed before recording their ranks.
  demarrer(b_, {"--arret-apres-enregistrement"});
  std::optional<std::string> arret;
  do {
    arret = b_.pilote->ligne(60s);
  } while (arret && *arret != R"({"arret":"apres-enregistrement"})");
  ASSERT_TRUE(arret) << b_.journal();
  b_.pilote->tuer();
  b_.pilote.reset();
  const auto lire = [&] {
    std::ifstream f(b_.messagerie() / "messages.json", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  };
  const std::string avant = lire();
  EXPECT_NE(avant.find("J'arrive"), std::string::npos) << avant;
  EXPECT_NE(avant.find("❤️"), std::string::npos) << avant;
  // Their contents wait in B's reception journal, not recorded applied.
  EXPECT_EQ(fichiers_du_journal(b_), 2u);

  // Again: the same contents are applied again and change nothing; their
  // ranks are recorded and the journal released.
  demarrer(b_);
  for (const auto fin = std::chrono::steady_clock::now() + 60s;
       fichiers_du_journal(b_) > 0 && std::chrono::steady_clock::now() < fin;) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(fichiers_du_journal(b_), 0u);
  const std::string vu = fil(b_);
  EXPECT_EQ(texte_de(vu, m), "J'arrive");
  EXPECT_NE(vu.find(R"("reactions":[{"emoji":"❤️","nombre":1,"moi":false,"noms":["A"]}])"), std::string::npos) << vu;
  EXPECT_EQ(occurrences(vu, R"("id":")" + m + "\""), 1u);
  ASSERT_EQ(b_.pilote->arreter(), 0);
  EXPECT_EQ(lire(), avant);
}

}  // namespace
}  // namespace orvath::pilote::essais
