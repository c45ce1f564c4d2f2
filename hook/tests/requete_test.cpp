// The request line: the event's filtering and the dropping of bulky members
// that would push the line past the server's limit.

#include <gtest/gtest.h>

#include <string>

#include "hook/ecrivain_trie.hpp"
#include "hook/lecteur_json.hpp"
#include "hook/requete.hpp"

namespace orvath::hook {
namespace {

Objet objet(std::string_view texte) {
  auto v = lire_json(texte);
  EXPECT_TRUE(v.has_value()) << texte;
  return std::move(*v->objet());
}

std::string ligne(std::string_view evenement, const std::optional<Hote>& hote = std::nullopt,
                  std::size_t limite = limite_de_requete) {
  Objet o = objet(evenement);
  const Valeur* nom = chercher(o, "hook_event_name");
  filtrer_evenement(o, nom && nom->texte() ? *nom->texte() : "");
  return ligne_de_requete(std::move(o), hote, limite).value_or("<rien>");
}

// A member of 18 bytes: "m" and 7 digits as its key, a text of 5 letters.
std::string fmt_membre(int i) {
  std::string cle = std::to_string(i);
  cle.insert(0, 7 - cle.size(), '0');
  return "\"m" + cle + "\":\"xxxxx\"";
}

TEST(RequeteDuCrochet, FiltrageDeLEvenement) {
  const std::pair<std::string_view, std::string_view> cas[] = {
      {R"({"hook_event_name":"PostToolUse","tool_input":{"a":1},"tool_response":{"b":2},"session_id":"a"})",
       R"({"event":{"hook_event_name":"PostToolUse","session_id":"a"}})"},
      {R"({"hook_event_name":"PreToolUse","tool_input":{"command":"ls"},"tool_response":1})",
       R"({"event":{"hook_event_name":"PreToolUse","tool_input":{"command":"ls"}}})"},
      {R"({"hook_event_name":"PermissionRequest","tool_input":{"file_path":"/a"},"permission_suggestions":[]})",
       R"({"event":{"hook_event_name":"PermissionRequest","permission_suggestions":[],"tool_input":{"file_path":"\/a"}}})"},
      {R"({"hook_event_name":"permissionrequest","tool_input":{}})", R"({"event":{"hook_event_name":"permissionrequest"}})"},
      {R"({"hook_event_name":"Inconnu","autre":{"z":0.1,"a":1.0}})", R"({"event":{"autre":{"a":1,"z":0.10000000000000001},"hook_event_name":"Inconnu"}})"},
  };
  for (const auto& [evenement, attendu] : cas) EXPECT_EQ(ligne(evenement), std::string(attendu) + "\n") << evenement;
}

TEST(RequeteDuCrochet, AvecLHote) {
  const Hote kitty{"/usr/bin/kitty", "kitty", 4242};
  EXPECT_EQ(ligne(R"({"session_id":"s1","hook_event_name":"Notification"})", kitty),
            R"({"event":{"hook_event_name":"Notification","session_id":"s1"},"host":{"bundleID":"\/usr\/bin\/kitty","name":"kitty","pid":4242}})"
            "\n");
}

// A file write of 2 MB would be cut by the server and lost; its content is
// dropped and the request still reaches the desktop program.
TEST(RequeteDuCrochet, ContenuVolumineuxRetire) {
  const std::string contenu(2'000'000, 'x');
  const std::string evenement = R"({"hook_event_name":"PermissionRequest","session_id":"s","tool_name":"Write",)"
                                R"("tool_input":{"file_path":"/p/f.txt","content":")" + contenu + R"("}})";
  const std::string l = ligne(evenement, Hote{"/usr/bin/foot", "foot", 7});
  EXPECT_EQ(l, R"({"event":{"hook_event_name":"PermissionRequest","session_id":"s","tool_input":{"file_path":"\/p\/f.txt"},)"
               R"("tool_name":"Write"},"host":{"bundleID":"\/usr\/bin\/foot","name":"foot","pid":7}})"
               "\n");
}

TEST(RequeteDuCrochet, LesPlusGrosDAbordEtSeulementCeQuIlFaut) {
  // Two edit texts of 100 and 60 bytes and a small member; without them the
  // line is `base` bytes long.
  const std::string vieux(100, 'v'), neuf(60, 'n');
  const std::string evenement = R"({"hook_event_name":"PreToolUse","tool_input":{"file_path":"f","old_string":")" + vieux +
                                R"(","new_string":")" + neuf + R"("},"message":"m"})";
  const std::string entier = ligne(evenement);
  const std::string sans_vieux = R"({"event":{"hook_event_name":"PreToolUse","message":"m","tool_input":{"file_path":"f","new_string":")" + neuf + R"("}}})" "\n";
  const std::string sans_les_deux = R"({"event":{"hook_event_name":"PreToolUse","message":"m","tool_input":{"file_path":"f"}}})" "\n";
  ASSERT_LT(sans_vieux.size(), entier.size());

  // Exactly at the limit: nothing is dropped.
  EXPECT_EQ(ligne(evenement, std::nullopt, entier.size() - 1), entier);
  // One byte too long: the larger text goes, and only it, even when the
  // line then lands exactly on the limit.
  EXPECT_EQ(ligne(evenement, std::nullopt, entier.size() - 2), sans_vieux);
  EXPECT_EQ(ligne(evenement, std::nullopt, sans_vieux.size() - 1), sans_vieux);
  EXPECT_EQ(ligne(evenement, std::nullopt, sans_vieux.size() - 2), sans_les_deux);
  // "tool_input" members first, then the event's own ones; the naming
  // members always stay, and when even they do not fit nothing is sent.
  const std::string minimal = R"({"event":{"hook_event_name":"PreToolUse","tool_input":{}}})" "\n";
  EXPECT_EQ(ligne(evenement, std::nullopt, minimal.size() - 1), minimal);
  EXPECT_EQ(ligne(evenement, std::nullopt, minimal.size() - 2), "<rien>");
}

// Members of one size go in key order, and only as many as the line needs:
// here "a000" to "a999", 9 bytes each with their comma.
TEST(RequeteDuCrochet, AMemeTailleDansLOrdreDesCles) {
  const auto membre = [](std::size_t i) {
    const std::string chiffres = std::to_string(i);
    return "\"a" + std::string(3 - chiffres.size(), '0') + chiffres + "\":0";
  };
  std::string membres;
  for (std::size_t i = 1000; i-- > 0;) membres += (i == 999 ? "" : ",") + membre(i);
  const std::string evenement = R"({"hook_event_name":"PreToolUse","tool_input":{)" + membres + "}}";
  const std::string entier = ligne(evenement);
  for (const std::size_t retires : {std::size_t{1}, std::size_t{250}, std::size_t{999}}) {
    std::string gardes;
    for (std::size_t i = retires; i < 1000; ++i) gardes += (i == retires ? "" : ",") + membre(i);
    const std::string attendue = R"({"event":{"hook_event_name":"PreToolUse","tool_input":{)" + gardes + "}}}\n";
    EXPECT_EQ(ligne(evenement, std::nullopt, entier.size() - 1 - 9 * retires), attendue) << retires;
    // One byte less: one more goes.
    EXPECT_NE(ligne(evenement, std::nullopt, entier.size() - 2 - 9 * retires), attendue) << retires;
  }
}

// An edit of 100,000 small members, half of which must go: each dropped
// member used to be searched for among all of them, some 5·10^9 key
// comparisons. Exactly as many go as the limit needs, the naming members
// stay.
TEST(RequeteDuCrochet, CentMilleMembresRetiresEnUnPassage) {
  constexpr int n = 100'000;
  std::string evenement = R"({"hook_event_name":"PreToolUse","session_id":"s","tool_input":{)";
  for (int i = 0; i < n; ++i) evenement += fmt_membre(i) + (i + 1 < n ? "," : "}}");
  const std::string entier = ligne(evenement);
  const std::size_t limite = entier.size() / 2;
  const std::string l = ligne(evenement, std::nullopt, limite);
  ASSERT_NE(l, "<rien>");
  // Each member takes 18 bytes and its comma: one more would not fit.
  EXPECT_LE(l.size() - 1, limite);
  EXPECT_GT(l.size() - 1 + 19, limite);
  auto relu = lire_json(std::string_view(l).substr(0, l.size() - 1));
  ASSERT_TRUE(relu.has_value());
  const Objet& e = *chercher(*relu->objet(), "event")->objet();
  EXPECT_NE(chercher(e, "session_id"), nullptr);
  // The line is the one of an empty edit plus 19 bytes a member but one.
  const std::size_t vide = ligne(R"({"hook_event_name":"PreToolUse","session_id":"s","tool_input":{}})").size() - 1;
  EXPECT_EQ(chercher(e, "tool_input")->objet()->size(), (l.size() - 1 - vide + 1) / 19);
}

}  // namespace
}  // namespace orvath::hook
