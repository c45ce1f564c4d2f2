#include "coeur/messagerie/sceau_local.hpp"

#include <algorithm>
#include <array>

#include "donnees/fichiers.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"

namespace orvath::coeur {

namespace {

constexpr std::size_t TAILLE_LIGNE = donnees::LIGNE_SCELLEE.size();
constexpr std::size_t TAILLE_MIN = TAILLE_LIGNE + protocole::taille_nonce + protocole::taille_tag;

constexpr std::array<std::string_view, 7> DOSSIERS_EN_CLAIR = {
    "MisesAJour", "Veyla", "Modeles", "voice", "Messagerie", "Temporaire", "Mail"};
constexpr std::array<std::string_view, 3> FICHIERS_EN_CLAIR = {"calcul-llama.txt", "voice.sock",
                                                                "hook.sock"};

bool parmi(std::string_view nom, std::span<const std::string_view> liste) {
  return std::find(liste.begin(), liste.end(), nom) != liste.end();
}

bool entree_de_transfert_en_clair(std::string_view nom) {
  return nom.starts_with("don-") || nom.starts_with("recu");
}

// Takes the key bytes that the source answered, checks their length and
// wipes them.
std::expected<protocole::Cle32, ErreurDuSceau> cle_de(protocole::Octets octets) {
  auto cle = protocole::Cle32::depuis(octets);
  protocole::effacer(octets);
  if (!cle) return std::unexpected(ErreurDuSceau{ErreurDuSceau::Genre::Malformee, {}});
  return *cle;
}

}  // namespace

std::string ErreurDuSceau::affichage() const {
  switch (genre) {
    case Genre::Malformee:
      return "Malformee";
    case Genre::Manquante:
      return "Manquante";
    case Genre::Plateforme:
      return "Plateforme(\"" + texte_plateforme + "\")";
  }
  return {};
}

protocole::Octets sceller_fichier_local(const protocole::Cle32& cle, protocole::VueOctets clair) {
  protocole::Nonce nonce;
  protocole::tirer_octets(nonce);
  protocole::Octets sortie(TAILLE_LIGNE + protocole::taille_nonce + clair.size() +
                           protocole::taille_tag);
  std::copy(donnees::LIGNE_SCELLEE.begin(), donnees::LIGNE_SCELLEE.end(), sortie.begin());
  std::copy(nonce.begin(), nonce.end(), sortie.begin() + TAILLE_LIGNE);
  // A 32-byte key and a buffer of the exact size cannot fail.
  protocole::sceller_aes_gcm_dans(cle, nonce, clair, {},
                                  std::span(sortie).subspan(TAILLE_LIGNE + protocole::taille_nonce));
  return sortie;
}

std::optional<protocole::Octets> ouvrir_fichier_local_avec(const protocole::Cle32& cle,
                                                           protocole::VueOctets octets) {
  if (octets.size() < TAILLE_MIN || !donnees::commence_par_la_ligne_scellee(octets)) {
    return std::nullopt;
  }
  auto nonce = octets.subspan(TAILLE_LIGNE).first<protocole::taille_nonce>();
  return protocole::ouvrir_aes_gcm(cle, nonce, octets.subspan(TAILLE_LIGNE + protocole::taille_nonce),
                                   {});
}

bool exempte_du_sceau(const std::vector<std::string>& relatif, bool est_dossier) {
  if (relatif.empty()) return false;
  const std::string& nom = relatif.back();
  if (relatif.size() >= 2 && parmi(relatif[0], DOSSIERS_EN_CLAIR)) return true;
  if (relatif.size() >= 2 && relatif[0] == "transfert" && entree_de_transfert_en_clair(relatif[1])) {
    return true;
  }
  if (est_dossier) return relatif.size() == 1 && parmi(nom, DOSSIERS_EN_CLAIR);
  if (nom.size() >= 4 && nom.front() == '.' && nom.ends_with(".tmp")) return true;
  return relatif.size() == 1 && parmi(nom, FICHIERS_EN_CLAIR);
}

SceauLocal::SceauLocal(std::vector<std::filesystem::path> racines,
                       std::shared_ptr<SourceDesClesDuStockage> source)
    : source_(std::move(source)) {
  for (const auto& racine : racines) racines_.push_back(donnees::composants_du_chemin(racine));
}

bool SceauLocal::est_scelle(std::span<const std::uint8_t> octets) const {
  return donnees::commence_par_la_ligne_scellee(octets);
}

std::expected<protocole::Cle32, ErreurDuSceau> SceauLocal::cle_courante() {
  std::lock_guard verrou(cles_mutex_);
  if (courante_) return *courante_;
  auto lue = source_->cle_courante();
  if (!lue) return std::unexpected(std::move(lue.error()));
  auto cle = cle_de(std::move(*lue));
  if (cle) courante_ = *cle;
  return cle;
}

std::expected<std::vector<std::uint8_t>, std::string> SceauLocal::sceller(
    std::span<const std::uint8_t> octets) {
  auto cle = cle_courante();
  if (!cle) return std::unexpected(std::string("la clé du stockage manque"));
  return sceller_fichier_local(*cle, octets);
}

std::expected<std::vector<std::uint8_t>, std::string> SceauLocal::ouvrir(
    std::span<const std::uint8_t> octets) {
  const std::unexpected<std::string> echec(std::string("le fichier scellé ne s'ouvre pas"));
  if (octets.size() < TAILLE_MIN || !est_scelle(octets)) return echec;

  if (auto cle = cle_courante()) {
    if (auto clair = ouvrir_fichier_local_avec(*cle, octets)) return std::move(*clair);
  }
  std::optional<protocole::Cle32> precedente;
  {
    std::lock_guard verrou(cles_mutex_);
    precedente = precedente_;
  }
  if (precedente) {
    if (auto clair = ouvrir_fichier_local_avec(*precedente, octets)) return std::move(*clair);
  }
  auto suivante = source_->cle_suivante();
  if (suivante && *suivante) {
    auto cle = cle_de(std::move(**suivante));
    if (cle) {
      if (auto clair = ouvrir_fichier_local_avec(*cle, octets)) return std::move(*clair);
    }
  }
  return echec;
}

std::vector<protocole::Cle32> SceauLocal::cles_en_memoire() {
  std::lock_guard verrou(cles_mutex_);
  std::vector<protocole::Cle32> cles;
  if (courante_) cles.push_back(*courante_);
  if (precedente_) cles.push_back(*precedente_);
  return cles;
}

namespace {

struct SceauxDuProcessus {
  std::mutex verrou;  // "sceaux du processus"
  std::vector<std::weak_ptr<SceauLocal>> sceaux;
};

SceauxDuProcessus& sceaux_du_processus() {
  static SceauxDuProcessus s;
  return s;
}

}  // namespace

void inscrire_sceau_du_processus(const std::shared_ptr<SceauLocal>& sceau) {
  auto& s = sceaux_du_processus();
  std::lock_guard verrou(s.verrou);
  std::erase_if(s.sceaux, [](const std::weak_ptr<SceauLocal>& w) { return w.expired(); });
  s.sceaux.push_back(sceau);
}

std::optional<std::vector<std::uint8_t>> ouvrir_avec_les_cles_du_processus(std::span<const std::uint8_t> octets) {
  std::vector<std::shared_ptr<SceauLocal>> vivants;
  {
    auto& s = sceaux_du_processus();
    std::lock_guard verrou(s.verrou);
    for (const auto& w : s.sceaux)
      if (auto sceau = w.lock()) vivants.push_back(std::move(sceau));
  }
  for (const auto& sceau : vivants) {
    for (const protocole::Cle32& cle : sceau->cles_en_memoire()) {
      auto clair = ouvrir_fichier_local_avec(cle, octets);
      if (clair && !sceau->est_scelle(*clair)) return std::vector<std::uint8_t>(clair->begin(), clair->end());
    }
  }
  return std::nullopt;
}

bool SceauLocal::actif() const { return !suspendu_.load(); }

bool SceauLocal::concerne(const std::filesystem::path& chemin) const {
  const auto composants = donnees::composants_du_chemin(chemin);
  for (const auto& racine : racines_) {
    if (composants.size() <= racine.size() ||
        !std::equal(racine.begin(), racine.end(), composants.begin())) {
      continue;
    }
    std::vector<std::string> relatif(composants.begin() + static_cast<std::ptrdiff_t>(racine.size()),
                                     composants.end());
    bool noms_simples = std::none_of(relatif.begin(), relatif.end(), [](const std::string& nom) {
      return nom == "/" || nom == "." || nom == "..";
    });
    if (noms_simples && !exempte_du_sceau(relatif, false)) return true;
  }
  return false;
}

void SceauLocal::suspendre() { suspendu_.store(true); }

void SceauLocal::reprendre() { suspendu_.store(false); }

void SceauLocal::basculer_vers(const protocole::Cle32& nouvelle) {
  std::lock_guard verrou(cles_mutex_);
  precedente_ = courante_;
  courante_ = nouvelle;
}

void SceauLocal::oublier_cle_precedente() {
  std::lock_guard verrou(cles_mutex_);
  precedente_.reset();
}

}  // namespace orvath::coeur
