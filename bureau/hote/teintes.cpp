#include "bureau/hote/teintes.hpp"

#include <mutex>
#include <unordered_map>

#include "donnees/foundation_json/base64.hpp"

namespace orvath::bureau {

using donnees::ValeurRequete;

namespace {

struct CacheDesIndex {
  std::mutex verrou;
  std::unordered_map<std::string, std::uint8_t> index;
};
CacheDesIndex& cache_des_index() {
  static CacheDesIndex c;
  return c;
}
constexpr std::size_t index_au_plus = 2000;

ValeurRequete erreur_avatar(std::string_view texte) {
  return ValeurRequete::objet({{"erreur", std::string("avatar.index : ") + std::string(texte)}});
}

// URL-safe Base64 without padding: "-" and "_" in place of "+" and "/".
std::optional<std::vector<std::uint8_t>> decoder_base64_url(std::string_view texte) {
  std::string t(texte);
  for (char& c : t) {
    if (c == '+' || c == '/' || c == '=') return std::nullopt;
    if (c == '-') c = '+';
    else if (c == '_') c = '/';
  }
  if (t.size() % 4 == 1) return std::nullopt;
  while (t.size() % 4 != 0) t.push_back('=');
  return donnees::decoder_base64(t, donnees::BitsRestants::Toleres);
}

}  // namespace

std::uint8_t index_d_avatar(std::span<const std::uint8_t> octets) noexcept {
  std::uint32_t h = 0;
  for (std::uint8_t b : octets) h = (h * 31 + b) % 65536;
  return static_cast<std::uint8_t>(h % 10);
}

ValeurRequete repondre_avatar_index(const ValeurRequete& arguments) {
  if (!arguments.est_objet()) return erreur_avatar(donnees::erreur_de_type(arguments, "an object"));
  const ValeurRequete* octets = arguments.trouver("octets");
  if (octets == nullptr) return erreur_avatar("missing field `octets`");
  const std::string* texte = octets->comme_texte();
  if (texte == nullptr) return erreur_avatar(donnees::erreur_de_type(*octets, "a string"));
  auto brut = donnees::decoder_base64(*texte, donnees::BitsRestants::Toleres);
  if (!brut) return erreur_avatar("Base64 invalide");
  return ValeurRequete::objet({{"index", static_cast<std::uint64_t>(index_d_avatar(*brut))}});
}

std::uint8_t lire_index_avatars(std::span<const std::uint8_t> octets) {
  std::string cle(reinterpret_cast<const char*>(octets.data()), octets.size());
  CacheDesIndex& c = cache_des_index();
  {
    std::lock_guard verrou(c.verrou);
    if (auto it = c.index.find(cle); it != c.index.end()) return it->second;
  }
  // The same exchange as the bridge's: the arguments written and read back
  // in the dialect, the answer's index read back, capped at 9.
  const ValeurRequete arguments = ValeurRequete::objet({{"octets", donnees::encoder_base64(octets)}});
  auto relu = donnees::lire_json_general(donnees::ecrire_json_compact(arguments));
  const ValeurRequete reponse = relu ? repondre_avatar_index(*relu) : erreur_avatar(relu.error());
  std::uint8_t index = 0;
  if (const ValeurRequete* i = reponse.trouver("index"); i != nullptr && i->est_non_signe())
    index = static_cast<std::uint8_t>(std::min<std::uint64_t>(i->non_signe(), 9));
  std::lock_guard verrou(c.verrou);
  if (c.index.size() > index_au_plus) c.index.clear();
  c.index.emplace(std::move(cle), index);
  return index;
}

std::uint8_t lire_index_avatars(std::string_view octets) {
  return lire_index_avatars(std::span(reinterpret_cast<const std::uint8_t*>(octets.data()), octets.size()));
}

std::size_t index_d_avatars_en_cache() {
  CacheDesIndex& c = cache_des_index();
  std::lock_guard verrou(c.verrou);
  return c.index.size();
}

void vider_les_index_d_avatars() {
  CacheDesIndex& c = cache_des_index();
  std::lock_guard verrou(c.verrou);
  c.index.clear();
}

std::uint32_t teinte_de_personne(std::string_view identifiant) {
  auto octets = donnees::decoder_base64(identifiant, donnees::BitsRestants::Toleres);
  if (!octets) {
    std::string_view sans = identifiant;
    while (!sans.empty() && sans.back() == '=') sans.remove_suffix(1);
    octets = decoder_base64_url(sans);
  }
  if (!octets || octets->empty()) return palette_des_teintes[lire_index_avatars(identifiant)];
  return palette_des_teintes[lire_index_avatars(*octets)];
}

TeinteDeSource teinte_de_source(std::span<const SourceConnue> connues, std::string_view identifiant,
                                std::string_view nom) {
  for (const auto& s : connues) {
    if (s.identifiant == identifiant || s.nom == nom) return {s.couleur, s.image};
  }
  return {palette_des_teintes[lire_index_avatars(nom)], std::nullopt};
}

}  // namespace orvath::bureau
