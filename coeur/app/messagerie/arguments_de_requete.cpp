#include "coeur/app/messagerie/arguments_de_requete.hpp"

#include <algorithm>
#include <initializer_list>

#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::messagerie {

namespace {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::Valeur;

using Lu = std::expected<bool, ErreurJson>;  // true: a declared key

// Reads the pending value into `cible`.
template <class T>
Lu dans(T& cible, std::expected<T, ErreurJson> lu) {
  if (!lu) return std::unexpected(std::move(lu.error()));
  cible = std::move(*lu);
  return true;
}

std::expected<std::optional<Uuid>, ErreurJson> uuid_optionnel(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<Uuid>();
  auto id = donnees::uuid_de_valeur(std::move(*v));
  if (!id) return std::unexpected(std::move(id.error()));
  return std::optional<Uuid>(*id);
}

// A whole number that is not negative; "{nombre} n'est pas un entier"
// otherwise.
std::expected<std::uint64_t, ErreurJson> entier_non_signe(Valeur v) {
  if (!v.est_nombre()) return std::unexpected(donnees::erreur_de_type(v, "un entier"));
  const donnees::Nombre nombre = v.nombre();
  auto n = donnees::lire_entier(std::move(v));
  if (!n) return std::unexpected(std::move(n.error()));
  if (*n < 0) return std::unexpected(ErreurJson::lecture(nombre.affichage() + " n'est pas un entier"));
  return static_cast<std::uint64_t>(*n);
}

std::expected<MentionDeRequete, ErreurJson> mention(Valeur v) {
  if (!v.est_objet()) return std::unexpected(donnees::erreur_de_type(v, "un objet"));
  auto acces = donnees::acces_objet(std::move(v), {});
  if (!acces) return std::unexpected(std::move(acces.error()));
  MentionDeRequete m;
  bool cible = false, debut = false, longueur = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "cible") {
      auto t = donnees::champ_texte(*acces);
      if (!t) return std::unexpected(std::move(t.error()));
      m.cible = std::move(*t);
      cible = true;
    } else if (*cle == "debut" || *cle == "longueur") {
      auto v2 = acces->prendre_en_attente();
      if (!v2) return std::unexpected(std::move(v2.error()));
      auto n = entier_non_signe(std::move(*v2));
      if (!n) return std::unexpected(std::move(n.error()));
      (*cle == "debut" ? m.debut : m.longueur) = *n;
      (*cle == "debut" ? debut : longueur) = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  for (const auto& [nom, vu] : {std::pair{"cible", cible}, {"debut", debut}, {"longueur", longueur}}) {
    if (!vu) return std::unexpected(donnees::erreur_champ_manquant(nom));
  }
  return m;
}

std::expected<std::optional<std::vector<MentionDeRequete>>, ErreurJson> mentions(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<std::vector<MentionDeRequete>>();
  if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
  std::vector<MentionDeRequete> liste;
  for (Valeur& element : v->liste()) {
    auto m = mention(std::move(element));
    if (!m) return std::unexpected(std::move(m.error()));
    liste.push_back(std::move(*m));
  }
  return std::optional(std::move(liste));
}

std::expected<std::vector<Uuid>, ErreurJson> liste_uuid(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
  std::vector<Uuid> ids;
  for (Valeur& element : v->liste()) {
    auto id = donnees::uuid_de_valeur(std::move(element));
    if (!id) return std::unexpected(std::move(id.error()));
    ids.push_back(*id);
  }
  return ids;
}

// The reading frame: `champ` reads one entry into the record and answers
// whether its key is declared; `requis` are checked in order after the walk.
template <class R, class F>
std::expected<R, std::string> lire(std::string_view texte, std::initializer_list<std::string_view> requis, F&& champ) {
  auto valeur = donnees::lire_valeur_octets(protocole::octets_du_texte(texte));
  if (!valeur) return std::unexpected(valeur.error().affichage());
  auto acces = donnees::acces_objet(std::move(*valeur), {});
  if (!acces) return std::unexpected(acces.error().affichage());
  R record{};
  std::vector<std::string_view> vus;
  while (auto cle = acces->membre_suivant()) {
    const std::string_view k = *cle;
    Lu lu = champ(record, k, *acces);
    if (!lu) return std::unexpected(lu.error().affichage());
    if (!*lu) {
      acces->ignorer_en_attente();
      continue;
    }
    for (std::string_view r : requis) {
      if (r == k) vus.push_back(r);
    }
  }
  for (std::string_view r : requis) {
    if (std::find(vus.begin(), vus.end(), r) == vus.end()) {
      return std::unexpected(donnees::erreur_champ_manquant(r).affichage());
    }
  }
  return record;
}

}  // namespace

std::expected<ArgumentsFil, std::string> lire_arguments_fil(std::string_view texte) {
  return lire<ArgumentsFil>(texte, {"conversation"}, [](ArgumentsFil& a, std::string_view k, AccesObjet& acces) -> Lu {
    if (k == "conversation") return dans(a.conversation, donnees::champ_uuid(acces));
    if (k == "avant") return dans(a.avant, uuid_optionnel(acces));
    if (k == "nombre") {
      auto v = acces.prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (v->est_nul()) return true;
      auto n = entier_non_signe(std::move(*v));
      if (!n) return std::unexpected(std::move(n.error()));
      a.nombre = *n;
      return true;
    }
    return false;
  });
}

std::expected<ArgumentsEnvoi, std::string> lire_arguments_envoi(std::string_view texte) {
  return lire<ArgumentsEnvoi>(texte, {"conversation", "texte"}, [](ArgumentsEnvoi& a, std::string_view k, AccesObjet& acces) -> Lu {
    if (k == "conversation") return dans(a.conversation, donnees::champ_uuid(acces));
    if (k == "texte") return dans(a.texte, donnees::champ_texte(acces));
    if (k == "reponse") return dans(a.reponse, uuid_optionnel(acces));
    if (k == "sansApercu") return dans(a.sans_apercu, donnees::champ_booleen_optionnel(acces));
    if (k == "mentions") return dans(a.mentions, mentions(acces));
    if (k == "montreId") return dans(a.montre_id, uuid_optionnel(acces));
    if (k == "montreA") return dans(a.montre_a, donnees::champ_reel_optionnel(acces));
    return false;
  });
}

std::expected<ArgumentsChangementDeMessage, std::string> lire_arguments_changement(std::string_view texte) {
  return lire<ArgumentsChangementDeMessage>(
      texte, {"message"}, [](ArgumentsChangementDeMessage& a, std::string_view k, AccesObjet& acces) -> Lu {
        if (k == "message") return dans(a.message, donnees::champ_uuid(acces));
        if (k == "emoji") return dans(a.emoji, donnees::champ_texte_optionnel(acces));
        if (k == "texte") return dans(a.texte, donnees::champ_texte_optionnel(acces));
        if (k == "mentions") return dans(a.mentions, mentions(acces));
        return false;
      });
}

std::expected<ArgumentsConversation, std::string> lire_arguments_conversation(std::string_view texte) {
  return lire<ArgumentsConversation>(texte, {"conversation"},
                                     [](ArgumentsConversation& a, std::string_view k, AccesObjet& acces) -> Lu {
                                       if (k == "conversation") return dans(a.conversation, donnees::champ_uuid(acces));
                                       return false;
                                     });
}

std::expected<ArgumentsConversationFacultative, std::string> lire_arguments_conversation_facultative(
    std::string_view texte) {
  return lire<ArgumentsConversationFacultative>(
      texte, {}, [](ArgumentsConversationFacultative& a, std::string_view k, AccesObjet& acces) -> Lu {
        if (k == "conversation") return dans(a.conversation, uuid_optionnel(acces));
        return false;
      });
}

std::expected<ArgumentsEmoji, std::string> lire_arguments_emoji(std::string_view texte) {
  return lire<ArgumentsEmoji>(texte, {"emoji"}, [](ArgumentsEmoji& a, std::string_view k, AccesObjet& acces) -> Lu {
    if (k == "emoji") return dans(a.emoji, donnees::champ_texte(acces));
    return false;
  });
}

std::expected<ArgumentsRenommerGroupe, std::string> lire_arguments_renommer_groupe(std::string_view texte) {
  return lire<ArgumentsRenommerGroupe>(texte, {"conversation", "nom"},
                                       [](ArgumentsRenommerGroupe& a, std::string_view k, AccesObjet& acces) -> Lu {
                                         if (k == "conversation") return dans(a.conversation, donnees::champ_uuid(acces));
                                         if (k == "nom") return dans(a.nom, donnees::champ_texte(acces));
                                         return false;
                                       });
}

std::expected<ArgumentsConversations, std::string> lire_arguments_conversations(std::string_view texte) {
  return lire<ArgumentsConversations>(texte, {"conversations"},
                                      [](ArgumentsConversations& a, std::string_view k, AccesObjet& acces) -> Lu {
                                        if (k == "conversations") return dans(a.conversations, liste_uuid(acces));
                                        return false;
                                      });
}

std::expected<ArgumentsOui, std::string> lire_arguments_oui(std::string_view texte) {
  return lire<ArgumentsOui>(texte, {}, [](ArgumentsOui& a, std::string_view k, AccesObjet& acces) -> Lu {
    if (k == "oui") return dans(a.oui, donnees::champ_booleen_optionnel(acces));
    return false;
  });
}

std::expected<ArgumentsEmplacement, std::string> lire_arguments_emplacement(std::string_view texte) {
  return lire<ArgumentsEmplacement>(texte, {"emplacement"},
                                    [](ArgumentsEmplacement& a, std::string_view k, AccesObjet& acces) -> Lu {
                                      if (k == "emplacement") return dans(a.emplacement, donnees::champ_octets(acces));
                                      return false;
                                    });
}

std::expected<ArgumentsVerification, std::string> lire_arguments_verification(std::string_view texte) {
  return lire<ArgumentsVerification>(texte, {"numero"},
                                     [](ArgumentsVerification& a, std::string_view k, AccesObjet& acces) -> Lu {
                                       if (k == "numero") return dans(a.numero, donnees::champ_octets(acces));
                                       if (k == "quoi") return dans(a.quoi, donnees::champ_texte_optionnel(acces));
                                       return false;
                                     });
}

std::expected<ArgumentsGenre, std::string> lire_arguments_genre(std::string_view texte) {
  return lire<ArgumentsGenre>(texte, {"genre"}, [](ArgumentsGenre& a, std::string_view k, AccesObjet& acces) -> Lu {
    if (k == "genre") return dans(a.genre, donnees::champ_texte(acces));
    return false;
  });
}

std::expected<ArgumentsLien, std::string> lire_arguments_lien(std::string_view texte) {
  return lire<ArgumentsLien>(texte, {"lien"}, [](ArgumentsLien& a, std::string_view k, AccesObjet& acces) -> Lu {
    if (k == "lien") return dans(a.lien, donnees::champ_texte(acces));
    return false;
  });
}

std::expected<ArgumentsConversationOui, std::string> lire_arguments_conversation_oui(std::string_view texte) {
  return lire<ArgumentsConversationOui>(
      texte, {"conversation", "oui"}, [](ArgumentsConversationOui& a, std::string_view k, AccesObjet& acces) -> Lu {
        if (k == "conversation") return dans(a.conversation, donnees::champ_uuid(acces));
        if (k == "oui") return dans(a.oui, donnees::champ_booleen(acces));
        return false;
      });
}

std::expected<ArgumentsSourdine, std::string> lire_arguments_sourdine(std::string_view texte) {
  return lire<ArgumentsSourdine>(texte, {"conversation"},
                                 [](ArgumentsSourdine& a, std::string_view k, AccesObjet& acces) -> Lu {
                                   if (k == "conversation") return dans(a.conversation, donnees::champ_uuid(acces));
                                   if (k == "duree") return dans(a.duree, donnees::champ_texte_optionnel(acces));
                                   return false;
                                 });
}

std::expected<ArgumentsMessage, std::string> lire_arguments_message(std::string_view texte) {
  return lire<ArgumentsMessage>(texte, {"message"}, [](ArgumentsMessage& a, std::string_view k, AccesObjet& acces) -> Lu {
    if (k == "message") return dans(a.message, donnees::champ_uuid(acces));
    return false;
  });
}

}  // namespace orvath::coeur::messagerie
