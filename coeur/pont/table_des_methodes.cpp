#include "coeur/pont/table_des_methodes.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <unordered_map>
#include <vector>

namespace orvath::coeur::pont {
namespace {

// The family tables, each in the order its dispatcher lists its names.

// The core's life-cycle and diagnostic requests of the platform side: 9 names.
constexpr std::array<std::string_view, 9> noms_systeme = {
    "version", "plateforme.essai", "app.regard", "app.relever", "app.premierPlan",
    "app.arrierePlan", "systeme.economie", "notifications.jeton", "alertes.reprogrammer",
};

// The names that the platform side polls: 17 names.
constexpr std::array<std::string_view, 17> noms_annonces = {
    "veyla.aime", "veyla.ecoute", "veyla.agenda", "veyla.agenda.aLire", "veyla.aDire",
    "veyla.motDAppel", "messages.aEffacer", "messages.aAnnoncer", "messages.directOuvert",
    "messages.historique", "memoire.aNotifier", "memoire.actions", "memoire.annuler",
    "memoire.reglages", "notes.presence", "notes.presences", "notifications.voip",
};

// Calls, call devices and the call of a community member: 17 names.
constexpr std::array<std::string_view, 17> noms_appels = {
    "appels.etat", "appels.lancer", "appels.repondre", "appels.refuser", "appels.raccrocher",
    "appels.fermer", "appels.encours", "appels.rejoindre", "appels.salle", "appels.salle.echec",
    "appels.exemple", "appels.micro", "appels.camera", "appels.peripheriques",
    "appels.choisirMicro", "appels.choisirSortie", "communautes.membre.appeler",
};

// The coding agent: 24 names.
constexpr std::array<std::string_view, 24> noms_claude = {
    "claude.son", "claude.etat", "claude.lien", "claude.jeton", "claude.durees", "claude.relier",
    "claude.delier", "claude.decider", "claude.entrees", "claude.archive", "claude.projets",
    "claude.demarrer", "claude.reponses", "claude.recevoir", "claude.historique",
    "claude.jeton.etat", "claude.automatique", "claude.jeton.refuse", "claude.conversation",
    "claude.jeton.retirer", "claude.reglagesSession", "claude.effacerHistorique",
    "claude.jeton.enregistrer", "claude.arreterAutomatique",
};

// Desktop services: island, translation, self-update: 29 names.
constexpr std::array<std::string_view, 29> noms_bureau = {
    "ilot.pressePapiers.ajouter", "ilot.pressePapiers.retirer", "ilot.pressePapiers.effacer",
    "ilot.pressePapiers.liste", "ilot.etagere.ajouter", "ilot.etagere.retirer",
    "ilot.etagere.vider", "ilot.etagere.liste", "ilot.discret.commencer", "ilot.discret.arreter",
    "ilot.discret.etat", "ilot.eveil.commencer", "ilot.eveil.arreter", "ilot.eveil.etat",
    "ilot.outils.liste", "ilot.outils.appliquer", "ilot.calcul", "traduction.langues",
    "traduction.enCours", "traduction.arreter", "traduction.effacer", "traduction.historique",
    "maj.etat", "maj.telecharger", "maj.annuler", "maj.menage", "traduction.traduire",
    "traduction.ton", "maj.installer",
};

// Device migration: 3 names.
constexpr std::array<std::string_view, 3> noms_migration = {
    "migration.etat", "migration.fermer", "migration.continuer",
};

// Installation of the assistant's model: 9 names.
constexpr std::array<std::string_view, 9> noms_installation = {
    "veyla.etat", "veyla.catalogue", "veyla.installer", "veyla.pause", "veyla.annuler",
    "veyla.supprimer", "veyla.configurer", "veyla.wifi", "veyla.reseau",
};

// The assistant's conversation and memory, and the model trial: 21 names.
constexpr std::array<std::string_view, 21> noms_assistant = {
    "assistant.etat", "assistant.ouvrir", "assistant.modele", "assistant.envoyer",
    "assistant.arreter", "assistant.nouveau", "assistant.quitter", "assistant.enCours",
    "assistant.noteVeyla", "assistant.repondre", "assistant.archives", "assistant.preparer",
    "assistant.reprendre", "assistant.catalogue", "assistant.suggestions",
    "assistant.supprimerArchive", "memoire.etat", "memoire.oublierFait", "memoire.oublierLecon",
    "memoire.toutOublier", "modele.essai",
};

// The assistant's proposals: 4 names.
constexpr std::array<std::string_view, 4> noms_propositions = {
    "veyla.proposer", "veyla.proposition", "veyla.accepter", "veyla.oublierProposition",
};

// Communities: 158 names.
constexpr std::array<std::string_view, 158> noms_communautes = {
    "communautes.annuaire", "communautes.apercu", "communautes.rejoindre", "communautes.creer",
    "communautes.relire", "communautes.chargerMembres", "communautes.envoyer",
    "communautes.modifierMessage", "communautes.supprimerMessage", "communautes.reagir",
    "communautes.envoyerPrive", "communautes.supprimerPrive", "communautes.inviter",
    "communautes.revoquer", "communautes.pseudo", "communautes.salon", "communautes.supprimerSalon",
    "communautes.categorie", "communautes.supprimerCategorie", "communautes.role",
    "communautes.supprimerRole", "communautes.rolesMembre", "communautes.exclure",
    "communautes.quitter", "communautes.supprimer", "communautes.membre.code",
    "communautes.membre.verifier", "communautes.bannissement.lever", "communautes.envoi.retirer",
    "communautes.liste", "communautes.etat", "communautes.fil", "communautes.filPrive",
    "communautes.prives", "communautes.preparerPrives", "communautes.ouvrirPrive",
    "communautes.membres", "communautes.invitations", "communautes.constantes",
    "communautes.modeles", "communautes.candidats", "communautes.reactionsDetail",
    "communautes.relever", "communautes.relireTout", "communautes.secours", "communautes.actives",
    "communautes.photo", "communautes.bienvenueVue", "communautes.niveau", "communautes.sourdine",
    "communautes.couper", "communautes.prive.sourdine", "communautes.retirer",
    "communautes.envoi.reessayer", "communautes.signaler", "communautes.modifier",
    "communautes.ranger", "communautes.dossier.defaire", "communautes.dossier.modifier",
    "communautes.photos", "communautes.video", "communautes.fichier", "communautes.audio",
    "communautes.gif", "communautes.piece", "communautes.telechargerPhoto",
    "communautes.autocollant.envoyer", "communautes.vocal.acces", "communautes.vocal.relire",
    "communautes.vocal.signaler", "communautes.vocal.cle.sceller", "communautes.vocal.cle.ouvrir",
    "communautes.reglages", "communautes.reglages.modifier", "communautes.banniere",
    "communautes.fond", "communautes.banniere.modifier", "communautes.banniereAnimee",
    "communautes.banniereAnimee.modifier", "communautes.regles.accepter", "communautes.adulte",
    "communautes.adulte.accepter", "communautes.afk", "communautes.lent",
    "communautes.filtre.verifier", "communautes.journal", "communautes.bannis",
    "communautes.expressions", "communautes.emoji.ajouter", "communautes.expressions.toutes",
    "communautes.expressions.acces", "communautes.sons.utilisables",
    "communautes.autocollant.ajouter", "communautes.son.ajouter", "communautes.expression.modifier",
    "communautes.expression.supprimer", "communautes.expression.fichier",
    "communautes.son.entree.choisir", "communautes.icone", "communautes.icone.lire",
    "communautes.deplacerSalon", "communautes.deplacerCategorie", "communautes.ordreRoles",
    "communautes.activites", "communautes.activites.relire", "communautes.fiche",
    "communautes.membre.menu", "communautes.membre.note", "communautes.membre.ignorer",
    "communautes.membre.bloquer", "communautes.membre.role",
    "communautes.membre.exclureTemporairement", "communautes.exclusion", "communautes.moi.reglages",
    "communautes.moi.fiche", "communautes.moi.banniere", "communautes.prives.fermer",
    "communautes.prives.rouvrir", "communautes.prives.candidats", "communautes.prives.fiche",
    "tags.reglage", "tags.reglage.modifier", "tags.choix", "tags.porter", "tags.retirer",
    "tags.masquer", "communautes.integrations", "communautes.webhook",
    "communautes.webhook.supprimer", "communautes.webhook.avatar", "communautes.chaine",
    "communautes.chaine.supprimer", "communautes.annonce", "communautes.suivables",
    "communautes.suivre", "communautes.suivi.arreter", "communautes.prives.cle",
    "communautes.amis.etat", "communautes.amis.demander", "communautes.amis.retirer",
    "communautes.amis.accepter", "communautes.amis.refuser", "communautes.pose.envoyer",
    "communautes.notification", "communautes.exemple", "communautes.moi.partager",
    "communautes.moi.statut", "communautes.moi.detecter", "communautes.moi.programmes",
    "communautes.moi.presence", "communautes.presences", "communautes.son.sceller",
    "communautes.son.ouvrir", "communautes.son.entree", "communautes.son.wav",
    "communautes.sons.vocal", "communautes.sons.reglages", "communautes.sons.reglages.modifier",
};

// Mail: 42 names.
constexpr std::array<std::string_view, 42> noms_mail = {
    "mail.comptes", "mail.fournisseur", "mail.ajouterCompte", "mail.retirerCompte", "mail.dossiers",
    "mail.liste", "mail.lire", "mail.chercher", "mail.relever", "mail.marquer", "mail.deplacer",
    "mail.archiver", "mail.supprimer", "mail.preparer", "mail.envoyer", "mail.piece", "mail.nonLus",
    "mail.oauth.debut", "mail.oauth.etat", "mail.conversation", "mail.toutLu", "mail.adresses",
    "mail.brouillon", "mail.annulerEnvoi", "mail.modifierCompte", "mail.image",
    "mail.imagesDistantes", "mail.chercherAuServeur", "mail.attendre", "mail.vip", "mail.regles",
    "mail.appliquerLesRegles", "mail.programmes", "mail.reporter", "mail.ecarterLaRelance",
    "mail.repondreInvitation", "mail.cles", "mail.creerUneCle", "mail.importerUneCle",
    "mail.exporterLaCle", "mail.retirerUneCle", "mail.chiffrement",
};

// Account operations, moderation, position, search, profile settings: 45 names.
constexpr std::array<std::string_view, 45> noms_ensemble = {
    "compte.supprimer", "compte.seDeconnecter", "compte.sauvegardeSysteme",
    "compte.sauvegardeMessages", "compte.resynchroniser", "compte.resynchronisation", "compte.ping",
    "compte.numero", "moderation.etat", "moderation.tous", "moderation.charger",
    "moderation.exclure", "moderation.classer", "moderation.photos", "moderation.lever",
    "messages.signaler", "messages.aSignaler", "position.etat", "position.point", "position.bulle",
    "position.refus", "position.arreter", "position.partager", "position.conversation",
    "recherche.messages", "recherche.historique", "recherche.communaute", "recherche.completion",
    "messages.transferer", "messages.suggestion", "messages.proposition", "messages.questionVeyla",
    "messages.personne", "messages.essaiAnnonce", "reglages.profil", "reglages.photoCommunautes",
    "espaces.creer", "avatar.choisir", "contacts.espace", "apparence.animer", "messages.demarrer",
    "reglages.etat", "reglages.pseudo", "reglages.communautes", "apparence.definir",
};

// Notes, spaces, agenda, reminders, shopping, avatar, appearance, settings: 91 names.
constexpr std::array<std::string_view, 91> noms_domaines = {
    "notes.liste", "notes.ajouter", "notes.modifier", "notes.ecrire", "notes.supprimer",
    "notes.annuler", "notes.epingler", "notes.espaces", "notes.partager", "notes.lire",
    "notes.cocher", "notes.retirerFaites", "notes.cocherTout", "notes.trierCochees",
    "notes.statistiques", "notes.exporter", "notes.tableau", "notes.liens",
    "notes.chercherPourLier", "notes.membresPourMentionner", "notes.versions", "notes.versionLire",
    "notes.restaurerVersion", "notes.activite", "notes.importer", "notes.colorer",
    "notes.etiquettes", "notes.joindre", "notes.piece", "notes.dossiers", "notes.creerDossier",
    "notes.renommerDossier", "notes.deplacerDossier", "notes.supprimerDossier", "notes.deplacer",
    "notes.dossiersIntelligents", "notes.creerDossierIntelligent",
    "notes.modifierDossierIntelligent", "notes.supprimerDossierIntelligent", "notes.corbeille",
    "notes.restaurer", "notes.supprimerDefinitivement", "notes.viderCorbeille", "documents.liste",
    "documents.fiche", "documents.ajouter", "documents.renommer", "documents.supprimer",
    "jour.apercu", "jour.point", "rappels.ajouter", "rappels.basculer", "rappels.supprimer",
    "rappels.modifier", "rappels.demain", "rappels.apercu", "courses.supprimer", "courses.ajouter",
    "courses.basculer", "courses.retirerPris", "espaces.liste", "espaces.fiche", "espaces.courses",
    "espaces.retirerPris", "espaces.note", "espaces.evenement", "espaces.supprimerEvenement",
    "smileys.saisie", "smileys.envoi", "meteo.jour", "meteo.apercu", "version.verifier",
    "avatar.etat", "avatar.hasard", "avatar.modifier", "avatar.jeton", "avatar.dessin",
    "apparence.etat", "apparence.app", "apparence.app.mode", "apparence.app.couleur",
    "apparence.app.ambiance", "apparence.app.fonds", "apparence.app.autres",
    "apparence.app.synchroniser", "reglages.etat", "reglages.web", "reglages.saisons",
    "version.plustard", "recherche.completion", "recherche.ajouterFiltre",
};

// Private messaging: accounts, conversations, contents, groups, stories, GIFs: 84 names.
constexpr std::array<std::string_view, 84> noms_messagerie = {
    "messages.envoyer", "messages.fil", "messages.conversations", "messages.nonLus",
    "messages.supprimer", "messages.supprimerConversation", "messages.details", "messages.reagir",
    "messages.reactionValide", "messages.reactionsDetail", "messages.modifier", "messages.ouvrir",
    "groupes.renommer", "compte.creer", "compte.lier", "compte.annulerLiaison", "compte.restaurer",
    "messages.ecrire", "messages.direct", "messages.apercuLien", "messages.piece",
    "messages.photos", "messages.video", "messages.fichier", "messages.audio", "messages.ephemere",
    "messages.voirEphemere", "messages.captureEphemere", "messages.preuveEphemere",
    "messages.fermerEphemere", "presence.etat", "presence.liste", "presence.ouvrir",
    "presence.fermer", "presence.suivre", "presence.reglage", "groupes.fiche",
    "groupes.invitations", "groupes.photo", "groupes.espace", "groupes.nommerAdmin",
    "groupes.retirer", "groupes.quitter", "groupes.inviter", "groupes.rejoindre", "groupes.refuser",
    "groupes.supprimer", "compte.etat", "compte.codeLien", "compte.ajouterAppareil",
    "compte.retirerAppareil", "compte.mots", "compte.exporter", "contacts.liste",
    "contacts.aConfirmer", "contacts.bloques", "contacts.bloquer", "contacts.debloquer",
    "contacts.supprimer", "contacts.renommer", "contacts.verifier", "contacts.inviter",
    "contacts.annuler", "contacts.enAttente", "contacts.reponse", "contacts.accepter",
    "messages.epingler", "messages.sourdine", "messages.couperMentions", "stories.liste",
    "stories.vue", "stories.media", "stories.public", "stories.publier", "stories.repondre",
    "stories.supprimer", "compte.carte", "contacts.personnaliser", "contacts.personnalisation",
    "gif.liste", "gif.favoris", "gif.favori", "gif.apercu", "gif.envoyer",
};

// The community reading names: no topic is marked after them.
constexpr std::array<std::string_view, 45> noms_lecture_communautes = {
    "communautes.liste", "communautes.etat", "communautes.fil", "communautes.filPrive",
    "communautes.prives", "communautes.membres", "communautes.invitations",
    "communautes.constantes", "communautes.modeles", "communautes.candidats",
    "communautes.reactionsDetail", "communautes.secours", "communautes.actives",
    "communautes.photo", "communautes.icone.lire", "communautes.annuaire", "communautes.apercu",
    "communautes.reglages", "communautes.banniere", "communautes.banniereAnimee",
    "communautes.fond", "communautes.adulte", "communautes.filtre.verifier",
    "communautes.journal", "communautes.bannis", "communautes.expressions",
    "communautes.expressions.toutes", "communautes.expressions.acces",
    "communautes.sons.utilisables", "communautes.activites", "communautes.fiche",
    "communautes.membre.menu", "communautes.exclusion", "communautes.moi.reglages",
    "communautes.prives.candidats", "communautes.prives.fiche", "communautes.presences",
    "communautes.suivables", "communautes.integrations", "communautes.amis.etat",
    "communautes.sons.reglages", "communautes.sons.vocal", "tags.reglage", "tags.choix",
    "communautes.relireTout"
};

// Requests that the desktop program answers itself.
constexpr std::array<std::string_view, 1> noms_du_bureau = {"avatar.index"};

constexpr std::array<Famille, nombre_de_familles> familles_en_ordre = {
    Famille::Systeme,      Famille::Annonces,     Famille::Appels,    Famille::Claude,
    Famille::Bureau,       Famille::Migration,    Famille::Installation, Famille::Assistant,
    Famille::Propositions, Famille::Communautes,  Famille::Mail,      Famille::Ensemble,
    Famille::Domaines,     Famille::Messagerie,
};

std::span<const std::string_view> table_de(Famille famille) noexcept {
  switch (famille) {
    case Famille::Systeme: return noms_systeme;
    case Famille::Annonces: return noms_annonces;
    case Famille::Appels: return noms_appels;
    case Famille::Claude: return noms_claude;
    case Famille::Bureau: return noms_bureau;
    case Famille::Migration: return noms_migration;
    case Famille::Installation: return noms_installation;
    case Famille::Assistant: return noms_assistant;
    case Famille::Propositions: return noms_propositions;
    case Famille::Communautes: return noms_communautes;
    case Famille::Mail: return noms_mail;
    case Famille::Ensemble: return noms_ensemble;
    case Famille::Domaines: return noms_domaines;
    case Famille::Messagerie: return noms_messagerie;
  }
  return {};
}

using Masque = std::uint16_t;
static_assert(nombre_de_familles <= 16);

constexpr Masque bit_de(Famille famille) noexcept {
  return static_cast<Masque>(1u << static_cast<unsigned>(famille));
}

// Each name of the table with the set of families that hold it; built once.
struct Index {
  std::unordered_map<std::string_view, Masque> familles;
  std::vector<std::string_view> noms;  // byte order

  Index() {
    for (Famille f : familles_en_ordre) {
      for (std::string_view nom : table_de(f)) familles[nom] |= bit_de(f);
    }
    noms.reserve(familles.size());
    for (const auto& [nom, masque] : familles) noms.push_back(nom);
    std::sort(noms.begin(), noms.end());
  }

  Masque masque(std::string_view nom) const noexcept {
    auto trouve = familles.find(nom);
    return trouve == familles.end() ? Masque{0} : trouve->second;
  }
};

const Index& index() {
  static const Index instance;
  return instance;
}

template <std::size_t N>
bool parmi(const std::array<std::string_view, N>& noms, std::string_view nom) noexcept {
  return std::find(noms.begin(), noms.end(), nom) != noms.end();
}

}  // namespace

std::span<const Famille> toutes_les_familles() noexcept { return familles_en_ordre; }

std::string_view nom_de_famille(Famille famille) noexcept {
  switch (famille) {
    case Famille::Systeme: return "système";
    case Famille::Annonces: return "annonces";
    case Famille::Appels: return "appels";
    case Famille::Claude: return "claude";
    case Famille::Bureau: return "bureau";
    case Famille::Migration: return "migration";
    case Famille::Installation: return "installation";
    case Famille::Assistant: return "assistant";
    case Famille::Propositions: return "propositions";
    case Famille::Communautes: return "communautés";
    case Famille::Mail: return "mail";
    case Famille::Ensemble: return "ensemble";
    case Famille::Domaines: return "domaines";
    case Famille::Messagerie: return "messagerie";
  }
  return "?";
}

std::span<const std::string_view> noms_de_la_famille(Famille famille) noexcept { return table_de(famille); }

bool dans_la_famille(Famille famille, std::string_view nom) noexcept {
  return (index().masque(nom) & bit_de(famille)) != 0;
}

bool dans_la_table_des_methodes(std::string_view nom) noexcept { return index().masque(nom) != 0; }

std::span<const std::string_view> table_des_methodes() noexcept { return index().noms; }

std::optional<Famille> categorie_de_methode(std::string_view nom) noexcept {
  const Masque masque = index().masque(nom);
  for (Famille f : familles_en_ordre) {
    if ((masque & bit_de(f)) != 0) return f;
  }
  return std::nullopt;
}

std::uint8_t code_de_categorie(std::optional<Famille> categorie) noexcept {
  if (!categorie) return 0;
  if (*categorie == Famille::Communautes) return 2;
  // The host relies on the communities' code alone; the others follow
  // their classification order after it.
  return static_cast<std::uint8_t>(3 + static_cast<unsigned>(*categorie));
}

bool est_nom_du_bureau(std::string_view nom) noexcept { return parmi(noms_du_bureau, nom); }

bool est_methode_claude(std::string_view nom) noexcept {
  // Called for every request that crosses the bridge: one branch on the
  // length, then at most four comparisons, no allocation.
  auto un_de = [nom](std::initializer_list<std::string_view> noms) {
    for (std::string_view n : noms) {
      if (nom == n) return true;
    }
    return false;
  };
  switch (nom.size()) {
    case 10: return un_de({"claude.son"});
    case 11: return un_de({"claude.etat", "claude.lien"});
    case 12: return un_de({"claude.jeton"});
    case 13: return un_de({"claude.durees", "claude.relier", "claude.delier"});
    case 14: return un_de({"claude.decider", "claude.entrees", "claude.archive", "claude.projets"});
    case 15: return un_de({"claude.demarrer", "claude.reponses", "claude.recevoir"});
    case 17: return un_de({"claude.historique", "claude.jeton.etat"});
    case 18: return un_de({"claude.automatique"});
    case 19: return un_de({"claude.jeton.refuse", "claude.conversation"});
    case 20: return un_de({"claude.jeton.retirer"});
    case 22: return un_de({"claude.reglagesSession"});
    case 24: return un_de({"claude.effacerHistorique", "claude.jeton.enregistrer"});
    case 25: return un_de({"claude.arreterAutomatique"});
    default: return false;
  }
}

bool famille_annonces(std::string_view nom) noexcept { return dans_la_famille(Famille::Annonces, nom); }
bool famille_ilot(std::string_view nom) noexcept { return dans_la_famille(Famille::Bureau, nom); }
bool est_methode_suite(std::string_view nom) noexcept { return dans_la_famille(Famille::Domaines, nom); }
bool est_methode_communautes(std::string_view nom) noexcept {
  return dans_la_famille(Famille::Communautes, nom);
}

bool est_lecture_communautes(std::string_view nom) noexcept { return parmi(noms_lecture_communautes, nom); }

}  // namespace orvath::coeur::pont
