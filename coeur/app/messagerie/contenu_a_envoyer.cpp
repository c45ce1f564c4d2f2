#include "coeur/app/messagerie/contenu_a_envoyer.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

#include "coeur/app/messagerie/index_des_identites.hpp"
#include "coeur/app/messagerie/mentions_privees.hpp"
#include "coeur/app/messagerie/noms_de_fichiers.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace orvath::coeur::messagerie {

namespace {

using protocole::ChampCanonique;

std::int64_t sature(double x) noexcept {
  if (std::isnan(x)) return 0;
  if (x >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (x <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(x);
}

std::uint64_t entier(std::int64_t v) noexcept { return static_cast<std::uint64_t>(v); }

std::optional<Octets> depuis_hex(std::string_view texte) {
  if (texte.size() % 2 != 0) return std::nullopt;
  Octets octets;
  octets.reserve(texte.size() / 2);
  const auto chiffre = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (std::size_t i = 0; i < texte.size(); i += 2) {
    const int h = chiffre(texte[i]), b = chiffre(texte[i + 1]);
    if (h < 0 || b < 0) return std::nullopt;
    octets.push_back(static_cast<std::uint8_t>(h * 16 + b));
  }
  return octets;
}

Octets encoder_gif(const DescriptionGif& g) {
  return protocole::encoder_canonique({ChampCanonique::texte(g.id), ChampCanonique::texte(g.gif),
                                       ChampCanonique::texte(g.preview), ChampCanonique::entier(entier(g.width)),
                                       ChampCanonique::entier(entier(g.height))});
}

double borne(double x, double bas, double haut) { return std::min(std::max(x, bas), haut); }

}  // namespace

std::int64_t millisecondes_de(double date) noexcept { return sature(std::round((date + 978307200.0) * 1000.0)); }

std::filesystem::path chemin_envoi_en_cours(const std::filesystem::path& dossier, const Identifiant16& id) {
  return dossier / "EnvoisEnCours" / donnees::uuid_en_texte(id);
}

Octets encoder_point(const PointPosition& p) {
  const auto degres = [](double x, double limite) -> std::int64_t {
    if (!std::isfinite(x)) return 0;
    return sature(std::round(borne(x, -limite, limite) * 1'000'000.0));
  };
  const std::int64_t precision = std::isfinite(p.accuracy) ? sature(std::round(borne(p.accuracy, 0, 100000))) : 100000;
  return protocole::encoder_canonique({ChampCanonique::entier(entier(degres(p.latitude, 90))),
                                       ChampCanonique::entier(entier(degres(p.longitude, 180))),
                                       ChampCanonique::entier(entier(precision)),
                                       ChampCanonique::entier(entier(millisecondes_de(p.date)))});
}

Octets encoder_position_en_direct(std::optional<double> jusqu_a, const std::optional<PointPosition>& point,
                                  const Identifiant16& id, bool debut) {
  const Octets p = point ? encoder_point(*point) : Octets{};
  return protocole::encoder_canonique({ChampCanonique::texte(debut ? "debut" : "fin"), ChampCanonique::octets(id),
                                       ChampCanonique::entier(entier(jusqu_a ? millisecondes_de(*jusqu_a) : 0)),
                                       ChampCanonique::octets(p)});
}

std::optional<Octets> descripteur_de_piece(const std::optional<ReferenceDePiece>& piece) {
  if (!piece || !piece->token || !piece->key || !piece->digest) return std::nullopt;
  const auto id = depuis_hex(piece->id);
  if (!id) return std::nullopt;
  return protocole::encoder_canonique({ChampCanonique::octets(*id), ChampCanonique::octets(*piece->token),
                                       ChampCanonique::octets(*piece->key), ChampCanonique::octets(*piece->digest),
                                       ChampCanonique::entier(entier(piece->size)),
                                       ChampCanonique::entier(entier(piece->parts))});
}

Octets encoder_contenu_fichier(std::string_view nom, std::string_view type, protocole::VueOctets descripteur) {
  const std::string sur = nom_de_fichier_sur(nom);
  const std::string_view type_garde = bornes_de_grappes(type).size() - 1 <= grappes_de_type_max ? type : "";
  return protocole::encoder_canonique(
      {ChampCanonique::texte(sur), ChampCanonique::texte(type_garde), ChampCanonique::octets(descripteur)});
}

std::optional<ContenuDeMessage> contenu_a_envoyer(const EtatMessagerie& etat, const MessageStocke& m,
                                                  const std::filesystem::path& dossier, double maintenant) {
  if (m.call) return std::nullopt;
  std::error_code erreur;
  if (std::filesystem::exists(chemin_envoi_en_cours(dossier, m.id), erreur) && !erreur) return std::nullopt;
  auto pair = pair_de_conversation(etat, m.conversation);
  if (!pair) return std::nullopt;
  ContenuDeMessage c;
  c.id = m.id;
  c.pair = std::move(*pair);
  if (m.reply_to) c.reponse_a.assign(m.reply_to->begin(), m.reply_to->end());
  c.date = millisecondes_de(m.sent_at);
  const std::int64_t largeur = m.file ? m.file->width : 0;
  const std::int64_t hauteur = m.file ? m.file->height : 0;
  const auto legende = [&m] { return ChampCanonique::texte(m.text); };
  if (m.location) {
    c.genre = "position";
    if (m.location->ended || (m.location->until && *m.location->until <= maintenant) || m.deleted) return std::nullopt;
    c.charge = encoder_position_en_direct(m.location->until, m.location->point, m.id, true);
    c.reponse_a.clear();
  } else if (m.video) {
    c.genre = "video";
    const auto d = descripteur_de_piece(m.file);
    if (!d) return std::nullopt;
    const std::int64_t duree = std::min(sature(std::round(m.video->duration * 1000.0)), video_ms_max);
    const Octets photo = m.photo.value_or(Octets{});
    c.charge = protocole::encoder_canonique({ChampCanonique::octets(photo), ChampCanonique::octets(*d),
                                             ChampCanonique::entier(entier(largeur)),
                                             ChampCanonique::entier(entier(hauteur)),
                                             ChampCanonique::entier(entier(duree)), legende()});
  } else if (m.document) {
    c.genre = "fichier";
    const auto d = descripteur_de_piece(m.file);
    if (!d) return std::nullopt;
    c.charge = encoder_contenu_fichier(m.document->name, m.document->type, *d);
  } else if (m.audio) {
    c.genre = "audio";
    const auto d = descripteur_de_piece(m.file);
    if (!d) return std::nullopt;
    const std::int64_t duree = std::min(sature(std::round(m.audio->duration * 1000.0)), audio_ms_max);
    const protocole::VueOctets onde(m.audio->waveform.data(), std::min(m.audio->waveform.size(), onde_max));
    c.charge = protocole::encoder_canonique({ChampCanonique::octets(*d), ChampCanonique::entier(entier(duree)),
                                             ChampCanonique::octets(onde)});
  } else if (m.ephemeral) {
    c.genre = "ephemere";
    const auto d = descripteur_de_piece(m.file);
    if (!d) return std::nullopt;
    c.charge = protocole::encoder_canonique(
        {ChampCanonique::texte(m.ephemeral->video ? "video" : "photo"), ChampCanonique::octets(*d),
         ChampCanonique::entier(entier(largeur)), ChampCanonique::entier(entier(hauteur)),
         ChampCanonique::entier(entier(m.ephemeral->seconds))});
  } else if (!m.photo) {
    c.genre = "texte";
    c.charge.assign(m.text.begin(), m.text.end());
    c.mentions = encoder_mentions(etat, m);
  } else {
    c.genre = "photo";
    const Octets d = descripteur_de_piece(m.file).value_or(Octets{});
    const Octets gif = m.gif ? encoder_gif(*m.gif) : Octets{};
    c.charge = protocole::encoder_canonique({ChampCanonique::octets(*m.photo), ChampCanonique::octets(d),
                                             ChampCanonique::entier(entier(largeur)),
                                             ChampCanonique::entier(entier(hauteur)), legende(),
                                             ChampCanonique::octets(gif)});
    if (m.album) c.album.assign(m.album->begin(), m.album->end());
    if (m.gif || m.animated == true) c.variante = {'g', 'i', 'f'};
  }
  return c;
}

Envoi en_envoi(const ContenuDeMessage& c) {
  Envoi e;
  e.genre = c.genre;
  e.id.assign(c.id.begin(), c.id.end());
  e.destination = c.pair;
  e.heure = static_cast<std::uint64_t>(c.date);
  e.donnees = c.charge;
  e.reference = c.reponse_a;
  e.reference_seconde = c.album;
  e.annexe = c.mentions;
  e.etiquette.assign(c.variante.begin(), c.variante.end());
  return e;
}

}  // namespace orvath::coeur::messagerie
