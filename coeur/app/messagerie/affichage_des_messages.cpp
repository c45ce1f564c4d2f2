#include "coeur/app/messagerie/affichage_des_messages.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

#include "coeur/app/commun/calendrier.hpp"
#include "coeur/app/communautes/jetons_d_expression.hpp"

namespace orvath::coeur::messagerie {

namespace {

constexpr double depuis_1970 = 978307200.0;

constexpr std::array<std::string_view, 12> mois_complets = {"janvier", "février", "mars",      "avril",
                                                            "mai",     "juin",    "juillet",   "août",
                                                            "septembre", "octobre", "novembre", "décembre"};

double unix(double date) { return date + depuis_1970; }

std::string_view mois_complet(unsigned mois) { return mois_complets[(mois - 1) % 12]; }

}  // namespace

std::string taille_lisible(std::uint64_t octets) {
  if (octets < 1000) return fmt::format("{} octets", octets);
  double v = static_cast<double>(octets) / 1000.0;
  std::string_view unite = "Ko";
  if (v >= 1000.0) {
    v /= 1000.0;
    unite = "Mo";
    if (v >= 1000.0) {
      v /= 1000.0;
      unite = "Go";
    }
  }
  if (v < 10.0) {
    std::string texte = fmt::format("{:.1f}", v);
    std::replace(texte.begin(), texte.end(), '.', ',');
    return texte + " " + std::string(unite);
  }
  return fmt::format("{:.0f} {}", std::round(v), unite);
}

appels::EntreeDAppel entree_d_appel(const AppelStocke& a) {
  return {a.video, a.group.value_or(false), a.outgoing, static_cast<std::uint8_t>(a.outcome), a.duration};
}

BulleDAppel bulle_d_appel(const AppelStocke& appel, std::int64_t decalage, double date) {
  const appels::EntreeDAppel e = entree_d_appel(appel);
  BulleDAppel b;
  b.libelle = appels::libelle_d_appel(e);
  b.details = commun::heure_minutes(decalage, unix(date));
  if (const auto duree = appels::duree_d_appel(e)) b.details += " · " + *duree;
  b.manque = appels::appel_manque(e);
  b.video = appel.video;
  b.sortant = appel.outgoing;
  return b;
}

std::string texte_jusqua(std::optional<double> jusqu_a, std::int64_t decalage, double maintenant) {
  if (!jusqu_a) return "Sans limite de durée";
  const double fin = unix(*jusqu_a);
  const std::int64_t jour = commun::jour_local(fin, decalage);
  const std::int64_t aujourd_hui = commun::jour_local(unix(maintenant), decalage);
  const std::string heure = commun::heure_du_jour(decalage, fin);
  if (jour == aujourd_hui + 1) {
    if (commun::seconde_du_jour(fin, decalage) == 0 && std::floor(fin) == fin) return "Jusqu'à minuit";
    return "Jusqu'à demain " + heure;
  }
  if (jour == aujourd_hui) return "Jusqu'à " + heure;
  const commun::DateCivile d = commun::date_civile(jour);
  return fmt::format("Jusqu'au {} {} {}", d.jour, mois_complet(d.mois), heure);
}

std::string texte_de_partage_de_position(const PartagePosition& p, std::int64_t decalage, double maintenant) {
  if (p.ended || (p.until && !(*p.until > maintenant))) return "Partage terminé";
  std::string fraicheur;
  if (!p.point) {
    fraicheur = "En attente de la position";
  } else {
    const double age = std::max(0.0, maintenant - p.point->date);
    if (age < 60) {
      fraicheur = "Mise à jour à l'instant";
    } else if (age < 3600) {
      fraicheur = fmt::format("Mise à jour il y a {} min", static_cast<std::int64_t>(age / 60));
    } else if (age < 21600) {
      fraicheur = fmt::format("Mise à jour il y a {} h", static_cast<std::int64_t>(age / 3600));
    } else {
      const double quand = unix(p.point->date);
      const std::int64_t jour = commun::jour_local(quand, decalage);
      const std::int64_t aujourd_hui = commun::jour_local(unix(maintenant), decalage);
      if (jour == aujourd_hui) {
        fraicheur = "Mise à jour à " + commun::heure_du_jour(decalage, quand);
      } else if (jour == aujourd_hui - 1) {
        fraicheur = "Mise à jour hier à " + commun::heure_du_jour(decalage, quand);
      } else {
        const commun::DateCivile d = commun::date_civile(jour);
        fraicheur = fmt::format("Mise à jour le {} {}", d.jour, mois_complet(d.mois));
      }
    }
  }
  return fraicheur + " · " + texte_jusqua(p.until, decalage, maintenant);
}

bool position_en_direct(const MessageStocke& m, double maintenant) {
  return m.location && !m.deleted && !m.location->ended && (!m.location->until || maintenant < *m.location->until);
}

BulleDePosition bulle_de_position(const MessageStocke& m, std::int64_t decalage, double maintenant) {
  BulleDePosition b;
  if (!m.location) return b;
  b.actif = position_en_direct(m, maintenant);
  if (b.actif) b.point = m.location->point;
  b.etat = texte_de_partage_de_position(*m.location, decalage, maintenant);
  return b;
}

std::string apercu_de_message(const MessageStocke& m) {
  if (m.call) {
    const appels::EntreeDAppel e = entree_d_appel(*m.call);
    std::string texte = "📞 " + appels::libelle_d_appel(e);
    if (const auto duree = appels::duree_d_appel(e)) texte += " · " + *duree;
    return texte;
  }
  if (m.location) return "📍 Position";
  if (m.audio) return "🎤 Message audio";
  if (m.ephemeral) return m.ephemeral->video ? "Vidéo éphémère" : "Photo éphémère";
  if (m.video) return "🎬 Vidéo";
  if (m.document) {
    const std::string& nom = m.document->name;
    const auto barre = nom.find_last_of('/');
    const std::string dernier = barre == std::string::npos ? nom : nom.substr(barre + 1);
    return "📎 " + (dernier.empty() ? std::string("Fichier") : dernier);
  }
  if (m.gif || m.animated.value_or(false)) return "🎞️ GIF";
  if (m.photo || m.file) return "📷 Photo";
  return {};
}

std::string apercu_message(const MessageStocke& m) {
  if (m.deleted) return "Message supprimé";
  if (!m.text.empty()) return communautes::texte_d_apercu(m.text);
  return apercu_de_message(m);
}

bool me_mentionne(const MessageStocke& m, const donnees::OctetsUuid& auteur) {
  if (m.deleted || !m.mentions) return false;
  return std::any_of(m.mentions->begin(), m.mentions->end(), [&](const Mention& mention) {
    const auto* membre = std::get_if<communautes::MentionDeMembre>(&mention.qui);
    return membre && std::equal(membre->membre.begin(), membre->membre.end(), auteur.begin(), auteur.end());
  });
}

std::vector<std::string_view> actions_du_message(const MessageStocke& m, bool mien, bool ouverte, bool modifiable) {
  if (m.deleted) return mien ? std::vector<std::string_view>{"details"} : std::vector<std::string_view>{};
  std::vector<std::string_view> actions;
  actions.reserve(8);
  if (ouverte) actions.emplace_back("repondre");
  if (!m.text.empty()) actions.emplace_back("copier");
  if (m.file && !m.ephemeral) actions.emplace_back("partager");
  if (m.gif) actions.emplace_back("favori");
  if (!m.ephemeral && !m.call && !m.location && (!m.text.empty() || m.file)) actions.emplace_back("transferer");
  if (!m.text.empty()) actions.emplace_back("demanderVeyla");
  if (mien) {
    if (modifiable) actions.emplace_back("modifier");
    actions.emplace_back("details");
    actions.emplace_back("supprimer");
  } else {
    actions.emplace_back("signaler");
  }
  return actions;
}

std::string nom_affiche(const Contact& c) {
  if (c.nickname && !c.nickname->empty()) return *c.nickname;
  if (!c.name.empty()) return c.name;
  return "Sans nom";
}

}  // namespace orvath::coeur::messagerie
