// The thread source: pages, presentations, mention targets and spans,
// sending into each kind of thread (checks, tasks, the pending row of a
// private conversation), typing signals, attachments and voice messages.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <thread>

#include "bureau/coeur/contexte_du_coeur.hpp"
#include "bureau/coeur/documents_de_fil.hpp"
#include "bureau/coeur/etat_des_sources.hpp"
#include "bureau/coeur/routage_des_requetes.hpp"
#include "bureau/coeur/source_des_conversations_du_coeur.hpp"
#include "bureau/coeur/source_du_fil_du_coeur.hpp"
#include "bureau/coeur/tests/coeur_d_essai.hpp"
#include "bureau/coeur/tests/service_d_essai.hpp"
#include "bureau/coeur/vue_des_conversations.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::bureau {
namespace {

using essai::cle32;
using essai::id16;
using essai::octets;
using donnees::ValeurRequete;

LigneDeFil ligne_numero(Poignee n) {
  LigneDeFil l;
  l.poignee = n;
  l.contenu = ContenuTexte{"message " + std::to_string(n)};
  return l;
}

std::vector<Poignee> poignees(const PageDuFil& page) {
  std::vector<Poignee> p;
  for (const auto& l : page.lignes) p.push_back(l.poignee);
  return p;
}

std::vector<Poignee> de(Poignee a, Poignee b) {
  std::vector<Poignee> p;
  for (Poignee n = a; n <= b; ++n) p.push_back(n);
  return p;
}

TEST(PagesDuFil, LesPlusRecentesAvantLAncre) {
  std::vector<LigneDeFil> cent;
  for (Poignee n = 1; n <= 100; ++n) cent.push_back(ligne_numero(n));
  struct Cas {
    std::optional<Poignee> ancre;
    std::uint64_t nombre;
    std::vector<Poignee> attendu;
    bool plus_anciens;
  };
  const Cas cas[] = {
      {std::nullopt, 80, de(21, 100), true},
      {std::nullopt, 100, de(1, 100), false},
      {std::nullopt, 150, de(1, 100), false},
      {5, 30, de(1, 4), false},
      {60, 30, de(30, 59), true},
      {1000, 30, de(71, 100), true},
  };
  for (const Cas& c : cas) {
    const PageDuFil page = page_de_lignes(cent, c.ancre, c.nombre);
    EXPECT_EQ(poignees(page), c.attendu) << c.nombre;
    EXPECT_EQ(page.plus_anciens, c.plus_anciens) << c.nombre;
  }
}

TEST(CiblesDeMention, SeulesLesFormesAdmises) {
  const Octets cle(32, 7);
  const std::string b64 = donnees::encoder_base64(cle);
  const std::vector<PorteeSaisie> choisies = {
      {"everyone", 0, 1},     {"here", 1, 1},        {"role:10000", 2, 1},      {"role:10001", 3, 1},
      {"role:0", 4, 1},       {"role:", 5, 1},       {"role:x", 6, 1},          {"role:+5", 7, 1},
      {donnees::encoder_base64(Octets(31, 1)), 8, 1}, {donnees::encoder_base64(Octets(33, 1)), 9, 1},
      {"Everyone", 10, 1},    {b64, 11, 2},          {b64.substr(0, b64.size() - 1), 12, 1},
  };
  const auto cibles = cibles_de_mention(choisies);
  ASSERT_EQ(cibles.size(), 5u);
  EXPECT_EQ(cibles[0].cible, coeur::CibleDeMention(coeur::MentionDeTous{}));
  EXPECT_EQ(cibles[1].cible, coeur::CibleDeMention(coeur::MentionDIci{}));
  EXPECT_EQ(cibles[2].cible, coeur::CibleDeMention(coeur::MentionDeRole{10000}));
  EXPECT_EQ(cibles[3].cible, coeur::CibleDeMention(coeur::MentionDeRole{5}));
  EXPECT_EQ(cibles[3].debut, 7u);
  EXPECT_EQ(cibles[4].cible, coeur::CibleDeMention(coeur::MentionDeMembre{cle32(7)}));
  EXPECT_EQ(cibles[4].longueur, 2u);
}

TEST(PorteesSaisies, CompteesDansLeTexteRogne) {
  //            0 1 2345678 9...
  const std::string texte = "  Salut 😀 @Anna !  ";
  // "@Anna" starts at byte 13 (2 blanks, "Salut " 6, emoji 4, space 1).
  const std::vector<MentionSaisie> mentions = {
      {std::string("a"), 13, 18, 0},  // after the emoji: 2 + 6 units... start 9, length 5
      {std::string("b"), 1, 4, 0},    // starts in the blanks
      {std::string("c"), 9, 10, 0},   // ends inside the emoji
      {std::nullopt, 13, 18, 0},      // no key
      {std::string("d"), 13, 13, 0},  // empty
      {std::string("e"), 13, 40, 0},  // past the end
  };
  const auto p = portees_saisies(mentions, texte);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0], (PorteeSaisie{"a", 9, 5}));
  // Two leading blanks, a span at byte 10 over 4 one-byte characters.
  const auto q = portees_saisies({{std::string("x"), 10, 14, 0}}, "  bonjour, Anna");
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0], (PorteeSaisie{"x", 8, 4}));
}

TEST(TypesDesPieces, ParExtension) {
  const std::pair<std::string, std::string> cas[] = {
      {"Rapport.PDF", "application/pdf"},  {"sauvegarde.tar.gz", "application/octet-stream"},
      {"pdf", "application/pdf"},          {"lettre.docx", "application/msword"},
      {"film.mp4", "video/mp4"},           {"tableau.XLSX", "application/vnd.ms-excel"},
      {"clip.webm", "video/webm"},         {"sans", "application/octet-stream"},
  };
  for (const auto& [nom, type] : cas) EXPECT_EQ(type_par_extension(nom), type) << nom;
}

// --- Community threads ---------------------------------------------------------------

class FilDeCommunaute : public ::testing::Test {
 protected:
  FilDeCommunaute() {
    contexte->service_communautes = service;
    contexte->maintenant_ms = [] { return std::int64_t{1'800'000'000'000}; };
    Communaute c;
    c.cle_de_membre = octets(moi);
    c.salons.push_back({salon_id, "général", 2, false, std::nullopt, 0, 30});
    c.roles = {{"Tout le monde", 0, 0, true}, {"Guides", 4, 0x1FF8800, true}, {"Cachés", 5, 0, false}};
    service->communautes[communaute_id] = c;
    service->noms[octets(moi)] = "Moi";
    service->noms[octets(nina)] = "Nina";
    service->membres[communaute_id] = {{"Moi", octets(moi), std::nullopt, std::nullopt},
                                       {"Nina", octets(nina), std::nullopt, Octets{1, 2}}};
    auto& t = *contexte->identifiants;
    salon = CleDeFil::salon(t.identifiant_en_poignee(std::span(communaute_id)), t.identifiant_en_poignee(std::span(salon_id)));
    membre = CleDeFil::membre(t.identifiant_en_poignee(std::span(nina)));
  }

  // Waits until the service saw `n` actions named `nom`.
  void attendre(std::string_view nom, std::size_t n = 1) {
    essai::attendre_que([&] { return service->nombre(nom) >= n; });
  }

  std::shared_ptr<essai::ServiceDEssai> service = std::make_shared<essai::ServiceDEssai>();
  std::shared_ptr<ContexteDuCoeur> contexte = std::make_shared<ContexteDuCoeur>();
  std::shared_ptr<SourceDuFil> source = source_du_fil_du_coeur(contexte);
  Identifiant communaute_id = id16(1);
  Identifiant salon_id = id16(2);
  CleMembre moi = cle32(0xA0);
  CleMembre nina = cle32(0xB0);
  CleDeFil salon;
  CleDeFil membre;
};

TEST_F(FilDeCommunaute, PresentationDesSalons) {
  struct Cas {
    ValeurRequete document;
    std::string sous_titre;
    bool lecture_seule;
  };
  const Cas cas[] = {
      {ValeurRequete::objet({{"nom", "général"}, {"sujet", "On parle"}, {"ecrire", true}}), "On parle", false},
      {ValeurRequete::objet({{"nom", "général"}, {"titreCommunaute", "Randonnée"}, {"ecrire", false}}), "Randonnée", true},
      {ValeurRequete::objet({{"nom", "général"}}), "", true},
  };
  for (const Cas& c : cas) {
    service->documents_de_salon[{communaute_id, salon_id}] = c.document;
    const PresentationDuFil p = source->presentation(salon);
    EXPECT_EQ(p.titre, "général");
    EXPECT_EQ(p.sous_titre, c.sous_titre);
    EXPECT_EQ(p.lecture_seule, c.lecture_seule);
    EXPECT_EQ(p.invitation, "Écrire dans #général");
    EXPECT_EQ(p.lent, 30u);
    EXPECT_TRUE(p.en_communaute);
  }
  service->communautes[communaute_id].salons[0].lent = 0;
  EXPECT_FALSE(source->presentation(salon).lent);
  // A member handle that names a 16-byte identifier: the empty presentation.
  const PresentationDuFil vide = source->presentation(CleDeFil::membre(salon.premiere));
  EXPECT_EQ(vide, PresentationDuFil{});
  EXPECT_EQ(vide.invitation, "Message");
  // A member thread.
  service->documents_prives[nina] = ValeurRequete::objet({{"nom", "Nina"}, {"ecrire", true}});
  const PresentationDuFil p = source->presentation(membre);
  EXPECT_EQ(p.sous_titre, "Membre de vos communautés");
  EXPECT_EQ(p.invitation, "Écrire à Nina");
  EXPECT_FALSE(p.lecture_seule);
  ASSERT_TRUE(p.avatar);
  EXPECT_EQ(*p.avatar, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(FilDeCommunaute, CandidatsDeMention) {
  auto libelles = [&] {
    std::vector<std::string> l;
    for (const auto& c : source->candidats_de_mention(salon)) l.push_back(c.libelle);
    return l;
  };
  EXPECT_EQ(libelles(), (std::vector<std::string>{"Guides", "Nina"}));
  service->tout_mentionner = true;
  const auto candidats = source->candidats_de_mention(salon);
  ASSERT_EQ(candidats.size(), 5u);
  EXPECT_EQ(candidats[0].cle, "everyone");
  EXPECT_EQ(candidats[1].cle, "here");
  EXPECT_EQ(candidats[2].cle, "role:4");
  EXPECT_EQ(candidats[2].couleur, 0xFF8800u);
  EXPECT_EQ(candidats[3].cle, "role:5");
  EXPECT_EQ(candidats[4].cle, donnees::encoder_base64(nina));
  EXPECT_TRUE(source->candidats_de_mention(membre).empty());
}

TEST_F(FilDeCommunaute, PremierNonLu) {
  auto m = [&](std::uint8_t n, const CleMembre& auteur) {
    MessageDuFil x;
    x.id = Octets(16, n);
    x.auteur = octets(auteur);
    x.texte = "x";
    x.ordre = n;
    return x;
  };
  auto systeme = m(6, nina);
  systeme.systeme = "arrivee";
  service->salons[{communaute_id, salon_id}] = {m(4, nina), m(5, moi), systeme, m(7, nina)};
  EXPECT_FALSE(source->premier_non_lu(salon));  // never read
  Octets marqueur = octets(communaute_id);
  marqueur.insert(marqueur.end(), salon_id.begin(), salon_id.end());
  service->marqueurs[marqueur] = 4;
  EXPECT_EQ(source->premier_non_lu(salon), contexte->identifiants->identifiant_en_poignee(Octets(16, 7)));
}

TEST_F(FilDeCommunaute, PagesDUnSalon) {
  std::vector<MessageDuFil> messages;
  for (std::uint8_t n = 1; n <= 5; ++n) {
    MessageDuFil m;
    m.id = Octets(16, n);
    m.auteur = octets(nina);
    m.texte = "m" + std::to_string(n);
    m.ordre = n;
    if (n == 4) m.cite = Octets(16, 1);
    messages.push_back(m);
  }
  service->salons[{communaute_id, salon_id}] = messages;
  const auto h = [&](std::uint8_t n) { return contexte->identifiants->identifiant_en_poignee(Octets(16, n)); };
  auto page = source->lignes(salon, h(4), 2);
  ASSERT_EQ(page.lignes.size(), 2u);
  EXPECT_EQ(page.lignes[0].poignee, h(2));
  EXPECT_EQ(page.lignes[1].poignee, h(3));
  EXPECT_TRUE(page.plus_anciens);
  page = source->lignes(salon, h(99), 2);
  ASSERT_EQ(page.lignes.size(), 2u);
  EXPECT_EQ(page.lignes[1].poignee, h(5));
  // A quote is found outside the page.
  ASSERT_TRUE(page.lignes[0].citation);
  EXPECT_EQ(page.lignes[0].citation->apercu, "m1");
  EXPECT_EQ(page.lignes[0].poignee_citee, h(1));
}

TEST_F(FilDeCommunaute, EnvoyerDansUnSalon) {
  // Blanks only: empty, even where the handles do not resolve.
  EXPECT_EQ(source->envoyer(CleDeFil::salon(999, 998), {std::nullopt, " \n ", {}, {}}).error(), "Le message est vide.");
  EXPECT_EQ(source->envoyer(CleDeFil::salon(999, 998), {std::nullopt, "a", {}, {}}).error(), "Salon introuvable.");
  const std::string texte = "  salut @Nina  ";
  const auto h = source->envoyer(salon, {std::nullopt, texte, {{donnees::encoder_base64(nina), 8, 13, 0}}, {}});
  ASSERT_TRUE(h);
  attendre("envoyer_message_salon");
  EXPECT_EQ(service->actions()[0].detail, "salut @Nina mentions=1");
  // Excluded for now: the notice, and nothing queued.
  service->exclusions[communaute_id] = 1'900'000'000'000;
  EXPECT_EQ(source->envoyer(salon, {std::nullopt, "encore", {}, {}}).error(),
            "Vous êtes exclu·e jusqu'à 1900000000000.");
  service->exclusions.clear();
  service->refus = "Ce salon est en mode lent.";
  EXPECT_EQ(source->envoyer(salon, {std::nullopt, "encore", {}, {}}).error(), "Ce salon est en mode lent.");
  EXPECT_EQ(service->nombre("envoyer_message_salon"), 1u);
}

TEST_F(FilDeCommunaute, UnEchecDEnvoiDevientLaNoteDuFil) {
  service->issue_des_envois = std::unexpected(std::string("Le relais refuse."));
  ASSERT_TRUE(source->envoyer(salon, {std::nullopt, "salut", {}, {}}));
  essai::attendre_que([&] { return service->nombre("sujet") >= 1; });
  EXPECT_EQ(source->prendre_erreur(salon), "Le relais refuse.");
  EXPECT_FALSE(source->prendre_erreur(salon));
}

TEST_F(FilDeCommunaute, EnvoyerAUnMembre) {
  EXPECT_EQ(source->envoyer(membre, {std::nullopt, "coucou", {}, {}}).error(),
            "Vous ne partagez plus de communauté avec ce membre.");
  service->adresses[nina] = {{communaute_id, nina}};
  ASSERT_TRUE(source->envoyer(membre, {std::nullopt, "coucou @Nina", {{donnees::encoder_base64(nina), 7, 12, 0}}, {}}));
  attendre("envoyer_message_prive");
  EXPECT_EQ(service->actions()[0].detail, "coucou @Nina");
  EXPECT_EQ(source->envoyer(CleDeFil::membre(salon.premiere), {std::nullopt, "a", {}, {}}).error(),
            "Conversation introuvable.");
}

TEST_F(FilDeCommunaute, LaMemeReactionUneSecondeFoisLaRetire) {
  MessageDuFil m;
  m.id = Octets(16, 9);
  m.auteur = octets(nina);
  m.reactions = {{octets(moi), "👍"}};
  service->salons[{communaute_id, salon_id}] = {m};
  const Poignee h = contexte->identifiants->identifiant_en_poignee(m.id);
  source->reagir(salon, h, "👍");
  attendre("reagir");
  source->reagir(salon, h, "❤️");
  attendre("reagir", 2);
  std::vector<std::string> emojis;
  for (const auto& a : service->actions()) {
    if (a.nom == "reagir") emojis.push_back(a.detail);
  }
  EXPECT_EQ(emojis, (std::vector<std::string>{"", "❤️"}));
}

TEST_F(FilDeCommunaute, ArgumentsDuFil) {
  EXPECT_FALSE(source->arguments_du_fil(CleDeFil::conversation(salon.premiere)));
  const auto s = source->arguments_du_fil(salon);
  ASSERT_TRUE(s);
  EXPECT_EQ(donnees::ecrire_json_compact(*s), R"({"communaute":"AQEBAQEBAQEBAQEBAQEBAQ==","salon":"AgICAgICAgICAgICAgICAg=="})");
  const auto m = source->arguments_du_fil(membre);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->trouver("membre")->texte().size(), 44u);
  EXPECT_EQ(m->trouver("communaute")->texte(), "AAAAAAAAAAAAAAAAAAAAAA==");
}

TEST_F(FilDeCommunaute, ReessayerRemetLEnvoiEnRoute) {
  EnvoiEnAttente e;
  e.id = Octets(16, 9);
  e.echec = "Hors ligne";
  e.tentatives = 3;
  service->envois = {e};
  source->reessayer(salon, contexte->identifiants->identifiant_en_poignee(Octets(16, 9)));
  attendre("traiter_envois_en_attente");
  EXPECT_FALSE(service->envois[0].echec);
  EXPECT_EQ(service->envois[0].tentatives, 0u);
}

class Dossier {
 public:
  Dossier() : chemin_(std::filesystem::temp_directory_path() / ("orvath-essai-fil-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(chemin_);
  }
  ~Dossier() { std::filesystem::remove_all(chemin_); }
  std::filesystem::path ecrire(const std::string& nom, const std::string& contenu) const {
    std::ofstream(chemin_ / nom, std::ios::binary) << contenu;
    return chemin_ / nom;
  }
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

TEST_F(FilDeCommunaute, PiecesJointesPuisLeTexte) {
  Dossier d;
  const auto photo = d.ecrire("photo.jpg", "JPEG");
  const auto pdf = d.ecrire("Rapport.PDF", "%PDF");
  const Poignee cite = contexte->identifiants->identifiant_en_poignee(Octets(16, 3));
  // The second has no path: nothing is sent, the error names it.
  MessageDuComposeur sans_chemin{std::nullopt, "", {},
                                 {{"photo.jpg", "", photo.string(), 0}, {"manque.txt", "", std::nullopt, 2},
                                  {"Rapport.PDF", "", pdf.string(), 2}}};
  EXPECT_EQ(source->envoyer(salon, sans_chemin).error(), "manque.txt : le fichier est introuvable.");
  // A sparse file of 2 GiB is refused on its size, before any read.
  const auto gros = d.chemin() / "gros.bin";
  std::filesystem::resize_file(d.ecrire("gros.bin", ""), 2ull << 30);
  const auto refus = source->envoyer(salon, {std::nullopt, "", {}, {{"gros.bin", "", gros.string(), 2}}});
  ASSERT_FALSE(refus);
  EXPECT_EQ(refus.error(), "gros.bin est trop volumineux (2,1 Go) : une pièce jointe ne dépasse pas 67 Mo.");
  EXPECT_EQ(source->envoyer(CleDeFil::conversation(salon.premiere), {std::nullopt, "", {}, {{"a", "", pdf.string(), 2}}})
                .error(),
            "Les pièces jointes ne passent pas encore par les conversations privées.");
  EXPECT_EQ(service->nombre("envoyer_fichier"), 0u);

  MessageDuComposeur message{cite, "  voici  ", {}, {{"photo.jpg", "", photo.string(), 0}, {"Rapport.PDF", "", pdf.string(), 2}}};
  ASSERT_TRUE(source->envoyer(salon, message));
  attendre("sujet", 2);
  const auto actions = service->actions();
  ASSERT_EQ(service->noms_des_actions(),
            (std::vector<std::string>{"envoyer_fichier", "envoyer_fichier", "sujet", "envoyer_message_salon", "sujet"}));
  EXPECT_EQ(actions[0].nom, "envoyer_fichier");
  EXPECT_EQ(actions[0].detail, "reponse");
  EXPECT_EQ(actions[1].detail, "");
  EXPECT_EQ(actions[3].nom, "envoyer_message_salon");
  EXPECT_EQ(actions[3].detail, "voici mentions=0");
  const auto pieces = service->pieces_envoyees();
  ASSERT_EQ(pieces.size(), 2u);
  EXPECT_EQ(std::get<PhotoPreparee>(pieces[0]).octets, octets(std::string("JPEG")));
  EXPECT_EQ(std::get<FichierPrepare>(pieces[1]).type_mime, "application/pdf");
}

TEST_F(FilDeCommunaute, UnEnregistrementIlisibleResteSurLeDisque) {
  Dossier d;
  // A folder where the recording should be: its read fails, it stays.
  const auto dossier = d.chemin() / "vocal.m4a";
  std::filesystem::create_directory(dossier);
  EXPECT_EQ(source->envoyer_audio(salon, {std::nullopt, dossier.string(), {}, 2.0}).error(),
            "Le message vocal n'a pas pu être lu.");
  EXPECT_TRUE(std::filesystem::exists(dossier));
  // Handles that no longer resolve: the file is not touched.
  const auto fichier = d.ecrire("vrai.m4a", "AAC");
  EXPECT_EQ(source->envoyer_audio(CleDeFil::salon(999, 998), {std::nullopt, fichier.string(), {}, 2.0}).error(),
            "Salon introuvable.");
  EXPECT_TRUE(std::filesystem::exists(fichier));
  // Read: deleted, and sent.
  ASSERT_TRUE(source->envoyer_audio(salon, {std::nullopt, fichier.string(), {4, 5}, 2.0}));
  EXPECT_FALSE(std::filesystem::exists(fichier));
  attendre("envoyer_fichier");
  const auto pieces = service->pieces_envoyees();
  ASSERT_EQ(pieces.size(), 1u);
  EXPECT_EQ(std::get<AudioPrepare>(pieces[0]).octets, octets(std::string("AAC")));
}

TEST_F(FilDeCommunaute, OuvrirUnFilPriveLeNoteOuvertEtLu) {
  source->ouvrir(membre);
  EXPECT_EQ(contexte->fils_ouverts->fil_ouvert(), FilOuvert(octets(nina)));
  EXPECT_EQ(service->nombre("marquer_prive_lu"), 1u);
  source->ouvrir(salon);
  EXPECT_EQ(service->nombre("marquer_salon_lu"), 1u);
}

// --- Private conversations over a real master thread --------------------------------

class FilPrive : public ::testing::Test {
 protected:
  FilPrive() {
    auto& t = *coeur.contexte->identifiants;
    conversation = t.identifiant_en_poignee(std::span(conversation_id));
    VueDeConversation fil;
    fil.identifiant = conversation_id;
    fil.presentation.titre = "Nina";
    fil.qui_ecrit = {"Nina"};
    LigneDeFil mienne = ligne_numero(t.identifiant_en_poignee(Octets(16, 0x31)));
    mienne.de_moi = true;
    mienne.avatar = image_partagee({7});
    fil.lignes = {mienne};
    Vue vue;
    vue.fils.emplace(conversation, fil);
    publier_vue_construite(*coeur.contexte, vue);
    coeur.repondre("messages.envoyer", "{}");
    coeur.repondre("messages.ecrire", "{}");
  }

  essai::CoeurDEssai coeur;
  std::shared_ptr<SourceDuFil> source = source_du_fil_du_coeur(coeur.contexte);
  Identifiant conversation_id = id16(0x44);
  Poignee conversation = 0;
};

TEST_F(FilPrive, UnMessageEnvoyeSeMontreAvantQueLeCoeurLAit) {
  coeur.retenir();
  std::expected<Poignee, std::string> envoye;
  std::thread ecran([&] { envoye = source->envoyer(CleDeFil::conversation(conversation), {std::nullopt, " 👋 ", {}, {}}); });
  // The master thread is held: the reads answer at once, the row is there.
  essai::attendre_que([&] { return source->lignes(CleDeFil::conversation(conversation), std::nullopt, 60).lignes.size() == 2; });
  const auto page = source->lignes(CleDeFil::conversation(conversation), std::nullopt, 60);
  const LigneDeFil& montree = page.lignes.back();
  EXPECT_EQ(montree.auteur, "Vous");
  EXPECT_EQ(montree.contenu, ContenuDeMessage(ContenuGrandEmoji{"👋"}));
  EXPECT_EQ(montree.etat_d_envoi, etat_d_envoi::en_cours);
  ASSERT_TRUE(montree.avatar);
  EXPECT_EQ(*montree.avatar, (std::vector<std::uint8_t>{7}));
  EXPECT_EQ(source->qui_ecrit(CleDeFil::conversation(conversation)), (std::vector<std::string>{"Nina"}));
  coeur.relacher();
  ecran.join();
  ASSERT_TRUE(envoye);
  EXPECT_EQ(montree.poignee, *envoye);
  const auto appels = coeur.appels();
  ASSERT_EQ(appels.size(), 1u);
  const auto arguments = lire_la_reponse(appels[0].arguments);
  EXPECT_EQ(arguments.trouver("texte")->texte(), "👋");
  EXPECT_EQ(arguments.trouver("conversation")->texte(), donnees::uuid_en_texte(conversation_id));
  EXPECT_EQ(arguments.trouver("montreId")->texte(),
            donnees::uuid_en_texte(*identifiant_de_poignee(*coeur.contexte->identifiants, *envoye)));
  // Once the core holds the message, the row is there once.
  Vue tenue = coeur.contexte->vue->lire([](const Vue& v) { return v; });
  tenue.fils[conversation].lignes.back().etat_d_envoi = etat_d_envoi::envoye;
  publier_vue_construite(*coeur.contexte, tenue);
  EXPECT_TRUE(montres(*coeur.contexte->vue).empty());
  EXPECT_EQ(source->lignes(CleDeFil::conversation(conversation), std::nullopt, 60).lignes.size(), 2u);
}

TEST_F(FilPrive, UnEnvoiRefuseRetireSaLigneEtLaisseUneNote) {
  coeur.repondre("messages.envoyer", R"({"erreur":"Introuvable."})");
  const CleDeFil cle = CleDeFil::conversation(conversation);
  ASSERT_TRUE(source->envoyer(cle, {std::nullopt, "perdu", {}, {}}));
  EXPECT_TRUE(montres(*coeur.contexte->vue).empty());
  EXPECT_EQ(source->prendre_erreur(cle), "Le message n'est pas parti : Introuvable.");
  // The next republication no longer carries the row.
  publier_vue_construite(*coeur.contexte, coeur.contexte->vue->lire([](const Vue& v) {
    Vue copie = v;
    for (auto& [c, f] : copie.fils) std::erase_if(f.lignes, [](const LigneDeFil& l) { return !l.auteur.empty(); });
    return copie;
  }));
  EXPECT_EQ(source->lignes(cle, std::nullopt, 60).lignes.size(), 1u);
}

TEST_F(FilPrive, LesLecturesRepondentPendantQueLeFilMaitreEstOccupe) {
  const CleDeFil cle = CleDeFil::conversation(conversation);
  coeur.retenir();
  // The master thread is held inside a request of the screens' thread.
  std::thread ecran([&] { source->signaler_frappe(cle); });
  coeur.attendre_appels("messages.ecrire", 1);
  EXPECT_EQ(source->presentation(cle).titre, "Nina");
  EXPECT_EQ(source->lignes(cle, std::nullopt, 60).lignes.size(), 1u);
  EXPECT_EQ(source->qui_ecrit(cle), (std::vector<std::string>{"Nina"}));
  EXPECT_FALSE(source->premier_non_lu(cle));
  EXPECT_TRUE(source->candidats_de_mention(cle).empty());
  EXPECT_FALSE(source->image_affichee(42));
  EXPECT_FALSE(source->chemin_affiche(42));
  EXPECT_FALSE(source->prendre_erreur(cle));
  const auto conversations = source_des_conversations_du_coeur(coeur.contexte);
  EXPECT_TRUE(conversations->liste().empty());
  EXPECT_EQ(conversations->non_lus(), 0u);
  coeur.relacher();
  ecran.join();
}

TEST_F(FilPrive, LaFrappePartAuPlusUneFoisToutesLesTroisSecondes) {
  using namespace std::chrono_literals;
  const CleDeFil cle = CleDeFil::conversation(conversation);
  for (const auto pas : {0ms, 1000ms, 1900ms, 200ms}) {  // t = 0, 1, 2.9, 3.1 s
    coeur.horloge->avancer(pas);
    source->signaler_frappe(cle);
  }
  const auto appels = coeur.appels();
  ASSERT_EQ(appels.size(), 2u);
  EXPECT_EQ(appels[0].nom, "messages.ecrire");
  EXPECT_EQ(appels[1].instant - appels[0].instant, 3100ms);
  source->signaler_frappe(CleDeFil::salon(1, 2));
  EXPECT_EQ(coeur.appels().size(), 2u);
}

TEST_F(FilPrive, UnVocalDeDureeInconnueEnvoieNull) {
  coeur.repondre("messages.audio", "{}");
  ASSERT_TRUE(source->envoyer_audio(CleDeFil::conversation(conversation),
                                    {std::nullopt, "/tmp/vocal.m4a", {1, 2, 3}, std::nan("")}));
  EXPECT_EQ(coeur.appels().back().arguments,
            R"({"conversation":")" + donnees::uuid_en_texte(conversation_id) +
                R"(","chemin":"/tmp/vocal.m4a","duree":null,"onde":"AQID"})");
  coeur.repondre("messages.audio", R"({"probleme":"Micro absent."})");
  EXPECT_EQ(source->envoyer_audio(CleDeFil::conversation(conversation), {std::nullopt, "/tmp/v.m4a", {}, 1.0}).error(),
            "Micro absent.");
  EXPECT_EQ(coeur.journal->lignes().back(), "messages.audio : Micro absent.");
}

}  // namespace
}  // namespace orvath::bureau
