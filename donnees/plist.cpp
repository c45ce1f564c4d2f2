#include "donnees/plist.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>

#include "donnees/magasin.hpp"
#include "donnees/utf8.hpp"

namespace orvath::donnees {

namespace {

constexpr std::string_view ENTETE = "bplist00";
constexpr std::size_t TAILLE_FIN = 32;
constexpr unsigned PROFONDEUR_MAX = 512;
constexpr std::uint64_t RESERVE_MAX = 4096;
// Shared objects are expanded once for each reference to them. A file whose
// containers are not shared never expands to more objects or bytes than it
// holds; these floors leave ample room for legitimate sharing while a chain
// of shared containers (exponential work) is stopped early.
constexpr std::uint64_t OBJETS_DEVELOPPES_MIN = 1u << 20;
constexpr std::uint64_t OCTETS_DEVELOPPES_MIN = 1u << 26;

using Resultat = std::expected<ValeurPlist, std::string>;

std::unexpected<std::string> erreur(const char* texte) { return std::unexpected(std::string(texte)); }

void ajouter_be(std::uint64_t n, unsigned taille, std::vector<std::uint8_t>& sortie) {
  for (unsigned i = taille; i-- > 0;) sortie.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
}

class Decodeur {
 public:
  explicit Decodeur(std::span<const std::uint8_t> octets) : o_(octets) {}

  Resultat decoder() {
    const std::uint64_t longueur = o_.size();
    if (longueur < 40 || std::memcmp(o_.data(), ENTETE.data(), ENTETE.size()) != 0) {
      return erreur("pas une liste binaire");
    }
    const std::uint64_t fin = longueur - TAILLE_FIN;
    o_taille_ = o_[fin + 6];
    r_ = o_[fin + 7];
    n_ = be(fin + 8, 8);
    const std::uint64_t haut = be(fin + 16, 8);
    t_ = be(fin + 24, 8);
    if (o_taille_ < 1 || o_taille_ > 8 || r_ < 1 || r_ > 8 || haut >= n_) {
      return erreur("fin de liste invalide");
    }
    if (n_ > std::numeric_limits<std::uint64_t>::max() / o_taille_) {
      return erreur("table trop grande");
    }
    const std::uint64_t table = n_ * o_taille_;
    if (t_ < 8 || t_ > std::numeric_limits<std::uint64_t>::max() - table ||
        t_ + table > longueur - TAILLE_FIN) {
      return erreur("table des objets hors de la liste");
    }
    decalages_.resize(n_);
    for (std::uint64_t i = 0; i < n_; ++i) {
      std::uint64_t decalage = be(t_ + i * o_taille_, o_taille_);
      if (decalage < 8 || decalage >= t_) return erreur("objet hors de la liste");
      decalages_[i] = decalage;
    }
    en_cours_.assign(n_, 0);
    objets_restants_ = std::max<std::uint64_t>(longueur, OBJETS_DEVELOPPES_MIN);
    octets_restants_ = std::max<std::uint64_t>(longueur, OCTETS_DEVELOPPES_MIN);
    return lire_objet(haut, 0);
  }

 private:
  std::uint64_t be(std::uint64_t position, unsigned taille) const {
    std::uint64_t n = 0;
    for (unsigned i = 0; i < taille; ++i) n = (n << 8) | o_[position + i];
    return n;
  }

  // Whether `taille` bytes from `position` all lie before the offset table.
  bool tient(std::uint64_t position, std::uint64_t taille) const {
    return position <= t_ && taille <= t_ - position;
  }

  bool consommer_octets(std::uint64_t taille) {
    if (taille > octets_restants_) return false;
    octets_restants_ -= taille;
    return true;
  }

  std::expected<std::uint64_t, std::string> lire_longueur(std::uint64_t& position,
                                                          unsigned bas) const {
    if (bas < 15) return bas;
    if (!tient(position, 1)) return erreur("objet tronqué");
    const std::uint8_t marqueur = o_[position++];
    if ((marqueur >> 4) != 0x1) return erreur("longueur sans entier");
    const unsigned puissance = marqueur & 0xF;
    if (puissance > 3) return erreur("longueur trop grande");
    const unsigned taille = 1u << puissance;
    if (!tient(position, taille)) return erreur("objet tronqué");
    std::uint64_t valeur = be(position, taille);
    position += taille;
    return valeur;
  }

  Resultat lire_objet(std::uint64_t numero, unsigned profondeur) {
    if (numero >= n_) return erreur("référence hors du tableau");
    if (profondeur > PROFONDEUR_MAX) return erreur("trop profonde");
    if (objets_restants_ == 0) return erreur("liste trop grande une fois développée");
    --objets_restants_;

    std::uint64_t position = decalages_[numero];
    const std::uint8_t marqueur = o_[position++];
    const unsigned haut = marqueur >> 4;
    const unsigned bas = marqueur & 0xF;
    switch (haut) {
      case 0x0:
        if (marqueur == 0x08) return ValeurPlist(false);
        if (marqueur == 0x09) return ValeurPlist(true);
        return erreur("objet nul ou de remplissage");
      case 0x1: {
        const std::uint64_t taille = std::uint64_t{1} << bas;
        if (!tient(position, taille)) return erreur("objet tronqué");
        if (bas >= 5) return erreur("entier trop grand");
        if (bas == 4) position += 8;
        const std::uint64_t n = be(position, static_cast<unsigned>(std::min<std::uint64_t>(taille, 8)));
        return ValeurPlist(static_cast<std::int64_t>(n));
      }
      case 0x2:
        if (bas == 2) {
          if (!tient(position, 4)) return erreur("objet tronqué");
          float f = std::bit_cast<float>(static_cast<std::uint32_t>(be(position, 4)));
          return ValeurPlist(static_cast<double>(f));
        }
        if (bas == 3) {
          if (!tient(position, 8)) return erreur("objet tronqué");
          return ValeurPlist(std::bit_cast<double>(be(position, 8)));
        }
        return erreur("réel de taille inconnue");
      case 0x3:
        if (bas != 3) return erreur("objet de genre inconnu");
        if (!tient(position, 8)) return erreur("objet tronqué");
        return ValeurPlist(DatePlist{std::bit_cast<double>(be(position, 8))});
      case 0x4:
      case 0x5: {
        auto longueur = lire_longueur(position, bas);
        if (!longueur) return std::unexpected(std::move(longueur.error()));
        if (!tient(position, *longueur)) return erreur("objet tronqué");
        if (!consommer_octets(*longueur)) return erreur("liste trop grande une fois développée");
        const auto* debut = o_.data() + position;
        if (haut == 0x4) return ValeurPlist(std::vector<std::uint8_t>(debut, debut + *longueur));
        std::string texte;
        texte.reserve(*longueur);
        for (std::uint64_t i = 0; i < *longueur; ++i) ajouter_scalaire(texte, debut[i]);
        return ValeurPlist(std::move(texte));
      }
      case 0x6: {
        auto unites = lire_longueur(position, bas);
        if (!unites) return std::unexpected(std::move(unites.error()));
        if (*unites > std::numeric_limits<std::uint64_t>::max() / 2) return erreur("texte trop long");
        const std::uint64_t taille = *unites * 2;
        if (!tient(position, taille)) return erreur("objet tronqué");
        if (!consommer_octets(taille)) return erreur("liste trop grande une fois développée");
        std::string texte;
        texte.reserve(taille);
        for (std::uint64_t i = 0; i < *unites; ++i) {
          char32_t u = static_cast<char32_t>(be(position + 2 * i, 2));
          if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= *unites) return erreur("UTF-16 invalide");
            char32_t v = static_cast<char32_t>(be(position + 2 * (i + 1), 2));
            if (v < 0xDC00 || v > 0xDFFF) return erreur("UTF-16 invalide");
            u = 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00);
            ++i;
          } else if (u >= 0xDC00 && u <= 0xDFFF) {
            return erreur("UTF-16 invalide");
          }
          ajouter_scalaire(texte, u);
        }
        return ValeurPlist(std::move(texte));
      }
      case 0xA:
      case 0xC:
      case 0xD:
        return lire_conteneur(numero, haut, bas, position, profondeur);
      default:
        return erreur("objet de genre inconnu");
    }
  }

  Resultat lire_conteneur(std::uint64_t numero, unsigned haut, unsigned bas,
                          std::uint64_t position, unsigned profondeur) {
    auto compte = lire_longueur(position, bas);
    if (!compte) return std::unexpected(std::move(compte.error()));
    const std::uint64_t c = *compte;
    const std::uint64_t references = haut == 0xD ? 2 : 1;
    // c × references × R bytes of references; an overflowing product
    // certainly does not fit before the table.
    if (c > std::numeric_limits<std::uint64_t>::max() / (references * r_) ||
        !tient(position, c * references * r_)) {
      return erreur("objet tronqué");
    }
    if (en_cours_[numero]) return erreur("cycle");
    en_cours_[numero] = 1;
    Resultat resultat = haut == 0xD ? lire_dictionnaire(position, c, profondeur)
                                    : lire_liste(position, c, profondeur);
    en_cours_[numero] = 0;
    return resultat;
  }

  Resultat lire_liste(std::uint64_t position, std::uint64_t c, unsigned profondeur) {
    ValeurPlist::Liste liste;
    liste.reserve(std::min(c, RESERVE_MAX));
    for (std::uint64_t i = 0; i < c; ++i) {
      auto element = lire_objet(be(position + i * r_, r_), profondeur + 1);
      if (!element) return element;
      liste.push_back(std::move(*element));
    }
    return ValeurPlist(std::move(liste));
  }

  Resultat lire_dictionnaire(std::uint64_t position, std::uint64_t c, unsigned profondeur) {
    ValeurPlist::Dictionnaire entrees;
    entrees.reserve(std::min(c, RESERVE_MAX));
    for (std::uint64_t i = 0; i < c; ++i) {
      auto cle = lire_objet(be(position + i * r_, r_), profondeur + 1);
      if (!cle) return cle;
      if (cle->genre() != ValeurPlist::Genre::Texte) return erreur("clé qui n'est pas un texte");
      auto valeur = lire_objet(be(position + (c + i) * r_, r_), profondeur + 1);
      if (!valeur) return valeur;
      entrees.emplace_back(cle->texte(), std::move(*valeur));
    }
    return ValeurPlist(std::move(entrees));
  }

  std::span<const std::uint8_t> o_;
  unsigned o_taille_ = 0;
  unsigned r_ = 0;
  std::uint64_t n_ = 0;
  std::uint64_t t_ = 0;
  std::vector<std::uint64_t> decalages_;
  std::vector<std::uint8_t> en_cours_;
  std::uint64_t objets_restants_ = 0;
  std::uint64_t octets_restants_ = 0;
};

// UTF-16 units of a UTF-8 text; an ill-formed sequence becomes U+FFFD.
std::vector<char16_t> unites_utf16(std::string_view texte) {
  std::vector<char16_t> unites;
  unites.reserve(texte.size());
  auto pousser = [&](char32_t point) {
    if (point >= 0x10000) {
      point -= 0x10000;
      unites.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      unites.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
    } else {
      unites.push_back(static_cast<char16_t>(point));
    }
  };
  for (std::size_t i = 0; i < texte.size();) pousser(lire_scalaire(texte, i));
  return unites;
}

void ajouter_marqueur(std::uint8_t base, std::uint64_t compte, std::vector<std::uint8_t>& sortie) {
  if (compte < 15) {
    sortie.push_back(static_cast<std::uint8_t>(base | compte));
  } else {
    sortie.push_back(static_cast<std::uint8_t>(base | 0xF));
    ecrire_entier_plist(static_cast<std::int64_t>(compte), sortie);
  }
}

void encoder_texte(std::string_view texte, std::vector<std::uint8_t>& sortie) {
  bool ascii = std::all_of(texte.begin(), texte.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    ajouter_marqueur(0x50, texte.size(), sortie);
    sortie.insert(sortie.end(), texte.begin(), texte.end());
    return;
  }
  auto unites = unites_utf16(texte);
  ajouter_marqueur(0x60, unites.size(), sortie);
  for (char16_t u : unites) ajouter_be(u, 2, sortie);
}

std::uint64_t ajouter_texte_plist(std::string_view texte,
                                  std::vector<std::vector<std::uint8_t>>& objets) {
  const std::uint64_t numero = objets.size();
  std::vector<std::uint8_t> octets;
  encoder_texte(texte, octets);
  objets.push_back(std::move(octets));
  return numero;
}

}  // namespace

std::expected<ValeurPlist, std::string> decoder_plist(std::span<const std::uint8_t> octets) {
  return Decodeur(octets).decoder();
}

void ecrire_entier_plist(std::int64_t n, std::vector<std::uint8_t>& destination) {
  if (n < 0) {
    destination.push_back(0x13);
    ajouter_be(static_cast<std::uint64_t>(n), 8, destination);
    return;
  }
  const auto u = static_cast<std::uint64_t>(n);
  const unsigned taille = taille_pour(u);
  destination.push_back(static_cast<std::uint8_t>(0x10 | std::countr_zero(taille)));
  ajouter_be(u, taille, destination);
}

unsigned taille_pour(std::uint64_t plus_grand) {
  if (plus_grand < (1u << 8)) return 1;
  if (plus_grand < (1u << 16)) return 2;
  if (plus_grand < (std::uint64_t{1} << 32)) return 4;
  return 8;
}

std::uint64_t ajouter_objet_plist(const ValeurPlist& valeur,
                                  std::vector<std::vector<std::uint8_t>>& objets, unsigned r) {
  const std::uint64_t numero = objets.size();
  objets.emplace_back();
  std::vector<std::uint8_t> octets;
  switch (valeur.genre()) {
    case ValeurPlist::Genre::Booleen:
      octets.push_back(valeur.booleen() ? 0x09 : 0x08);
      break;
    case ValeurPlist::Genre::Entier:
      ecrire_entier_plist(valeur.entier(), octets);
      break;
    case ValeurPlist::Genre::Reel:
      octets.push_back(0x23);
      ajouter_be(std::bit_cast<std::uint64_t>(valeur.reel()), 8, octets);
      break;
    case ValeurPlist::Genre::Date:
      octets.push_back(0x33);
      ajouter_be(std::bit_cast<std::uint64_t>(valeur.date().secondes), 8, octets);
      break;
    case ValeurPlist::Genre::Donnees: {
      const auto& donnees = valeur.donnees();
      ajouter_marqueur(0x40, donnees.size(), octets);
      octets.insert(octets.end(), donnees.begin(), donnees.end());
      break;
    }
    case ValeurPlist::Genre::Texte:
      encoder_texte(valeur.texte(), octets);
      break;
    case ValeurPlist::Genre::Liste: {
      const auto& liste = valeur.liste();
      std::vector<std::uint64_t> numeros;
      numeros.reserve(liste.size());
      for (const auto& element : liste) numeros.push_back(ajouter_objet_plist(element, objets, r));
      ajouter_marqueur(0xA0, liste.size(), octets);
      for (std::uint64_t n : numeros) ajouter_be(n, r, octets);
      break;
    }
    case ValeurPlist::Genre::Dictionnaire: {
      const auto& entrees = valeur.dictionnaire();
      std::vector<std::size_t> ordre(entrees.size());
      std::iota(ordre.begin(), ordre.end(), std::size_t{0});
      std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
        return entrees[a].first < entrees[b].first;
      });
      std::vector<std::uint64_t> cles, valeurs;
      cles.reserve(entrees.size());
      valeurs.reserve(entrees.size());
      for (std::size_t i : ordre) cles.push_back(ajouter_texte_plist(entrees[i].first, objets));
      for (std::size_t i : ordre) valeurs.push_back(ajouter_objet_plist(entrees[i].second, objets, r));
      ajouter_marqueur(0xD0, entrees.size(), octets);
      for (std::uint64_t n : cles) ajouter_be(n, r, octets);
      for (std::uint64_t n : valeurs) ajouter_be(n, r, octets);
      break;
    }
  }
  objets[numero] = std::move(octets);
  return numero;
}

std::uint64_t compter_objets_plist(const ValeurPlist& valeur) {
  switch (valeur.genre()) {
    case ValeurPlist::Genre::Liste: {
      std::uint64_t n = 1;
      for (const auto& element : valeur.liste()) n += compter_objets_plist(element);
      return n;
    }
    case ValeurPlist::Genre::Dictionnaire: {
      std::uint64_t n = 1;
      for (const auto& [cle, element] : valeur.dictionnaire()) n += 1 + compter_objets_plist(element);
      return n;
    }
    default:
      return 1;
  }
}

std::vector<std::uint8_t> encoder_plist(const ValeurPlist& valeur) {
  const std::uint64_t compte = compter_objets_plist(valeur);
  const unsigned r = taille_pour(compte - 1);
  std::vector<std::vector<std::uint8_t>> objets;
  objets.reserve(compte);
  ajouter_objet_plist(valeur, objets, r);

  std::vector<std::uint8_t> sortie(ENTETE.begin(), ENTETE.end());
  std::vector<std::uint64_t> decalages;
  decalages.reserve(objets.size());
  for (const auto& objet : objets) {
    decalages.push_back(sortie.size());
    sortie.insert(sortie.end(), objet.begin(), objet.end());
  }
  const std::uint64_t table = sortie.size();
  const unsigned o = taille_pour(table);
  for (std::uint64_t d : decalages) ajouter_be(d, o, sortie);
  sortie.insert(sortie.end(), 6, 0);
  sortie.push_back(static_cast<std::uint8_t>(o));
  sortie.push_back(static_cast<std::uint8_t>(r));
  ajouter_be(objets.size(), 8, sortie);
  ajouter_be(0, 8, sortie);
  ajouter_be(table, 8, sortie);
  return sortie;
}

std::expected<TableDesEspaces, std::string> table_des_reglages(const ValeurPlist& racine) {
  if (racine.genre() != ValeurPlist::Genre::Dictionnaire) {
    return std::unexpected(std::string("pas un dictionnaire"));
  }
  TableDesEspaces table;
  for (const auto& [nom, espace] : racine.dictionnaire()) {
    if (espace.genre() != ValeurPlist::Genre::Dictionnaire) {
      return std::unexpected(std::string("espace qui n'est pas un dictionnaire"));
    }
    EspaceDeReglages reglages;
    for (const auto& [cle, valeur] : espace.dictionnaire()) reglages.insert_or_assign(cle, valeur);
    table.insert_or_assign(nom, std::move(reglages));
  }
  return table;
}

ValeurPlist valeur_des_reglages(const TableDesEspaces& table) {
  ValeurPlist::Dictionnaire espaces;
  espaces.reserve(table.size());
  for (const auto& [nom, reglages] : table) {
    ValeurPlist::Dictionnaire entrees(reglages.begin(), reglages.end());
    espaces.emplace_back(nom, ValeurPlist(std::move(entrees)));
  }
  return ValeurPlist(std::move(espaces));
}

void lire_plist_binaire(TableDeReglages& reglages, Magasin& magasin) {
  auto lu = magasin.lire_fichier(reglages.chemin);
  if (lu.est_absent()) {
    reglages.a_relire = false;
    return;
  }
  if (lu.est_echec()) {
    reglages.a_relire = true;
    return;
  }
  auto racine = decoder_plist(lu.contenu);
  auto table = racine ? table_des_reglages(*racine)
                      : std::expected<TableDesEspaces, std::string>(std::unexpect, racine.error());
  if (!table) {
    // The file holds settings that this program cannot read: keep it aside
    // before a save replaces it. While it cannot be moved, saves wait.
    std::string ligne = nom_de_fichier(reglages.chemin);
    ligne += " n'a pas pu être décodé : ";
    ligne += table.error();
    magasin.ajouter_au_journal(std::move(ligne));
    reglages.a_relire = !magasin.mettre_a_l_ecart(reglages.chemin);
    return;
  }
  for (const auto& [nom, espace] : *table) {
    auto& travail = reglages.travail[nom];
    for (const auto& [cle, valeur] : espace) travail.try_emplace(cle, valeur);
  }
  reglages.instantane = std::move(*table);
  reglages.a_relire = false;
}

}  // namespace orvath::donnees
