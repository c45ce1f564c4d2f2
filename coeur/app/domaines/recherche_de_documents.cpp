#include "coeur/app/domaines/recherche_de_documents.hpp"

#include <algorithm>
#include <array>

#include "coeur/app/commun/calendrier.hpp"
#include "coeur/app/commun/motifs.hpp"
#include "coeur/app/commun/sans_accents.hpp"
#include "coeur/app/commun/texte.hpp"

namespace orvath::coeur::domaines {

namespace {

void remplacer_tout(std::string& texte, std::string_view quoi, std::string_view par) {
  std::size_t i = 0;
  while ((i = texte.find(quoi, i)) != std::string::npos) {
    texte.replace(i, quoi.size(), par);
    i += par.size();
  }
}

constexpr std::array<std::string_view, 12> noms_des_mois = {
    "janvier", "février", "mars",      "avril",   "mai",      "juin",
    "juillet", "août",    "septembre", "octobre", "novembre", "décembre"};

}  // namespace

std::string normaliser_pour_recherche(std::string_view texte) {
  std::string t = commun::en_minuscules(texte);
  remplacer_tout(t, "œ", "oe");
  remplacer_tout(t, "’", "'");
  return commun::sans_accents(t);
}

std::vector<std::string> mots_de_la_recherche(std::string_view recherche) {
  std::vector<std::string> mots;
  std::size_t debut = 0;
  while (debut <= recherche.size()) {
    std::size_t fin = recherche.find(' ', debut);
    if (fin == std::string_view::npos) fin = recherche.size();
    if (fin > debut) mots.push_back(normaliser_pour_recherche(recherche.substr(debut, fin - debut)));
    debut = fin + 1;
  }
  return mots;
}

std::uint64_t pertinence_du_document(std::span<const std::string> mots, std::string_view titre,
                                     std::string_view texte, std::optional<double> date,
                                     std::int64_t decalage) {
  const std::string titre_normal = normaliser_pour_recherche(titre);
  const std::string texte_normal = normaliser_pour_recherche(texte);
  std::array<std::string, 12> mois;
  for (std::size_t i = 0; i < mois.size(); ++i) mois[i] = normaliser_pour_recherche(noms_des_mois[i]);
  std::optional<commun::DateCivile> locale;
  if (date) {
    locale = commun::date_civile(
        commun::jour_local(*date + donnees::secondes_de_1970_a_2001, decalage));
  }
  std::uint64_t score = 0;
  for (const std::string& mot : mots) {
    const auto m = std::ranges::find(mois, mot);
    if (m != mois.end()) {
      const auto numero = static_cast<unsigned>(m - mois.begin()) + 1;
      if (!locale || locale->mois != numero) return 0;
      score += 2;
      continue;
    }
    if (auto annee = commun::lire_nombre(mot); annee && *annee >= 1991) {
      if (!locale || locale->annee != *annee) return 0;
      score += 2;
      continue;
    }
    std::string_view radical = mot;
    if (!radical.empty() && radical.back() == 's') radical.remove_suffix(1);
    if (titre_normal.find(radical) != std::string::npos) {
      score += 2;
    } else if (texte_normal.find(radical) != std::string::npos) {
      score += 1;
    }
  }
  return score;
}

double date_de_tri(const Document& document) noexcept {
  return document.date ? *document.date : document.scanned;
}

void trier_documents_par_pertinence(std::vector<std::pair<Document, std::uint64_t>>& documents) {
  std::stable_sort(documents.begin(), documents.end(), [](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return date_de_tri(a.first) > date_de_tri(b.first);
  });
}

void trier_documents_par_date(std::vector<Document>& documents) {
  std::stable_sort(documents.begin(), documents.end(), [](const Document& a, const Document& b) {
    return date_de_tri(a) > date_de_tri(b);
  });
}

void ecrire_champ_textes_optionnels(donnees::ObjetEnConstruction& objet, std::string_view cle,
                                    std::span<const std::optional<std::string>> textes) {
  donnees::Valeur::Liste liste;
  liste.reserve(textes.size());
  for (const auto& t : textes) liste.push_back(t ? donnees::Valeur(*t) : donnees::Valeur());
  donnees::ecrire_champ_valeur(objet, cle, donnees::Valeur(std::move(liste)));
}

}  // namespace orvath::coeur::domaines
