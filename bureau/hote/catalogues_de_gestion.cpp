#include "bureau/hote/catalogues_de_gestion.hpp"

#include <fmt/format.h>

#include "bureau/hote/teintes.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau {

namespace {

struct LigneDeRubrique {
  std::string_view cle;
  RubriqueDeGestion rubrique;
};

constexpr LigneDeRubrique rubriques[] = {
    {"overview", {"Vue d'ensemble", "info",
                  "Le nom, l'icône, la bannière, la description ; les salons du système et AFK ; "
                  "les notifications par défaut."}},
    {"channels", {"Salons", "hash",
                  "Les salons, leurs règles par rôle, le mode lent, les salons pour adultes."}},
    {"roles", {"Rôles", "shield-check",
               "Leur couleur, leur place, ce qu'ils permettent, s'ils se mentionnent."}},
    {"members", {"Membres", "users", "Les membres, leurs rôles ; exclure, bannir."}},
    {"invitations", {"Invitations", "envelope", "Les liens en cours ; en créer, en révoquer."}},
    {"bans", {"Bannissements", "prohibit",
              "Les membres banni·es, leur raison ; lever un bannissement."}},
    {"moderation", {"Modération", "hand", "Les mots interdits dans les messages."}},
    {"audit", {"Journal d'audit", "scroll",
               "Qui a fait quoi, parmi les actions de modération et de réglage, signé par son "
               "auteur·rice."}},
    {"rules", {"Règles", "list-checks", "Ce que chacun·e accepte avant d'écrire dans les salons."}},
    {"welcome", {"Bienvenue", "hand", "Le message montré à chaque nouveau membre."}},
    {"emojis", {"Émojis", "smiley",
                "Les émojis de la communauté, à écrire :nom: dans les messages et les réactions."}},
    {"stickers", {"Autocollants", "sticker",
                  "Les autocollants de la communauté, envoyés seuls dans un message."}},
    {"soundboard", {"Soundboard", "music-notes",
                    "Les sons que les membres jouent pour tous·tes dans les salons vocaux."}},
    {"integrations", {"Intégrations", "link",
                      "Les webhooks, les chaînes Twitch et YouTube, les salons d'annonces suivis."}},
    {"notifications", {"Notifications et sons", "bell",
                       "Ce qui sonne pour vous, et ce que vous entendez dans les salons vocaux."}},
    {"profile", {"Mon profil de membre", "user-circle",
                 "Votre pseudo et votre son d'entrée dans cette communauté."}},
    {"tag", {"Tag", "seal",
             "Le tag que les membres portent à côté de leur pseudo ailleurs ; les tags des autres "
             "communautés ici."}},
};

struct LigneDIcone {
  std::string_view cle;
  std::string_view icone;
};

constexpr LigneDIcone icones[] = {
    {"profil", "user-circle"},  {"message", "chats"},
    {"appel", "phone"},         {"note", "note"},
    {"mentionner", "at"},       {"roles", "shield"},
    {"securite", "shield-check"}, {"ignorer", "eye-slash"},
    {"bloquer", "prohibit"},    {"exclure-temporairement", "timer"},
    {"expulser", "user-minus"}, {"bannir", "gavel"},
};

const std::string* texte(const donnees::ValeurRequete& o, std::string_view cle) {
  if (!o.est_objet()) return nullptr;
  const auto* m = o.trouver(cle);
  return m ? m->comme_texte() : nullptr;
}

}  // namespace

RubriqueDeGestion rubrique_de_gestion(std::string_view cle) noexcept {
  for (const auto& r : rubriques) {
    if (r.cle == cle) return r.rubrique;
  }
  return {"Réglages", "gear-six", ""};
}

std::string_view icone_d_action_de_membre(std::string_view cle) noexcept {
  for (const auto& i : icones) {
    if (i.cle == cle) return i.icone;
  }
  return "dots-three";
}

std::string ResumeDeCommunaute::ligne_des_membres() const {
  return fmt::format("{} membres · {}", membres, publique ? "publique" : "privée, chiffrée");
}

ResumeDeCommunaute resume_de_communaute(const donnees::ValeurRequete& c) {
  ResumeDeCommunaute r;
  if (const auto* nom = texte(c, "nom")) r.nom = *nom;
  if (c.est_objet()) {
    // A signed whole number stored as an integer; a real (even 12.0) or an
    // unsigned value above the signed range gives 0.
    if (const auto* m = c.trouver("membres"); m && m->est_entier()) {
      r.membres = m->comme_i64().value_or(0);
    }
    if (const auto* p = c.trouver("publique")) r.publique = p->comme_booleen().value_or(false);
  }
  if (const auto* icone = texte(c, "icone"); icone && !icone->empty()) {
    auto octets = donnees::decoder_base64(*icone, donnees::BitsRestants::Toleres);
    if (octets && !octets->empty()) r.icone = std::move(*octets);
  }
  if (const auto* d = texte(c, "description"); d && !d->empty()) r.description = *d;
  std::optional<std::vector<std::uint8_t>> id;
  if (const auto* t = texte(c, "id")) id = donnees::decoder_base64(*t, donnees::BitsRestants::Toleres);
  r.indice_de_teinte = (id && !id->empty()) ? lire_index_avatars(*id) : lire_index_avatars(r.nom);
  return r;
}

}  // namespace orvath::bureau
