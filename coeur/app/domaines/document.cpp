#include "coeur/app/domaines/document.hpp"

#include <cmath>

#include "donnees/foundation_json/ecriture_de_champs.hpp"
#include "donnees/foundation_json/lecture_de_champs.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/objet_en_construction.hpp"

namespace orvath::coeur::domaines {

using donnees::AccesObjet;
using donnees::ErreurJson;
using donnees::Valeur;

namespace {

std::expected<std::uint64_t, ErreurJson> compte(AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  return donnees::entier_de_valeur(std::move(*v), acces.strategie());
}

std::expected<std::optional<std::vector<std::uint8_t>>, ErreurJson> octets_optionnels(
    AccesObjet& acces) {
  auto v = acces.prendre_en_attente();
  if (!v) return std::unexpected(std::move(v.error()));
  if (v->est_nul()) return std::optional<std::vector<std::uint8_t>>();
  auto o = donnees::champ_octets(std::move(*v), acces.strategie());
  if (!o) return std::unexpected(std::move(o.error()));
  return std::optional<std::vector<std::uint8_t>>(std::move(*o));
}

}  // namespace

std::expected<Valeur, ErreurJson> ecrire_reference_de_piece(const ReferenceDePiece& r) {
  donnees::ObjetEnConstruction o(donnees::StrategieDate{}, std::nullopt, 8);
  donnees::ecrire_champ_texte(o, "id", r.id);
  donnees::ecrire_champ_entier(o, "parts", static_cast<std::int64_t>(r.parts));
  donnees::ecrire_champ_entier(o, "size", static_cast<std::int64_t>(r.size));
  donnees::ecrire_champ_entier(o, "width", static_cast<std::int64_t>(r.width));
  donnees::ecrire_champ_entier(o, "height", static_cast<std::int64_t>(r.height));
  donnees::ecrire_champ_octets_optionnel(o, "key", r.key);
  donnees::ecrire_champ_octets_optionnel(o, "token", r.token);
  donnees::ecrire_champ_octets_optionnel(o, "digest", r.digest);
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<Valeur, ErreurJson> ecrire_document(const Document& d,
                                                  donnees::StrategieDate strategie) {
  donnees::ObjetEnConstruction o(strategie, std::nullopt, 11);
  donnees::ecrire_champ_uuid(o, "id", d.id);
  donnees::ecrire_champ_uuid(o, "space", d.space);
  donnees::ecrire_champ_texte(o, "title", d.title);
  donnees::ecrire_champ_texte(o, "kind", d.kind);
  donnees::ecrire_champ_texte_optionnel(o, "issuer", d.issuer);
  ORVATH_ESSAYER(donnees::ecrire_champ_date_optionnelle(o, "date", d.date));
  if (d.amount) {
    if (!std::isfinite(*d.amount)) return std::unexpected(ErreurJson::nombre_invalide());
    donnees::ecrire_champ_valeur(o, "amount", Valeur::reel(*d.amount));
  }
  donnees::ecrire_champ_texte(o, "text", d.text);
  Valeur::Liste pages;
  pages.reserve(d.pages.size());
  for (const auto& p : d.pages) {
    auto v = ecrire_reference_de_piece(p);
    if (!v) return std::unexpected(std::move(v.error()));
    pages.push_back(std::move(*v));
  }
  donnees::ecrire_champ_valeur(o, "pages", Valeur(std::move(pages)));
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "scanned", d.scanned));
  ORVATH_ESSAYER(donnees::ecrire_champ_date(o, "updated", d.updated));
  return donnees::terminer_variante_structure(std::move(o));
}

std::expected<ReferenceDePiece, ErreurJson> lire_reference_de_piece(Valeur valeur) {
  auto acces = donnees::acces_objet(std::move(valeur), donnees::StrategieDate{});
  if (!acces) return std::unexpected(std::move(acces.error()));
  ReferenceDePiece r;
  bool id = false, parts = false, size = false, width = false, height = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "id") {
      ORVATH_LIRE_CHAMP(r.id, donnees::champ_texte(*acces));
      id = true;
    } else if (*cle == "parts") {
      ORVATH_LIRE_CHAMP(r.parts, compte(*acces));
      parts = true;
    } else if (*cle == "size") {
      ORVATH_LIRE_CHAMP(r.size, compte(*acces));
      size = true;
    } else if (*cle == "width") {
      ORVATH_LIRE_CHAMP(r.width, compte(*acces));
      width = true;
    } else if (*cle == "height") {
      ORVATH_LIRE_CHAMP(r.height, compte(*acces));
      height = true;
    } else if (*cle == "key") {
      ORVATH_LIRE_CHAMP(r.key, octets_optionnels(*acces));
    } else if (*cle == "token") {
      ORVATH_LIRE_CHAMP(r.token, octets_optionnels(*acces));
    } else if (*cle == "digest") {
      ORVATH_LIRE_CHAMP(r.digest, octets_optionnels(*acces));
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant(
          {{"id", id}, {"parts", parts}, {"size", size}, {"width", width}, {"height", height}})) {
    return std::unexpected(std::move(*manquant));
  }
  return r;
}

std::expected<Document, ErreurJson> lire_document(Valeur valeur, donnees::StrategieDate strategie) {
  auto acces = donnees::acces_objet(std::move(valeur), strategie);
  if (!acces) return std::unexpected(std::move(acces.error()));
  Document d;
  bool id = false, space = false, title = false, kind = false, text = false, pages = false,
       scanned = false, updated = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "id") {
      ORVATH_LIRE_CHAMP(d.id, donnees::champ_uuid(*acces));
      id = true;
    } else if (*cle == "space") {
      ORVATH_LIRE_CHAMP(d.space, donnees::champ_uuid(*acces));
      space = true;
    } else if (*cle == "title") {
      ORVATH_LIRE_CHAMP(d.title, donnees::champ_texte(*acces));
      title = true;
    } else if (*cle == "kind") {
      ORVATH_LIRE_CHAMP(d.kind, donnees::champ_texte(*acces));
      kind = true;
    } else if (*cle == "issuer") {
      ORVATH_LIRE_CHAMP(d.issuer, donnees::champ_texte_optionnel(*acces));
    } else if (*cle == "date") {
      ORVATH_LIRE_CHAMP(d.date, donnees::champ_date_optionnelle(*acces));
    } else if (*cle == "amount") {
      ORVATH_LIRE_CHAMP(d.amount, donnees::champ_reel_optionnel(*acces));
    } else if (*cle == "text") {
      ORVATH_LIRE_CHAMP(d.text, donnees::champ_texte(*acces));
      text = true;
    } else if (*cle == "pages") {
      auto v = acces->prendre_en_attente();
      if (!v) return std::unexpected(std::move(v.error()));
      if (!v->est_liste()) return std::unexpected(donnees::erreur_de_type(*v, "une liste"));
      d.pages.clear();
      d.pages.reserve(v->liste().size());
      for (Valeur& element : v->liste()) {
        auto p = lire_reference_de_piece(std::move(element));
        if (!p) return std::unexpected(std::move(p.error()));
        d.pages.push_back(std::move(*p));
      }
      pages = true;
    } else if (*cle == "scanned") {
      ORVATH_LIRE_CHAMP(d.scanned, donnees::champ_date(*acces));
      scanned = true;
    } else if (*cle == "updated") {
      ORVATH_LIRE_CHAMP(d.updated, donnees::champ_date(*acces));
      updated = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (auto manquant = donnees::premier_champ_manquant({{"id", id},
                                                      {"space", space},
                                                      {"title", title},
                                                      {"kind", kind},
                                                      {"text", text},
                                                      {"pages", pages},
                                                      {"scanned", scanned},
                                                      {"updated", updated}})) {
    return std::unexpected(std::move(*manquant));
  }
  return d;
}

std::expected<std::string, ErreurJson> texte_du_fichier_documents(const Documents& documents) {
  Valeur::Liste liste;
  liste.reserve(documents.size() * 2);
  for (const auto& [cle, d] : documents) {
    donnees::ecrire_cle_uuid(cle, liste);
    auto v = ecrire_document(d, donnees::StrategieDate::MillisecondesDepuis1970);
    if (!v) return std::unexpected(std::move(v.error()));
    liste.push_back(std::move(*v));
  }
  donnees::OptionsEcriture options;
  options.cles_triees = true;
  return donnees::ecrire_valeur_texte(Valeur(std::move(liste)), options);
}

void ecrire_fichier_documents(donnees::Magasin& magasin, const Documents& documents,
                              const std::filesystem::path& chemin) {
  std::expected<std::string, std::string> texte;
  if (auto t = texte_du_fichier_documents(documents)) {
    texte = std::move(*t);
  } else {
    texte = std::unexpected(t.error().affichage());
  }
  (void)donnees::ecrire_document(magasin, chemin, texte, false);
}

}  // namespace orvath::coeur::domaines
