#include "coeur/messagerie/points_de_position.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace orvath::coeur::messagerie {

namespace {

constexpr double secondes_1970_a_2001 = 978307200;

// Rounds halves away from zero and saturates at the ends of the signed
// 64-bit range; NaN gives 0.
std::int64_t arrondi_sature(double x) noexcept {
  if (std::isnan(x)) return 0;
  const double r = std::round(x);
  if (r >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
  if (r < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::int64_t millioniemes(double degres, double borne) noexcept {
  if (!std::isfinite(degres)) return 0;
  return arrondi_sature(std::clamp(degres, -borne, borne) * 1'000'000);
}

double radians(double degres) noexcept { return degres * std::numbers::pi / 180; }

}  // namespace

double distance_en_metres(const PointDePosition& a, const PointDePosition& b) noexcept {
  const double phi1 = radians(a.latitude);
  const double phi2 = radians(b.latitude);
  const double dphi = phi2 - phi1;
  const double dlambda = radians(b.longitude - a.longitude);
  const double s1 = std::sin(dphi / 2);
  const double s2 = std::sin(dlambda / 2);
  const double h = s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2;
  return 12'742'000 * std::atan2(std::sqrt(h), std::sqrt(1 - h));
}

DecisionDePoint decider_point_de_position(SuiviDePosition& suivi, const PointDePosition& point,
                                          double maintenant) noexcept {
  if (suivi.dernier_point && suivi.dernier_envoi) {
    const double ecart = maintenant - *suivi.dernier_envoi;
    if (ecart < 30) return DecisionDePoint::Aucune;
    const double precision = std::isnan(point.precision) ? 25 : std::max(point.precision, 25.0);
    if (ecart < 300 && precision > distance_en_metres(*suivi.dernier_point, point)) return DecisionDePoint::Aucune;
  }
  suivi.dernier_point = point;
  suivi.dernier_envoi = maintenant;
  if (suivi.ancre && distance_en_metres(*suivi.ancre, point) < 1000 && suivi.date_ancre &&
      maintenant - *suivi.date_ancre < 600) {
    return DecisionDePoint::Ephemere;
  }
  suivi.ancre = point;
  suivi.date_ancre = maintenant;
  return DecisionDePoint::Durable;
}

protocole::Octets encoder_point_de_position(const PointDePosition& point) {
  using C = protocole::ChampCanonique;
  const std::int64_t latitude = millioniemes(point.latitude, 90);
  const std::int64_t longitude = millioniemes(point.longitude, 180);
  const std::int64_t precision =
      std::isfinite(point.precision) ? arrondi_sature(std::clamp(point.precision, 0.0, 100'000.0)) : 100'000;
  const std::int64_t date = arrondi_sature((point.date + secondes_1970_a_2001) * 1000);
  // Two's complement: the unsigned field carries the signed value's bits.
  return protocole::encoder_canonique({C::entier(static_cast<std::uint64_t>(latitude)),
                                       C::entier(static_cast<std::uint64_t>(longitude)),
                                       C::entier(static_cast<std::uint64_t>(precision)),
                                       C::entier(static_cast<std::uint64_t>(date))});
}

protocole::Octets charge_de_point_de_position(const protocole::Identifiant16& message, const PointDePosition& point) {
  using C = protocole::ChampCanonique;
  const auto encode = encoder_point_de_position(point);
  return protocole::encoder_canonique({C::octets(message), C::octets(encode)});
}

boost::asio::awaitable<bool> envoyer_points_de_position(PartageDePosition& partage,
                                                        const MessageriePourPositions& messagerie,
                                                        PointDePosition point, double date, bool immobile) {
  partage.derniere_position = point;
  partage.immobile = immobile;
  bool recu = false;
  // A copy: the set may change while a send is awaited.
  const std::vector<protocole::Identifiant16> partages(partage.partages.begin(), partage.partages.end());
  for (const auto& id : partages) {
    const auto message = messagerie.message(id);
    if (!message || !message->localisation) continue;
    const auto& localisation = *message->localisation;
    if (localisation.terminee || (localisation.fin && !(date < *localisation.fin))) continue;

    if (!messagerie.depose(id)) {
      // Not at the relay yet: the point is kept, nothing leaves, the
      // throttle is untouched.
      messagerie.enregistrer_point(date, id, point, messagerie.auteur);
      messagerie.planifier_sauvegarde();
      recu = true;
      continue;
    }
    auto& suivi = partage.suivis[id];
    const auto decision = decider_point_de_position(suivi, point, date + secondes_1970_a_2001);
    if (decision == DecisionDePoint::Aucune) continue;
    messagerie.enregistrer_point(date, id, point, messagerie.auteur);
    messagerie.planifier_sauvegarde();
    recu = true;
    if (messagerie.statut_d_identite(message->conversation)) continue;
    const auto pair = messagerie.pair_de_conversation(message->conversation);
    if (!pair) continue;
    const auto charge = charge_de_point_de_position(id, point);
    const auto maintenant_ms = arrondi_sature((date + secondes_1970_a_2001) * 1000);
    auto envoi = nouvel_envoi("position-point", *pair, charge, maintenant_ms);
    auto cibles = messagerie.destinataires(message->conversation);
    if (cibles.empty()) continue;
    for (auto& cible : cibles) cible.silencieux = true;
    auto envoyer = messagerie.envoyer(std::move(envoi), std::move(cibles), decision == DecisionDePoint::Ephemere);
    co_await std::move(envoyer);
  }
  co_return recu;
}

}  // namespace orvath::coeur::messagerie
