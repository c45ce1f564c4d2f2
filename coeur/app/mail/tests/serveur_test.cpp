// A server read from a request and its preset, the XOAUTH2 response and
// base64 in lines.

#include <gtest/gtest.h>

#include "coeur/app/mail/serveur.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::coeur::mail {
namespace {

using donnees::ValeurRequete;

ValeurRequete lire(std::string_view json) { return *donnees::lire_json_general(json); }

TEST(ServeurDeRequete, ChampsEtRepli) {
  const auto preset = lire(R"({"hote":"imap.preset.fr","port":993,"securite":""})");
  struct Cas {
    const char* requete;
    const char* hote;
    std::uint16_t port;
    const char* securite;
  };
  for (const auto& cas : {Cas{R"({"hote":"  mail.exemple.fr\u00a0","port":" +143 ","securite":"starttls"})",
                              "mail.exemple.fr", 143, "starttls"},
                          Cas{R"({"hote":"","port":null})", "imap.preset.fr", 993, ""},
                          Cas{R"({"hote":null,"port":"14a3"})", "imap.preset.fr", 0, ""},
                          Cas{R"({"port":"-1"})", "imap.preset.fr", 0, ""},
                          Cas{R"({"port":-5})", "imap.preset.fr", 0, ""},
                          Cas{R"({"port":993.5,"securite":"aucune"})", "imap.preset.fr", 0, "aucune"},
                          Cas{R"({"port":"+"})", "imap.preset.fr", 0, ""},
                          Cas{R"({"hote":5})", "", 993, ""}}) {
    const auto requete = lire(cas.requete);
    const auto serveur = lire_serveur_de_requete(&requete, preset);
    EXPECT_EQ(serveur.hote, cas.hote) << cas.requete;
    EXPECT_EQ(serveur.port, cas.port) << cas.requete;
    EXPECT_EQ(serveur.securite, cas.securite) << cas.requete;
  }
  const auto rien = lire_serveur_de_requete(nullptr, ValeurRequete::objet());
  EXPECT_EQ(rien.hote, "");
  EXPECT_EQ(rien.port, 0);
  EXPECT_EQ(rien.securite, "tls");
}

TEST(ServeurDeRequete, Base64EnLignesEtXoauth2) {
  EXPECT_EQ(base64_en_lignes(""), "");
  const std::string octets(114, 'a');  // 152 characters: two full lines
  const auto lignes = base64_en_lignes(octets);
  EXPECT_EQ(lignes.size(), 152u + 2);
  EXPECT_EQ(lignes.find("\r\n"), 76u);
  EXPECT_FALSE(lignes.ends_with("\r\n"));
  EXPECT_EQ(base64_en_lignes(std::string(115, 'a')).rfind("\r\n"), 76u * 2 + 2);
  EXPECT_EQ(jeton_xoauth2("a@b.fr", "jeton"), base64_du_texte("user=a@b.fr\x01" "auth=Bearer jeton\x01\x01"));
}

}  // namespace
}  // namespace orvath::coeur::mail
