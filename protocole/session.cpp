#include "protocole/session.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "donnees/foundation_json/base64.hpp"
#include "donnees/foundation_json/de.hpp"
#include "protocole/cle.hpp"

namespace orvath::protocole {

namespace {

using donnees::ErreurJson;
using donnees::Valeur;

bool memes_octets(VueOctets a, VueOctets b) noexcept {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

template <typename A, typename B>
bool memes_optionnels(const std::optional<A>& a, const std::optional<B>& b) noexcept {
  if (a.has_value() != b.has_value()) return false;
  return !a || memes_octets(*a, *b);
}

// --- writing ---------------------------------------------------------------

void ajouter_octets(Valeur::Objet& objet, std::string_view cle, VueOctets octets) {
  objet.push_back({donnees::Chaine(cle), Valeur(donnees::encoder_base64(octets))});
}

template <typename T>
void ajouter_optionnel(Valeur::Objet& objet, std::string_view cle, const std::optional<T>& o) {
  if (o) ajouter_octets(objet, cle, *o);
}

std::expected<Valeur, ErreurJson> reel_fini(double r) {
  if (!std::isfinite(r)) return std::unexpected(ErreurJson::nombre_invalide());
  return Valeur::reel(r);
}

// --- reading ---------------------------------------------------------------

ErreurJson erreur_base64() { return ErreurJson::lecture("base64"); }

std::expected<Octets, ErreurJson> octets_stricts(const Valeur& valeur) {
  if (!valeur.est_texte()) return std::unexpected(donnees::erreur_de_type(valeur, "un texte"));
  auto octets = donnees::decoder_base64(valeur.texte(), donnees::BitsRestants::DoiventEtreNuls);
  if (!octets) return std::unexpected(erreur_base64());
  return Octets(std::move(*octets));
}

std::expected<OctetsSecrets, ErreurJson> secret_strict(const Valeur& valeur) {
  auto octets = octets_stricts(valeur);
  if (!octets) return std::unexpected(octets.error());
  OctetsSecrets secret = secret_depuis(*octets);
  effacer(*octets);
  return secret;
}

template <typename T, typename Lire>
std::expected<std::optional<T>, ErreurJson> optionnel(const Valeur& valeur, Lire lire) {
  if (valeur.est_nul()) return std::optional<T>{};
  auto lu = lire(valeur);
  if (!lu) return std::unexpected(lu.error());
  return std::optional<T>(std::move(*lu));
}

std::expected<double, ErreurJson> nombre(const Valeur& valeur) {
  if (!valeur.est_nombre()) return std::unexpected(donnees::erreur_de_type(valeur, "un nombre"));
  return donnees::reel_de_nombre(valeur.nombre());
}

std::expected<CleSautee, ErreurJson> lire_cle_sautee(Valeur valeur) {
  if (!valeur.est_objet()) return std::unexpected(donnees::erreur_de_type(valeur, "un objet"));
  donnees::AccesObjet acces(std::move(valeur), donnees::StrategieDate{});
  CleSautee cle;
  bool vus[4] = {false, false, false, false};
  static constexpr std::array<std::string_view, 4> noms = {"ratchet", "number", "key", "date"};
  while (auto nom = acces.membre_suivant()) {
    const auto trouve = std::find(noms.begin(), noms.end(), *nom);
    if (trouve == noms.end()) {
      acces.ignorer_en_attente();
      continue;
    }
    auto v = acces.prendre_en_attente();
    if (!v) return std::unexpected(v.error());
    const auto rang = static_cast<std::size_t>(trouve - noms.begin());
    switch (rang) {
      case 0: {
        auto o = octets_stricts(*v);
        if (!o) return std::unexpected(o.error());
        cle.ratchet = std::move(*o);
        break;
      }
      case 1: {
        auto n = donnees::lire_entier(std::move(*v));
        if (!n) return std::unexpected(n.error());
        cle.number = *n;
        break;
      }
      case 2: {
        auto o = secret_strict(*v);
        if (!o) return std::unexpected(o.error());
        cle.key = std::move(*o);
        break;
      }
      default: {
        auto d = nombre(*v);
        if (!d) return std::unexpected(d.error());
        cle.date = *d;
        break;
      }
    }
    vus[rang] = true;
  }
  for (std::size_t i = 0; i < noms.size(); ++i) {
    if (!vus[i]) return std::unexpected(donnees::erreur_champ_manquant(noms[i]));
  }
  return cle;
}

enum Membre : std::size_t {
  Id,
  RemoteIdentity,
  RemoteDevice,
  RootKey,
  OwnRatchet,
  OwnKEM,
  OwnKEMCiphertext,
  SendChain,
  SendNumber,
  PreviousNumber,
  TheirRatchet,
  TheirKEM,
  ReceiveChain,
  ReceiveNumber,
  NeedTurn,
  PendingInit,
  Skipped,
  PreviousRatchets,
  LastUsed,
  NombreDeMembres,
};

constexpr std::array<std::string_view, NombreDeMembres> noms_des_membres = {
    "id",          "remoteIdentity", "remoteDevice",     "rootKey",        "ownRatchet",
    "ownKEM",      "ownKEMCiphertext", "sendChain",      "sendNumber",     "previousNumber",
    "theirRatchet", "theirKEM",      "receiveChain",     "receiveNumber",  "needTurn",
    "pendingInit", "skipped",        "previousRatchets", "lastUsed",
};

constexpr bool est_requis(std::size_t m) {
  switch (m) {
    case OwnRatchet:
    case OwnKEM:
    case SendChain:
    case TheirRatchet:
    case TheirKEM:
    case ReceiveChain:
    case PendingInit:
    case PreviousRatchets:
      return false;
    default:
      return true;
  }
}

std::expected<void, ErreurJson> lire_membre(EtatCliquet& etat, std::size_t membre, Valeur v) {
  const auto octets_dans = [&v](Octets& cible) -> std::expected<void, ErreurJson> {
    auto o = octets_stricts(v);
    if (!o) return std::unexpected(o.error());
    cible = std::move(*o);
    return {};
  };
  const auto secret_dans = [&v](OctetsSecrets& cible) -> std::expected<void, ErreurJson> {
    auto o = secret_strict(v);
    if (!o) return std::unexpected(o.error());
    cible = std::move(*o);
    return {};
  };
  const auto octets_optionnels = [&v](std::optional<Octets>& cible)
      -> std::expected<void, ErreurJson> {
    auto o = optionnel<Octets>(v, octets_stricts);
    if (!o) return std::unexpected(o.error());
    cible = std::move(*o);
    return {};
  };
  const auto secret_optionnel = [&v](std::optional<OctetsSecrets>& cible)
      -> std::expected<void, ErreurJson> {
    auto o = optionnel<OctetsSecrets>(v, secret_strict);
    if (!o) return std::unexpected(o.error());
    cible = std::move(*o);
    return {};
  };
  const auto compteur = [&v](std::int64_t& cible) -> std::expected<void, ErreurJson> {
    auto n = donnees::lire_entier(std::move(v));
    if (!n) return std::unexpected(n.error());
    cible = *n;
    return {};
  };

  switch (membre) {
    case Id:
      return octets_dans(etat.id);
    case RemoteIdentity:
      return octets_dans(etat.remoteIdentity);
    case RemoteDevice:
      return octets_dans(etat.remoteDevice);
    case RootKey:
      return secret_dans(etat.rootKey);
    case OwnRatchet:
      return secret_optionnel(etat.ownRatchet);
    case OwnKEM:
      return secret_optionnel(etat.ownKEM);
    case OwnKEMCiphertext:
      return octets_dans(etat.ownKEMCiphertext);
    case SendChain:
      return secret_optionnel(etat.sendChain);
    case SendNumber:
      return compteur(etat.sendNumber);
    case PreviousNumber:
      return compteur(etat.previousNumber);
    case TheirRatchet:
      return octets_optionnels(etat.theirRatchet);
    case TheirKEM:
      return octets_optionnels(etat.theirKEM);
    case ReceiveChain:
      return secret_optionnel(etat.receiveChain);
    case ReceiveNumber:
      return compteur(etat.receiveNumber);
    case NeedTurn:
      if (!v.est_booleen()) return std::unexpected(donnees::erreur_de_type(v, "un booléen"));
      etat.needTurn = v.booleen();
      return {};
    case PendingInit:
      return octets_optionnels(etat.pendingInit);
    case Skipped: {
      if (!v.est_liste()) return std::unexpected(donnees::erreur_de_type(v, "une liste"));
      etat.skipped.clear();
      etat.skipped.reserve(v.liste().size());
      for (Valeur& element : v.liste()) {
        auto cle = lire_cle_sautee(std::move(element));
        if (!cle) return std::unexpected(cle.error());
        etat.skipped.push_back(std::move(*cle));
      }
      return {};
    }
    case PreviousRatchets: {
      if (v.est_nul()) {
        etat.previousRatchets.reset();
        return {};
      }
      auto textes = donnees::textes_de_valeur(std::move(v));
      if (!textes) return std::unexpected(textes.error());
      std::vector<Octets> cles;
      cles.reserve(textes->size());
      for (const std::string& texte : *textes) {
        auto o = donnees::decoder_base64(texte, donnees::BitsRestants::DoiventEtreNuls);
        if (!o) return std::unexpected(erreur_base64());
        cles.emplace_back(std::move(*o));
      }
      etat.previousRatchets = std::move(cles);
      return {};
    }
    default: {
      auto d = nombre(v);
      if (!d) return std::unexpected(d.error());
      etat.lastUsed = *d;
      return {};
    }
  }
}

}  // namespace

bool operator==(const EtatCliquet& a, const EtatCliquet& b) {
  const auto memes_listes = [](const std::optional<std::vector<Octets>>& x,
                               const std::optional<std::vector<Octets>>& y) {
    return x == y;
  };
  return a.id == b.id && a.remoteIdentity == b.remoteIdentity &&
         a.remoteDevice == b.remoteDevice && memes_octets(a.rootKey, b.rootKey) &&
         memes_optionnels(a.ownRatchet, b.ownRatchet) && memes_optionnels(a.ownKEM, b.ownKEM) &&
         a.ownKEMCiphertext == b.ownKEMCiphertext &&
         memes_optionnels(a.sendChain, b.sendChain) && a.sendNumber == b.sendNumber &&
         a.previousNumber == b.previousNumber && a.theirRatchet == b.theirRatchet &&
         a.theirKEM == b.theirKEM && memes_optionnels(a.receiveChain, b.receiveChain) &&
         a.receiveNumber == b.receiveNumber && a.needTurn == b.needTurn &&
         a.pendingInit == b.pendingInit && a.skipped == b.skipped &&
         memes_listes(a.previousRatchets, b.previousRatchets) && a.lastUsed == b.lastUsed;
}

EtatCliquet nouvel_etat_cliquet(VueOctets id, VueOctets remoteIdentity, VueOctets remoteDevice,
                                VueOctets rootKey, double lastUsed) {
  EtatCliquet etat;
  etat.id.assign(id.begin(), id.end());
  etat.remoteIdentity.assign(remoteIdentity.begin(), remoteIdentity.end());
  etat.remoteDevice.assign(remoteDevice.begin(), remoteDevice.end());
  etat.rootKey = secret_depuis(rootKey);
  etat.lastUsed = lastUsed;
  return etat;
}

const PaireKemDeSession* paire_kem_de_session(EtatCliquet& etat) {
  if (!etat.ownKEM || etat.ownKEM->size() != pq::mlkem_taille_graine) return nullptr;
  if (etat.cache_kem && memes_octets(etat.cache_kem->graine, *etat.ownKEM)) {
    return etat.cache_kem.get();
  }
  const VueOctets graine(*etat.ownKEM);
  pq::CleDecapsulationMlkem cle =
      pq::kem_cles_depuis_graines(graine.subspan<0, 32>(), graine.subspan<32, 32>());
  const pq::CleEncapsulationMlkemOctets publique =
      pq::kem_encoder_polynomes(cle.cle_encapsulation());
  // The former pair, when no other copy of the state holds it, is wiped as
  // its last reference goes (the ML-KEM key wipes itself).
  etat.cache_kem = std::make_shared<const PaireKemDeSession>(
      PaireKemDeSession{*etat.ownKEM, std::move(cle), publique});
  return etat.cache_kem.get();
}

std::optional<CleX25519> cliquet_public_de_session(EtatCliquet& etat) {
  if (!etat.ownRatchet || etat.ownRatchet->size() != 32) return std::nullopt;
  if (etat.cache_cliquet && memes_octets(etat.cache_cliquet->secret, *etat.ownRatchet)) {
    return etat.cache_cliquet->publique;
  }
  const Cle32 secret(VueOctets(*etat.ownRatchet).first<32>());
  const CleX25519 publique = x25519_cle_publique(secret);
  etat.cache_cliquet =
      std::make_shared<const CliquetPublic>(CliquetPublic{*etat.ownRatchet, publique});
  return publique;
}

std::expected<Valeur, ErreurJson> ecrire_etat_cliquet(const EtatCliquet& etat) {
  Valeur::Objet o;
  o.reserve(NombreDeMembres);
  const auto nombre_entier = [&o](std::string_view cle, std::int64_t n) {
    o.push_back({donnees::Chaine(cle), Valeur::entier(n)});
  };
  ajouter_octets(o, "id", etat.id);
  ajouter_octets(o, "remoteIdentity", etat.remoteIdentity);
  ajouter_octets(o, "remoteDevice", etat.remoteDevice);
  ajouter_octets(o, "rootKey", etat.rootKey);
  ajouter_optionnel(o, "ownRatchet", etat.ownRatchet);
  ajouter_optionnel(o, "ownKEM", etat.ownKEM);
  ajouter_octets(o, "ownKEMCiphertext", etat.ownKEMCiphertext);
  ajouter_optionnel(o, "sendChain", etat.sendChain);
  nombre_entier("sendNumber", etat.sendNumber);
  nombre_entier("previousNumber", etat.previousNumber);
  ajouter_optionnel(o, "theirRatchet", etat.theirRatchet);
  ajouter_optionnel(o, "theirKEM", etat.theirKEM);
  ajouter_optionnel(o, "receiveChain", etat.receiveChain);
  nombre_entier("receiveNumber", etat.receiveNumber);
  o.push_back({donnees::Chaine("needTurn"), Valeur(etat.needTurn)});
  ajouter_optionnel(o, "pendingInit", etat.pendingInit);
  Valeur::Liste sautees;
  sautees.reserve(etat.skipped.size());
  for (const CleSautee& cle : etat.skipped) {
    auto date = reel_fini(cle.date);
    if (!date) return std::unexpected(date.error());
    Valeur::Objet e;
    e.reserve(4);
    ajouter_octets(e, "ratchet", cle.ratchet);
    e.push_back({donnees::Chaine("number"), Valeur::entier(cle.number)});
    ajouter_octets(e, "key", cle.key);
    e.push_back({donnees::Chaine("date"), std::move(*date)});
    sautees.emplace_back(std::move(e));
  }
  o.push_back({donnees::Chaine("skipped"), Valeur(std::move(sautees))});
  if (etat.previousRatchets) {
    Valeur::Liste anciens;
    anciens.reserve(etat.previousRatchets->size());
    for (const Octets& cle : *etat.previousRatchets) {
      anciens.emplace_back(donnees::encoder_base64(cle));
    }
    o.push_back({donnees::Chaine("previousRatchets"), Valeur(std::move(anciens))});
  }
  auto derniere = reel_fini(etat.lastUsed);
  if (!derniere) return std::unexpected(derniere.error());
  o.push_back({donnees::Chaine("lastUsed"), std::move(*derniere)});
  return Valeur(std::move(o));
}

std::expected<EtatCliquet, ErreurJson> lire_etat_cliquet(Valeur valeur) {
  if (!valeur.est_objet()) return std::unexpected(donnees::erreur_de_type(valeur, "un objet"));
  donnees::AccesObjet acces(std::move(valeur), donnees::StrategieDate{});
  EtatCliquet etat;
  std::array<bool, NombreDeMembres> vus{};
  while (auto nom = acces.membre_suivant()) {
    const auto trouve = std::find(noms_des_membres.begin(), noms_des_membres.end(), *nom);
    if (trouve == noms_des_membres.end()) {
      acces.ignorer_en_attente();
      continue;
    }
    const auto membre = static_cast<std::size_t>(trouve - noms_des_membres.begin());
    auto v = acces.prendre_en_attente();
    if (!v) return std::unexpected(v.error());
    auto lu = lire_membre(etat, membre, std::move(*v));
    if (!lu) return std::unexpected(lu.error());
    vus[membre] = true;
  }
  for (std::size_t m = 0; m < NombreDeMembres; ++m) {
    if (est_requis(m) && !vus[m]) {
      return std::unexpected(donnees::erreur_champ_manquant(noms_des_membres[m]));
    }
  }
  return etat;
}

const ListeDeSessions* sessions_de(const TableDeSessions& table, VueOctets cle) {
  for (const auto& [k, liste] : table) {
    if (memes_octets(k, cle)) return &liste;
  }
  return nullptr;
}

void remplacer_liste_de_sessions(TableDeSessions& table, VueOctets cle, ListeDeSessions liste) {
  for (auto& [k, l] : table) {
    if (memes_octets(k, cle)) {
      l = std::move(liste);
      return;
    }
  }
  table.emplace_back(Octets(cle.begin(), cle.end()), std::move(liste));
}

void ranger_session(EtatCliquet etat, bool au_debut, TableDeSessions& table) {
  Octets cle = etat.remoteIdentity;
  cle.insert(cle.end(), etat.remoteDevice.begin(), etat.remoteDevice.end());
  ListeDeSessions* liste = nullptr;
  for (auto& [k, l] : table) {
    if (memes_octets(k, cle)) {
      liste = &l;
      break;
    }
  }
  if (!liste) {
    ListeDeSessions nouvelle;
    nouvelle.push_back(std::move(etat));
    table.emplace_back(std::move(cle), std::move(nouvelle));
    return;
  }
  const Octets id = etat.id;
  const auto meme_id = [&id](const EtatCliquet& s) { return s.id == id; };
  const auto trouvee = std::find_if(liste->begin(), liste->end(), meme_id);
  if (trouvee != liste->end() && !au_debut) {
    *trouvee = std::move(etat);
  } else {
    std::erase_if(*liste, meme_id);
    liste->insert(liste->begin(), std::move(etat));
  }
  if (liste->size() > sessions_par_appareil_max) liste->resize(sessions_par_appareil_max);
}

}  // namespace orvath::protocole
