// The assistant's speech helpers: each replacement of the text read aloud,
// and the wake-word request.
#include <gtest/gtest.h>

#include "coeur/app/veyla/parole.hpp"

namespace orvath::coeur::veyla {
namespace {

struct CasParole {
  const char* entree;
  const char* attendu;
};

TEST(TextePourLaParole, Remplacements) {
  const CasParole cas[] = {
      {"› citation reprise\nSuite", "Suite"},
      {"Texte\n› cité ici\nfin", "Texte fin"},
      {"Avant ```code\nsur deux lignes``` après", "Avant après"},
      {"Un ```a``` deux ```b``` trois", "Un deux trois"},
      {"Bloc ```non fermé\njusqu'au bout", "Bloc"},
      {"Voir https://exemple.fr/a?b=1 ou http://x.y ici", "Voir ou ici"},
      {"# Titre\n## Sous-titre\n- un\n* deux\n• trois\n> cité", "Titre Sous-titre un deux trois cité"},
      {"####### sept dièses", "####### sept dièses"},
      {"**gras** __souligné__ `code` *italique*", "gras souligné code italique"},
      {"2 * 3 = 6 et a*b", "2 * 3 = 6 et a*b"},
      {"  a \t\n\n b  ", "a b"},
      {"\xC2\xA0" "texte\xE2\x80\xAF", "texte"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
      {"", ""},
  };
  for (const auto& c : cas) EXPECT_EQ(texte_pour_la_parole(c.entree), c.attendu) << c.entree;
}

TEST(TextePourLaParole, OrdreDesEtapes) {
  // The link is removed before the emphasis marks: the "**" inside it goes
  // with the link; the code block is removed before the list marks.
  EXPECT_EQ(texte_pour_la_parole("**Lien** https://a.b/**x** fin"), "Lien fin");
  EXPECT_EQ(texte_pour_la_parole("```\n- pas une liste\n```\n- une liste"), "une liste");
}

struct CasMotDAppel {
  const char* entree;
  std::optional<std::string> attendu;
};

TEST(DemandeApresMotDAppel, FormesReconnuesEtRefusees) {
  const CasMotDAppel cas[] = {
      {"Veyla, allume la lumière", "Allume la lumière"},
      {"ok veyla éteins tout", "Éteins tout"},
      {"Hé Veyla ! quelle heure est-il ?", "Quelle heure est-il ?"},
      {"salut, Veyla. mets de la musique", "Mets de la musique"},
      {"VEYLA quoi de neuf", "Quoi de neuf"},
      {"  ...« Véla: ouvre la note", "Ouvre la note"},
      {"Allô vela - rappelle-moi demain", "Rappelle-moi demain"},
      {"veyla", ""},
      {"veyla ?! ", ""},
      {"Veylax fais ceci", std::nullopt},
      {"veyla2 fais ceci", std::nullopt},
      {"okveyla lance", std::nullopt},
      {"Il a dit veyla", std::nullopt},
      {"bonjour tout le monde", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cas) EXPECT_EQ(demande_apres_mot_d_appel(c.entree), c.attendu) << c.entree;
}

TEST(DemandeApresMotDAppel, TexteUtf8InvalideNeDonneRien) {
  EXPECT_EQ(demande_apres_mot_d_appel("veyla \xFF"), std::nullopt);
}

}  // namespace
}  // namespace orvath::coeur::veyla
