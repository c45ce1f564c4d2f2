// libFuzzer target of the dialect's text reader and of typed record reading:
// any input is read or refused without stepping outside its bytes; every
// document read is written, read again and written again to the same bytes;
// and every value read is walked with the object reader and the field
// readers that the record codecs are built on, which refuse a wrong kind
// with an error and never stop the program.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "donnees/foundation_json/dates.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"

namespace {

using namespace orvath::donnees;

// Every converter and field reader on one value: each answers a value or an
// error; none may fail otherwise.
void convertir(const Valeur& v, StrategieDate s) {
  (void)lire_entier(v, s);
  (void)entier_de_valeur(v, s);
  (void)textes_de_valeur(v, s);
  (void)uuid_de_valeur(v, s);
  (void)champ_octets(v, s);
  (void)champ_liste_d_octets(v, s);
  (void)champ_liste_d_entiers(v, s);
  (void)champ_dictionnaire_entiers(v, s);
  (void)champ_liste_textes_optionnelle(v, s);
  (void)lire_date(v, s);
  if (auto variante = lire_variante(v); variante && variante->contenu) (void)lire_entier(*variante->contenu, s);
  if (v.est_texte()) {
    (void)lire_uuid(v.texte());
    (void)lire_date_iso(v.texte());
  }
}

// Walks an object with the object reader, reading members in turn with the
// field reader chosen by the key's length, and every nested value, to a
// bounded depth (the reader already bounds the document's).
void parcourir(const Valeur& v, StrategieDate s, int profondeur) {
  if (profondeur > 600) std::abort();
  convertir(v, s);
  if (v.est_liste()) {
    for (const auto& e : v.liste()) parcourir(e, s, profondeur + 1);
    return;
  }
  if (!v.est_objet()) return;
  auto acces = acces_objet(v, s);
  if (!acces) std::abort();
  while (auto cle = acces->membre_suivant()) {
    switch (cle->size() % 8) {
      case 0: (void)champ_texte(*acces); break;
      case 1: (void)champ_entier_optionnel(*acces); break;
      case 2: (void)champ_date_optionnelle(*acces); break;
      case 3: (void)champ_octets(*acces); break;
      case 4: (void)champ_booleen_optionnel(*acces); break;
      case 5: (void)champ_nombre(*acces); break;
      case 6: (void)champ_uuid(*acces); break;
      default: acces->ignorer_en_attente(); break;
    }
  }
  (void)acces->prendre_en_attente();
  for (const auto& e : v.entrees()) parcourir(e.valeur, s, profondeur + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* octets, std::size_t taille) {
  const std::span<const std::uint8_t> entree(octets, taille);
  auto v = lire_valeur_octets(entree);
  if (!v) return 0;

  OptionsEcriture options;
  options.indente = taille % 2 == 1;
  options.cles_triees = taille % 3 == 1;
  auto texte = ecrire_valeur_octets(*v, options);
  if (!texte) std::abort();  // a document read holds no NaN or infinity
  auto relu = lire_valeur_octets(*texte);
  if (!relu) std::abort();
  auto encore = ecrire_valeur_octets(*relu, options);
  if (!encore || *encore != *texte) std::abort();

  parcourir(*v, static_cast<StrategieDate>(taille % 4), 0);
  return 0;
}
