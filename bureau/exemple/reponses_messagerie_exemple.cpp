// The sample answers of the conversations and messages, the contacts, the
// groups and the stories.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bureau/exemple/bras_exemple.hpp"
#include "bureau/exemple/dossier_exemple.hpp"
#include "bureau/exemple/personnes.hpp"
#include "bureau/exemple/photos.hpp"
#include "bureau/exemple/reglages_exemple.hpp"
#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau::exemple {

using donnees::ValeurRequete;

std::string texte_argument(const ValeurRequete& arguments, std::string_view cle) {
  const ValeurRequete* v = arguments.trouver(cle);
  const std::string* t = v != nullptr ? v->comme_texte() : nullptr;
  return t != nullptr ? *t : std::string();
}

bool booleen_argument(const ValeurRequete& arguments, std::string_view cle) {
  const ValeurRequete* v = arguments.trouver(cle);
  return v != nullptr && v->est_booleen() && v->booleen();
}

ValeurRequete copie_argument(const ValeurRequete& arguments, std::string_view cle) {
  const ValeurRequete* v = arguments.trouver(cle);
  return v != nullptr ? *v : ValeurRequete();
}

namespace {

const ValeurRequete erreur_sans_fichier = ValeurRequete::objet({{"erreur", "Pas de fichier dans l'exemple."}});

std::string membre_texte(const ValeurRequete& objet, std::string_view cle) { return texte_argument(objet, cle); }

std::string base64_de(std::uint8_t valeur, std::size_t nombre) {
  return donnees::encoder_base64(std::vector<std::uint8_t>(nombre, valeur));
}

// ---- Conversations and messages ----

ValeurRequete conversations(ContexteDuBras& c) {
  ValeurRequete liste = ValeurRequete::tableau();
  for (const std::string& id : c.pont.mentions_coupees) {
    liste.ajouter(ValeurRequete::objet({{"id", id}, {"couperMentions", true}}));
  }
  return liste;
}

ValeurRequete couper_mentions(ContexteDuBras& c) {
  const std::string conversation = texte_argument(c.arguments, "conversation");
  const auto avant = c.pont.mentions_coupees;
  std::erase(c.pont.mentions_coupees, conversation);
  if (booleen_argument(c.arguments, "oui")) c.pont.mentions_coupees.push_back(conversation);
  if (c.pont.mentions_coupees != avant) c.a_marquer.push_back("messages");
  return ValeurRequete::objet();
}

// "messages.sourdine" and "messages.supprimerConversation": the sample
// state's conversations, with the bridge state's lock released first.
template <bool supprimer>
ValeurRequete changer_conversation(ContexteDuBras& c) {
  c.garde.unlock();
  const auto id = identifiant_de_texte_exemple(texte_argument(c.arguments, "conversation"));
  if (!id || c.etat == nullptr) return ValeurRequete::objet();
  bool change = false;
  {
    std::lock_guard garde(c.etat->verrou);
    auto& liste = c.etat->etat.conversations;
    if constexpr (supprimer) {
      change = std::erase_if(liste, [&](const ConversationExemple& x) { return x.id == *id; }) > 0;
    } else {
      const bool oui = !texte_argument(c.arguments, "duree").empty();
      for (ConversationExemple& x : liste) {
        if (x.id != *id || x.sourdine == oui) continue;
        x.sourdine = oui;
        change = true;
      }
    }
  }
  if (change) c.a_marquer.push_back("messages");
  return ValeurRequete::objet();
}

ValeurRequete demarrer(ContexteDuBras&) {
  return ValeurRequete::objet({{"conversation", "00000000-0000-0000-0000-000000000001"}});
}

ValeurRequete personne(ContexteDuBras& c) {
  const std::string id = texte_argument(c.arguments, "id");
  std::string nom;
  if (id == "h") {
    nom = "Éloi";
  } else if (id == "c") {
    nom = "Maëlle";
  } else if (id == personne_moi_exemple) {
    nom = "Vous";
  } else {
    auto contact = std::ranges::find_if(c.pont.contacts, [&](const ValeurRequete& x) {
      const ValeurRequete* p = x.trouver("personne");
      return p != nullptr && p->est_texte() && p->texte() == id;
    });
    nom = contact != c.pont.contacts.end() ? membre_texte(*contact, "nom") : std::string("Odile Vasseur");
  }
  ValeurRequete reponse = ValeurRequete::objet({{"nom", nom == "Vous" ? std::string("Aurélien") : nom}, {"couleur", 3}});
  if (ImagePartagee photo = personne_exemple(nom)) reponse.inserer("photo", donnees::encoder_base64(*photo));
  return reponse;
}

ValeurRequete details(ContexteDuBras&) {
  return ValeurRequete::objet({
      {"texte", "On se retrouve à 19 h devant le resto ?"},
      {"etat", "Lu"},
      {"ecrit", "18:42:07"},
      {"depose", "18:42:08"},
      {"destinataires", ValeurRequete::tableau({ValeurRequete::objet(
                            {{"nom", "Odile Vasseur"}, {"recu", "18:42:09"}, {"lu", "18:44:31"}})})},
  });
}

ValeurRequete historique(ContexteDuBras& c) {
  if (!c.pont.historique_demande_a) return ValeurRequete::objet({{"etat", "repos"}});
  const double t = std::chrono::duration<double>(c.horloge.maintenant() - *c.pont.historique_demande_a).count();
  if (t < 2) return ValeurRequete::objet({{"etat", "demande"}});
  if (t < 6) return ValeurRequete::objet({{"etat", "reception"}, {"part", (t - 2) * 0.25}});
  return ValeurRequete::objet({{"etat", "fait"}, {"nombre", 214}});
}

ValeurRequete vide(ContexteDuBras&) { return ValeurRequete::objet(); }

ValeurRequete a_annoncer(ContexteDuBras&) { return ValeurRequete::objet({{"annonces", ValeurRequete::tableau()}}); }

ValeurRequete sans_fichier(ContexteDuBras&) { return erreur_sans_fichier; }

// The screens' staged media: removed only inside the staging folder.
void retirer_le_fichier_depose(const ValeurRequete& arguments) {
  const ValeurRequete* chemin = arguments.trouver("chemin");
  if (chemin != nullptr && chemin->est_texte()) retirer_du_depot(chemin->texte());
}

ValeurRequete ephemere(ContexteDuBras& c) {
  c.garde.unlock();
  retirer_le_fichier_depose(c.arguments);
  return ValeurRequete::objet();
}

ValeurRequete position_conversation(ContexteDuBras&) {
  return ValeurRequete::objet({
      {"actif", false},
      {"titre", "Partager ma position"},
      {"durees", ValeurRequete::tableau({
                     ValeurRequete::objet({{"id", "heure"}, {"titre", "Pendant une heure"}}),
                     ValeurRequete::objet({{"id", "journee"}, {"titre", "Jusqu'à la fin de la journée"}}),
                     ValeurRequete::objet({{"id", "toujours"}, {"titre", "Jusqu'à ce que j'arrête"}}),
                 })},
  });
}

// ---- Contacts ----

ValeurRequete contacts_liste(ContexteDuBras& c) { return ValeurRequete(c.pont.contacts); }

ValeurRequete tableau_vide(ContexteDuBras&) { return ValeurRequete::tableau(); }

ValeurRequete accepter(ContexteDuBras& c) {
  ValeurRequete contact = identifiants_exemple(7, "Salomé Lefort", false, false);
  c.pont.contacts.push_back(contact);
  c.a_marquer.push_back("messages");
  return ValeurRequete::objet({{"contact", std::move(contact)}});
}

enum class Edition : std::uint8_t { bloquer, debloquer, renommer, verifier, supprimer };

template <Edition edition>
ValeurRequete editer_contact(ContexteDuBras& c) {
  const std::string numero = texte_argument(c.arguments, "numero");
  const auto avant = c.pont.contacts;
  auto meme = [&](const ValeurRequete& x) { return membre_texte(x, "numero") == numero; };
  if constexpr (edition == Edition::supprimer) {
    std::erase_if(c.pont.contacts, meme);
  } else {
    for (ValeurRequete& contact : c.pont.contacts) {
      if (!meme(contact) || !contact.est_objet()) continue;
      if constexpr (edition == Edition::bloquer) contact.inserer("bloque", true);
      if constexpr (edition == Edition::debloquer) contact.inserer("bloque", false);
      if constexpr (edition == Edition::renommer) contact.inserer("nom", texte_argument(c.arguments, "nom"));
      if constexpr (edition == Edition::verifier) {
        contact.inserer("verifie", true);
        contact.inserer("confirmeAjout", true);
      }
    }
  }
  if (c.pont.contacts != avant) c.a_marquer.push_back("messages");
  return ValeurRequete::objet();
}

// The link begins with the sample relay's public address, a host that
// cannot resolve: the sample mode has no relay.
ValeurRequete inviter(ContexteDuBras& c) {
  const std::string genre = texte_argument(c.arguments, "genre");
  std::string texte = genre == "lien" ? fmt::format("{}/i#exemple", relais_exemple) : "QX7M-R2LP-9VDK";
  return ValeurRequete::objet({
      {"genre", genre},
      {"texte", std::move(texte)},
      {"emplacement", base64_de(7, 16)},
      {"expire", c.horloge.millisecondes_unix() + 600000},
  });
}

ValeurRequete reponse_contact(ContexteDuBras&) { return ValeurRequete::objet({{"contact", nullptr}}); }

// The planner has no sample space list of its own yet: no space to name.
ValeurRequete contacts_espace(ContexteDuBras& c) {
  c.garde.unlock();
  return ValeurRequete::objet({{"espace", ""}});
}

ValeurRequete personnalisation(ContexteDuBras& c) {
  const std::string personne = texte_argument(c.arguments, "personne");
  std::string son_nom;
  for (const ValeurRequete& contact : c.pont.contacts) {
    if (membre_texte(contact, "personne") != personne) continue;
    son_nom = membre_texte(contact, "nom");
    break;
  }
  ValeurRequete nom = nullptr;
  ValeurRequete photo = nullptr;
  if (auto it = c.pont.personnalisations.find(personne); it != c.pont.personnalisations.end()) {
    nom = copie_argument(it->second, "nom");
    photo = copie_argument(it->second, "photo");
  }
  return ValeurRequete::objet({{"sonNom", son_nom},
                               {"saPhoto", nullptr},
                               {"nom", std::move(nom)},
                               {"photo", std::move(photo)},
                               {"numero", nullptr}});
}

ValeurRequete personnaliser(ContexteDuBras& c) {
  const std::string personne = texte_argument(c.arguments, "personne");
  ValeurRequete nom = copie_argument(c.arguments, "nom");
  ValeurRequete photo = copie_argument(c.arguments, "photo");
  auto& table = c.pont.personnalisations;
  bool change = false;
  if (nom.est_nul() && photo.est_nul()) {
    change = table.erase(personne) > 0;
  } else {
    ValeurRequete nouvelle = ValeurRequete::objet({{"nom", std::move(nom)}, {"photo", std::move(photo)}});
    auto it = table.find(personne);
    if (it == table.end() || it->second != nouvelle) {
      table.insert_or_assign(personne, std::move(nouvelle));
      change = true;
    }
  }
  if (change) c.a_marquer.push_back("messages");
  return ValeurRequete::objet();
}

// ---- Groups ----

ValeurRequete membre_de_groupe(std::string_view id, std::uint8_t octet, std::string_view nom, bool admin, bool moi,
                               bool nommable, bool retirable) {
  return ValeurRequete::objet({{"id", id},
                               {"numero", base64_de(octet, 32)},
                               {"nom", nom},
                               {"admin", admin},
                               {"moi", moi},
                               {"bloque", false},
                               {"nommable", nommable},
                               {"retirable", retirable}});
}

ValeurRequete fiche_de_groupe(ContexteDuBras& c) {
  c.garde.unlock();
  const bool espace =
      c.quotidien.espace_de_conversation(texte_argument(c.arguments, "conversation"), "", ModeEspace::demander);
  return ValeurRequete::objet({
      {"titre", "Resto du vendredi"},
      {"membre", true},
      {"admin", true},
      {"peutInviter", true},
      {"espace", espace},
      {"membres", ValeurRequete::tableau({
                      membre_de_groupe("a", 0, "Vous", true, true, false, false),
                      membre_de_groupe("b", 2, "Éloi Chevalier", false, false, true, true),
                      membre_de_groupe("c", 3, "Nina Rolland", true, false, false, true),
                      membre_de_groupe("d", 4, "Odile Vasseur", false, false, true, true),
                  })},
      {"invites", ValeurRequete::tableau({"Yann Guérin"})},
      {"aInviter", ValeurRequete::tableau({ValeurRequete::objet(
                       {{"id", "e"}, {"numero", base64_de(1, 32)}, {"nom", "Maëlle Perrin"}})})},
  });
}

ValeurRequete espace_de_groupe(ContexteDuBras& c) {
  c.garde.unlock();
  const std::string conversation = texte_argument(c.arguments, "conversation");
  const bool oui = booleen_argument(c.arguments, "oui");
  const bool avant = c.quotidien.espace_de_conversation(conversation, "", ModeEspace::demander);
  c.quotidien.espace_de_conversation(conversation, "Resto du vendredi", oui ? ModeEspace::assurer : ModeEspace::retirer);
  if (avant != oui) {
    c.a_marquer.push_back("messages");
    c.a_marquer.push_back("espaces");
  }
  return ValeurRequete::objet();
}

ValeurRequete invitations(ContexteDuBras& c) { return ValeurRequete(c.pont.invitations_de_groupe); }

ValeurRequete repondre_invitation(ContexteDuBras& c) {
  if (!c.pont.invitations_de_groupe.empty()) {
    c.pont.invitations_de_groupe.clear();
    c.a_marquer.push_back("messages");
  }
  return ValeurRequete::objet();
}

// ---- Stories ----

bool vue(const EtatPontExemple& e, std::string_view id) { return std::ranges::find(e.stories_vues, id) != e.stories_vues.end(); }

ValeurRequete story_d_autrui(const EtatPontExemple& e, std::string_view id, std::string_view auteur,
                             std::string_view nature, std::string_view texte, std::initializer_list<int> couleur,
                             std::string_view quand) {
  ValeurRequete rvb = ValeurRequete::tableau();
  for (int composante : couleur) rvb.ajouter(composante);
  return ValeurRequete::objet({{"id", id},
                               {"auteur", auteur},
                               {"nature", nature},
                               {"texte", texte},
                               {"couleur", std::move(rvb)},
                               {"quand", quand},
                               {"vue", vue(e, id)},
                               {"vuePar", ValeurRequete::tableau()}});
}

ValeurRequete stories_liste(ContexteDuBras& c) {
  const EtatPontExemple& e = c.pont;
  auto auteur = [&](std::string_view code, std::string_view nom, std::string_view id, ValeurRequete story) {
    return ValeurRequete::objet({{"auteur", code},
                                 {"nom", nom},
                                 {"nouvelles", !vue(e, id)},
                                 {"stories", ValeurRequete::tableau({std::move(story)})}});
  };
  return ValeurRequete::objet({
      {"moi", personne_moi_exemple},
      {"mes", ValeurRequete(e.mes_stories)},
      {"autres",
       ValeurRequete::tableau({
           auteur("c", "Maëlle", "S1",
                  story_d_autrui(e, "S1", "c", "texte", "Premier café en terrasse ☀️", {255, 149, 0}, "il y a 3 h")),
           auteur("h", "Éloi", "S2",
                  story_d_autrui(e, "S2", "h", "photo", "Le lac ce matin", {255, 45, 85}, "il y a 5 h")),
       })},
      {"envoi", false},
      {"tous", true},
      {"contacts", ValeurRequete::tableau()},
      {"vues", true},
  });
}

ValeurRequete stories_media(ContexteDuBras& c) {
  if (texte_argument(c.arguments, "id") != "S2") return erreur_sans_fichier;
  auto chemin = fichier_photo_exemple(0x4A7FB5, 9, 16);
  if (!chemin) return ValeurRequete::objet({{"erreur", "La photo n'a pas pu être dessinée."}});
  return ValeurRequete::objet({{"chemin", chemin->string()}});
}

ValeurRequete publier(ContexteDuBras& c) {
  retirer_le_fichier_depose(c.arguments);
  static constexpr double couleurs[8][3] = {{0.93, 0.42, 0.18}, {0.85, 0.25, 0.45}, {0.47, 0.32, 0.86},
                                            {0.18, 0.48, 0.92}, {0.10, 0.62, 0.55}, {0.36, 0.60, 0.20},
                                            {0.20, 0.22, 0.26}, {0.75, 0.55, 0.15}};
  std::size_t index = 0;
  if (const ValeurRequete* v = c.arguments.trouver("couleur"); v != nullptr && v->est_non_signe()) {
    index = static_cast<std::size_t>(std::min<std::uint64_t>(v->non_signe(), 7));
  }
  const std::size_t n = c.pont.mes_stories.size();
  c.pont.mes_stories.push_back(ValeurRequete::objet({
      {"id", fmt::format("S0-{}", n)},
      {"auteur", "moi"},
      {"nature", copie_argument(c.arguments, "nature")},
      {"texte", copie_argument(c.arguments, "texte")},
      {"couleur", ValeurRequete::tableau({couleurs[index][0], couleurs[index][1], couleurs[index][2]})},
      {"quand", "à l'instant"},
      {"vue", true},
      {"vuePar", ValeurRequete::tableau()},
  }));
  c.a_marquer.push_back("messages");
  return ValeurRequete::objet();
}

ValeurRequete story_vue(ContexteDuBras& c) {
  c.pont.stories_vues.push_back(texte_argument(c.arguments, "id"));
  c.a_marquer.push_back("messages");
  return ValeurRequete::objet();
}

constexpr FamilleExemple M = FamilleExemple::messagerie;
constexpr FamilleExemple C = FamilleExemple::contacts;
constexpr FamilleExemple G = FamilleExemple::groupes;
constexpr FamilleExemple S = FamilleExemple::stories;

constexpr BrasExemple tous_les_bras[] = {
    {"messages.conversations", M, conversations},
    {"messages.couperMentions", M, couper_mentions},
    {"messages.sourdine", M, changer_conversation<false>},
    {"messages.supprimerConversation", M, changer_conversation<true>},
    {"messages.demarrer", M, demarrer},
    {"messages.personne", M, personne},
    {"messages.details", M, details},
    {"messages.historique", M, historique},
    {"messages.transferer", M, vide},
    {"messages.aAnnoncer", M, a_annoncer},
    {"messages.piece", M, sans_fichier},
    {"messages.voirEphemere", M, sans_fichier},
    {"messages.ephemere", M, ephemere},
    {"position.conversation", M, position_conversation},
    {"contacts.liste", C, contacts_liste},
    {"contacts.enAttente", C, tableau_vide},
    {"contacts.aConfirmer", C, tableau_vide},
    {"contacts.accepter", C, accepter},
    {"contacts.bloquer", C, editer_contact<Edition::bloquer>},
    {"contacts.debloquer", C, editer_contact<Edition::debloquer>},
    {"contacts.renommer", C, editer_contact<Edition::renommer>},
    {"contacts.verifier", C, editer_contact<Edition::verifier>},
    {"contacts.supprimer", C, editer_contact<Edition::supprimer>},
    {"contacts.inviter", C, inviter},
    {"contacts.reponse", C, reponse_contact},
    {"contacts.espace", C, contacts_espace},
    {"contacts.personnalisation", C, personnalisation},
    {"contacts.personnaliser", C, personnaliser},
    {"groupes.fiche", G, fiche_de_groupe},
    {"groupes.espace", G, espace_de_groupe},
    {"groupes.invitations", G, invitations},
    {"groupes.refuser", G, repondre_invitation},
    {"groupes.rejoindre", G, repondre_invitation},
    {"stories.liste", S, stories_liste},
    {"stories.media", S, stories_media},
    {"stories.publier", S, publier},
    {"stories.vue", S, story_vue},
};

}  // namespace

std::span<const BrasExemple> bras_de_messagerie_exemple() { return tous_les_bras; }

}  // namespace orvath::bureau::exemple
