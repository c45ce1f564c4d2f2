#include "bureau/exemple/randonnee_exemple.hpp"

#include <algorithm>
#include <cmath>

#include "bureau/exemple/expressions_exemple.hpp"
#include "bureau/exemple/membre_exemple.hpp"

namespace orvath::bureau::exemple {

namespace {

constexpr std::uint32_t vert = 0x15805D;
constexpr std::uint32_t bleu = 0x2E86DE;

// Marks the first occurrence of `texte_mention` as a mention of the user.
void mentionner(MessageExemple& m, std::string_view texte_mention) {
  const std::string* texte = nullptr;
  if (auto* t = std::get_if<ContenuTexte>(&m.contenu)) texte = &t->texte;
  if (auto* t = std::get_if<ContenuGrandEmoji>(&m.contenu)) texte = &t->texte;
  if (texte == nullptr) return;
  const std::size_t debut = texte->find(texte_mention);
  if (debut == std::string::npos) return;
  m.mentions.push_back({std::nullopt, debut, debut + texte_mention.size(), true});
  m.me_mentionne = true;
}

MessageExemple& texte(FabriqueExemple& f, std::vector<MessageExemple>& l, std::string_view auteur,
                      std::string_view t, double age) {
  return message_texte_exemple(f, l, auteur, remplacer_emotes_exemple(t), age);
}

SalonExemple salon(FabriqueExemple& f, std::string_view nom) {
  SalonExemple s;
  s.id = f.etat.prochain_identifiant();
  s.nom = std::string(nom);
  return s;
}

void salon_general(FabriqueExemple& f, SalonExemple& s) {
  auto& l = s.messages;
  static constexpr std::pair<std::string_view, std::string_view> lignes[10] = {
      {"Odile", "Qui a des nouvelles du sentier des crêtes ?"},
      {"Yann", "Fermé jusqu'à la fin du mois, d'après l'ONF"},
      {"Nina", "On peut faire la boucle par le bas"},
      {"Aurel", "Je prends la voiture, trois places"},
      {"Salomé", "Les photos du dernier coucher de soleil sont dans #photos"},
      {"Noé", "Ciel dégagé samedi, la lune se lève à 22 h"},
      {"Odile", "Pensez aux frontales"},
      {"Yann", "Et au thermos 😄"},
      {"Lou", "Je ne pourrai pas venir, bonne rando !"},
      {"Nina", "On te fera un résumé"},
  };
  for (int j = 0; j < 200; ++j) {
    const auto& [auteur, t] = lignes[j % 10];
    message_texte_exemple(f, l, auteur, t, 4000.0 - 15.0 * j);
  }

  // The scripted end of the room; replies point at messages by identifier.
  texte(f, l, "Odile", "Les photos de dimanche au Vexin 🌄", 58);
  {
    auto& m = message_exemple(f, l, "Odile", ContenuPhoto{.largeur = 1600, .hauteur = 1200, .teinte = 0xD9825B}, 57);
    m.reactions = {reaction_exemple("❤️", 2, false), reaction_exemple("‼️", 1, true)};
  }
  texte(f, l, "Yann", "Magnifique ! On remet ça quand ?", 51).reactions = {reaction_exemple("😂", 1, false)};
  message_exemple(f, l, "Nina",
                  ContenuVideo{.taille = "8,4 Mo", .legende = "Le passage du gué 😄", .duree = 72, .teinte = 0x5A7D5C},
                  39);
  message_exemple(f, l, "Odile", ContenuVocal{.onde = onde_exemple(), .duree = 23}, 30);
  texte(f, l, "Aurel", "Superbe ! Voici le programme de samedi", 20);
  message_exemple(f, l, "Aurel", ContenuFichier{.nom = "Programme de la sortie.pdf", .taille = "184 Ko", .genre = "PDF"},
                  19);
  const std::size_t fichier = l.size() - 1;
  {
    auto& m = texte(f, l, "Odile", "@everyone Départ à 8 h 30 de la gare 🚆", 10);
    m.reponse = citation_de(l[fichier]);
    mentionner(m, "@everyone");
    m.reactions = {reaction_exemple("👍", 2, false), reaction_exemple("🥾", 1, true)};
  }
  mentionner(texte(f, l, "Yann", "@Aurel on part à 8 h ? Je passe te prendre", 5), "@Aurel");
  message_exemple(f, l, "Nina", ContenuAvis{"Nina a rejoint la communauté. Bienvenue !"}, 4.5);
  texte(f, l, "Nina", "Bonjour à tous ! :sommet: Ravie de vous rejoindre :feu:", 4.4);
  {
    auto& m = texte(f, l, "Odile", ":boussole::sommet::sapin::feu:", 4.2);
    m.reactions = {reaction_exemple(remplacer_emotes_exemple(":soleil_levant:"), 1, false),
                   ReactionExemple{"🏔️", {"Odile Vasseur"}, 1, false}};
  }
  const std::size_t emotes = l.size() - 1;
  texte(f, l, "Yann", "Pareil :feu: on y retourne", 4.19).reponse = citation_de(l[emotes]);
  texte(f, l, "Nina", ":feu:", 4.185);
  const std::size_t feu = l.size() - 1;
  texte(f, l, "Vous", "Ça chauffe :feu: :sommet:", 4.18).reponse = citation_de(l[feu]);
  message_exemple(f, l, "Nina", ContenuAutocollant{autocollant_exemple("Au sommet !")}, 4.15).reactions = {
      reaction_exemple(remplacer_emotes_exemple(":feu:"), 2, true)};
  texte(f, l, "Vous", "<pose:rire/13s41718140002O7>", 4.1);
  mentionner(texte(f, l, "Odile", "@Randonneurs sortie au Vexin dimanche, qui vient ? :boussole:", 4.0),
             "@Randonneurs");
  texte(f, l, "Yann", "Moi ! Mais •••, je n'ai plus de chaussures", 3.8);
  texte(f, l, "Odile",
        "Pour dimanche : départ de la gare de Chars, montée par le bois de la Molière, pique-nique au belvédère "
        "puis retour par les étangs. Comptez 18 km et 350 m de dénivelé, prévoyez de l'eau et de bonnes "
        "chaussures de marche.",
        3.79);
  const std::size_t long_texte = l.size() - 1;
  texte(f, l, "Nina",
        "Parfait, je m'occupe du pique-nique pour tout le monde, dites-moi juste qui ne mange pas de viande.", 3.78)
      .reponse = citation_de(l[long_texte]);
  message_exemple(f, l, "Yann", ContenuGif{.largeur = 240, .hauteur = 180}, 3.7);
  message_exemple(f, l, "Nina", ContenuPhoto{.largeur = 220, .hauteur = 220, .teinte = 0xD9825B, .animee = true}, 3.6);
  message_exemple(f, l, "Yann", ContenuAvis{"Yann a rejoint la communauté. Bienvenue !"}, 3.5);
  texte(f, l, "Météo des sentiers",
        "☀️ Grand beau temps samedi sur le Vexin : 21 °C, vent faible. Sentiers secs, départs conseillés avant 9 h.",
        2.8)
      .etiquette = "INTÉGRATION";
  texte(f, l, "Trek en direct", "🔴 En direct au lever du soleil sur le sommet du mont Aiguille, rejoignez-nous !",
        2.5)
      .etiquette = "INTÉGRATION";
  texte(f, l, "Sentiers en vidéo", "Nouvelle vidéo : la traversée du Vercors en 3 j 🎬", 2.2).etiquette =
      "INTÉGRATION";
  texte(f, l, "Club Alpin Grenoble · #annonces",
        "📣 Sortie raquettes dans le Vercors du 12 au 14 décembre : inscriptions ouvertes jusqu'à vendredi.", 2.0)
      .etiquette = "SALON SUIVI";
  texte(f, l, "Aurel", "Quelqu'un aurait une frontale à me prêter pour dimanche ?", 1.5).remise = remise::pas_envoye;
  message_exemple(f, l, "Salomé", ContenuAvis{"Salomé a rejoint la communauté. Bienvenue !"}, 1.0).actions = {
      "saluer"};

  trier_par_date(l);
  for (MessageExemple& m : l) {
    if (m.auteur == "Yann" || m.auteur == "Nina") {
      m.couleur_auteur = vert;
    } else if (m.auteur == "Odile") {
      m.couleur_auteur = bleu;
    } else {
      m.couleur_auteur.reset();
    }
    if (m.de_moi) m.auteur = std::string(pseudo_exemple);
  }
  s.lus = l.size() - 12;
}

}  // namespace

std::vector<std::uint8_t> onde_exemple() {
  std::vector<std::uint8_t> onde(120);
  for (int i = 0; i < 120; ++i) {
    const float v = std::abs(std::sin(static_cast<float>(i) / 5.0f) * std::cos(static_cast<float>(i) / 17.0f)) *
                        180.0f +
                    60.0f;
    onde[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
  }
  return onde;
}

CommunauteExemple conversations_exemple(FabriqueExemple& f) {
  CommunauteExemple c;
  c.id = f.etat.prochain_identifiant();

  SalonExemple general = salon(f, "général");
  salon_general(f, general);

  SalonExemple annonces = salon(f, "annonces");
  annonces.categorie = "Sorties";
  annonces.genre = 1;
  annonces.sourdine = true;
  message_texte_exemple(f, annonces.messages, "Odile",
                        "Programme de novembre : trois sorties, une de nuit. Les détails dans #général.", 3000);
  annonces.lus = annonces.messages.size();

  SalonExemple photos = salon(f, "photos");
  photos.categorie = "Sorties";
  photos.sujet = "Vos plus beaux panoramas";
  photos.mode_lent = 30;
  message_texte_exemple(f, photos.messages, "Salomé", "Le coucher de soleil de samedi 🌅", 900);
  mentionner(message_texte_exemple(f, photos.messages, "Nina", "@Aurel tu as gardé la photo du sommet ?", 120),
             "@Aurel");
  mentionner(message_texte_exemple(f, photos.messages, "Odile",
                                   "@everyone Concours du mois : vos plus beaux panoramas d'ici dimanche", 60),
             "@everyone");
  trier_par_date(photos.messages);
  photos.lus = 1;

  SalonExemple apres = salon(f, "après-rando");
  apres.categorie = "Après la rando";
  apres.sujet = "Les soirées au refuge";
  apres.adulte = true;
  static constexpr std::string_view veilleurs[3] = {"Yann", "Noé", "Nina"};
  for (int k = 0; k < 18; ++k) {
    message_texte_exemple(f, apres.messages, veilleurs[k % 3], "Au refuge ce soir ?", 300.0 - 10.0 * k);
  }
  trier_par_date(apres.messages);
  apres.lus = 0;

  SalonExemple vocal = salon(f, "Salon vocal");
  vocal.categorie = "Salons vocaux";
  vocal.genre = 2;
  vocal.presents = occupants_vocaux_exemple();

  SalonExemple afk = salon(f, "AFK");
  afk.categorie = "Salons vocaux";
  afk.genre = 2;

  c.activites = {
      {"Nina", "Joue à Rythme et Sentiers", vert},
      {"Yann", "Joue à Échecs en ligne", vert},
      {std::string(pseudo_exemple), "Joue à " + std::string(jeu_exemple), std::nullopt},
      {"Odile", "Dans un salon vocal", bleu},
  };

  GroupeDeMembresExemple randonneurs{"Randonneurs", {}};
  EtatExemple& e = f.etat;
  randonneurs.membres.push_back(membre_exemple(e, "Nina", "Joue à Rythme et Sentiers", vert, true));
  randonneurs.membres.push_back(membre_exemple(e, "Odile", "Dans un salon vocal", bleu, true));
  randonneurs.membres.back().badge = {0, 12, true};
  randonneurs.membres.push_back(membre_exemple(e, "Yann", "Joue à Échecs en ligne", vert, true));

  const std::string statut_jeu = "Joue à " + std::string(jeu_exemple);
  GroupeDeMembresExemple membres{"Membres", {}};
  membres.membres.push_back(membre_exemple(e, "Maëlle", std::nullopt, std::nullopt, false));
  membres.membres.push_back(membre_exemple(e, pseudo_exemple, statut_jeu, std::nullopt, true));
  membres.membres.back().badge = {0, 12, true};
  membres.membres.push_back(membre_exemple(e, "Salomé", "Posée sur son nuage", std::nullopt, true));
  membres.membres.push_back(membre_exemple(e, "Yanis", std::nullopt, std::nullopt, false));
  membres.membres.push_back(membre_exemple(e, "Timéo", std::nullopt, std::nullopt, false));
  membres.membres.push_back(membre_exemple(e, "Ambre", std::nullopt, std::nullopt, false));
  membres.membres.push_back(membre_exemple(e, "Noé", "🔭 Ciel dégagé ce soir", std::nullopt, true));
  membres.membres.back().badge = {0, 6, true};
  membres.membres.push_back(membre_exemple(e, "Gabin", std::nullopt, std::nullopt, false));
  membres.membres.back().badge = {0, 24, true};
  membres.membres.push_back(membre_exemple(e, "Lou", std::nullopt, std::nullopt, false));
  membres.membres.back().badge = {0, 1, false};
  c.groupes.push_back(std::move(randonneurs));
  c.groupes.push_back(std::move(membres));

  c.mentionnables = {
      {"everyone", std::nullopt, std::nullopt, nullptr, true},
      {"Randonneurs", std::nullopt, vert, nullptr, true},
      {"Guide", std::nullopt, bleu, nullptr, true},
      {"Odile", std::nullopt, bleu, personne_exemple("Odile"), false},
      {"Yann", std::nullopt, vert, personne_exemple("Yann"), false},
      {"Nina", std::nullopt, vert, personne_exemple("Nina"), false},
      {"Salomé", std::nullopt, std::nullopt, personne_exemple("Salomé"), false},
      {"Noé", std::nullopt, std::nullopt, personne_exemple("Noé"), false},
  };

  c.salon_courant = general.id;
  c.nom = "Randonnée en Île-de-France";
  c.description = "Sorties du week-end, photos et bons plans.";
  c.resume = "12 membres · privée, chiffrée";
  c.categories = {std::nullopt, "Sorties", "Après la rando", "Salons vocaux"};
  c.salons.push_back(std::move(general));
  c.salons.push_back(std::move(annonces));
  c.salons.push_back(std::move(photos));
  c.salons.push_back(std::move(apres));
  c.salons.push_back(std::move(vocal));
  c.salons.push_back(std::move(afk));
  c.couleur = vert;
  return c;
}

}  // namespace orvath::bureau::exemple
