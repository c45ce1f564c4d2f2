#include "coeur/relais/https_simple.hpp"

#include <curl/curl.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "coeur/fil/un_coup.hpp"
#include "donnees/requete/valeur_requete.hpp"

namespace orvath::coeur::relais {
namespace {

using Resultat = std::expected<ReponseSimple, EchecSimple>;

boost::asio::thread_pool& ouvriers() {
  // Never destroyed: a worker may still be finishing an abandoned request
  // when the program leaves.
  static auto* pool = new boost::asio::thread_pool(4);
  return *pool;
}

struct Transfert {
  ReponseSimple reponse;
  std::optional<std::uint64_t> corps_max;
  bool trop_lourd = false;
  const fil::UnCoup<Resultat>::Envoyeur* envoyeur = nullptr;
};

bool meme_nom(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

size_t recevoir_entete(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
  auto* transfert = static_cast<Transfert*>(utilisateur);
  const std::string_view ligne(donnees, taille * nombre);
  if (ligne.starts_with("HTTP/")) {
    // A new answer (after a redirect or an interim one).
    transfert->reponse.type_de_contenu.reset();
    return taille * nombre;
  }
  const auto deux_points = ligne.find(':');
  if (deux_points == std::string_view::npos) return taille * nombre;
  auto valeur = ligne.substr(deux_points + 1);
  while (!valeur.empty() && (valeur.back() == '\r' || valeur.back() == '\n')) valeur.remove_suffix(1);
  while (!valeur.empty() && (valeur.front() == ' ' || valeur.front() == '\t')) valeur.remove_prefix(1);
  while (!valeur.empty() && (valeur.back() == ' ' || valeur.back() == '\t')) valeur.remove_suffix(1);
  if (meme_nom(ligne.substr(0, deux_points), "Content-Type")) {
    transfert->reponse.type_de_contenu = std::string(valeur);
  }
  return taille * nombre;
}

size_t recevoir_corps(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
  auto* transfert = static_cast<Transfert*>(utilisateur);
  auto& corps = transfert->reponse.corps;
  const size_t n = taille * nombre;
  if (transfert->corps_max && corps.size() + n > *transfert->corps_max) {
    transfert->trop_lourd = true;
    // Anything but n aborts the transfer.
    return 0;
  }
  corps.insert(corps.end(), donnees, donnees + n);
  return n;
}

int suivre(void* utilisateur, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfert = static_cast<Transfert*>(utilisateur);
  return transfert->envoyeur->recepteur_parti() ? 1 : 0;
}

curl_socket_t ouvrir_socket(void*, curlsocktype, struct curl_sockaddr* adresse) {
  return socket(adresse->family, adresse->socktype | SOCK_CLOEXEC, adresse->protocol);
}

Resultat executer(const ClientHttp::Profil& profil, const RequeteSimple& requete,
                  const fil::UnCoup<Resultat>::Envoyeur& envoyeur) {
  initialiser_tls();
  for (const auto& [nom, valeur] : requete.entetes) {
    if (!entete_valide(nom, valeur)) {
      return std::unexpected(EchecSimple{GenreEchecSimple::Envoi, "en-tête invalide : « " + nom + " »", 0});
    }
  }
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> poignee(curl_easy_init(), &curl_easy_cleanup);
  if (!poignee) return std::unexpected(EchecSimple{GenreEchecSimple::Envoi, "client HTTP indisponible", 0});
  curl_slist* liste = nullptr;
  for (const auto& [nom, valeur] : requete.entetes) {
    const std::string ligne = valeur.empty() ? nom + ";" : nom + ": " + valeur;
    liste = curl_slist_append(liste, ligne.c_str());
  }
  liste = curl_slist_append(liste, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> entetes(liste, &curl_slist_free_all);

  Transfert transfert;
  transfert.envoyeur = &envoyeur;
  transfert.corps_max = profil.corps_max;
  char erreur[CURL_ERROR_SIZE] = {};
  CURL* c = poignee.get();
  curl_easy_setopt(c, CURLOPT_URL, requete.url.c_str());
  const bool post = requete.methode == "POST";
  if (post || requete.corps) {
    static const char vide[] = "";
    const char* donnees = requete.corps ? reinterpret_cast<const char*>(requete.corps->data()) : vide;
    const auto taille = requete.corps ? requete.corps->size() : 0;
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, donnees);
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(taille));
    // POSTFIELDS is read during the transfer: `requete` outlives it.
    if (!post) curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "GET");
  } else {
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes.get());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::int64_t>(1, profil.delai_total.count())));
  if (profil.delai_de_connexion) {
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(profil.delai_de_connexion->count()));
  }
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, profil.suivre_redirections ? 1L : 0L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (profil.confiance.autorites) {
    curl_easy_setopt(c, CURLOPT_CAINFO, profil.confiance.autorites->c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  if (profil.corps_max) {
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(*profil.corps_max));
  }
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &recevoir_entete);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfert);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recevoir_corps);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfert);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &suivre);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfert);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &ouvrir_socket);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erreur);

  const CURLcode code = curl_easy_perform(c);
  long statut = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
  const auto statut16 = static_cast<std::uint16_t>(std::clamp<long>(statut, 0, 65535));
  if (code != CURLE_OK) {
    std::string texte = erreur[0] != '\0' ? std::string(erreur) : std::string(curl_easy_strerror(code));
    if (code == CURLE_FILESIZE_EXCEEDED || transfert.trop_lourd) {
      return std::unexpected(EchecSimple{GenreEchecSimple::TropLourd, std::move(texte), statut16});
    }
    const auto genre = statut != 0 ? GenreEchecSimple::Lecture : GenreEchecSimple::Envoi;
    return std::unexpected(EchecSimple{genre, std::move(texte), statut16});
  }
  transfert.reponse.statut = statut16;
  return std::move(transfert.reponse);
}

bool visible_ou_tabulation(unsigned char c) { return c == '\t' || (c >= 0x20 && c <= 0x7e); }

// x * 1000 + t, saturated at the ends of the signed 64-bit range.
std::int64_t ajouter_secondes(std::int64_t t, std::int64_t secondes) {
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  constexpr auto min = std::numeric_limits<std::int64_t>::min();
  std::int64_t ms = 0;
  if (__builtin_mul_overflow(secondes, std::int64_t{1000}, &ms)) return secondes > 0 ? max : min;
  std::int64_t somme = 0;
  if (__builtin_add_overflow(t, ms, &somme)) return ms > 0 ? max : min;
  return somme;
}

std::chrono::milliseconds delai_en_ms(double secondes) {
  if (!std::isfinite(secondes) || secondes < 0) return std::chrono::milliseconds(30000);
  const double ms = std::ceil(secondes * 1000);
  // A day is far beyond any request's patience.
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::min(ms, 86'400'000.0)));
}

}  // namespace

void initialiser_tls() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    OPENSSL_init_crypto(OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

bool entete_valide(std::string_view nom, std::string_view valeur) noexcept {
  constexpr std::string_view signes = "!#$%&'*+-.^_`|~";
  if (nom.empty()) return false;
  for (const unsigned char c : nom) {
    if (!std::isalnum(c) && signes.find(static_cast<char>(c)) == std::string_view::npos) return false;
  }
  return std::all_of(valeur.begin(), valeur.end(), [](char c) { return visible_ou_tabulation(static_cast<unsigned char>(c)); });
}

boost::asio::awaitable<std::expected<ReponseSimple, EchecSimple>> ClientHttp::envoyer(RequeteSimple requete) const {
  auto [envoyeur, recepteur] = fil::UnCoup<Resultat>::creer();
  boost::asio::post(ouvriers(), [profil = profil_, requete = std::move(requete),
                                 envoyeur = std::move(envoyeur)]() mutable {
    auto resultat = executer(profil, requete, envoyeur);
    envoyeur.envoyer(std::move(resultat));
  });
  auto operation = recepteur.recevoir();
  std::optional<Resultat> resultat = co_await std::move(operation);
  if (!resultat) co_return std::unexpected(EchecSimple{GenreEchecSimple::Envoi, "échange abandonné", 0});
  co_return std::move(*resultat);
}

boost::asio::awaitable<std::expected<ImageDistante, std::string>> charger_image_distante(std::string url,
                                                                                         ConfianceTls confiance) {
  ClientHttp client({.delai_total = std::chrono::milliseconds(20000),
                     .delai_de_connexion = std::nullopt,
                     .suivre_redirections = true,
                     .corps_max = image_distante_max,
                     .confiance = std::move(confiance)});
  RequeteSimple requete;
  requete.url = std::move(url);
  auto envoi = client.envoyer(std::move(requete));
  auto reponse = co_await std::move(envoi);
  if (!reponse) {
    const auto& echec = reponse.error();
    if (echec.genre == GenreEchecSimple::TropLourd) co_return std::unexpected(std::string("image trop lourde"));
    if (echec.genre == GenreEchecSimple::Lecture) co_return std::unexpected(echec.texte);
    co_return std::unexpected("l'image ne se charge pas (" + echec.texte + ")");
  }
  if (reponse->statut < 200 || reponse->statut > 299) {
    co_return std::unexpected("l'image ne se charge pas (" + std::to_string(reponse->statut) + ")");
  }
  ImageDistante image;
  if (reponse->type_de_contenu &&
      std::all_of(reponse->type_de_contenu->begin(), reponse->type_de_contenu->end(),
                  [](char c) { return visible_ou_tabulation(static_cast<unsigned char>(c)); })) {
    image.type_de_contenu = *reponse->type_de_contenu;
  }
  image.octets = std::move(reponse->corps);
  co_return std::move(image);
}

std::expected<JetonOAuth, std::string> lire_reponse_oauth(std::string_view corps, std::int64_t maintenant_ms) {
  auto valeur = donnees::lire_json_general(corps);
  if (!valeur) return std::unexpected(std::string("réponse illisible du fournisseur"));
  const auto* acces = valeur->trouver("access_token");
  if (acces && acces->est_texte()) {
    JetonOAuth jeton;
    jeton.acces = acces->texte();
    if (const auto* r = valeur->trouver("refresh_token"); r && r->est_texte()) jeton.rafraichissement = r->texte();
    std::int64_t vie = 3600;
    if (const auto* e = valeur->trouver("expires_in"); e && e->est_entier()) {
      // An unsigned value beyond the signed range keeps the default.
      if (const auto s = e->comme_i64()) vie = *s;
    }
    jeton.expiration_ms = ajouter_secondes(maintenant_ms, vie);
    return jeton;
  }
  const donnees::ValeurRequete* raison = valeur->trouver("error_description");
  if (!raison) raison = valeur->trouver("error");
  const std::string texte = raison && raison->est_texte() ? raison->texte() : std::string("refus");
  return std::unexpected("connexion refusée : " + texte);
}

boost::asio::awaitable<std::expected<JetonOAuth, std::string>> echanger_jeton_oauth(
    std::string url, std::vector<std::uint8_t> formulaire, std::int64_t maintenant_ms, ConfianceTls confiance) {
  ClientHttp client({.delai_total = std::chrono::milliseconds(30000),
                     .delai_de_connexion = std::nullopt,
                     .suivre_redirections = true,
                     .corps_max = std::nullopt,
                     .confiance = std::move(confiance)});
  RequeteSimple requete;
  requete.methode = "POST";
  requete.url = std::move(url);
  requete.entetes = {{"Content-Type", "application/x-www-form-urlencoded"}};
  requete.corps = std::move(formulaire);
  auto envoi = client.envoyer(std::move(requete));
  auto reponse = co_await std::move(envoi);
  if (!reponse) {
    if (reponse.error().genre == GenreEchecSimple::Envoi) {
      co_return std::unexpected("le fournisseur ne répond pas (" + reponse.error().texte + ")");
    }
    co_return std::unexpected(reponse.error().texte);
  }
  const std::string_view corps(reinterpret_cast<const char*>(reponse->corps.data()), reponse->corps.size());
  co_return lire_reponse_oauth(corps, maintenant_ms);
}

boost::asio::awaitable<std::expected<ReponseWeb, std::string>> requete_web(RequeteWeb requete,
                                                                          ConfianceTls confiance) {
  ClientHttp client({.delai_total = delai_en_ms(requete.delai),
                     .delai_de_connexion = std::nullopt,
                     .suivre_redirections = true,
                     .corps_max = std::nullopt,
                     .confiance = std::move(confiance)});
  RequeteSimple simple;
  simple.methode = requete.methode == "POST" ? "POST" : "GET";
  simple.url = std::move(requete.url);
  simple.entetes = std::move(requete.entetes);
  simple.corps = std::move(requete.corps);
  auto envoi = client.envoyer(std::move(simple));
  auto reponse = co_await std::move(envoi);
  if (!reponse) co_return std::unexpected(std::move(reponse.error().texte));
  co_return ReponseWeb{reponse->statut, std::move(reponse->corps)};
}

std::optional<ClientHttp> client_apercu_lien(ConfianceTls confiance) {
  initialiser_tls();
  return ClientHttp({.delai_total = std::chrono::milliseconds(15000),
                     .delai_de_connexion = std::chrono::milliseconds(8000),
                     .suivre_redirections = false,
                     .corps_max = std::nullopt,
                     .confiance = std::move(confiance)});
}

std::expected<ConfigurationTls, std::string> configuration_tls(ConfianceTls confiance) {
  initialiser_tls();
  const auto echec = [](std::string_view raison) {
    std::string texte(raison);
    if (const unsigned long code = ERR_get_error(); code != 0) {
      char tampon[256] = {};
      ERR_error_string_n(code, tampon, sizeof tampon);
      texte += " (" + std::string(tampon) + ")";
    }
    ERR_clear_error();
    return std::unexpected("la vérification des certificats ne s'ouvre pas : " + texte);
  };
  std::shared_ptr<x509_store_st> magasin(X509_STORE_new(), &X509_STORE_free);
  if (!magasin) return echec("magasin de certificats indisponible");
  if (confiance.autorites) {
    if (X509_STORE_load_file(magasin.get(), confiance.autorites->c_str()) != 1) {
      return echec("les autorités de « " + confiance.autorites->string() + " » ne se lisent pas");
    }
  } else {
    // The system's bundle, loaded now so that a machine without anchors is
    // told at once; its folder of hashed anchors is searched on demand.
    const bool fichier = X509_STORE_load_file(magasin.get(), X509_get_default_cert_file()) == 1;
    const bool dossier = X509_STORE_load_path(magasin.get(), X509_get_default_cert_dir()) == 1;
    ERR_clear_error();
    if (!fichier && !dossier) return echec("aucune autorité du système ne se lit");
  }
  if (sk_X509_OBJECT_num(X509_STORE_get0_objects(magasin.get())) == 0 && confiance.autorites) {
    return echec("aucune autorité de confiance");
  }
  return ConfigurationTls{std::move(magasin)};
}

}  // namespace orvath::coeur::relais
