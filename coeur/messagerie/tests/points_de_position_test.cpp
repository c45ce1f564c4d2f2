// Position points: the throttle, the wire encoding of a point, and the walk
// over the shared location messages with a recording messaging state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>

#include "coeur/messagerie/points_de_position.hpp"

namespace orvath::coeur::messagerie {
namespace {

// A point `nord` metres north of a fixed place (one degree of latitude is
// 111,194.9 m on the sphere used).
PointDePosition au_nord(double nord, double precision = 5) {
  return {45 + nord / 111'194.926644559, 5, precision, 0};
}

TEST(DeciderPointDePosition, Etrangleur) {
  SuiviDePosition suivi;
  const double t = 1'700'000'000;
  // The first point leaves as lasting and becomes the anchor.
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(0), t), DecisionDePoint::Durable);
  EXPECT_EQ(suivi.ancre, au_nord(0));
  // 20 s later, whatever the distance: nothing.
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(5000), t + 20), DecisionDePoint::Aucune);
  // 60 s later, 10 m with a precision of 5 m: under the 25 m floor.
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(10), t + 60), DecisionDePoint::Aucune);
  // A precision that is not a number counts as 25 m.
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(20, std::nan("")), t + 60), DecisionDePoint::Aucune);
  // 40 m away: ephemeral, within 1 km and 10 minutes of the anchor.
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(40), t + 60), DecisionDePoint::Ephemere);
  EXPECT_EQ(suivi.ancre, au_nord(0));
  EXPECT_EQ(suivi.dernier_envoi, t + 60);
  // A precision larger than the move holds it back too.
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(140, 200), t + 100), DecisionDePoint::Aucune);
  // Six minutes after the last one, 5 m away: sent (no precision rule
  // beyond five minutes).
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(45), t + 60 + 360), DecisionDePoint::Ephemere);
  // Eleven minutes after the anchor: lasting, the new anchor.
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(100), t + 660), DecisionDePoint::Durable);
  EXPECT_EQ(suivi.date_ancre, t + 660);
  // 1,200 m from the anchor: lasting at once.
  EXPECT_EQ(decider_point_de_position(suivi, au_nord(1300), t + 700), DecisionDePoint::Durable);
  EXPECT_EQ(suivi.ancre, au_nord(1300));
}

TEST(DistanceEnMetres, UnDegreDeLatitude) {
  EXPECT_NEAR(distance_en_metres({0, 0, 0, 0}, {1, 0, 0, 0}), 111'194.93, 0.01);
  EXPECT_NEAR(distance_en_metres({48.8566, 2.3522, 0, 0}, {45.764, 4.8357, 0, 0}), 391'500, 1000);
}

std::int64_t champ(const protocole::Octets& encode, int i) {
  // Field i starts after i fields of 4 + 8 bytes and its own length.
  std::uint64_t v = 0;
  for (int k = 0; k < 8; ++k) v = (v << 8) | encode[static_cast<std::size_t>(i * 12 + 4 + k)];
  return static_cast<std::int64_t>(v);
}

TEST(EncoderPointDePosition, BornesEtArrondis) {
  struct Cas {
    PointDePosition point;
    std::int64_t lat, lon, precision, date;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::nan("");
  for (const auto& c : {
           Cas{{91.2, -0.5, 250'000, 0}, 90'000'000, -500'000, 100'000, 978'307'200'000},
           Cas{{-45.25, 180.5, 12.5, 1.5}, -45'250'000, 180'000'000, 13, 978'307'201'500},
           Cas{{nan, inf, inf, nan}, 0, 0, 100'000, 0},
           Cas{{-90, -inf, -3, -inf}, -90'000'000, 0, 0, std::numeric_limits<std::int64_t>::min()},
           Cas{{0, 0, nan, 1e300}, 0, 0, 100'000, std::numeric_limits<std::int64_t>::max()},
       }) {
    const auto encode = encoder_point_de_position(c.point);
    ASSERT_EQ(encode.size(), 48u);
    EXPECT_EQ(champ(encode, 0), c.lat);
    EXPECT_EQ(champ(encode, 1), c.lon);
    EXPECT_EQ(champ(encode, 2), c.precision);
    EXPECT_EQ(champ(encode, 3), c.date);
  }
  const protocole::Identifiant16 id{1, 2, 3};
  const auto charge = charge_de_point_de_position(id, {1, 2, 3, 4});
  using C = protocole::ChampCanonique;
  const auto encode = encoder_point_de_position({1, 2, 3, 4});
  EXPECT_EQ(charge, protocole::encoder_canonique({C::octets(id), C::octets(encode)}));
}

template <class T>
T executer(boost::asio::awaitable<T> operation) {
  boost::asio::io_context contexte(1);
  std::optional<T> resultat;
  boost::asio::co_spawn(contexte, std::move(operation), [&](std::exception_ptr e, T v) {
    if (e) std::rethrow_exception(e);
    resultat = v;
  });
  contexte.run();
  return *resultat;
}

protocole::Identifiant16 id(std::uint8_t n) { return {n}; }

struct Envoi {
  protocole::Identifiant16 message;
  std::string genre;
  std::size_t cibles = 0;
  bool tous_silencieux = false;
  bool ephemere = false;
};

// A messaging state of six location messages:
// 1 deposited, live; 2 not yet deposited; 3 ended; 4 its end has passed;
// 5 in a group the user has left; 6 no location part.
struct Messagerie {
  std::vector<protocole::Identifiant16> enregistres;
  int sauvegardes = 0;
  std::vector<Envoi> envois;

  MessageriePourPositions interface() {
    MessageriePourPositions m;
    m.auteur = protocole::Octets(16, 0xaa);
    m.message = [](const protocole::Identifiant16& i) -> std::optional<MessageDePosition> {
      switch (i[0]) {
        case 1: case 2: return MessageDePosition{id(10), LocalisationDeMessage{}};
        case 3: return MessageDePosition{id(10), LocalisationDeMessage{std::nullopt, true}};
        case 4: return MessageDePosition{id(10), LocalisationDeMessage{1000.0, false}};
        case 5: return MessageDePosition{id(11), LocalisationDeMessage{5000.0, false}};
        case 6: return MessageDePosition{id(10), std::nullopt};
        default: return std::nullopt;
      }
    };
    m.depose = [](const protocole::Identifiant16& i) { return i[0] != 2; };
    m.enregistrer_point = [this](double, const protocole::Identifiant16& i, const PointDePosition&,
                                 protocole::VueOctets auteur) {
      EXPECT_EQ(auteur.size(), 16u);
      enregistres.push_back(i);
    };
    m.planifier_sauvegarde = [this] { ++sauvegardes; };
    m.statut_d_identite = [](const protocole::Identifiant16& conversation) { return conversation[0] == 11; };
    m.pair_de_conversation = [](const protocole::Identifiant16&) { return protocole::Octets(32, 0x42); };
    m.destinataires = [](const protocole::Identifiant16&) {
      return std::vector<CibleDePoint>{{protocole::Octets(32, 1), protocole::Octets(16, 2), false},
                                       {protocole::Octets(32, 1), protocole::Octets(16, 3), false}};
    };
    m.envoyer = [this](EnvoiEnAttente envoi, std::vector<CibleDePoint> cibles,
                       bool ephemere) -> boost::asio::awaitable<void> {
      Envoi e;
      std::copy_n(envoi.contenu.corps.begin() + 4, 16, e.message.begin());
      e.genre = envoi.contenu.genre;
      e.cibles = cibles.size();
      e.tous_silencieux = std::all_of(cibles.begin(), cibles.end(), [](const auto& c) { return c.silencieux; });
      e.ephemere = ephemere;
      envois.push_back(e);
      co_return;
    };
    return m;
  }
};

TEST(EnvoyerPointsDePosition, SeulsLesMessagesVivantsDeposesEnvoient) {
  Messagerie etat;
  const auto interface = etat.interface();
  PartageDePosition partage;
  partage.partages = {id(6), id(5), id(4), id(3), id(2), id(1), id(9)};
  const double date = 2000;
  EXPECT_TRUE(executer(envoyer_points_de_position(partage, interface, au_nord(0), date, true)));
  EXPECT_TRUE(partage.immobile);
  EXPECT_EQ(partage.derniere_position, au_nord(0));
  // Recorded in ascending id order: 1 (sent), 2 (not deposited), 5 (left).
  EXPECT_EQ(etat.enregistres, (std::vector<protocole::Identifiant16>{id(1), id(2), id(5)}));
  EXPECT_EQ(etat.sauvegardes, 3);
  ASSERT_EQ(etat.envois.size(), 1u);
  EXPECT_EQ(etat.envois[0].message, id(1));
  EXPECT_EQ(etat.envois[0].genre, "position-point");
  EXPECT_EQ(etat.envois[0].cibles, 2u);
  EXPECT_TRUE(etat.envois[0].tous_silencieux);
  EXPECT_FALSE(etat.envois[0].ephemere);
  // The message not yet at the relay has no throttle state.
  EXPECT_FALSE(partage.suivis.contains(id(2)));
  EXPECT_TRUE(partage.suivis.contains(id(1)));

  // 10 s later: the throttle holds message 1 back; 2 still records.
  etat.envois.clear();
  etat.enregistres.clear();
  EXPECT_TRUE(executer(envoyer_points_de_position(partage, interface, au_nord(500), date + 10, false)));
  EXPECT_EQ(etat.enregistres, (std::vector<protocole::Identifiant16>{id(2)}));
  EXPECT_TRUE(etat.envois.empty());
  // 60 s later and 500 m away: ephemeral.
  executer(envoyer_points_de_position(partage, interface, au_nord(500), date + 60, false));
  ASSERT_EQ(etat.envois.size(), 1u);
  EXPECT_TRUE(etat.envois[0].ephemere);

  // Nothing shared: no message received anything.
  PartageDePosition vide;
  EXPECT_FALSE(executer(envoyer_points_de_position(vide, interface, au_nord(0), date, false)));
}

}  // namespace
}  // namespace orvath::coeur::messagerie
