#include "coeur/app/messagerie/corps_de_messages.hpp"

#include <algorithm>

#include "coeur/app/messagerie/noms_de_fichiers.hpp"
#include "protocole/canon.hpp"
#include "protocole/utf8.hpp"

namespace orvath::coeur::messagerie {

namespace {

using protocole::VueOctets;

constexpr std::size_t vignette_max = 40000;
constexpr std::size_t legende_video_max = 40000;
constexpr std::uint64_t duree_video_max = 21600000;
constexpr std::uint64_t duree_audio_max = 301000;
constexpr std::size_t onde_max = 120;

std::size_t graphemes(std::string_view texte) {
  const auto bornes = bornes_de_grappes(texte);
  return bornes.empty() ? 0 : bornes.size() - 1;
}

std::optional<std::string> texte(VueOctets champ, std::optional<std::size_t> graphemes_max = std::nullopt) {
  if (!protocole::est_utf8(champ)) return std::nullopt;
  std::string t(protocole::texte_de(champ));
  if (graphemes_max && graphemes(t) > *graphemes_max) return std::nullopt;
  return t;
}

std::optional<std::string> adresse(VueOctets champ) {
  auto t = texte(champ, 2000);
  if (!t || t->size() < 8 || !t->starts_with("https://")) return std::nullopt;
  return t;
}

std::optional<ReferenceGif> lire_reference_gif(VueOctets champ) {
  auto c = protocole::decoder_canonique(champ, 5);
  if (!c) return std::nullopt;
  auto id = texte((*c)[0], 200);
  auto gif = adresse((*c)[1]);
  auto apercu = adresse((*c)[2]);
  auto largeur = protocole::lire_entier_canonique((*c)[3]);
  auto hauteur = protocole::lire_entier_canonique((*c)[4]);
  if (!id || !gif || !apercu || !largeur || !hauteur) return std::nullopt;
  return ReferenceGif{std::move(*id), std::move(*gif), std::move(*apercu), *largeur, *hauteur};
}

std::vector<std::uint8_t> octets(VueOctets champ) { return std::vector<std::uint8_t>(champ.begin(), champ.end()); }

using Champ = protocole::ChampCanonique;

}  // namespace

std::optional<CorpsPhoto> decoder_corps(std::span<const std::uint8_t> corps) {
  auto c = protocole::decoder_canonique(corps, 6);
  if (!c) return std::nullopt;
  CorpsPhoto p;
  if ((*c)[0].size() > vignette_max) return std::nullopt;
  p.vignette = octets((*c)[0]);
  if (!(*c)[1].empty()) {
    p.piece = protocole::lire_descripteur_piece((*c)[1]);
    if (!p.piece) return std::nullopt;
  }
  auto largeur = protocole::lire_entier_canonique((*c)[2]);
  auto hauteur = protocole::lire_entier_canonique((*c)[3]);
  auto legende = texte((*c)[4]);
  if (!largeur || !hauteur || !legende) return std::nullopt;
  p.largeur = *largeur;
  p.hauteur = *hauteur;
  p.texte = std::move(*legende);
  if (!(*c)[5].empty()) {
    p.gif = lire_reference_gif((*c)[5]);
    if (!p.gif) return std::nullopt;
  }
  return p;
}

std::optional<CorpsVideo> lire_corps_video(std::span<const std::uint8_t> corps) {
  auto c = protocole::decoder_canonique(corps, 6);
  if (!c) return std::nullopt;
  CorpsVideo v;
  if ((*c)[0].size() > vignette_max || (*c)[5].size() > legende_video_max) return std::nullopt;
  v.vignette = octets((*c)[0]);
  auto piece = protocole::lire_descripteur_piece((*c)[1]);
  auto largeur = protocole::lire_entier_canonique((*c)[2]);
  auto hauteur = protocole::lire_entier_canonique((*c)[3]);
  auto duree = protocole::lire_entier_canonique((*c)[4]);
  auto legende = texte((*c)[5]);
  if (!piece || !largeur || !hauteur || !duree || *duree > duree_video_max || !legende) return std::nullopt;
  v.piece = *piece;
  v.largeur = *largeur;
  v.hauteur = *hauteur;
  v.duree_ms = *duree;
  v.texte = std::move(*legende);
  return v;
}

std::optional<CorpsAudio> lire_corps_audio(std::span<const std::uint8_t> corps) {
  auto c = protocole::decoder_canonique(corps, 3);
  if (!c) return std::nullopt;
  auto piece = protocole::lire_descripteur_piece((*c)[0]);
  auto duree = protocole::lire_entier_canonique((*c)[1]);
  if (!piece || !duree || *duree > duree_audio_max || (*c)[2].size() > onde_max) return std::nullopt;
  return CorpsAudio{*piece, *duree, octets((*c)[2])};
}

std::optional<CorpsFichier> lire_corps_avec_piece(std::span<const std::uint8_t> corps) {
  auto c = protocole::decoder_canonique(corps, 3);
  if (!c) return std::nullopt;
  auto nom = texte((*c)[0], grappes_de_nom_max);
  auto type = texte((*c)[1], 127);
  auto piece = protocole::lire_descripteur_piece((*c)[2]);
  if (!nom || nom->empty() || !type || !piece) return std::nullopt;
  return CorpsFichier{nom_de_fichier_sur(*nom), std::move(*type), *piece};
}

std::vector<std::uint8_t> encoder_corps_photo(const CorpsPhoto& p) {
  const std::vector<std::uint8_t> piece = p.piece ? protocole::ecrire_descripteur_piece(*p.piece) : std::vector<std::uint8_t>{};
  std::vector<std::uint8_t> gif;
  if (p.gif) {
    gif = protocole::encoder_canonique({Champ::texte(p.gif->id), Champ::texte(p.gif->gif), Champ::texte(p.gif->apercu),
                                        Champ::entier(p.gif->largeur), Champ::entier(p.gif->hauteur)});
  }
  return protocole::encoder_canonique({Champ::octets(p.vignette), Champ::octets(piece), Champ::entier(p.largeur),
                                       Champ::entier(p.hauteur), Champ::texte(p.texte), Champ::octets(gif)});
}

std::vector<std::uint8_t> encoder_corps_video(const CorpsVideo& v) {
  const auto piece = protocole::ecrire_descripteur_piece(v.piece);
  return protocole::encoder_canonique({Champ::octets(v.vignette), Champ::octets(piece), Champ::entier(v.largeur),
                                       Champ::entier(v.hauteur), Champ::entier(std::min(v.duree_ms, duree_video_max)),
                                       Champ::texte(v.texte)});
}

std::vector<std::uint8_t> encoder_corps_audio(const CorpsAudio& a) {
  const auto piece = protocole::ecrire_descripteur_piece(a.piece);
  return protocole::encoder_canonique({Champ::octets(piece), Champ::entier(a.duree_ms), Champ::octets(a.onde)});
}

std::vector<std::uint8_t> encoder_corps_fichier(const CorpsFichier& f) {
  const auto piece = protocole::ecrire_descripteur_piece(f.piece);
  return protocole::encoder_canonique({Champ::texte(f.nom), Champ::texte(f.type), Champ::octets(piece)});
}

}  // namespace orvath::coeur::messagerie
