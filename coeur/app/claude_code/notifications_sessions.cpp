#include "coeur/app/claude_code/notifications_sessions.hpp"

#include "coeur/app/claude_code/chemins.hpp"
#include "coeur/app/claude_code/texte_affiche.hpp"
#include "coeur/app/claude_code/transcription.hpp"
#include "coeur/app/claude_code/travail_a_part.hpp"

namespace orvath::coeur::claude_code {

std::string etiquette_de_session(std::string_view cwd) {
  std::string etiquette = dernier_composant(cwd);
  if (etiquette.empty()) etiquette = "session";
  return etiquette;
}

void poser_alerte(NotificationsDeSessions& notifications, std::string texte) {
  const std::uint64_t numero = notifications.alerte ? notifications.alerte->numero + 1 : 1;
  notifications.alerte = Alerte{std::move(texte), numero};
}

void alerter_attente(NotificationsDeSessions& notifications, std::string_view etiquette) {
  poser_alerte(notifications, "Claude attend votre réponse dans " + std::string(etiquette));
}

void noter_echec_d_outil(NotificationsDeSessions& notifications, double maintenant) {
  notifications.eclair = Eclair{"echec", maintenant + duree_de_l_eclair};
}

void noter_fin_de_tour(NotificationsDeSessions& notifications, double maintenant, std::string_view etiquette,
                       std::string texte) {
  const std::string extrait = resserrer_texte(texte_sans_markdown(texte), longueur_de_l_extrait);
  notifications.derniere_reponse = DerniereReponse{std::string(etiquette), std::move(texte), maintenant};
  poser_alerte(notifications, "Claude a terminé dans " + std::string(etiquette) + " : " + extrait);
}

bool transcript_admissible(std::string_view chemin, std::string_view maison) {
  if (!chemin.starts_with('/') || chemin.find('\0') != std::string_view::npos) return false;
  const std::string normal = normaliser_absolu(chemin);
  const std::string prefixe = std::string(maison) + "/.claude/";
  return normal.starts_with(prefixe) && normal.ends_with(".jsonl");
}

std::optional<LectureDeFinDeTour> noter_arret(NotificationsDeSessions& notifications, double maintenant,
                                              std::string_view cwd,
                                              const std::optional<std::string>& dernier_message,
                                              const std::optional<std::string>& transcript, std::string_view maison) {
  notifications.eclair = Eclair{"fini", maintenant + duree_de_l_eclair};
  const std::string etiquette = etiquette_de_session(cwd);
  std::string court = "Claude a terminé dans " + etiquette;
  if (dernier_message) {
    noter_fin_de_tour(notifications, maintenant, etiquette, *dernier_message);
    return std::nullopt;
  }
  if (transcript && transcript_admissible(*transcript, maison)) {
    return LectureDeFinDeTour{*transcript, etiquette, std::move(court)};
  }
  poser_alerte(notifications, std::move(court));
  return std::nullopt;
}

boost::asio::awaitable<void> lire_fin_de_tour(LectureDeFinDeTour lecture, AccesAuxNotifications acces) {
  auto recepteur = lancer_a_part("claude-fin-de-tour", [chemin = lecture.transcript] {
    return dernier_texte_assistant(chemin);
  });
  auto attente = recepteur.recevoir();
  std::optional<std::optional<std::string>> lu = co_await std::move(attente);
  std::optional<std::string> texte;
  if (lu) texte = std::move(*lu);
  const double maintenant = acces.horloge();
  acces.modifier([&](NotificationsDeSessions& notifications) {
    if (texte) {
      noter_fin_de_tour(notifications, maintenant, lecture.etiquette, std::move(*texte));
    } else {
      poser_alerte(notifications, lecture.texte_court);
    }
  });
  acces.signaler();
}

}  // namespace orvath::coeur::claude_code
