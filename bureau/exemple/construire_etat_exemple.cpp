#include "bureau/exemple/construire_etat_exemple.hpp"

#include <chrono>
#include <string>

#include "bureau/exemple/membre_exemple.hpp"
#include "bureau/exemple/messages_exemple.hpp"
#include "bureau/exemple/randonnee_exemple.hpp"
#include "bureau/exemple/reglages_exemple.hpp"

namespace orvath::bureau::exemple {

namespace {

using namespace std::string_literals;

constexpr std::string_view lettre_de_quentin =
    "Je t'écris enfin pour te raconter la semaine au refuge, comme promis.\n\n"
    "Le premier soir, la neige est tombée sans s'arrêter, et nous avons passé des heures près du poêle à jouer aux "
    "cartes en buvant du thé brûlant. Le poêle a ronflé toute la nuit.\n\n"
    "Le lendemain, le gardien nous a montré le chemin des crêtes : trois heures de montée dans un silence "
    "incroyable, avec seulement le bruit de nos pas dans la poudreuse.\n\n"
    "Au sommet, le brouillard s'est levé d'un coup et on a vu toute la vallée, jusqu'aux lacs gelés et aux villages "
    "tout au fond, minuscules sous le soleil. J'ai pris des dizaines de photos.\n\n"
    "Mathilde a voulu redescendre par le couloir nord ; je l'ai suivie en râlant, et elle avait raison, c'était "
    "superbe, même si j'ai eu un peu peur dans le passage raide.\n\n"
    "Le mercredi, tempête : impossible de sortir, alors j'ai enfin lu le livre que tu m'avais prêté, blotti sous "
    "trois couvertures au coin de la fenêtre.\n\n"
    "Je l'ai dévoré en une journée, et je comprends pourquoi tu l'aimes tant, surtout la fin, que je n'avais "
    "absolument pas vue venir. Je te le rends bientôt.\n\n"
    "Jeudi, nous avons croisé un troupeau de chamois juste au-dessus du refuge, à une vingtaine de mètres à peine ; "
    "ils nous regardaient sans bouger, tranquilles.\n\n"
    "Le soir, le gardien a sorti son accordéon et tout le monde a chanté, même les Allemands de la chambre voisine, "
    "qui connaissaient des chansons que j'ignorais.\n\n"
    "Vendredi, dernière grande sortie : le tour du glacier, avec les crampons et la corde, un vrai bonheur du lever "
    "au coucher du soleil. Nous sommes rentrés à la frontale.\n\n"
    "La descente du samedi a été plus dure que prévu, mes genoux s'en souviennent encore, et le train du retour m'a "
    "semblé durer une éternité. Heureusement, il nous restait du chocolat.\n\n"
    "Bref, il faut absolument qu'on y retourne ensemble cet hiver, je m'occupe de réserver si tu es partant ! "
    "Dis-moi vite quelles dates t'arrangent, les places partent tôt.";

void echange_assistant(EtatExemple& e) {
  e.echange_assistant = {
      {"Qu'est-ce que j'ai aujourd'hui ?", true, false},
      {"Deux choses aujourd'hui :\n\n- 10 h 30 : point d'équipe, en visio\n- 18 h : cours de piano de Nina\n\nEt il "
       "reste trois articles sur la liste de courses.",
       false, false},
      {"Lance un minuteur de 25 minutes", true, false},
      {"C'est parti : 25 minutes. Je vous préviens quand c'est fini.", false, false},
      {"⏰ Minuteur de 25 minutes lancé", false, true},
  };
}

ConversationExemple conversation_odile(FabriqueExemple& f) {
  ConversationExemple c;
  auto& l = c.messages;
  for (int n = 1; n <= 300; ++n) {
    message_texte_exemple(f, l, n % 3 == 0 ? "Vous" : "Odile Vasseur", "Message d'avant n° " + std::to_string(n),
                          3040.0 - 10.0 * (n - 1));
  }
  message_texte_exemple(f, l, "Odile Vasseur", "Tu rentres à quelle heure ?", 30);
  message_texte_exemple(f, l, "Odile Vasseur", "Je lance les pâtes 🍝", 29.3).reactions = {
      reaction_exemple("😂", 1, true)};
  message_texte_exemple(f, l, "Vous", "Vers 19 h 30", 25);
  {
    auto& m = message_texte_exemple(f, l, "Vous", "Je prends le pain en passant", 24.7);
    m.reactions = {reaction_exemple("❤️", 1, false)};
    m.modifie = true;
  }
  message_exemple(f, l, "Odile Vasseur",
                  ContenuPosition{"Position en direct", "Mise à jour il y a 3 min · Jusqu'à minuit", 48.8674, 2.3636,
                                  true},
                  20);
  message_exemple(f, l, "Odile Vasseur",
                  ContenuLien{"Regarde : https://www.openstreetmap.org/#map=15/48.8674/2.3636",
                              "https://www.openstreetmap.org/#map=15/48.8674/2.3636", "OpenStreetMap",
                              "La place de la République, sur la carte libre.", "openstreetmap.org"},
                  15);
  message_exemple(f, l, "Odile Vasseur", ContenuAppel{"", false, true}, 14);
  message_exemple(f, l, "Vous", ContenuAppel{"12 min", true, false}, 13);
  message_texte_exemple(f, l, "Odile Vasseur", "Parfait, merci !", 5);
  const std::size_t parfait = l.size() - 1;
  message_texte_exemple(f, l, "Odile Vasseur", "😂👍", 4.8);
  message_exemple(f, l, "Odile Vasseur", ContenuVideo{.taille = "8,4 Mo", .duree = 42, .teinte = 0x3F6E8C}, 4.6)
      .reactions = {reaction_exemple("❤️", 1, true)};
  message_exemple(f, l, "Vous", ContenuFichier{.nom = "Devis cuisine 2026.pdf", .taille = "2,4 Mo", .genre = "PDF"},
                  4.4)
      .reactions = {reaction_exemple("👍", 1, false)};
  message_texte_exemple(f, l, "Odile Vasseur",
                        "Tu pourrais ajouter une page qui rassemble les photos d'une conversation, rangées par mois, "
                        "avec les vidéos à part ? Ce serait pratique pour retrouver nos souvenirs sans devoir tout "
                        "faire défiler.",
                        4.3);
  const std::size_t demande = l.size() - 1;
  message_texte_exemple(f, l, "Vous",
                        "Bonne idée ! Je le note pour la prochaine version, avec un filtre pour les documents et les "
                        "liens partagés aussi.",
                        4.2)
      .reponse = citation_de(l[demande]);
  message_texte_exemple(f, l, "Vous", "Avec plaisir ❤️", 4.0).reponse = citation_de(l[parfait]);
  trier_par_date(l);
  c.id = f.etat.prochain_identifiant();
  c.nom = "Odile Vasseur";
  c.epinglee = true;
  c.en_ligne = true;
  c.lus = l.size();
  return c;
}

ConversationExemple resto_du_vendredi(FabriqueExemple& f) {
  std::vector<MessageExemple> l;
  message_texte_exemple(f, l, "Nina Rolland", "Qui vient au resto vendredi ?", 600);
  message_texte_exemple(f, l, "Éloi Marchand", "Moi !", 590).reactions = {reaction_exemple("🙌", 2, false)};
  message_texte_exemple(f, l, "Vous", "Moi aussi 🙌", 580);
  {
    auto& m = message_texte_exemple(f, l, "Nina Rolland",
                                    "@Aurélien tu réserves pour 4 ? @Éloi Marchand tu confirmes ?", 5);
    const std::string& t = std::get<ContenuTexte>(m.contenu).texte;
    const std::size_t a = t.find("@Aurélien");
    const std::size_t b = t.find("@Éloi Marchand");
    m.mentions = {{std::nullopt, a, a + std::string_view("@Aurélien").size(), true},
                  {"Éloi Marchand"s, b, b + std::string_view("@Éloi Marchand").size(), false}};
    m.me_mentionne = true;
  }
  const std::size_t question = l.size() - 1;
  message_texte_exemple(f, l, "Éloi Marchand", "Confirmé, je serai là à 20 h", 3).reponse = citation_de(l[question]);
  trier_par_date(l);
  return groupe_exemple(f, "Resto du vendredi", {"Nina Rolland", "Éloi Marchand"}, std::move(l), 3);
}

ConversationExemple foot_du_dimanche(FabriqueExemple& f) {
  std::vector<MessageExemple> l;
  message_texte_exemple(f, l, "Éloi Marchand", "Match dimanche 10 h, on est combien ?", 900);
  message_texte_exemple(f, l, "Enzo Guérin", "Présent ⚽️", 880);
  message_texte_exemple(f, l, "Yann Chevalier", "Je ramène le ballon", 870);
  trier_par_date(l);
  ConversationExemple c =
      groupe_exemple(f, "Foot du dimanche", {"Éloi Marchand", "Yann Chevalier", "Enzo Guérin"}, std::move(l), 3);
  c.epinglee = true;
  c.sourdine = true;
  return c;
}

ConversationExemple conversation_de_quentin(FabriqueExemple& f) {
  ConversationExemple c;
  auto& l = c.messages;
  message_texte_exemple(f, l, "Quentin Brunet", lettre_de_quentin, 40100);
  message_exemple(f, l, "Vous", ContenuPhoto{.largeur = 1600, .hauteur = 1200, .teinte = 0x6B8FB5}, 40050);
  message_texte_exemple(f, l, "Quentin Brunet", "Je te rends ton livre la semaine prochaine", 40000);
  message_exemple(f, l, "Quentin Brunet", ContenuGif{.largeur = 240, .hauteur = 180}, 39990);
  message_exemple(f, l, "Quentin Brunet",
                  ContenuPhoto{.largeur = 220, .hauteur = 220, .teinte = 0x6B8FB5, .animee = true}, 39980);
  trier_par_date(l);
  c.id = f.etat.prochain_identifiant();
  c.nom = "Quentin Brunet";
  c.lus = l.size();
  return c;
}

std::vector<ConversationExemple> conversations_privees(FabriqueExemple& f) {
  struct Contact {
    std::string_view nom;
    std::vector<LigneExemple> lignes;
    bool non_lu;
  };
  const Contact contacts[] = {
      {"Yann Chevalier",
       {{1470, false, "Tu es dispo samedi ?"}, {1468, false, "On pourrait aller voir l'expo"}, {1466, false, "Dis-moi 🙂"}},
       true},
      {"Nina Rolland", {{95, true, "Tu as reçu le colis ?"}, {12, false, "Oui, merci beaucoup ! 🎁"}}, true},
      {"Éloi Marchand", {{190, false, "Le match commence à 21 h"}, {185, true, "Je regarde chez moi"}}, false},
      {"Maëlle Perrin", {{320, false, "Je t'envoie les photos du week-end"}}, true},
      {"Enzo Guérin",
       {{2900, true, "On se cale un déjeuner la semaine prochaine ?"}, {2850, false, "Mardi ou jeudi, comme tu veux"}},
       false},
      {"Romane Colin", {{4400, false, "Bon anniversaire ! 🎂"}, {4380, true, "Merci Romane ❤️"}}, false},
      {"Axel Masson", {{5800, false, "Tu peux me rappeler quand tu as un moment ?"}}, true},
      {"Jade Roche", {{8700, true, "Le dossier est parti ce matin"}, {8650, false, "Parfait, je regarde ça"}}, false},
      {"Rémi Lacroix", {{12000, false, "Merci pour hier soir, super soirée"}}, false},
      {"Anaïs Fabre", {{21000, true, "Bonne route !"}, {20500, false, "Bien arrivée 👍"}}, false},
  };
  std::vector<ConversationExemple> conversations;
  for (const Contact& contact : contacts) {
    conversations.push_back(conversation_privee_exemple(f, contact.nom, contact.lignes, contact.non_lu));
    ConversationExemple& c = conversations.back();
    if (contact.nom == "Éloi Marchand") c.en_ligne = true;
    if (contact.nom == "Nina Rolland") c.epinglee = c.en_ligne = true;
    if (contact.nom == "Maëlle Perrin") {
      // The key-box code: the newest message, unread, gone in 58 minutes.
      auto& m = message_texte_exemple(f, c.messages, "Maëlle Perrin",
                                      "Le code de la boîte à clés, pour ce soir : 4817", 2);
      m.expiration = f.maintenant + 3480;
    }
  }
  conversations.push_back(conversation_de_quentin(f));
  return conversations;
}

CommunauteExemple club_photo(FabriqueExemple& f) {
  CommunauteExemple c;
  c.id = f.etat.prochain_identifiant();
  SalonExemple general;
  general.id = f.etat.prochain_identifiant();
  general.nom = "général";
  auto& l = general.messages;
  message_texte_exemple(f, l, "Salomé", "Expo argentique au Jeu de Paume jusqu'au 30, qui est partant ?", 400);
  message_texte_exemple(f, l, "Odile", "Dimanche après la rando 📷", 380);
  {
    auto& m = message_texte_exemple(f, l, "Salomé", "@Aurel tu viens à l'expo dimanche ?", 25);
    m.mentions = {{std::nullopt, 0, std::string_view("@Aurel").size(), true}};
    m.me_mentionne = true;
  }
  trier_par_date(l);
  general.lus = 2;
  GroupeDeMembresExemple membres{"Membres", {}};
  membres.membres.push_back(membre_exemple(f.etat, "Salomé", "Posée sur son nuage", std::nullopt, true));
  membres.membres.push_back(membre_exemple(f.etat, "Odile", std::nullopt, std::nullopt, true));
  membres.membres.push_back(membre_exemple(f.etat, pseudo_exemple, std::nullopt, std::nullopt, true));
  c.salon_courant = general.id;
  c.nom = "Club photo de Paris";
  c.description = "Sorties photo, expositions et argentique.";
  c.resume = "3 membres · publique";
  c.categories = {std::nullopt};
  c.salons.push_back(std::move(general));
  c.groupes.push_back(std::move(membres));
  c.activites = {{"Salomé", "Posée sur son nuage", std::nullopt}};
  c.mentionnables = {{"everyone", std::nullopt, std::nullopt, nullptr, true}};
  c.couleur = 0xAF52DE;
  return c;
}

std::vector<PriveExemple> prives(FabriqueExemple& f) {
  struct Ligne {
    double age;
    bool de_moi;
    std::string_view texte;
  };
  struct Prive {
    std::string_view nom;
    std::optional<std::string_view> activite;
    std::vector<Ligne> lignes;
    bool non_lu;
  };
  const Prive table[] = {
      {"Yann", "Joue à Échecs en ligne",
       {{36, false, "Merci pour la carte IGN !"}, {30, false, "Je te la rends samedi, promis"}}, true},
      {"Nina", "Joue à Rythme et Sentiers",
       {{132, true, "Tu as la trace GPX de la boucle ?"}, {84, false, "Je te l'envoie ce soir, je finis ma partie 🎵"}},
       true},
      {"Salomé", "☁️ Posée sur son nuage", {{180, false, "Bienvenue au club ! Tu fais de l'argentique ?"}}, false},
      {"Odile", "Dans Salon vocal",
       {{1560, false, "Tu viens samedi pour la boucle de Rambouillet ?"},
        {1530, true, "Oui ! Je prends le train de 8 h 12"},
        {300, false, "Au fait, tu as vu l'expo au Jeu de Paume ?"},
        {288, true, "Pas encore, on y va ensemble ?"},
        {270, false, "Dimanche après la rando alors 📷"}},
       false},
      {"Noé", std::nullopt,
       {{540, false, "Ciel dégagé samedi soir !"},
        {534, false, "On monte au plateau après la rando ?"},
        {528, false, "J'apporte la lunette 🔭"}},
       true},
      {"Lou", std::nullopt, {{1800, false, "Partie d'arcade jeudi ?"}, {1740, true, "Carrément, je ramène des jetons"}},
       false},
      {"Gabin", std::nullopt,
       {{3000, false, "J'ai réparé la montre de ton grand-père ⏱️"}, {2940, true, "Merci infiniment !"}}, false},
      {"Timéo", std::nullopt, {{4200, false, "Les Perséides, c'était magique 🌠"}}, false},
      {"Éloi", std::nullopt,
       {{14400, false, "Merci pour la sortie au Vexin, à bientôt sur les sentiers !"},
        {14340, true, "Avec plaisir, bon retour à Lyon !"}},
       false},
  };
  std::vector<PriveExemple> resultat;
  for (const Prive& p : table) {
    PriveExemple prive;
    for (const Ligne& l : p.lignes) {
      message_texte_exemple(f, prive.messages, l.de_moi ? pseudo_exemple : p.nom, l.texte, l.age);
    }
    trier_par_date(prive.messages);
    prive.lus = prive.messages.size();
    if (p.non_lu) {
      prive.lus = 0;
      for (std::size_t i = 0; i < prive.messages.size(); ++i) {
        if (prive.messages[i].de_moi) prive.lus = i + 1;
      }
    }
    prive.id = f.etat.prochain_identifiant();
    prive.nom = std::string(p.nom);
    if (p.activite) prive.activite = std::string(*p.activite);
    resultat.push_back(std::move(prive));
  }
  return resultat;
}

}  // namespace

EtatExemple construire_etat_exemple(std::int64_t maintenant) {
  EtatExemple e;
  FabriqueExemple f{e, maintenant};
  e.reglages = reglages_exemple();
  e.statuts = statuts_exemple();
  e.prenom = "Aurélien";
  e.pseudo = std::string(pseudo_exemple);
  e.empreinte = "3F9A 7C21 B804 5E6D 12AF C039";
  e.portrait = personne_exemple("Aurélien");
  e.portrait_pseudo = personne_exemple(pseudo_exemple);
  echange_assistant(e);

  std::vector<ConversationExemple> conversations;
  conversations.push_back(conversation_odile(f));
  conversations.push_back(resto_du_vendredi(f));
  conversations.push_back(foot_du_dimanche(f));
  for (auto& c : conversations_privees(f)) conversations.push_back(std::move(c));
  e.conversations = std::move(conversations);

  e.stories = {{"Ma story", "En route pour Lyon 🚄", e.prochain_identifiant(), 0x5856D6, true, true}};
  e.stories.push_back({"Maëlle", "Première neige au chalet ❄️", e.prochain_identifiant(), 0x007AFF, false, false});
  e.stories.push_back({"Éloi", "Le lac ce matin", e.prochain_identifiant(), 0xFF2D55, false, false});

  e.communautes.push_back(conversations_exemple(f));
  e.communautes.push_back(club_photo(f));
  e.prives = prives(f);

  e.appareils.push_back({"Mac de Aurélien", "cet appareil", e.prochain_identifiant(), false, 1});
  e.appareils.push_back({"iPhone de Aurélien", "actif il y a 3 min", e.prochain_identifiant(), true, 3});
  e.appareils.push_back({"PC du bureau", "actif hier", e.prochain_identifiant(), false, 0});

  const auto note = [&](std::string texte, std::optional<std::string> espace, double minutes) {
    const std::uint64_t id = e.prochain_identifiant();
    e.notes.push_back({std::move(texte), std::move(espace), id, date_a_l_age(maintenant, minutes)});
  };
  note("Conseil de lecture d'Éloi : « Les Chemins de traverse »", std::nullopt, 5);
  note("Week-end à Saint-Malo : maillots, coupe-vent, crème solaire, chargeurs", "Nous deux"s, 60);
  note("Rappeler Maëlle pour le devis de la cuisine", std::nullopt, 120);
  note("Idée : un module pour suivre les colis", std::nullopt, 1560);
  note("Idées cadeaux pour Éloi : une gourde isotherme, un carnet de randonnée, des jumelles", "Nous deux"s, 2880);
  note("Code du portail : 4821B", std::nullopt, 4320);
  note("Code wifi chez tes parents : loire-2719", "Nous deux"s, 7200);

  const auto document = [&](std::string titre, std::string sous_titre, std::optional<std::string> montant,
                            double jours) {
    const std::uint64_t id = e.prochain_identifiant();
    e.documents.push_back(
        {std::move(titre), std::move(sous_titre), std::move(montant), id, date_a_l_age(maintenant, jours * 1440)});
  };
  document("Ordonnance du docteur Vidal", "Ordonnance · Dr Vidal", std::nullopt, 9);
  document("Facture d'électricité de septembre", "Facture · Énergie de l'Ouest", "84,50 €"s, 24);
  document("Quittance de loyer d'octobre", "Quittance", "720 €"s, 25);
  document("Attestation d'assurance habitation", "Attestation · Mutuelle du Littoral", std::nullopt, 60);

  e.espaces.push_back({"Nous deux", {"Odile Vasseur"}, e.prochain_identifiant()});

  const auto projet = [&](std::string nom, std::string chemin, std::string branche, std::string changements,
                          std::string session, double minutes) {
    const std::uint64_t id = e.prochain_identifiant();
    e.projets.push_back({std::move(nom), std::move(chemin), std::move(branche), std::move(changements),
                         std::move(session), id, date_a_l_age(maintenant, minutes)});
  };
  projet("orvath", "~/Developer/orvath", "main", "+2 · 3 modifiés · 1 non suivi", "Îlot : module Projets", 30);
  projet("site", "~/Developer/site", "refonte", "\u22124", "Page d'accueil", 26 * 60);
  projet("outils", "~/Developer/outils", "main", "à jour", "Script de sauvegarde", 5 * 1440);

  e.demandes.push_back({"orvath", "Bash", "ctest -R orvath_protocole -j 4", e.prochain_identifiant()});
  return e;
}

EtatExemple construire_etat_exemple() {
  const auto maintenant = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  return construire_etat_exemple(static_cast<std::int64_t>(maintenant));
}

}  // namespace orvath::bureau::exemple
