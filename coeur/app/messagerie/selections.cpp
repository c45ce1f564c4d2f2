#include "coeur/app/messagerie/selections.hpp"

#include <cmath>
#include <limits>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::messagerie {

namespace {

// The date form of "messages.json".
constexpr donnees::StrategieDate strategie_du_fichier = donnees::StrategieDate::MillisecondesDepuis1970;

}  // namespace

std::int64_t jour_de(double date) noexcept {
  const double jours = std::floor((date + donnees::secondes_de_1970_a_2001) / 86400.0);
  if (std::isnan(jours)) return 0;
  if (jours >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (jours <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(jours);
}

std::vector<donnees::Valeur> selection_rattrapage(std::span<const MessageStocke> messages,
                                                  const std::set<CleDeRattrapage>& cles) {
  std::vector<donnees::Valeur> choisis;
  if (cles.empty()) return choisis;
  for (const MessageStocke& m : messages) {
    if (!cles.contains(CleDeRattrapage{m.conversation, jour_de(m.sent_at)})) continue;
    auto ecrit = message_stocke_en_valeur(m, strategie_du_fichier);
    if (ecrit) choisis.push_back(std::move(*ecrit));
  }
  return choisis;
}

std::vector<MessageStocke> selection_renvoi(const TableParId<MessageStocke>& messages, const Id16& auteur,
                                            const TableParId<double>& seuils) {
  std::vector<MessageStocke> choisis;
  if (seuils.empty()) return choisis;
  for (const auto& [id, m] : messages) {
    if (m.author != auteur || m.deleted) continue;
    const auto seuil = seuils.find(m.conversation);
    // A date that does not compare (NaN) is never later.
    if (seuil == seuils.end() || !(m.sent_at > seuil->second)) continue;
    choisis.push_back(m);
  }
  return choisis;
}

std::vector<MessageStocke> selection_telechargements(const TableParId<MessageStocke>& messages,
                                                     const std::set<std::string>& sur_disque,
                                                     const std::set<std::string>& a_ne_plus_essayer) {
  std::vector<MessageStocke> choisis;
  for (const auto& [id, m] : messages) {
    if (!m.file || m.ephemeral || !m.file->key || m.file->id.empty() || m.deleted) continue;
    if (sur_disque.contains(m.file->id) || a_ne_plus_essayer.contains(m.file->id)) continue;
    choisis.push_back(m);
  }
  return choisis;
}

std::vector<MessageStocke> lire_enregistrements_recus(const std::map<std::string, Octets>& enregistrements) {
  std::vector<MessageStocke> lus;
  for (const auto& [cle, octets] : enregistrements) {
    auto valeur = donnees::lire_valeur_octets(std::span<const std::uint8_t>(octets));
    if (!valeur || !valeur->est_objet()) continue;
    auto message = lire_message_stocke(std::move(*valeur), strategie_du_fichier);
    if (message) lus.push_back(std::move(*message));
  }
  return lus;
}

}  // namespace orvath::coeur::messagerie
