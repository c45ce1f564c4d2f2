// A device that lost its sessions gets them back with our recent messages:
// B's reception registry (its sessions with A) is removed while B is
// stopped; A's next texts fail at B, B tells A, A narrows the session and
// sends its recent messages again, and B's thread is whole. A device that
// keeps asking (a B without its limiter, each notice through a new session)
// costs A one resend, counted in the envelopes the relay took for B.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/pilote/pilote_d_essai.hpp"

namespace orvath::pilote::essais {
namespace {

class SessionPerdue : public DeuxAppareils {
 protected:
  std::string envoyer(const std::string& texte) {
    const std::string id = id_de(a_.pilote->requete(
        "messages.envoyer", R"({"conversation":")" + a_.conversation + R"(","texte":")" + texte + "\"}"));
    EXPECT_FALSE(id.empty());
    return id;
  }
  // Each id once in B's thread (60 s at most); the last thread.
  std::string tous_chez_b(const std::vector<std::string>& ids) {
    return attendre_le_fil(b_, [&](const std::string& f) {
      for (const auto& id : ids) {
        if (occurrences(f, R"("id":")" + id + "\"") != 1) return false;
      }
      return true;
    });
  }
  bool tous_presents(const std::string& fil, const std::vector<std::string>& ids) {
    for (const auto& id : ids) {
      if (occurrences(fil, R"("id":")" + id + "\"") != 1) return false;
    }
    return true;
  }
  // B stopped, its reception registry (the sessions it holds) removed.
  void perdre_les_sessions_de_b() {
    ASSERT_EQ(b_.pilote->arreter(), 0);
    const fs::path registre = b_.donnees() / "Zerval" / "reception";
    ASSERT_TRUE(fs::exists(registre));
    fs::remove(registre);
  }
  bool boite_videe(const std::string& boite) {
    const auto fin = std::chrono::steady_clock::now() + 60s;
    while (enveloppes_en_attente(boite) != 0) {
      if (std::chrono::steady_clock::now() > fin) return false;
      std::this_thread::sleep_for(50ms);
    }
    return true;
  }
};

TEST_F(SessionPerdue, LeFilRedevientComplet) {
  demarrer(a_);
  demarrer(b_);
  std::vector<std::string> ids{envoyer("un"), envoyer("deux")};
  ASSERT_TRUE(tous_presents(tous_chez_b(ids), ids)) << b_.journal();

  perdre_les_sessions_de_b();
  ids.push_back(envoyer("trois"));
  demarrer(b_);
  const std::string fil_de_b = tous_chez_b(ids);
  EXPECT_TRUE(tous_presents(fil_de_b, ids)) << fil_de_b << b_.journal() << a_.journal();
  // The session A narrowed to carries the next text.
  ids.push_back(envoyer("quatre"));
  EXPECT_TRUE(tous_presents(tous_chez_b(ids), ids)) << b_.journal();
}

TEST_F(SessionPerdue, DesDemandesRepeteesUnSeulRenvoi) {
  demarrer(a_);
  demarrer(b_);
  std::vector<std::string> ids{envoyer("avant")};
  ASSERT_TRUE(tous_presents(tous_chez_b(ids), ids)) << b_.journal();

  perdre_les_sessions_de_b();
  constexpr int attente = 50;
  for (int i = 0; i < attente; ++i) ids.push_back(envoyer("texte " + std::to_string(i)));
  // All of them deposited for B before counting.
  const auto depot = std::chrono::steady_clock::now() + 60s;
  while (enveloppes_en_attente(l_.boite_b) < static_cast<std::size_t>(attente) &&
         std::chrono::steady_clock::now() < depot) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_GE(enveloppes_en_attente(l_.boite_b), static_cast<std::size_t>(attente));
  const std::uint64_t vers_b = prochain_rang(l_.boite_b);
  const std::uint64_t vers_a = prochain_rang(l_.boite_a);

  // A B without its limiter tells A at every envelope it cannot open (and
  // again each time it replays them), each time through a new session.
  demarrer(b_, {"--sans-limite-des-avis"});
  const auto fin = std::chrono::steady_clock::now() + 60s;
  while (prochain_rang(l_.boite_a) - vers_a < static_cast<std::uint64_t>(attente) &&
         std::chrono::steady_clock::now() < fin) {
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_EQ(b_.pilote->arreter(), 0);
  // Every notice taken and answered by A.
  ASSERT_TRUE(boite_videe(l_.boite_a));
  const std::uint64_t demandes = prochain_rang(l_.boite_a) - vers_a;
  const std::uint64_t renvoyes = prochain_rang(l_.boite_b) - vers_b;
  EXPECT_GE(renvoyes, 1u);
  EXPECT_GE(demandes, static_cast<std::uint64_t>(attente)) << "B devait demander à chaque échec";
  // One resend of A's recent texts, where a resend a request would have
  // deposited about `demandes` times as many.
  EXPECT_LT(renvoyes, 2 * ids.size()) << demandes << " demandes";
  RecordProperty("demandes", static_cast<int>(demandes));
  RecordProperty("renvoyes", static_cast<int>(renvoyes));
}

}  // namespace
}  // namespace orvath::pilote::essais
