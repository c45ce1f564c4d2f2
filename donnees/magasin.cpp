#include "donnees/magasin.hpp"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "donnees/utf8.hpp"

namespace orvath::donnees {

namespace {

std::string ligne(const std::filesystem::path& chemin, std::string_view message) {
  std::string texte = nom_de_fichier(chemin);
  texte += message;
  return texte;
}

std::string ligne(const std::filesystem::path& chemin, std::string_view message,
                  std::string_view erreur) {
  std::string texte = ligne(chemin, message);
  texte += erreur;
  return texte;
}

// How many numbered set-aside names are tried before giving up.
constexpr int COPIES_ILLISIBLES_MAX = 1000;

// Renames without ever replacing what lies at `cible`. Answers 0, or the
// errno of the failure (EEXIST when the name is taken).
int renommer_sans_remplacer(const std::filesystem::path& source,
                            const std::filesystem::path& cible) {
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, cible.c_str(), RENAME_NOREPLACE) == 0) {
    return 0;
  }
  int code = errno;
  if (code != EINVAL && code != ENOSYS) return code;
  // A file system without the no-replace flag: look first, then rename.
  if (existe(cible)) return EEXIST;
  if (::rename(source.c_str(), cible.c_str()) == 0) return 0;
  return errno;
}

std::mutex& mutex_des_magasins() {
  static std::mutex mutex;
  return mutex;
}

std::vector<std::weak_ptr<Magasin>>& magasins_vivants() {
  static std::vector<std::weak_ptr<Magasin>> liste;
  return liste;
}

}  // namespace

bool commence_par_la_ligne_scellee(std::span<const std::uint8_t> octets) {
  return octets.size() >= LIGNE_SCELLEE.size() &&
         std::memcmp(octets.data(), LIGNE_SCELLEE.data(), LIGNE_SCELLEE.size()) == 0;
}

std::string nom_de_fichier(const std::filesystem::path& chemin) {
  return utf8_avec_remplacement(nom_brut(chemin));
}

Magasin::Magasin(std::shared_ptr<Sceau> sceau, TirageAleatoire tirage)
    : sceau_(std::move(sceau)), tirage_(tirage ? std::move(tirage) : TirageAleatoire(tirage_systeme)) {}

void Magasin::ajouter_au_journal(std::string ligne) {
  std::lock_guard verrou(journal_mutex_);
  journal_.push_back(std::move(ligne));
}

std::vector<std::string> Magasin::journal() const {
  std::lock_guard verrou(journal_mutex_);
  return journal_;
}

LectureDeFichier Magasin::lire_fichier(const std::filesystem::path& chemin) {
  std::optional<Horodatage> avant;
  if (sceau_) avant = lire_horodatage(chemin);

  auto lu = lire_octets_fichier(chemin);
  if (!lu) {
    if (lu.error().code == ENOENT || lu.error().code == ENOTDIR) return LectureDeFichier::absent();
    ajouter_au_journal(ligne(chemin, " n'a pas pu être lu : ", lu.error().texte));
    return LectureDeFichier::echec();
  }
  if (!sceau_) return LectureDeFichier::lu(std::move(*lu));

  if (sceau_->est_scelle(*lu)) {
    auto ouvert = sceau_->ouvrir(*lu);
    if (!ouvert) {
      ajouter_au_journal(ligne(chemin, " n'a pas pu être déchiffré"));
      return LectureDeFichier::echec();
    }
    return LectureDeFichier::lu(std::move(*ouvert));
  }

  if (avant && sceau_->actif() && sceau_->concerne(chemin)) {
    if (auto scelle = sceau_->sceller(*lu)) {
      // Only a file that nobody rewrote since the read gets its sealed copy.
      if (lire_horodatage(chemin) == avant) {
        auto ecrit = ecrire_octets_fichier(chemin, *scelle, tirage_);
        if (ecrit) {
          ecrire_fichier_durable(dossier_du_fichier(chemin));
        } else {
          ajouter_au_journal(ligne(chemin, " n'a pas pu être scellé : ", ecrit.error().texte));
        }
      }
    }
  }
  return LectureDeFichier::lu(std::move(*lu));
}

std::expected<void, std::string> Magasin::ecrire_fichier(std::span<const std::uint8_t> octets,
                                                         const std::filesystem::path& chemin,
                                                         bool en_clair) {
  std::vector<std::uint8_t> scelle;
  std::span<const std::uint8_t> contenu = octets;
  if (!en_clair && sceau_ && sceau_->actif()) {
    auto resultat = sceau_->sceller(octets);
    if (!resultat) {
      std::string texte = ligne(chemin, " n'a pas pu être chiffré : la clé manque");
      ajouter_au_journal(texte);
      return std::unexpected(std::move(texte));
    }
    scelle = std::move(*resultat);
    contenu = scelle;
  }
  auto ecrit = ecrire_octets_fichier(chemin, contenu, tirage_);
  if (!ecrit) {
    std::string texte = ligne(chemin, " n'a pas pu être écrit : ", ecrit.error().texte);
    ajouter_au_journal(texte);
    return std::unexpected(std::move(texte));
  }
  ecrire_fichier_durable(dossier_du_fichier(chemin));
  return {};
}

bool Magasin::mettre_a_l_ecart(const std::filesystem::path& chemin) {
  const std::string base = chemin.native() + ".illisible";
  for (int numero = 1; numero <= COPIES_ILLISIBLES_MAX; ++numero) {
    std::string cible = base;
    if (numero > 1) {
      char chiffres[16];
      auto [fin, ec] = std::to_chars(chiffres, chiffres + sizeof chiffres, numero);
      (void)ec;
      cible += '.';
      cible.append(chiffres, fin);
    }
    int code = renommer_sans_remplacer(chemin, cible);
    if (code == 0) {
      ecrire_fichier_durable(dossier_du_fichier(chemin));
      return true;
    }
    if (code != EEXIST) {
      ajouter_au_journal(ligne(chemin, " illisible n'a pas pu être gardé : ",
                               ErreurSysteme::depuis_errno(code).texte));
      return !existe(chemin);
    }
  }
  ajouter_au_journal(ligne(chemin, " illisible n'a pas pu être gardé : trop de copies illisibles"));
  return false;
}

void Magasin::enregistrer_relecture(const std::filesystem::path& chemin,
                                    CrochetDeRelecture crochet) {
  auto cle = composants_du_chemin(chemin);
  std::lock_guard verrou(relectures_mutex_);
  relectures_.insert_or_assign(std::move(cle), std::move(crochet));
}

bool Magasin::lancer_relectures() {
  std::map<std::vector<std::string>, CrochetDeRelecture> table;
  {
    std::lock_guard verrou(relectures_mutex_);
    table.swap(relectures_);
  }
  for (auto it = table.begin(); it != table.end();) {
    if (it->second(*this)) {
      it = table.erase(it);
    } else {
      ++it;
    }
  }
  std::lock_guard verrou(relectures_mutex_);
  for (auto& [cle, crochet] : table) {
    // A hook registered while the hooks ran is newer: it stays.
    relectures_.try_emplace(cle, std::move(crochet));
  }
  return relectures_.empty();
}

std::string erreur_sans_contenu(std::string_view erreur) {
  // The dialect's enumeration readers quote the variant name they found:
  // "unknown variant `{nom}`, expected ...". That name comes from the file.
  static constexpr std::string_view marque = "unknown variant `";
  std::string texte;
  std::size_t i = 0;
  while (i < erreur.size()) {
    std::size_t debut = erreur.find(marque, i);
    if (debut == std::string_view::npos) break;
    std::size_t contenu = debut + marque.size();
    std::size_t fin = erreur.find('`', contenu);
    if (fin == std::string_view::npos) fin = erreur.size();
    texte.append(erreur.substr(i, contenu - i));
    texte += "…";
    i = fin;
  }
  texte.append(erreur.substr(std::min(i, erreur.size())));
  return texte;
}

LectureDeFichier::Genre lire_document(Magasin& magasin, const std::filesystem::path& chemin,
                                      const DecodeurDeDocument& decoder) {
  auto lu = magasin.lire_fichier(chemin);
  if (!lu.est_lu()) return lu.genre;
  auto decode = decoder(lu.contenu);
  if (!decode) {
    magasin.ajouter_au_journal(
        ligne(chemin, " n'a pas pu être décodé : ", erreur_sans_contenu(decode.error())));
    magasin.mettre_a_l_ecart(chemin);
    return LectureDeFichier::Genre::Echec;
  }
  return LectureDeFichier::Genre::Contenu;
}

std::expected<void, std::string> ecrire_document(
    Magasin& magasin, const std::filesystem::path& chemin,
    const std::expected<std::string, std::string>& texte, bool en_clair) {
  if (!texte) {
    std::string message =
        ligne(chemin, " n'a pas pu être encodé : ", erreur_sans_contenu(texte.error()));
    magasin.ajouter_au_journal(message);
    return std::unexpected(std::move(message));
  }
  auto octets = std::span(reinterpret_cast<const std::uint8_t*>(texte->data()), texte->size());
  return magasin.ecrire_fichier(octets, chemin, en_clair);
}

void enregistrer_magasin(const std::shared_ptr<Magasin>& magasin) {
  std::lock_guard verrou(mutex_des_magasins());
  auto& liste = magasins_vivants();
  std::erase_if(liste, [](const std::weak_ptr<Magasin>& m) { return m.expired(); });
  bool present = std::any_of(liste.begin(), liste.end(), [&](const std::weak_ptr<Magasin>& m) {
    return m.lock() == magasin;
  });
  if (!present) liste.push_back(magasin);
}

std::expected<std::vector<std::uint8_t>, std::string> ouvrir_avec_les_magasins(
    std::span<const std::uint8_t> octets) {
  std::vector<std::shared_ptr<Magasin>> vivants;
  {
    std::lock_guard verrou(mutex_des_magasins());
    for (const auto& faible : magasins_vivants()) {
      if (auto fort = faible.lock()) vivants.push_back(std::move(fort));
    }
  }
  for (const auto& magasin : vivants) {
    const auto& sceau = magasin->sceau();
    if (!sceau) continue;
    std::vector<std::uint8_t> candidat;
    if (sceau->est_scelle(octets)) {
      auto ouvert = sceau->ouvrir(octets);
      if (!ouvert) continue;
      candidat = std::move(*ouvert);
    } else {
      candidat.assign(octets.begin(), octets.end());
    }
    if (!commence_par_la_ligne_scellee(candidat)) return candidat;
  }
  return std::unexpected(std::string("aucun magasin n'ouvre ce contenu"));
}

}  // namespace orvath::donnees
