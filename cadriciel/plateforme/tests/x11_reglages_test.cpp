// The light or dark appearance from the desktop's settings manager
// (XSETTINGS), on a private X server with a stand-in manager.
#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "cadriciel/plateforme/x11/plateforme_x11.hpp"
#include "cadriciel/plateforme/x11/reglages_x.hpp"
#include "outils_x11.hpp"
#include "serveur_x_prive.hpp"

namespace orvath::cadriciel::plateforme {
namespace {

using x11::ReglagesX;

// The property's bytes, least significant byte first or not.
std::vector<std::uint8_t> octets(const char* theme, std::optional<std::int32_t> prefere_sombre, bool msb = false) {
  std::vector<std::uint8_t> o;
  const auto c16 = [&](std::uint32_t v) {
    if (msb) o.insert(o.end(), {std::uint8_t(v >> 8), std::uint8_t(v)});
    else o.insert(o.end(), {std::uint8_t(v), std::uint8_t(v >> 8)});
  };
  const auto c32 = [&](std::uint32_t v) {
    if (msb) o.insert(o.end(), {std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)});
    else o.insert(o.end(), {std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24)});
  };
  const auto texte = [&](std::string_view s) {
    o.insert(o.end(), s.begin(), s.end());
    while (o.size() % 4) o.push_back(0);
  };
  o.insert(o.end(), {std::uint8_t(msb ? 1 : 0), 0, 0, 0});
  c32(7);  // serial
  c32(2 + (prefere_sombre ? 1 : 0));
  // A colour first, to be skipped.
  o.insert(o.end(), {2, 0});
  c16(14);
  texte("Gtk/ColorTest!");
  c32(0);
  for (int i = 0; i < 4; ++i) c16(0xFFFF);
  o.insert(o.end(), {1, 0});
  c16(13);
  texte("Net/ThemeName");
  c32(0);
  c32(static_cast<std::uint32_t>(std::strlen(theme)));
  texte(theme);
  if (prefere_sombre) {
    o.insert(o.end(), {0, 0});
    c16(30);
    texte("Gtk/ApplicationPreferDarkTheme");
    c32(0);
    c32(static_cast<std::uint32_t>(*prefere_sombre));
  }
  return o;
}

TEST(ReglagesX, LitLeThemeEtLaPreferenceDansLesDeuxOrdresDOctets) {
  for (bool msb : {false, true}) {
    SCOPED_TRACE(msb);
    auto r = ReglagesX::lire(octets("Adwaita-dark", std::nullopt, msb));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->theme, "Adwaita-dark");
    EXPECT_EQ(r->apparence(), Apparence::sombre);
    r = ReglagesX::lire(octets("Adwaita", 1, msb));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->apparence(), Apparence::sombre);
    r = ReglagesX::lire(octets("Breeze", 0, msb));
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->apparence(), Apparence::claire);
  }
}

TEST(ReglagesX, DesOctetsTronquesNeSontPasLus) {
  const auto entier = octets("Adwaita-dark", 1);
  for (std::size_t n = 0; n < entier.size(); ++n)
    EXPECT_FALSE(ReglagesX::lire({entier.data(), n}).has_value()) << n;
}

// A settings manager: owns _XSETTINGS_S0 and publishes the property.
class GestionnaireDeReglages {
 public:
  explicit GestionnaireDeReglages(const std::string& affichage) : c_(xcb_connect(affichage.c_str(), nullptr)) {
    ecran_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    fenetre_ = xcb_generate_id(c_);
    xcb_create_window(c_, XCB_COPY_FROM_PARENT, fenetre_, ecran_->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
  }
  ~GestionnaireDeReglages() { xcb_disconnect(c_); }
  xcb_atom_t atome(const char* nom) {
    auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(nom)), nom),
                                    nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_NONE;
    std::free(r);
    return a;
  }
  void publier(const std::vector<std::uint8_t>& o) {
    const auto p = atome("_XSETTINGS_SETTINGS");
    xcb_change_property(c_, XCB_PROP_MODE_REPLACE, fenetre_, p, p, 8, static_cast<std::uint32_t>(o.size()), o.data());
    xcb_flush(c_);
  }
  void prendre() {
    const auto s = atome("_XSETTINGS_S0");
    xcb_set_selection_owner(c_, fenetre_, s, XCB_CURRENT_TIME);
    xcb_client_message_event_t m{};
    m.response_type = XCB_CLIENT_MESSAGE;
    m.format = 32;
    m.window = ecran_->root;
    m.type = atome("MANAGER");
    m.data.data32[0] = XCB_CURRENT_TIME;
    m.data.data32[1] = s;
    m.data.data32[2] = fenetre_;
    char tampon[32] = {};
    std::memcpy(tampon, &m, sizeof m);
    xcb_send_event(c_, 0, ecran_->root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, tampon);
    xcb_flush(c_);
  }

 private:
  xcb_connection_t* c_;
  xcb_screen_t* ecran_;
  xcb_window_t fenetre_;
};

TEST(ReglagesX, LApparenceSuitLeGestionnaireDeReglages) {
  auto serveur = essais::ServeurXPrive::demarrer();
  ASSERT_TRUE(serveur.has_value()) << "Xvfb n'a pas pu démarrer";
  auto p = essais::ouvrir_x11(serveur->affichage());
  ASSERT_TRUE(p.has_value()) << p.error().message;
  auto& plateforme = **p;
  // No manager: light.
  EXPECT_EQ(plateforme.apparence(), Apparence::claire);
  auto f = plateforme.ouvrir_fenetre(essais::options_de_fenetre("apparence", {100, 100}, Point{0, 0})).value();
  std::vector<Apparence> vues;
  f->sur_changement_d_apparence = [&](Apparence a) { vues.push_back(a); };
  {
    GestionnaireDeReglages gestionnaire(serveur->affichage());
    gestionnaire.publier(octets("Adwaita-dark", std::nullopt));
    gestionnaire.prendre();
    ASSERT_TRUE(essais::pomper(plateforme, [&] { return plateforme.apparence() == Apparence::sombre; }));
    EXPECT_EQ(f->apparence(), Apparence::sombre);
    gestionnaire.publier(octets("Adwaita", 0));
    ASSERT_TRUE(essais::pomper(plateforme, [&] { return plateforme.apparence() == Apparence::claire; }));
    gestionnaire.publier(octets("Adwaita", 1));
    ASSERT_TRUE(essais::pomper(plateforme, [&] { return plateforme.apparence() == Apparence::sombre; }));
  }
  // The manager is gone: back to light.
  ASSERT_TRUE(essais::pomper(plateforme, [&] { return plateforme.apparence() == Apparence::claire; }));
  EXPECT_EQ(vues, (std::vector<Apparence>{Apparence::sombre, Apparence::claire, Apparence::sombre, Apparence::claire}));
  f.reset();
}

}  // namespace
}  // namespace orvath::cadriciel::plateforme
