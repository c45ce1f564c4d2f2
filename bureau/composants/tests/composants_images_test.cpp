// The shared components drawn offscreen on lavapipe, light and dark, at
// scales 1 and 2, each equal to its committed reference: icon buttons,
// mention badges, presence marks, avatars with initials and photo, the card,
// the sheet over its veil while it enters and leaves, the veil under four
// tilings, the problem banner, option rows, QR codes and styled pseudos.
#include <gtest/gtest.h>

#include <chrono>

#include <fmt/format.h>

#include "bureau/coeur/image_reduite.hpp"
#include "bureau/composants/avatar.hpp"
#include "bureau/composants/bouton_icone.hpp"
#include "bureau/composants/feuille.hpp"
#include "bureau/composants/image_de_photo.hpp"
#include "bureau/composants/ligne_d_option.hpp"
#include "bureau/composants/ornements.hpp"
#include "bureau/composants/pastille_mentions.hpp"
#include "bureau/composants/pigments.hpp"
#include "bureau/composants/qr.hpp"
#include "bureau/composants/sol/presence.hpp"
#include "bureau/composants/sol/pseudo.hpp"
#include "bureau/composants/tests/composants_essai.hpp"
#include "bureau/composants/textes.hpp"
#include "cadriciel/cadre/elements/texte.hpp"
#include "cadriciel/plateforme/essai/fenetre_essai.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "kit/glass.hpp"

namespace orvath::composants {
namespace {

using namespace std::chrono_literals;
using cadriciel::cadre::Application;
using cadriciel::cadre::Div;
using cadriciel::cadre::ElementBoite;
using kit::PTheme;
using kit::essai::place;

class ComposantsEnImages : public essai::ComposantsEnImages {};

void ajouter(Div& page, float x, float y, ElementBoite e) {
  auto b = place(x, y);
  b->enfant(std::move(e));
  page.enfant(std::move(b));
}

const char* nom_du_theme(bool sombre) { return sombre ? "sombre" : "clair"; }

std::shared_ptr<const cadriciel::cadre::ImageDeRendu> photo_d_essai() {
  // A diagonal gradient with a disc: orientation and cover both show.
  bureau::images::Image i{96, 64, 3, std::vector<std::uint8_t>(96 * 64 * 3)};
  for (std::uint32_t y = 0; y < 64; ++y)
    for (std::uint32_t x = 0; x < 96; ++x) {
      std::uint8_t* p = &i.pixels[(y * 96 + x) * 3];
      const int dx = static_cast<int>(x) - 48, dy = static_cast<int>(y) - 32;
      const bool disque = dx * dx + dy * dy < 18 * 18;
      p[0] = disque ? 250 : static_cast<std::uint8_t>(x * 2);
      p[1] = disque ? 220 : static_cast<std::uint8_t>(y * 3);
      p[2] = disque ? 40 : 160;
    }
  return image_de_photo("essai-photo", donnees::encoder_base64(*bureau::images::encoder_png(i)));
}

void boutons_et_pastilles(Div& page, Application& app) {
  // Icon buttons: plain, tinted, selected, selected and tinted, glass,
  // tinted glass (falls to plain), custom colours, round 32 and 44, live.
  struct B {
    const char* icone;
    bool teinte, choisi, verre, rond, perso, vivant;
    float taille;
  };
  const B boutons[] = {{"bell", false, false, false, false, false, false, 32},
                       {"trash", true, false, false, false, false, false, 32},
                       {"copy", false, true, false, false, false, false, 32},
                       {"gear-six", true, true, false, false, false, false, 32},
                       {"magnifying-glass", false, false, true, false, false, false, 32},
                       {"smiley", true, false, true, false, false, false, 32},
                       {"paper-plane-right", false, false, false, false, true, false, 32},
                       {"check", false, false, false, true, false, true, 32},
                       {"x", false, false, false, true, false, true, 44}};
  float x = 12;
  for (const B& b : boutons) {
    BoutonIcone v(std::string("bi-") + b.icone, b.icone, b.icone);
    v.taille = b.taille;
    v.teinte = b.teinte;
    v.choisi = b.choisi;
    v.verre = b.verre;
    v.rond = b.rond;
    if (b.perso) v.couleurs = CouleursDeBouton{hsla_de(0x5856D6), Hsla{0, 0, 1, 1}};
    if (b.vivant) v.sur_clic = kit::on_click([](const auto&, auto&, auto&) {});
    ajouter(page, x, 12, std::move(v).element());
    x += b.taille + 10;
  }
  // Mention badges 0, 9, 10, 99, 100.
  const std::uint64_t comptes[] = {0, 9, 10, 99, 100};
  for (int i = 0; i < 5; ++i)
    ajouter(page, 12 + static_cast<float>(i) * 40, 70, PastilleMentions{"b" + std::to_string(i), comptes[i]}.element());
  // The five presence states, at 12 and 20 px.
  const EtatDePresence etats[] = {EtatDePresence::en_ligne, EtatDePresence::absent, EtatDePresence::occupe,
                                  EtatDePresence::invisible, EtatDePresence::hors_ligne};
  const Hsla surface = kit::PTheme::global(app).palette.surface.avec_alpha(1);
  for (int i = 0; i < 5; ++i) {
    ajouter(page, 230 + static_cast<float>(i) * 30, 72,
            pastille_de_presence("m" + std::to_string(i), etats[i], surface, 12, app));
    ajouter(page, 230 + static_cast<float>(i) * 30, 92,
            pastille_de_presence("g" + std::to_string(i), etats[i], surface, 20, app));
  }
  // Avatars: initials of several names, a border, a ring, a photo, a
  // presence dot at 20 and 60 px.
  const char* noms[] = {"Élodie Martin", "@zoé", "#42", "…", "Bob"};
  for (int i = 0; i < 5; ++i) {
    Avatar a;
    a.nom = noms[i];
    a.taille = 40;
    if (i == 1) a.bord = BordDAvatar{Hsla{0, 0, 1, 1}, 2};
    if (i == 2) a.anneau = hsla_de(0x30B0C7);
    if (i == 4) a.presence = EtatDePresence::en_ligne;
    ajouter(page, 12 + static_cast<float>(i) * 56, 130, std::move(a).element());
  }
  Avatar photo;
  photo.nom = "Photo";
  photo.taille = 40;
  photo.bord = BordDAvatar{Hsla{0, 0, 1, 1}, 2};
  photo.photo = photo_d_essai();
  ajouter(page, 300, 130, std::move(photo).element());
  Avatar petit;
  petit.nom = "Petit";
  petit.taille = 20;
  petit.presence = EtatDePresence::absent;
  ajouter(page, 360, 140, std::move(petit).element());
  Avatar grand;
  grand.nom = "Grand";
  grand.taille = 60;
  grand.photo = photo_d_essai();
  grand.presence = EtatDePresence::occupe;
  ajouter(page, 400, 120, std::move(grand).element());
  // An initials badge with and without its photo.
  ajouter(page, 480, 130, etiquette_texte("Jeanne Durand", 0xAF52DE, nullptr, 34, 34 * 5.0f / 18, 1));
  ajouter(page, 524, 130, etiquette_texte("Jeanne Durand", 0xAF52DE, photo_d_essai(), 34, 34 * 5.0f / 18, 1));
}

TEST_F(ComposantsEnImages, BoutonsPastillesPresencesEtAvatars) {
  for (bool sombre : {false, true})
    for (float echelle : {1.0f, 2.0f}) {
      const std::string nom = fmt::format("boutons-{}-x{}", nom_du_theme(sombre), static_cast<int>(echelle));
      // Two frames a second apart: the entrance springs are over.
      comparer_composants(PTheme::built_in(sombre), [&](Div& p) { boutons_et_pastilles(p, *app_); }, nom, 580,
                          200, echelle, 2, 1s);
    }
}

void carte_texte_et_options(Div& page, Application& app) {
  const kit::PTheme& t = kit::PTheme::global(app);
  auto boite = kit::surface(cadriciel::cadre::div(), kit::PGlass::panel(), app, 18);
  boite->style([](cadriciel::cadre::Style& s) {
    s.direction = cadriciel::cadre::DirectionFlex::colonne;
    s.largeur = cadriciel::cadre::Dimension::px(260);
    s.remplissage = {cadriciel::cadre::Dimension::px(14), cadriciel::cadre::Dimension::px(14),
                     cadriciel::cadre::Dimension::px(14), cadriciel::cadre::Dimension::px(14)};
    s.ecart_lignes = cadriciel::cadre::Dimension::px(6);
  });
  Carte carte{std::move(boite), {}};
  carte.enfants.push_back(texte_secondaire("Dernière synchronisation : Hier", app));
  carte.enfants.push_back(texte_en_couleur(t.palette.accent, "Lien copié"));
  const CouleursDOption c{t.palette.ink, t.palette.accent, t.palette.hover};
  carte.enfants.push_back(ligne_d_option(c, "o1", "Amis proches", true, nullptr));
  carte.enfants.push_back(ligne_d_option(c, "o2", "Une communauté au nom beaucoup trop long pour la ligne", false, nullptr));
  carte.enfants.push_back(ligne_d_option(c, "o3", "Une autre au nom beaucoup trop long pour tenir", true, nullptr));
  auto formulaire = bandeau_probleme(std::string("Le nom est déjà pris."), std::move(carte).element(), app);
  ajouter(page, 12, 12, std::move(formulaire));
  // The progress ring at 0.4 and the bubble's tail.
  auto anneau = anneau_de_progression(t.palette.track, t.palette.accent, 6, 0.4f);
  anneau->style([](cadriciel::cadre::Style& s) {
    s.largeur = cadriciel::cadre::Dimension::px(64);
    s.hauteur = cadriciel::cadre::Dimension::px(64);
  });
  ajouter(page, 300, 12, std::move(anneau));
  auto queue = queue_de_bulle(t.palette.accent, 20, 10, 0, 9);
  queue->style([](cadriciel::cadre::Style& s) {
    s.largeur = cadriciel::cadre::Dimension::px(40);
    s.hauteur = cadriciel::cadre::Dimension::px(12);
  });
  ajouter(page, 300, 90, std::move(queue));
  auto bulle = bulle_entrante(app);
  bulle->style([](cadriciel::cadre::Style& s) {
    s.remplissage = {cadriciel::cadre::Dimension::px(8), cadriciel::cadre::Dimension::px(12),
                     cadriciel::cadre::Dimension::px(8), cadriciel::cadre::Dimension::px(12)};
  });
  bulle->enfant(cadriciel::cadre::texte("Coucou !"));
  ajouter(page, 300, 110, std::move(bulle));
}

TEST_F(ComposantsEnImages, CarteTextesBandeauOptionsEtAnneau) {
  for (bool sombre : {false, true})
    for (float echelle : {1.0f, 2.0f})
      comparer_composants(PTheme::built_in(sombre), [&](Div& p) { carte_texte_et_options(p, *app_); },
                          fmt::format("carte-{}-x{}", nom_du_theme(sombre), static_cast<int>(echelle)), 400, 260,
                          echelle, 2, 1s);
}

ElementBoite feuille(bool fermeture, Application& app, float largeur = 360, const std::string& id = "feuille-essai") {
  Feuille f(id, kit::PSheetTitle{"Inviter quelqu'un", "Par un lien ou un code", "Fermer", nullptr, nullptr});
  f.largeur = largeur;
  f.fermeture = fermeture;
  for (int i = 0; i < 4; ++i) f.contenu.push_back(texte_secondaire("Ligne " + std::to_string(i + 1), app));
  return std::move(f).element();
}

TEST_F(ComposantsEnImages, FeuilleEntreeEtSortie) {
  // Each case is a sheet of its own id: its animations start anew.
  int n = 0;
  for (bool sombre : {false, true}) {
    // Frames at 0, 125 and 250 ms of the entrance.
    for (int ms : {0, 125, 250}) {
      const std::string id = "feuille-" + std::to_string(++n);
      comparer_composants(PTheme::built_in(sombre), [&](Div& p) { p.enfant(feuille(false, *app_, 360, id)); },
                          fmt::format("feuille-{}-{}ms", nom_du_theme(sombre), ms), 480, 360, 1, ms == 0 ? 1 : 2,
                          std::chrono::milliseconds(ms));
    }
    // Open and settled, then closing, 75 ms into its exit.
    const std::string id = "feuille-" + std::to_string(++n);
    app_->fixer_global(PTheme::built_in(sombre));
    for (int i = 0; i < 3; ++i) {
      dessiner_la_page([&](Div& p) { p.enfant(feuille(false, *app_, 360, id)); }, 480, 360);
      plateforme_->deplacer_l_horloge(500ms);
    }
    comparer_composants(PTheme::built_in(sombre), [&](Div& p) { p.enfant(feuille(true, *app_, 360, id)); },
                        fmt::format("feuille-{}-fermeture", nom_du_theme(sombre)), 480, 360, 1, 2, 75ms);
  }
}

TEST_F(ComposantsEnImages, VoileSousQuatreTuilages) {
  using cadriciel::plateforme::Tuilage;
  struct T {
    const char* nom;
    std::optional<Tuilage> tuilage;
  };
  const T tuilages[] = {{"libre", Tuilage{}},
                        {"gauche", Tuilage{false, true, false, false}},
                        {"cotes", Tuilage{false, true, true, false}},
                        {"complet", Tuilage::complet()}};
  auto* fenetre = static_cast<cadriciel::plateforme::essai::FenetreEssai*>(fenetre_.get());
  for (const T& t : tuilages) {
    fenetre->simuler_tuilage(t.tuilage);
    comparer_composants(PTheme::built_in(true), [&](Div& p) { p.enfant(feuille(false, *app_, 220)); },
                        fmt::format("voile-{}", t.nom), 320, 240, 1, 2, 1s);
  }
}

TEST_F(ComposantsEnImages, ChampsDeSaisie) {
  auto vide = app_->nouvelle_entite<kit::PTextInput>();
  app_->mettre_a_jour(vide, [](kit::PTextInput& t, kit::PTextInputCx&) { t.placeholder = "Rechercher"; });
  auto plein = app_->nouvelle_entite<kit::PTextInput>();
  app_->mettre_a_jour(plein, [](kit::PTextInput& t, kit::PTextInputCx&) { t.text = "Élodie"; });
  for (bool sombre : {false, true}) {
    comparer_composants(PTheme::built_in(sombre),
                        [&](Div& p) {
                          cx_->dispatch().focaliser(plein.lire().focus_handle);
                          auto a = place(12, 12, 320);
                          a->enfant(champ_de_saisie("champ-vide", vide, "magnifying-glass", *cx_, *app_));
                          p.enfant(std::move(a));
                          auto b = place(12, 68, 320);
                          b->enfant(champ_de_saisie("champ-plein", plein, "user", *cx_, *app_));
                          p.enfant(std::move(b));
                        },
                        fmt::format("champs-{}", nom_du_theme(sombre)), 344, 124);
  }
}

TEST_F(ComposantsEnImages, CodesQr) {
  comparer_composants(PTheme::built_in(false),
                      [&](Div& p) {
                        ajouter(p, 10, 10, code_qr("https://orvath.example/lien/4f2a9c"));
                        ajouter(p, 240, 10, code_qr(std::string(4000, 'x')));
                      },
                      "qr", 470, 240);
}

void pseudos(Div& page, Application& app) {
  const PoliceDePseudo polices[] = {PoliceDePseudo::Plex,       PoliceDePseudo::PlexMono, PoliceDePseudo::Serif,
                                    PoliceDePseudo::Ronde,      PoliceDePseudo::Manuscrite, PoliceDePseudo::Pixel,
                                    PoliceDePseudo::Etroite,    PoliceDePseudo::Grasse};
  const EffetDePseudo effets[] = {EffetDePseudo::Aucun, EffetDePseudo::Reflet, EffetDePseudo::Lueur,
                                  EffetDePseudo::Contour};
  const kit::PTheme& t = kit::PTheme::global(app);
  const std::uint32_t fond = couleur_de_liste(t), nom = couleur_de_nom(t);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) {
      PseudoStyle s{{0xE11D48, 0x2563EB}, polices[i], effets[j]};
      ajouter(page, 16 + static_cast<float>(j) * 150, 14 + static_cast<float>(i) * 30,
              ligne_de_pseudo_stylee(fmt::format("ligne-pseudo-{}-{}", i, j), "Élodie Martin", s, 12, 1, nom, fond,
                                     true, false, app));
    }
  // Without a style, and with colours that read too faintly on the ground.
  ajouter(page, 16, 262, ligne_de_pseudo_stylee("sans", "Sans style", std::nullopt, 12, 1, nom, fond, true, false, app));
  ajouter(page, 166, 262,
          ligne_de_pseudo_stylee("pale", "Couleurs pâles", PseudoStyle{{fond, fond}, PoliceDePseudo::Ronde, EffetDePseudo::Aucun},
                                 12, 1, nom, fond, true, false, app));
}

TEST_F(ComposantsEnImages, PseudosEnHuitPolicesEtQuatreEffets) {
  for (bool sombre : {false, true})
    comparer_composants(PTheme::built_in(sombre), [&](Div& p) { pseudos(p, *app_); },
                        fmt::format("pseudos-{}", nom_du_theme(sombre)), 620, 290);
}

}  // namespace
}  // namespace orvath::composants
