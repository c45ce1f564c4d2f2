#include "cadriciel/plateforme/x11/selections_x11.hpp"
#include "donnees/utf8.hpp"

#include <array>
#include <cstring>

#include <fmt/format.h>

namespace orvath::cadriciel::plateforme::x11 {

namespace {

constexpr std::chrono::milliseconds delai_de_transfert{2000};

// Latin-1 (the STRING target) to UTF-8.
std::string latin1_vers_utf8(std::string_view s) {
  std::string r;
  for (unsigned char c : s) donnees::ajouter_scalaire(r, c);
  return r;
}

// UTF-8 to Latin-1, or none when a character lies outside it.
std::optional<std::string> utf8_vers_latin1(std::string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size();) {
    const auto sequence = donnees::examiner_utf8(s, i);
    if (!sequence.valide || sequence.scalaire > 0xFF) return std::nullopt;
    r += static_cast<char>(sequence.scalaire);
    i += sequence.longueur;
  }
  return r;
}

}  // namespace

xcb_atom_t SelectionsX11::atome(Selection s) const {
  return s == Selection::presse_papiers ? contexte_.atomes.CLIPBOARD : static_cast<xcb_atom_t>(XCB_ATOM_PRIMARY);
}

std::optional<std::string>& SelectionsX11::possede(xcb_atom_t selection) {
  return selection == contexte_.atomes.CLIPBOARD ? presse_papiers_ : primaire_;
}

std::expected<void, Erreur> SelectionsX11::ecrire(Selection selection, std::string texte) {
  auto* c = contexte_.connexion;
  const xcb_atom_t a = atome(selection);
  xcb_set_selection_owner(c, contexte_.fenetre_auxiliaire, a, contexte_.dernier_horodatage);
  Reponse<xcb_get_selection_owner_reply_t> proprietaire(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr));
  if (!proprietaire || proprietaire->owner != contexte_.fenetre_auxiliaire)
    return std::unexpected(Erreur{selection == Selection::presse_papiers
                                      ? "le presse-papiers n'a pas pu être pris"
                                      : "la sélection primaire n'a pas pu être prise"});
  possede(a) = std::move(texte);
  return {};
}

std::expected<std::optional<std::string>, Erreur> SelectionsX11::lire(Selection selection) {
  auto* c = contexte_.connexion;
  const xcb_atom_t a = atome(selection);
  Reponse<xcb_get_selection_owner_reply_t> proprietaire(
      xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, a), nullptr));
  if (!proprietaire) return std::unexpected(Erreur{"la connexion à l'affichage est rompue"});
  if (proprietaire->owner == XCB_NONE) return std::optional<std::string>{};
  if (proprietaire->owner == contexte_.fenetre_auxiliaire) return possede(a);
  auto r = convertir(a, contexte_.atomes.UTF8_STRING);
  if (r && !*r) {
    // An owner that offers no UTF-8 may still offer Latin-1.
    auto latin = convertir(a, XCB_ATOM_STRING);
    if (latin && *latin) return std::optional<std::string>{latin1_vers_utf8(**latin)};
    return latin;
  }
  return r;
}

std::expected<std::optional<std::string>, Erreur> SelectionsX11::convertir(xcb_atom_t selection, xcb_atom_t cible) {
  auto* c = contexte_.connexion;
  const xcb_window_t aux = contexte_.fenetre_auxiliaire;
  const xcb_atom_t propriete = contexte_.atomes.ORVATH_SELECTION;
  xcb_delete_property(c, aux, propriete);
  xcb_convert_selection(c, aux, selection, cible, propriete, contexte_.dernier_horodatage);
  auto reponse = contexte_.attendre_evenement(
      [&](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7F) != XCB_SELECTION_NOTIFY) return false;
        const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(e);
        return n->requestor == aux && n->selection == selection;
      },
      delai_de_transfert);
  if (!reponse) return std::unexpected(Erreur{"le programme qui tient le presse-papiers ne répond pas"});
  const auto* n = reinterpret_cast<const xcb_selection_notify_event_t*>(reponse.get());
  if (n->property == XCB_NONE) return std::optional<std::string>{};

  Reponse<xcb_get_property_reply_t> valeur(xcb_get_property_reply(
      c, xcb_get_property(c, 1, aux, propriete, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
  if (!valeur) return std::unexpected(Erreur{"le contenu du presse-papiers n'a pas pu être lu"});
  if (valeur->type == contexte_.atomes.INCR) {
    auto morceaux = lire_par_morceaux();
    if (!morceaux) return std::unexpected(morceaux.error());
    return std::optional<std::string>{std::move(*morceaux)};
  }
  if (valeur->format != 8) return std::optional<std::string>{};
  const auto* debut = static_cast<const char*>(xcb_get_property_value(valeur.get()));
  return std::optional<std::string>{
      std::string(debut, static_cast<std::size_t>(xcb_get_property_value_length(valeur.get())))};
}

std::expected<std::string, Erreur> SelectionsX11::lire_par_morceaux() {
  // The owner writes one chunk each time we delete the property, and an
  // empty one at the end.
  auto* c = contexte_.connexion;
  const xcb_window_t aux = contexte_.fenetre_auxiliaire;
  const xcb_atom_t propriete = contexte_.atomes.ORVATH_SELECTION;
  std::string texte;
  for (;;) {
    auto evenement = contexte_.attendre_evenement(
        [&](const xcb_generic_event_t* e) {
          if ((e->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
          const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
          return p->window == aux && p->atom == propriete && p->state == XCB_PROPERTY_NEW_VALUE;
        },
        delai_de_transfert);
    if (!evenement) return std::unexpected(Erreur{"le transfert du presse-papiers s'est interrompu"});
    Reponse<xcb_get_property_reply_t> morceau(xcb_get_property_reply(
        c, xcb_get_property(c, 1, aux, propriete, XCB_GET_PROPERTY_TYPE_ANY, 0, UINT32_MAX / 4), nullptr));
    if (!morceau) return std::unexpected(Erreur{"le contenu du presse-papiers n'a pas pu être lu"});
    const auto longueur = static_cast<std::size_t>(xcb_get_property_value_length(morceau.get()));
    if (longueur == 0) return texte;
    texte.append(static_cast<const char*>(xcb_get_property_value(morceau.get())), longueur);
  }
}

void SelectionsX11::traiter(const xcb_generic_event_t* evenement) {
  auto* c = contexte_.connexion;
  const auto type = evenement->response_type & 0x7F;
  if (type == XCB_SELECTION_CLEAR) {
    const auto* e = reinterpret_cast<const xcb_selection_clear_event_t*>(evenement);
    if (e->owner == contexte_.fenetre_auxiliaire) possede(e->selection).reset();
    return;
  }
  if (type != XCB_SELECTION_REQUEST) return;
  const auto* r = reinterpret_cast<const xcb_selection_request_event_t*>(evenement);
  const auto& a = contexte_.atomes;
  // Old clients leave the property empty and mean the target's name.
  const xcb_atom_t propriete = r->property == XCB_NONE ? r->target : r->property;
  xcb_atom_t reponse = XCB_NONE;

  const auto& texte = (r->owner == contexte_.fenetre_auxiliaire &&
                       (r->selection == a.CLIPBOARD || r->selection == XCB_ATOM_PRIMARY))
                          ? possede(r->selection)
                          : std::optional<std::string>{};
  // Larger texts would need the INCR transfer, which is not served: the
  // request is refused instead of breaking the connection.
  const std::size_t limite = static_cast<std::size_t>(xcb_get_maximum_request_length(c)) * 4 - 64;
  if (texte) {
    if (r->target == a.TARGETS) {
      const std::array<xcb_atom_t, 5> cibles = {a.TARGETS, a.UTF8_STRING, a.TEXT_PLAIN_UTF8, a.TEXT,
                                                 XCB_ATOM_STRING};
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, propriete, XCB_ATOM_ATOM, 32, cibles.size(),
                          cibles.data());
      reponse = propriete;
    } else if ((r->target == a.UTF8_STRING || r->target == a.TEXT_PLAIN_UTF8 || r->target == a.TEXT) &&
               texte->size() <= limite) {
      const xcb_atom_t type_ecrit = r->target == a.TEXT ? a.UTF8_STRING : r->target;
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, propriete, type_ecrit, 8,
                          static_cast<std::uint32_t>(texte->size()), texte->data());
      reponse = propriete;
    } else if (r->target == XCB_ATOM_STRING) {
      if (auto latin = utf8_vers_latin1(*texte); latin && latin->size() <= limite) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, propriete, XCB_ATOM_STRING, 8,
                            static_cast<std::uint32_t>(latin->size()), latin->data());
        reponse = propriete;
      }
    }
  }
  xcb_selection_notify_event_t n{};
  n.response_type = XCB_SELECTION_NOTIFY;
  n.time = r->time;
  n.requestor = r->requestor;
  n.selection = r->selection;
  n.target = r->target;
  n.property = reponse;
  std::array<char, 32> tampon{};
  std::memcpy(tampon.data(), &n, sizeof n);
  xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, tampon.data());
  xcb_flush(c);
}

}  // namespace orvath::cadriciel::plateforme::x11
