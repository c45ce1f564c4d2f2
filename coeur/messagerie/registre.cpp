#include "coeur/messagerie/registre.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "coeur/messagerie/dictionnaire_a_plat.hpp"
#include "donnees/fichiers.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"
#include "donnees/foundation_json/uuid.hpp"
#include "protocole/horloge_murale.hpp"
#include "protocole/reception.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::messagerie {

using donnees::ErreurJson;
using donnees::StrategieDate;
using donnees::Valeur;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view nom_reception = "reception";
constexpr std::string_view nom_etat = "etat";
constexpr std::string_view nom_accuses = "accuses";
constexpr std::string_view nom_apercus = "apercus";
constexpr StrategieDate strategie = StrategieDate::SecondesDepuis2001;

ErreurDeRegistre echec(std::string texte) { return {ErreurDeRegistre::Genre::Echec, std::move(texte)}; }
ErreurDeRegistre illisible() { return {ErreurDeRegistre::Genre::FichierIllisible, {}}; }

using a_plat::liste_plate;
using a_plat::placer;

std::string_view texte_d_annonce(EtatDAnnonce a) {
  switch (a) {
    case EtatDAnnonce::Aucune: return "none";
    case EtatDAnnonce::EnAttente: return "pending";
    case EtatDAnnonce::Reservee: return "reserved";
    case EtatDAnnonce::Faite: return "done";
  }
  return "none";
}

// The writer's error in its debug form.
std::string forme_de_debogage(const ErreurJson& e) {
  switch (e.genre()) {
    case ErreurJson::Genre::NombreInvalide: return "NombreInvalide";
    case ErreurJson::Genre::Ecriture: return fmt::format("Ecriture(\"{}\")", e.message());
    case ErreurJson::Genre::Lecture: return fmt::format("Lecture(\"{}\")", e.message());
  }
  return "NombreInvalide";
}

// --- Writing -----------------------------------------------------------------

std::expected<Valeur, ErreurJson> une_date(double d) { return donnees::date_en_valeur(strategie, d); }

std::expected<Valeur, ErreurJson> ecrire_entree(const EntreeTraitee& e) {
  Valeur::Objet o;
  auto d = une_date(e.date);
  if (!d) return std::unexpected(d.error());
  o.push_back({"date", std::move(*d)});
  if (e.message) o.push_back({"message", Valeur(donnees::uuid_en_texte(*e.message))});
  o.push_back({"alerts", Valeur(e.alerte)});
  o.push_back({"announcement", Valeur(texte_d_annonce(e.annonce))});
  o.push_back({"journal", Valeur(e.journal)});
  o.push_back({"applied", Valeur(e.appliquee)});
  if (e.deposee) {
    auto dd = une_date(*e.deposee);
    if (!dd) return std::unexpected(dd.error());
    o.push_back({"deposited", std::move(*dd)});
  }
  if (e.lecture_propre) {
    Valeur::Objet l;
    l.push_back({"conversation", Valeur(donnees::encoder_base64(e.lecture_propre->conversation))});
    l.push_back({"date", Valeur::entier(e.lecture_propre->date)});
    o.push_back({"ownRead", Valeur(std::move(l))});
  }
  return Valeur(std::move(o));
}

std::expected<Valeur, ErreurJson> rangs_dates(const std::vector<std::pair<std::int64_t, double>>& carte) {
  Valeur::Liste l;
  for (const auto& [rang, d] : carte) {
    auto v = une_date(d);
    if (!v) return std::unexpected(v.error());
    l.push_back(Valeur::entier(rang));
    l.push_back(std::move(*v));
  }
  return Valeur(std::move(l));
}

std::expected<Valeur, ErreurJson> en_valeur(const EtatDeReception& etat) {
  auto moteur = ecrire_etat_du_moteur(etat.moteur, strategie);
  if (!moteur) return std::unexpected(moteur.error());
  Valeur::Liste accuses;
  for (std::int64_t r : etat.accuses) accuses.push_back(Valeur::entier(r));
  Valeur::Liste traitees;
  for (const auto& [rang, entree] : etat.traitees) {
    auto e = ecrire_entree(entree);
    if (!e) return std::unexpected(e.error());
    traitees.push_back(Valeur::entier(rang));
    traitees.push_back(std::move(*e));
  }
  auto reservees = rangs_dates(etat.reservees_par_extension);
  if (!reservees) return std::unexpected(reservees.error());
  auto montrees = rangs_dates(etat.montrees_par_extension);
  if (!montrees) return std::unexpected(montrees.error());
  Valeur::Liste annoncees;
  for (const auto& [id, d] : etat.annoncees_avant) {
    auto v = une_date(d);
    if (!v) return std::unexpected(v.error());
    annoncees.emplace_back(donnees::uuid_en_texte(id));
    annoncees.push_back(std::move(*v));
  }

  Valeur::Objet o;
  o.push_back({"mailbox", Valeur(donnees::encoder_base64(etat.boite))});
  o.push_back({"engine", std::move(*moteur)});
  o.push_back({"acks", Valeur(std::move(accuses))});
  o.push_back({"handled", Valeur(std::move(traitees))});
  if (etat.bail) {
    auto jusqu_a = une_date(etat.bail->jusqu_a);
    if (!jusqu_a) return std::unexpected(jusqu_a.error());
    Valeur::Objet b;
    b.push_back({"owner", Valeur(etat.bail->proprietaire)});
    b.push_back({"until", std::move(*jusqu_a)});
    b.push_back({"process", Valeur::entier(etat.bail->processus)});
    o.push_back({"lease", Valeur(std::move(b))});
  }
  o.push_back({"reservedByExtension", std::move(*reservees)});
  o.push_back({"shownByExtension", std::move(*montrees)});
  o.push_back({"announcedBefore", Valeur(std::move(annoncees))});
  return Valeur(std::move(o));
}

// --- Reading -----------------------------------------------------------------

std::expected<EtatDAnnonce, ErreurJson> lire_annonce(Valeur v) {
  auto variante = donnees::lire_variante(std::move(v));
  if (!variante) return std::unexpected(variante.error());
  static constexpr std::string_view noms[] = {"none", "pending", "reserved", "done"};
  for (std::size_t i = 0; i < 4; ++i) {
    if (variante->nom == noms[i]) return static_cast<EtatDAnnonce>(i);
  }
  return std::unexpected(donnees::erreur_variante_inconnue(variante->nom, noms));
}

std::expected<LecturePropre, ErreurJson> lire_lecture_propre(Valeur v) {
  auto acces = donnees::acces_objet(std::move(v), strategie);
  if (!acces) return std::unexpected(acces.error());
  std::optional<protocole::Octets> conversation;
  std::optional<std::int64_t> date;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "conversation") {
      auto o = donnees::champ_octets(*acces);
      if (!o) return std::unexpected(o.error());
      conversation = std::move(*o);
    } else if (*cle == "date") {
      auto n = donnees::champ_entier(*acces);
      if (!n) return std::unexpected(n.error());
      date = *n;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!conversation) return std::unexpected(donnees::erreur_champ_manquant("conversation"));
  if (!date) return std::unexpected(donnees::erreur_champ_manquant("date"));
  return LecturePropre{std::move(*conversation), *date};
}

std::expected<EntreeTraitee, ErreurJson> lire_entree(Valeur v) {
  auto acces = donnees::acces_objet(std::move(v), strategie);
  if (!acces) return std::unexpected(acces.error());
  EntreeTraitee e;
  bool date = false, alertes = false, annonce = false, journal = false, appliquee = false;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "date") {
      auto d = donnees::champ_date(*acces);
      if (!d) return std::unexpected(d.error());
      e.date = *d;
      date = true;
    } else if (*cle == "message") {
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      if (val->est_nul()) continue;
      auto id = donnees::uuid_de_valeur(std::move(*val));
      if (!id) return std::unexpected(id.error());
      e.message = *id;
    } else if (*cle == "alerts") {
      auto b = donnees::champ_booleen(*acces);
      if (!b) return std::unexpected(b.error());
      e.alerte = *b;
      alertes = true;
    } else if (*cle == "announcement") {
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      auto a = lire_annonce(std::move(*val));
      if (!a) return std::unexpected(a.error());
      e.annonce = *a;
      annonce = true;
    } else if (*cle == "journal") {
      auto b = donnees::champ_booleen(*acces);
      if (!b) return std::unexpected(b.error());
      e.journal = *b;
      journal = true;
    } else if (*cle == "applied") {
      auto b = donnees::champ_booleen(*acces);
      if (!b) return std::unexpected(b.error());
      e.appliquee = *b;
      appliquee = true;
    } else if (*cle == "deposited") {
      auto d = donnees::champ_date_optionnelle(*acces);
      if (!d) return std::unexpected(d.error());
      e.deposee = *d;
    } else if (*cle == "ownRead") {
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      if (val->est_nul()) continue;
      auto l = lire_lecture_propre(std::move(*val));
      if (!l) return std::unexpected(l.error());
      e.lecture_propre = std::move(*l);
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!date) return std::unexpected(donnees::erreur_champ_manquant("date"));
  if (!alertes) return std::unexpected(donnees::erreur_champ_manquant("alerts"));
  if (!annonce) return std::unexpected(donnees::erreur_champ_manquant("announcement"));
  if (!journal) return std::unexpected(donnees::erreur_champ_manquant("journal"));
  if (!appliquee) return std::unexpected(donnees::erreur_champ_manquant("applied"));
  return e;
}

std::expected<std::vector<std::pair<std::int64_t, double>>, ErreurJson> lire_rangs_dates(Valeur v) {
  auto plat = liste_plate(v);
  if (!plat) return std::unexpected(plat.error());
  std::vector<std::pair<std::int64_t, double>> carte;
  for (std::size_t i = 0; i < plat->size(); i += 2) {
    auto r = donnees::lire_entier(std::move((*plat)[i]));
    if (!r) return std::unexpected(r.error());
    auto d = donnees::lire_date((*plat)[i + 1], strategie);
    if (!d) return std::unexpected(d.error());
    placer(carte, *r, *d);
  }
  return carte;
}

std::expected<Bail, ErreurJson> lire_bail(Valeur v) {
  auto acces = donnees::acces_objet(std::move(v), strategie);
  if (!acces) return std::unexpected(acces.error());
  std::optional<std::string> proprietaire;
  std::optional<double> jusqu_a;
  std::optional<std::int64_t> processus;
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "owner") {
      auto t = donnees::champ_texte(*acces);
      if (!t) return std::unexpected(t.error());
      proprietaire = std::move(*t);
    } else if (*cle == "until") {
      auto d = donnees::champ_date(*acces);
      if (!d) return std::unexpected(d.error());
      jusqu_a = *d;
    } else if (*cle == "process") {
      auto n = donnees::champ_entier(*acces);
      if (!n) return std::unexpected(n.error());
      if (*n < INT32_MIN || *n > INT32_MAX) {
        return std::unexpected(ErreurJson::lecture(fmt::format("{} n'est pas un entier sur 32 bits", *n)));
      }
      processus = *n;
    } else {
      acces->ignorer_en_attente();
    }
  }
  if (!proprietaire) return std::unexpected(donnees::erreur_champ_manquant("owner"));
  if (!jusqu_a) return std::unexpected(donnees::erreur_champ_manquant("until"));
  if (!processus) return std::unexpected(donnees::erreur_champ_manquant("process"));
  return Bail{std::move(*proprietaire), *jusqu_a, static_cast<std::int32_t>(*processus)};
}

std::expected<EtatDeReception, ErreurJson> depuis_valeur(Valeur v) {
  auto acces = donnees::acces_objet(std::move(v), strategie);
  if (!acces) return std::unexpected(acces.error());
  EtatDeReception etat;
  bool vus[7] = {};
  while (auto cle = acces->membre_suivant()) {
    if (*cle == "mailbox") {
      auto o = donnees::champ_octets(*acces);
      if (!o) return std::unexpected(o.error());
      etat.boite = std::move(*o);
      vus[0] = true;
    } else if (*cle == "engine") {
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      auto m = lire_etat_du_moteur(std::move(*val), strategie);
      if (!m) return std::unexpected(m.error());
      etat.moteur = std::move(*m);
      vus[1] = true;
    } else if (*cle == "acks") {
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      if (!val->est_liste()) return std::unexpected(donnees::erreur_de_type(*val, "une liste"));
      for (Valeur& element : val->liste()) {
        auto r = donnees::lire_entier(std::move(element));
        if (!r) return std::unexpected(r.error());
        if (std::find(etat.accuses.begin(), etat.accuses.end(), *r) == etat.accuses.end()) {
          etat.accuses.push_back(*r);
        }
      }
      vus[2] = true;
    } else if (*cle == "handled") {
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      auto plat = liste_plate(*val);
      if (!plat) return std::unexpected(plat.error());
      for (std::size_t i = 0; i < plat->size(); i += 2) {
        auto r = donnees::lire_entier(std::move((*plat)[i]));
        if (!r) return std::unexpected(r.error());
        auto e = lire_entree(std::move((*plat)[i + 1]));
        if (!e) return std::unexpected(e.error());
        placer(etat.traitees, *r, std::move(*e));
      }
      vus[3] = true;
    } else if (*cle == "lease") {
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      if (val->est_nul()) continue;
      auto b = lire_bail(std::move(*val));
      if (!b) return std::unexpected(b.error());
      etat.bail = std::move(*b);
    } else if (*cle == "reservedByExtension" || *cle == "shownByExtension") {
      const bool reservees = *cle == "reservedByExtension";
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      auto carte = lire_rangs_dates(std::move(*val));
      if (!carte) return std::unexpected(carte.error());
      (reservees ? etat.reservees_par_extension : etat.montrees_par_extension) = std::move(*carte);
      vus[reservees ? 4 : 5] = true;
    } else if (*cle == "announcedBefore") {
      auto val = acces->prendre_en_attente();
      if (!val) return std::unexpected(val.error());
      auto plat = liste_plate(*val);
      if (!plat) return std::unexpected(plat.error());
      for (std::size_t i = 0; i < plat->size(); i += 2) {
        auto id = donnees::uuid_de_valeur(std::move((*plat)[i]));
        if (!id) return std::unexpected(id.error());
        auto d = donnees::lire_date((*plat)[i + 1], strategie);
        if (!d) return std::unexpected(d.error());
        placer(etat.annoncees_avant, *id, *d);
      }
      vus[6] = true;
    } else {
      acces->ignorer_en_attente();
    }
  }
  static constexpr std::string_view requis[] = {"mailbox",  "engine", "acks", "handled", "reservedByExtension",
                                                "shownByExtension", "announcedBefore"};
  for (std::size_t i = 0; i < 7; ++i) {
    if (!vus[i]) return std::unexpected(donnees::erreur_champ_manquant(requis[i]));
  }
  return etat;
}

EtatDeReception nouvel_etat(const RegistreDeReception& registre) {
  EtatDeReception etat;
  etat.boite = registre.boite();
  return etat;
}

double date_de(std::int64_t ms) { return static_cast<double>(ms) / 1000.0 - protocole::ecart_2001; }

// Sets "reception" aside under "reception.illisible-{secs}", or
// "reception.illisible-{secs}-{n}" from n = 2 when that name is taken: a
// second record set aside in the same second never replaces the first.
std::expected<ChargementDuRegistre, ErreurDeRegistre> mettre_de_cote_reception(RegistreDeReception& registre,
                                                                             const fs::path& chemin) {
  const std::int64_t secondes = std::max<std::int64_t>(0, registre.maintenant_ms() / 1000);
  for (int n = 1;; ++n) {
    const std::string nom = n == 1 ? fmt::format("{}.illisible-{}", nom_reception, secondes)
                                   : fmt::format("{}.illisible-{}-{}", nom_reception, secondes, n);
    const fs::path cible = registre.dossier() / nom;
    if (::renameat2(AT_FDCWD, chemin.c_str(), AT_FDCWD, cible.c_str(), RENAME_NOREPLACE) == 0) break;
    if (errno == EEXIST) continue;
    // A file system without the no-replace rename: test first, then rename.
    if (errno == EINVAL || errno == ENOSYS) {
      std::error_code erreur;
      if (fs::exists(cible, erreur)) continue;
      fs::rename(chemin, cible, erreur);
      if (erreur) return std::unexpected(echec(erreur.message()));
      break;
    }
    return std::unexpected(echec(std::error_code(errno, std::generic_category()).message()));
  }
  return ChargementDuRegistre{nouvel_etat(registre), true, false};
}

std::expected<ChargementDuRegistre, ErreurDeRegistre> migrer(RegistreDeReception& registre,
                                                            std::vector<protocole::Identifiant16> anterieures) {
  EtatDeReception etat = nouvel_etat(registre);
  const double maintenant = date_de(registre.maintenant_ms());
  const fs::path& dossier = registre.dossier();

  std::error_code erreur;
  if (fs::exists(dossier / nom_etat, erreur)) {
    auto clair = protocole::lire_enregistrement_scelle(dossier, nom_etat, registre.cle(), registre.magasin());
    if (!clair && clair.error() == protocole::ErreurReception::Illisible) return std::unexpected(illisible());
    if (clair) {
      auto valeur = donnees::lire_valeur_octets(*clair);
      if (valeur && valeur->est_objet()) {
        auto moteur = lire_etat_du_moteur(std::move(*valeur), strategie);
        if (moteur) etat.moteur = std::move(*moteur);
      }
    }
  }

  if (auto clair = protocole::lire_enregistrement_scelle(dossier, nom_accuses, registre.cle(), registre.magasin())) {
    auto valeur = donnees::lire_valeur_octets(*clair);
    if (valeur && valeur->est_objet()) {
      donnees::AccesObjet acces(std::move(*valeur), strategie);
      std::optional<protocole::Octets> boite;
      std::optional<std::vector<std::int64_t>> rangs;
      bool valide = true;
      while (auto cle = acces.membre_suivant()) {
        if (*cle == "mailbox") {
          auto o = donnees::champ_octets(acces);
          if (o) boite = std::move(*o); else valide = false;
        } else if (*cle == "ranks") {
          auto l = donnees::champ_liste_d_entiers(acces);
          if (l) rangs = std::move(*l); else valide = false;
        } else {
          acces.ignorer_en_attente();
        }
      }
      if (valide && boite && rangs && *boite == registre.boite()) {
        for (std::int64_t r : *rangs) noter_rang_traite(etat, r, maintenant);
      }
    }
  }

  for (fs::directory_iterator it(dossier / nom_apercus, erreur), fin; !erreur && it != fin; it.increment(erreur)) {
    const std::string nom = it->path().filename().string();
    if (nom.size() != 36) continue;
    if (auto id = donnees::lire_uuid(nom)) placer(etat.annoncees_avant, *id, maintenant);
  }
  for (const auto& id : anterieures) placer(etat.annoncees_avant, id, maintenant);
  return ChargementDuRegistre{std::move(etat), true, true};
}

}  // namespace

std::string ErreurDeRegistre::affichage() const {
  switch (genre) {
    case Genre::FichierIllisible: return "registre de réception illisible";
    case Genre::VerrouIndisponible:
      return texte.empty() ? "registre de réception verrouillé" : "registre de réception verrouillé : " + texte;
    case Genre::Echec: return "registre de réception : " + texte;
  }
  return texte;
}

void RegistreDeReception::fixer_annonces_anterieures(std::vector<protocole::Identifiant16> ids) {
  std::lock_guard garde(annonces_mutex_);
  annonces_anterieures_ = std::move(ids);
}

std::uint64_t RegistreDeReception::lectures_depuis_le_cache() const {
  std::lock_guard garde(cache_mutex_);
  return lectures_du_cache_;
}

std::optional<RegistreDeReception::Empreinte> RegistreDeReception::empreinte_de(const fs::path& chemin) {
  struct stat s {};
  if (::stat(chemin.c_str(), &s) != 0) return std::nullopt;
  if (s.st_mtim.tv_nsec < 0 || s.st_mtim.tv_nsec >= 1000000000) return std::nullopt;
  return Empreinte{static_cast<std::uint64_t>(s.st_size), s.st_ino, s.st_mtim.tv_sec, s.st_mtim.tv_nsec};
}

std::expected<std::shared_ptr<RegistreDeReception>, ErreurDeRegistre> nouveau_registre_de_reception(
    fs::path dossier, protocole::VueOctets boite, const protocole::Cle32& cle,
    std::shared_ptr<donnees::Magasin> magasin, HorlogeMs horloge) {
  std::error_code erreur;
  fs::create_directories(dossier / "recus", erreur);
  if (erreur) return std::unexpected(echec(erreur.message()));
  std::shared_ptr<RegistreDeReception> registre(new RegistreDeReception(cle));
  registre->dossier_ = dossier;
  registre->boite_.assign(boite.begin(), boite.end());
  registre->verrou_ = pont::verrou_de_reception(dossier);
  registre->magasin_ = magasin ? std::move(magasin) : std::make_shared<donnees::Magasin>();
  registre->horloge_ = horloge ? std::move(horloge) : HorlogeMs([] { return protocole::millisecondes_unix(); });
  return registre;
}

std::expected<std::string, ErreurJson> encoder_etat_de_reception(const EtatDeReception& etat) {
  auto valeur = en_valeur(etat);
  if (!valeur) return std::unexpected(valeur.error());
  return donnees::ecrire_valeur_texte(*valeur);
}

std::expected<EtatDeReception, ErreurJson> decoder_etat_de_reception(std::span<const std::uint8_t> texte) {
  auto valeur = donnees::lire_valeur_octets(texte);
  if (!valeur) return std::unexpected(valeur.error());
  if (!valeur->est_objet()) return std::unexpected(donnees::erreur_de_type(*valeur, "un objet"));
  return depuis_valeur(std::move(*valeur));
}

std::expected<ChargementDuRegistre, ErreurDeRegistre> charger_registre_de_reception(RegistreDeReception& registre) {
  const fs::path chemin = registre.dossier_ / nom_reception;
  std::error_code erreur;
  if (!fs::exists(chemin, erreur) || erreur) {
    std::vector<protocole::Identifiant16> anterieures;
    {
      std::lock_guard garde(registre.annonces_mutex_);
      anterieures = registre.annonces_anterieures_;
    }
    return migrer(registre, std::move(anterieures));
  }

  const auto empreinte = RegistreDeReception::empreinte_de(chemin);
  {
    std::lock_guard garde(registre.cache_mutex_);
    if (registre.cache_ && empreinte && registre.cache_->first == *empreinte) {
      ++registre.lectures_du_cache_;
      return ChargementDuRegistre{registre.cache_->second, false, false};
    }
  }

  auto clair = protocole::lire_enregistrement_scelle(registre.dossier_, nom_reception, registre.cle_,
                                                     *registre.magasin_);
  if (!clair) {
    if (clair.error() == protocole::ErreurReception::Illisible) return std::unexpected(illisible());
    return mettre_de_cote_reception(registre, chemin);
  }
  auto etat = decoder_etat_de_reception(*clair);
  protocole::effacer(*clair);
  if (!etat) return mettre_de_cote_reception(registre, chemin);

  if (etat->boite != registre.boite_) {
    EtatDeReception remis = nouvel_etat(registre);
    remis.moteur = std::move(etat->moteur);
    for (auto& [rang, entree] : etat->traitees) {
      if (!entree.appliquee) remis.traitees.emplace_back(rang, std::move(entree));
    }
    remis.annoncees_avant = std::move(etat->annoncees_avant);
    return ChargementDuRegistre{std::move(remis), true, false};
  }
  if (empreinte) {
    std::lock_guard garde(registre.cache_mutex_);
    registre.cache_.emplace(*empreinte, *etat);
  }
  return ChargementDuRegistre{std::move(*etat), false, false};
}

std::expected<void, ErreurDeRegistre> ecrire_registre_de_reception(RegistreDeReception& registre,
                                                                  const EtatDeReception& etat) {
  auto texte = encoder_etat_de_reception(etat);
  if (!texte) return std::unexpected(echec(forme_de_debogage(texte.error())));
  auto ecrit = protocole::ecrire_enregistrement_scelle(registre.dossier_, nom_reception, registre.cle_,
                                                       protocole::octets_du_texte(*texte));
  protocole::effacer({reinterpret_cast<std::uint8_t*>(texte->data()), texte->size()});
  if (!ecrit) return std::unexpected(echec(ecrit.error()));
  if (auto empreinte = RegistreDeReception::empreinte_de(registre.dossier_ / nom_reception)) {
    std::lock_guard garde(registre.cache_mutex_);
    registre.cache_.emplace(*empreinte, etat);
  }
  return {};
}

void effacer_registre_de_reception(RegistreDeReception& registre) {
  std::error_code erreur;
  fs::remove(registre.dossier_ / nom_etat, erreur);
  fs::remove(registre.dossier_ / nom_accuses, erreur);
  fs::remove_all(registre.dossier_ / nom_apercus, erreur);
  std::lock_guard garde(registre.annonces_mutex_);
  registre.annonces_anterieures_.clear();
}

void noter_rang_traite(EtatDeReception& etat, std::int64_t rang, double date) {
  const bool present = std::any_of(etat.traitees.begin(), etat.traitees.end(),
                                   [rang](const auto& p) { return p.first == rang; });
  if (!present) {
    EntreeTraitee e;
    e.date = date;
    e.appliquee = true;
    etat.traitees.emplace_back(rang, std::move(e));
  }
  auto& reservees = etat.reservees_par_extension;
  auto it = std::find_if(reservees.begin(), reservees.end(), [rang](const auto& p) { return p.first == rang; });
  if (it != reservees.end()) reservees.erase(it);
  if (std::find(etat.accuses.begin(), etat.accuses.end(), rang) == etat.accuses.end()) etat.accuses.push_back(rang);
}

boost::asio::awaitable<std::expected<EtatDeReception, ErreurDeRegistre>> copie_du_registre_de_reception(
    std::shared_ptr<RegistreDeReception> registre) {
  co_return co_await avec_registre_de_reception<EtatDeReception>(
      std::move(registre), [](EtatDeReception& etat) { return etat; });
}

boost::asio::awaitable<void> mettre_a_jour_registre(std::shared_ptr<RegistreDeReception> registre,
                                                    const std::set<std::int64_t>& rangs_appliques,
                                                    std::set<protocole::Identifiant16>& messages_en_suspens,
                                                    PuitsDAnnonces puits,
                                                    std::optional<std::set<std::int64_t>> rangs_d_interet) {
  auto lu = co_await copie_du_registre_de_reception(registre);
  if (!lu) co_return;
  std::vector<std::int64_t> candidats;
  for (const auto& [rang, entree] : lu->traitees) {
    if (entree.annonce != EtatDAnnonce::EnAttente) continue;
    if (rangs_d_interet && !rangs_d_interet->contains(rang)) continue;
    if (entree.appliquee || rangs_appliques.contains(rang)) candidats.push_back(rang);
  }
  if (candidats.empty()) co_return;
  std::sort(candidats.begin(), candidats.end());

  auto notes = co_await avec_registre_de_reception<std::vector<std::int64_t>>(
      registre, [&candidats](EtatDeReception& etat) {
        std::vector<std::int64_t> notes;
        for (std::int64_t rang : candidats) {
          auto it = std::find_if(etat.traitees.begin(), etat.traitees.end(),
                                 [rang](const auto& p) { return p.first == rang; });
          if (it != etat.traitees.end() && it->second.annonce == EtatDAnnonce::EnAttente) {
            it->second.annonce = EtatDAnnonce::Faite;
            notes.push_back(rang);
          }
        }
        return notes;
      });
  if (!notes) co_return;

  std::vector<protocole::Identifiant16> choisis;
  for (std::int64_t rang : *notes) {
    auto it = std::find_if(lu->traitees.begin(), lu->traitees.end(), [rang](const auto& p) { return p.first == rang; });
    if (it == lu->traitees.end() || !it->second.message) continue;
    const auto& id = *it->second.message;
    if (messages_en_suspens.contains(id) || !rangs_appliques.contains(rang)) choisis.push_back(id);
  }
  for (const auto& id : choisis) messages_en_suspens.erase(id);
  if (!choisis.empty() && puits) puits(std::move(choisis));
}

}  // namespace orvath::coeur::messagerie
