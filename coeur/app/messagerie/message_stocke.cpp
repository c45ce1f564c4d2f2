#include "coeur/app/messagerie/message_stocke.hpp"

#include <array>
#include <cmath>
#include <utility>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::messagerie {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::ObjetEnConstruction;
using donnees::StrategieDate;
using donnees::Valeur;

namespace {

constexpr std::array<std::string_view, 8> noms_d_issue = {
    "termine", "manque", "refuse", "sans-reponse", "occupe", "annule", "ailleurs", "echec"};

std::unexpected<ErreurJson> echec(std::optional<ErreurJson> e) { return std::unexpected(std::move(*e)); }

// A nested record under an optional key: null gives none, an object is read
// by `lire` over a new reader with the same strategy, any other kind fails
// with "un objet attendu, {} trouvé".
template <typename Lecteur>
auto lire_enregistrement_optionnel(AccesObjet& acces, Lecteur&& lire)
    -> std::expected<std::optional<typename std::invoke_result_t<Lecteur, AccesObjet&>::value_type>,
                     ErreurJson> {
  using T = typename std::invoke_result_t<Lecteur, AccesObjet&>::value_type;
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<T>();
  auto interieur = donnees::acces_objet(std::move(*v), acces.strategie());
  if (!interieur) return std::unexpected(std::move(interieur.error()));
  auto r = lire(*interieur);
  if (!r) return std::unexpected(std::move(r.error()));
  return std::optional<T>(std::move(*r));
}

std::expected<std::optional<donnees::OctetsUuid>, ErreurJson> champ_uuid_optionnel(
    AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<donnees::OctetsUuid>();
  auto id = donnees::uuid_de_valeur(std::move(*v));
  if (!id) return std::unexpected(std::move(id.error()));
  return std::optional<donnees::OctetsUuid>(*id);
}

std::expected<std::optional<Octets>, ErreurJson> champ_octets_optionnel(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<Octets>();
  auto o = donnees::champ_octets(std::move(*v));
  if (!o) return std::unexpected(std::move(o.error()));
  return std::optional<Octets>(std::move(*o));
}

std::expected<ReferenceDePiece, ErreurJson> lire_reference(AccesObjet& acces) {
  ReferenceDePiece r;
  bool id = false, parts = false, size = false, width = false, height = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "id") {
      ORVATH_LIRE_CHAMP(r.id, donnees::champ_texte(acces));
      id = true;
    } else if (*cle == "parts") {
      ORVATH_LIRE_CHAMP(r.parts, donnees::champ_entier(acces));
      parts = true;
    } else if (*cle == "size") {
      ORVATH_LIRE_CHAMP(r.size, donnees::champ_entier(acces));
      size = true;
    } else if (*cle == "width") {
      ORVATH_LIRE_CHAMP(r.width, donnees::champ_entier(acces));
      width = true;
    } else if (*cle == "height") {
      ORVATH_LIRE_CHAMP(r.height, donnees::champ_entier(acces));
      height = true;
    } else if (*cle == "key") {
      ORVATH_LIRE_CHAMP(r.key, champ_octets_optionnel(acces));
    } else if (*cle == "token") {
      ORVATH_LIRE_CHAMP(r.token, champ_octets_optionnel(acces));
    } else if (*cle == "digest") {
      ORVATH_LIRE_CHAMP(r.digest, champ_octets_optionnel(acces));
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant(
          {{"id", id}, {"parts", parts}, {"size", size}, {"width", width}, {"height", height}})) {
    return echec(std::move(m));
  }
  return r;
}

std::expected<DescriptionVideo, ErreurJson> lire_video(AccesObjet& acces) {
  DescriptionVideo d;
  bool duration = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "duration") {
      ORVATH_LIRE_CHAMP(d.duration, donnees::champ_nombre(acces));
      duration = true;
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"duration", duration}})) return echec(std::move(m));
  return d;
}

std::expected<DescriptionDocument, ErreurJson> lire_document(AccesObjet& acces) {
  DescriptionDocument d;
  bool name = false, type = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "name") {
      ORVATH_LIRE_CHAMP(d.name, donnees::champ_texte(acces));
      name = true;
    } else if (*cle == "type") {
      ORVATH_LIRE_CHAMP(d.type, donnees::champ_texte(acces));
      type = true;
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"name", name}, {"type", type}})) {
    return echec(std::move(m));
  }
  return d;
}

std::expected<DescriptionAudio, ErreurJson> lire_audio(AccesObjet& acces) {
  DescriptionAudio d;
  bool duration = false, waveform = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "duration") {
      ORVATH_LIRE_CHAMP(d.duration, donnees::champ_nombre(acces));
      duration = true;
    } else if (*cle == "waveform") {
      ORVATH_LIRE_CHAMP(d.waveform, donnees::champ_octets(acces));
      waveform = true;
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"duration", duration}, {"waveform", waveform}})) {
    return echec(std::move(m));
  }
  return d;
}

std::expected<DescriptionGif, ErreurJson> lire_gif(AccesObjet& acces) {
  DescriptionGif d;
  bool id = false, gif = false, preview = false, width = false, height = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "id") {
      ORVATH_LIRE_CHAMP(d.id, donnees::champ_texte(acces));
      id = true;
    } else if (*cle == "gif") {
      ORVATH_LIRE_CHAMP(d.gif, donnees::champ_texte(acces));
      gif = true;
    } else if (*cle == "preview") {
      ORVATH_LIRE_CHAMP(d.preview, donnees::champ_texte(acces));
      preview = true;
    } else if (*cle == "width") {
      ORVATH_LIRE_CHAMP(d.width, donnees::champ_entier(acces));
      width = true;
    } else if (*cle == "height") {
      ORVATH_LIRE_CHAMP(d.height, donnees::champ_entier(acces));
      height = true;
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant(
          {{"id", id}, {"gif", gif}, {"preview", preview}, {"width", width}, {"height", height}})) {
    return echec(std::move(m));
  }
  return d;
}

std::expected<ApercuLienStocke, ErreurJson> lire_lien(AccesObjet& acces) {
  ApercuLienStocke l;
  bool url = false, title = false, summary = false, site = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "url") {
      ORVATH_LIRE_CHAMP(l.url, donnees::champ_texte(acces));
      url = true;
    } else if (*cle == "title") {
      ORVATH_LIRE_CHAMP(l.title, donnees::champ_texte(acces));
      title = true;
    } else if (*cle == "summary") {
      ORVATH_LIRE_CHAMP(l.summary, donnees::champ_texte(acces));
      summary = true;
    } else if (*cle == "site") {
      ORVATH_LIRE_CHAMP(l.site, donnees::champ_texte(acces));
      site = true;
    } else if (*cle == "image") {
      ORVATH_LIRE_CHAMP(l.image, champ_octets_optionnel(acces));
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant(
          {{"url", url}, {"title", title}, {"summary", summary}, {"site", site}})) {
    return echec(std::move(m));
  }
  return l;
}

std::expected<MediaEphemere, ErreurJson> lire_ephemere(AccesObjet& acces) {
  MediaEphemere e;
  bool video = false, seconds = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "video") {
      ORVATH_LIRE_CHAMP(e.video, donnees::champ_booleen(acces));
      video = true;
    } else if (*cle == "seconds") {
      ORVATH_LIRE_CHAMP(e.seconds, donnees::champ_entier(acces));
      seconds = true;
    } else if (*cle == "opened") {
      ORVATH_LIRE_CHAMP(e.opened, donnees::champ_date_optionnelle(acces));
    } else if (*cle == "expired") {
      ORVATH_LIRE_CHAMP(e.expired, donnees::champ_booleen_optionnel(acces));
    } else if (*cle == "captured") {
      ORVATH_LIRE_CHAMP(e.captured, donnees::champ_date_optionnelle(acces));
    } else if (*cle == "pending") {
      ORVATH_LIRE_CHAMP(e.pending, donnees::champ_liste_textes_optionnelle(acces));
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"video", video}, {"seconds", seconds}})) {
    return echec(std::move(m));
  }
  return e;
}

// The outcome: a name text, or an object of exactly one entry whose key is
// the name (its value is not looked at).
std::expected<IssueAppel, ErreurJson> champ_issue(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_texte()) return lire_issue_appel(v->texte());
  if (v->est_objet() && v->entrees().size() == 1) return lire_issue_appel(v->entrees()[0].cle.vue());
  return std::unexpected(donnees::erreur_de_type(*v, "une valeur d'énumération"));
}

std::expected<AppelStocke, ErreurJson> lire_appel(AccesObjet& acces) {
  AppelStocke a;
  bool video = false, outgoing = false, outcome = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "video") {
      ORVATH_LIRE_CHAMP(a.video, donnees::champ_booleen(acces));
      video = true;
    } else if (*cle == "outgoing") {
      ORVATH_LIRE_CHAMP(a.outgoing, donnees::champ_booleen(acces));
      outgoing = true;
    } else if (*cle == "outcome") {
      ORVATH_LIRE_CHAMP(a.outcome, champ_issue(acces));
      outcome = true;
    } else if (*cle == "duration") {
      ORVATH_LIRE_CHAMP(a.duration, donnees::champ_reel_optionnel(acces));
    } else if (*cle == "group") {
      ORVATH_LIRE_CHAMP(a.group, donnees::champ_booleen_optionnel(acces));
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant(
          {{"video", video}, {"outgoing", outgoing}, {"outcome", outcome}})) {
    return echec(std::move(m));
  }
  return a;
}

std::expected<PointPosition, ErreurJson> lire_point(AccesObjet& acces) {
  PointPosition p;
  bool latitude = false, longitude = false, accuracy = false, date = false;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "latitude") {
      ORVATH_LIRE_CHAMP(p.latitude, donnees::champ_nombre(acces));
      latitude = true;
    } else if (*cle == "longitude") {
      ORVATH_LIRE_CHAMP(p.longitude, donnees::champ_nombre(acces));
      longitude = true;
    } else if (*cle == "accuracy") {
      ORVATH_LIRE_CHAMP(p.accuracy, donnees::champ_nombre(acces));
      accuracy = true;
    } else if (*cle == "date") {
      ORVATH_LIRE_CHAMP(p.date, donnees::champ_date(acces));
      date = true;
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto m = donnees::premier_champ_manquant({{"latitude", latitude},
                                               {"longitude", longitude},
                                               {"accuracy", accuracy},
                                               {"date", date}})) {
    return echec(std::move(m));
  }
  return p;
}

std::expected<PartagePosition, ErreurJson> lire_position(AccesObjet& acces) {
  PartagePosition p;
  while (auto cle = acces.membre_suivant()) {
    if (*cle == "until") {
      ORVATH_LIRE_CHAMP(p.until, donnees::champ_date_optionnelle(acces));
    } else if (*cle == "ended") {
      ORVATH_LIRE_CHAMP(p.ended, donnees::champ_date_optionnelle(acces));
    } else if (*cle == "point") {
      ORVATH_LIRE_CHAMP(p.point, lire_enregistrement_optionnel(acces, lire_point));
    } else {
      acces.ignorer_en_attente();
    }
  }
  return p;
}

// Writing.

std::expected<void, ErreurJson> ecrire_reel(ObjetEnConstruction& o, std::string_view cle,
                                            double r) {
  if (!std::isfinite(r)) return std::unexpected(ErreurJson::nombre_invalide());
  donnees::ecrire_champ_valeur(o, cle, Valeur::reel(r));
  return {};
}

Valeur fin(ObjetEnConstruction o) { return donnees::terminer_variante_structure(std::move(o)); }

Valeur reference_en_valeur(const ReferenceDePiece& r, StrategieDate s) {
  ObjetEnConstruction o(s, std::nullopt, 8);
  donnees::ecrire_champ_texte(o, "id", r.id);
  donnees::ecrire_champ_entier(o, "parts", r.parts);
  donnees::ecrire_champ_entier(o, "size", r.size);
  donnees::ecrire_champ_entier(o, "width", r.width);
  donnees::ecrire_champ_entier(o, "height", r.height);
  donnees::ecrire_champ_octets_optionnel(o, "key", r.key);
  donnees::ecrire_champ_octets_optionnel(o, "token", r.token);
  donnees::ecrire_champ_octets_optionnel(o, "digest", r.digest);
  return fin(std::move(o));
}

Valeur lien_en_valeur(const ApercuLienStocke& l, StrategieDate s) {
  ObjetEnConstruction o(s, std::nullopt, 5);
  donnees::ecrire_champ_texte(o, "url", l.url);
  donnees::ecrire_champ_texte(o, "title", l.title);
  donnees::ecrire_champ_texte(o, "summary", l.summary);
  donnees::ecrire_champ_texte(o, "site", l.site);
  donnees::ecrire_champ_octets_optionnel(o, "image", l.image);
  return fin(std::move(o));
}

std::expected<Valeur, ErreurJson> ephemere_en_valeur(const MediaEphemere& e, StrategieDate s) {
  ObjetEnConstruction o(s, std::nullopt, 6);
  donnees::ecrire_champ_booleen(o, "video", e.video);
  donnees::ecrire_champ_entier(o, "seconds", e.seconds);
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "opened", e.opened));
  donnees::ecrire_champ_booleen_optionnel(o, "expired", e.expired);
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "captured", e.captured));
  donnees::ecrire_champ_liste_de_textes_optionnelle(o, "pending", e.pending);
  return fin(std::move(o));
}

std::expected<Valeur, ErreurJson> appel_en_valeur(const AppelStocke& a, StrategieDate s) {
  ObjetEnConstruction o(s, std::nullopt, 5);
  donnees::ecrire_champ_booleen(o, "video", a.video);
  donnees::ecrire_champ_booleen(o, "outgoing", a.outgoing);
  donnees::ecrire_champ_texte(o, "outcome", nom_d_issue_appel(a.outcome));
  if (a.duration) ORVATH_ESSAYER(ecrire_reel(o, "duration", *a.duration));
  donnees::ecrire_champ_booleen_optionnel(o, "group", a.group);
  return fin(std::move(o));
}

std::expected<Valeur, ErreurJson> position_en_valeur(const PartagePosition& p, StrategieDate s) {
  ObjetEnConstruction o(s, std::nullopt, 3);
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "until", p.until));
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "ended", p.ended));
  if (p.point) {
    ObjetEnConstruction q(s, std::nullopt, 4);
    ORVATH_ESSAYER(ecrire_reel(q, "latitude", p.point->latitude));
    ORVATH_ESSAYER(ecrire_reel(q, "longitude", p.point->longitude));
    ORVATH_ESSAYER(ecrire_reel(q, "accuracy", p.point->accuracy));
    ORVATH_ESSAYER(donnees::ecrire_champ_date(q, "date", p.point->date));
    donnees::ecrire_champ_valeur(o, "point", fin(std::move(q)));
  }
  return fin(std::move(o));
}

}  // namespace

std::string_view nom_d_issue_appel(IssueAppel issue) noexcept {
  return noms_d_issue[static_cast<std::size_t>(issue)];
}

std::expected<IssueAppel, ErreurJson> lire_issue_appel(std::string_view nom) {
  for (std::size_t i = 0; i < noms_d_issue.size(); ++i) {
    if (noms_d_issue[i] == nom) return static_cast<IssueAppel>(i);
  }
  return std::unexpected(donnees::erreur_variante_inconnue(nom, noms_d_issue));
}

std::expected<MessageStocke, ErreurJson> lire_message_stocke(AccesObjet& acces) {
  MessageStocke m;
  bool id = false, conversation = false, author = false, text = false, sent_at = false,
       deleted = false;
  while (auto cle = acces.membre_suivant()) {
    const std::string_view k = *cle;
    if (k == "id") {
      ORVATH_LIRE_CHAMP(m.id, donnees::champ_uuid(acces));
      id = true;
    } else if (k == "conversation") {
      ORVATH_LIRE_CHAMP(m.conversation, donnees::champ_uuid(acces));
      conversation = true;
    } else if (k == "author") {
      ORVATH_LIRE_CHAMP(m.author, donnees::champ_uuid(acces));
      author = true;
    } else if (k == "text") {
      ORVATH_LIRE_CHAMP(m.text, donnees::champ_texte(acces));
      text = true;
    } else if (k == "photo") {
      ORVATH_LIRE_CHAMP(m.photo, champ_octets_optionnel(acces));
    } else if (k == "file") {
      ORVATH_LIRE_CHAMP(m.file, lire_enregistrement_optionnel(acces, lire_reference));
    } else if (k == "sentAt") {
      ORVATH_LIRE_CHAMP(m.sent_at, donnees::champ_date(acces));
      sent_at = true;
    } else if (k == "edited") {
      ORVATH_LIRE_CHAMP(m.edited, donnees::champ_date_optionnelle(acces));
    } else if (k == "deleted") {
      ORVATH_LIRE_CHAMP(m.deleted, donnees::champ_booleen(acces));
      deleted = true;
    } else if (k == "replyTo") {
      ORVATH_LIRE_CHAMP(m.reply_to, champ_uuid_optionnel(acces));
    } else if (k == "album") {
      ORVATH_LIRE_CHAMP(m.album, champ_uuid_optionnel(acces));
    } else if (k == "link") {
      ORVATH_LIRE_CHAMP(m.link, lire_enregistrement_optionnel(acces, lire_lien));
    } else if (k == "ephemeral") {
      ORVATH_LIRE_CHAMP(m.ephemeral, lire_enregistrement_optionnel(acces, lire_ephemere));
    } else if (k == "video") {
      ORVATH_LIRE_CHAMP(m.video, lire_enregistrement_optionnel(acces, lire_video));
    } else if (k == "document") {
      ORVATH_LIRE_CHAMP(m.document, lire_enregistrement_optionnel(acces, lire_document));
    } else if (k == "audio") {
      ORVATH_LIRE_CHAMP(m.audio, lire_enregistrement_optionnel(acces, lire_audio));
    } else if (k == "gif") {
      ORVATH_LIRE_CHAMP(m.gif, lire_enregistrement_optionnel(acces, lire_gif));
    } else if (k == "mentions") {
      ORVATH_LIRE_CHAMP(m.mentions, communautes::lire_mentions(acces));
    } else if (k == "call") {
      ORVATH_LIRE_CHAMP(m.call, lire_enregistrement_optionnel(acces, lire_appel));
    } else if (k == "location") {
      ORVATH_LIRE_CHAMP(m.location, lire_enregistrement_optionnel(acces, lire_position));
    } else if (k == "animated") {
      ORVATH_LIRE_CHAMP(m.animated, donnees::champ_booleen_optionnel(acces));
    } else {
      acces.ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"id", id},
                                                      {"conversation", conversation},
                                                      {"author", author},
                                                      {"text", text},
                                                      {"sentAt", sent_at},
                                                      {"deleted", deleted}})) {
    return echec(std::move(manquant));
  }
  return m;
}

std::expected<MessageStocke, ErreurJson> lire_message_stocke(Valeur valeur,
                                                             StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  return lire_message_stocke(*acces);
}

std::expected<Valeur, ErreurJson> message_stocke_en_valeur(const MessageStocke& m,
                                                           StrategieDate s) {
  ObjetEnConstruction o(s, std::nullopt, 21);
  donnees::ecrire_champ_uuid(o, "id", m.id);
  donnees::ecrire_champ_uuid(o, "conversation", m.conversation);
  donnees::ecrire_champ_uuid(o, "author", m.author);
  donnees::ecrire_champ_texte(o, "text", m.text);
  donnees::ecrire_champ_octets_optionnel(o, "photo", m.photo);
  if (m.file) donnees::ecrire_champ_valeur(o, "file", reference_en_valeur(*m.file, s));
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "sentAt", m.sent_at));
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "edited", m.edited));
  donnees::ecrire_champ_booleen(o, "deleted", m.deleted);
  donnees::inserer_uuid(o, "replyTo", m.reply_to);
  donnees::inserer_uuid(o, "album", m.album);
  if (m.link) donnees::ecrire_champ_valeur(o, "link", lien_en_valeur(*m.link, s));
  if (m.ephemeral) {
    auto v = ephemere_en_valeur(*m.ephemeral, s);
    if (!v) return std::unexpected(std::move(v.error()));
    donnees::ecrire_champ_valeur(o, "ephemeral", std::move(*v));
  }
  if (m.video) {
    ObjetEnConstruction q(s, std::nullopt, 1);
    ORVATH_ESSAYER(ecrire_reel(q, "duration", m.video->duration));
    donnees::ecrire_champ_valeur(o, "video", fin(std::move(q)));
  }
  if (m.document) {
    ObjetEnConstruction q(s, std::nullopt, 2);
    donnees::ecrire_champ_texte(q, "name", m.document->name);
    donnees::ecrire_champ_texte(q, "type", m.document->type);
    donnees::ecrire_champ_valeur(o, "document", fin(std::move(q)));
  }
  if (m.audio) {
    ObjetEnConstruction q(s, std::nullopt, 2);
    ORVATH_ESSAYER(ecrire_reel(q, "duration", m.audio->duration));
    donnees::ecrire_champ_octets(q, "waveform", m.audio->waveform);
    donnees::ecrire_champ_valeur(o, "audio", fin(std::move(q)));
  }
  if (m.gif) {
    ObjetEnConstruction q(s, std::nullopt, 5);
    donnees::ecrire_champ_texte(q, "id", m.gif->id);
    donnees::ecrire_champ_texte(q, "gif", m.gif->gif);
    donnees::ecrire_champ_texte(q, "preview", m.gif->preview);
    donnees::ecrire_champ_entier(q, "width", m.gif->width);
    donnees::ecrire_champ_entier(q, "height", m.gif->height);
    donnees::ecrire_champ_valeur(o, "gif", fin(std::move(q)));
  }
  if (m.mentions) donnees::ecrire_champ_valeur(o, "mentions", communautes::ecrire_mentions(*m.mentions));
  if (m.call) {
    auto v = appel_en_valeur(*m.call, s);
    if (!v) return std::unexpected(std::move(v.error()));
    donnees::ecrire_champ_valeur(o, "call", std::move(*v));
  }
  if (m.location) {
    auto v = position_en_valeur(*m.location, s);
    if (!v) return std::unexpected(std::move(v.error()));
    donnees::ecrire_champ_valeur(o, "location", std::move(*v));
  }
  donnees::ecrire_champ_booleen_optionnel(o, "animated", m.animated);
  return fin(std::move(o));
}

}  // namespace orvath::coeur::messagerie
