// The host's timed tasks on the test's clock: a newer plan of
// notifications silences the older one, the island's timer notifies and
// tells the assistant (trimmed label, blank label, cancelled, context gone);
// the update button's labels; the local socket connection.

#include "bureau/coeur/minuteries_du_hote.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <mutex>

#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "bureau/tests/outils_essai.hpp"
#include "coeur/pont/table_des_methodes.hpp"

namespace orvath::bureau {
namespace {

using namespace std::chrono_literals;
using essai::attendre_que;

struct Notifications {
  std::mutex verrou;
  std::vector<std::string> vues;
  Notifieur notifieur() {
    return [this](const std::string& titre, const std::string& corps) {
      std::lock_guard garde(verrou);
      vues.push_back(titre + " / " + corps);
    };
  }
  std::vector<std::string> lire() {
    std::lock_guard garde(verrou);
    return vues;
  }
};

TEST(MinuteriesDuHote, UnNouveauPlanRemplaceLAncien) {
  auto horloge = std::make_shared<essai::HorlogeDEssai>();
  Notifications n;
  const double maintenant = 1'800'000'000;
  programmer_les_notifications({{maintenant + 60, "Ancien", "a"}, {maintenant + 120.5, "Ancien", "b"},
                                {maintenant - 1, "Passé", "p"}},
                               n.notifieur(), maintenant, horloge);
  attendre_que([&] { return horloge->dormeurs() == 2; });
  programmer_les_notifications({{maintenant + 90, "Nouveau", "c"}}, n.notifieur(), maintenant, horloge);
  attendre_que([&] { return horloge->dormeurs() == 3; });
  horloge->avancer(120s);
  attendre_que([&] { return horloge->dormeurs() == 1; });
  horloge->avancer(500ms);
  attendre_que([&] { return horloge->dormeurs() == 0; });
  attendre_que([&] { return n.lire().size() == 1; });
  EXPECT_EQ(n.lire(), std::vector<std::string>{"Nouveau / c"});
}

TEST(MinuteriesDuHote, LeMinuteurPrevientEtDitLaFinALAssistant) {
  struct Cas {
    std::string libelle;
    bool annule;
    bool contexte_vivant;
    std::optional<std::string> note;
  };
  const Cas cas[] = {
      {"  Thé vert \n", false, true, R"({"texte":"Thé vert : c'est terminé."})"},
      {" \t ", false, true, R"({"texte":"Le minuteur est terminé."})"},
      {"Pâtes", true, true, std::nullopt},
      {"Pâtes", false, false, std::nullopt},
  };
  for (const Cas& c : cas) {
    essai::CoeurDEssai coeur({coeur::pont::Famille::Assistant});
    coeur.repondre("assistant.noteVeyla", "{}");
    auto etat = std::make_shared<EtatDuMinuteur>();
    if (c.contexte_vivant) {
      etat->contexte = coeur.contexte;
    } else {
      auto ephemere = std::make_shared<ContexteDuCoeur>(*coeur.contexte);
      etat->contexte = ephemere;
    }
    etat->annule = c.annule;
    Notifications n;
    lancer_dans_l_environnement(minuteur({c.libelle, 180, etat}, n.notifieur(), coeur.horloge));
    attendre_que([&] { return coeur.horloge->dormeurs() == 1; });
    coeur.horloge->avancer(179s);
    EXPECT_TRUE(n.lire().empty());
    coeur.horloge->avancer(1s);
    attendre_que([&] { return n.lire().size() == 1; });
    EXPECT_EQ(n.lire()[0], c.libelle + " / Le minuteur est terminé.") << "a cancelled timer still notifies";
    if (c.note) {
      coeur.attendre_appels("assistant.noteVeyla", 1);
      EXPECT_EQ(coeur.appels()[0].arguments, *c.note);
    } else {
      // The task ended before any request: nothing was posted.
      EXPECT_EQ(coeur.appels_de("assistant.noteVeyla"), 0u) << c.libelle;
    }
  }
}

TEST(MinuteriesDuHote, LibellesDeMiseAJour) {
  using G = EtatDeMiseAJour::Genre;
  struct Cas {
    EtatDeMiseAJour etat;
    std::optional<LibelleDeMiseAJour> libelle;
  };
  const Cas cas[] = {
      {{G::disponible, std::nullopt}, LibelleDeMiseAJour{"Mettre à jour", true, false}},
      {{G::telechargement, std::nullopt}, LibelleDeMiseAJour{"Mise à jour…", false, false}},
      {{G::telechargement, 7}, LibelleDeMiseAJour{"Mise à jour… 7 %", false, false}},
      {{G::telechargement, 100}, LibelleDeMiseAJour{"Mise à jour… 100 %", false, false}},
      {{G::installation, std::nullopt}, LibelleDeMiseAJour{"Installation…", false, false}},
      {{G::echec, std::nullopt}, LibelleDeMiseAJour{"Réessayer la mise à jour", true, true}},
      {{G::commande_copiee, std::nullopt}, LibelleDeMiseAJour{"Commande copiée", true, false}},
      {{G::rien, std::nullopt}, std::nullopt},
  };
  for (const Cas& c : cas) EXPECT_EQ(libelle_de_mise_a_jour(c.etat), c.libelle);
}

std::size_t descripteurs_ouverts() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

TEST(MinuteriesDuHote, ConnexionAuSocketLocal) {
  essai::DossierTemporaire dossier;
  const auto chemin = dossier / "crochet.sock";
  const std::size_t avant = descripteurs_ouverts();
  auto sans_ecoute = connecter_sans_delai(chemin);
  ASSERT_FALSE(sans_ecoute);
  EXPECT_EQ(sans_ecoute.error(), std::error_code(ENOENT, std::system_category()));
  EXPECT_EQ(descripteurs_ouverts(), avant) << "no socket left open";

  Descripteur ecoute(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  std::strcpy(adresse.sun_path, chemin.c_str());
  ASSERT_EQ(::bind(ecoute.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse), 0);
  ASSERT_EQ(::listen(ecoute.fd(), 1), 0);
  auto connecte = connecter_sans_delai(chemin);
  ASSERT_TRUE(connecte) << connecte.error().message();
  EXPECT_TRUE(::fcntl(connecte->fd(), F_GETFD) & FD_CLOEXEC);
  timeval delai{1, 1};
  socklen_t taille = sizeof delai;
  ASSERT_EQ(::getsockopt(connecte->fd(), SOL_SOCKET, SO_RCVTIMEO, &delai, &taille), 0);
  EXPECT_EQ(delai.tv_sec, 0);
  EXPECT_EQ(delai.tv_usec, 0);
}

}  // namespace
}  // namespace orvath::bureau
