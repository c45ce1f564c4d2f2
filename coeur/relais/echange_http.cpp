#include "coeur/relais/echange_http.hpp"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <string_view>

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>

#include "coeur/fil/un_coup.hpp"

namespace orvath::coeur::relais {
namespace {

using Resultat = std::expected<ReponseHttp, EchecHttp>;

boost::asio::thread_pool& ouvriers() {
  // Never destroyed: workers may still be finishing an abandoned transfer
  // when the program leaves.
  static auto* pool = new boost::asio::thread_pool(4);
  return *pool;
}

void initialiser_curl() {
  static std::once_flag fait;
  std::call_once(fait, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The kept memories: a few, only those large enough to matter, and none
// beyond what an attachment chunk needs (a rare huge answer is not held).
constexpr std::size_t memoires_gardees = 8;
constexpr std::size_t capacite_gardee_min = std::size_t{64} << 10;
constexpr std::size_t capacite_gardee_max = std::size_t{4} << 20;

struct ReserveDeMemoires {
  std::mutex verrou;
  std::vector<std::vector<std::uint8_t>> libres;
};

ReserveDeMemoires& reserve_de_memoires() {
  // Never destroyed, like the workers that give memories back.
  static auto* reserve = new ReserveDeMemoires();
  return *reserve;
}

struct Transfert {
  ReponseHttp reponse;
  CURL* poignee = nullptr;
  const fil::UnCoup<Resultat>::Envoyeur* envoyeur = nullptr;
  std::size_t taille_max = taille_max_de_reponse;
  bool trop_longue = false;
};

std::string_view sans_blancs(std::string_view texte) {
  while (!texte.empty() && (texte.front() == ' ' || texte.front() == '\t')) texte.remove_prefix(1);
  while (!texte.empty() && (texte.back() == ' ' || texte.back() == '\t' || texte.back() == '\r' ||
                            texte.back() == '\n'))
    texte.remove_suffix(1);
  return texte;
}

bool meme_nom(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

size_t recevoir_entete(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
  auto* transfert = static_cast<Transfert*>(utilisateur);
  const std::string_view ligne(donnees, taille * nombre);
  if (ligne.starts_with("HTTP/")) {
    // A new answer (after an interim one): forget the previous headers.
    transfert->reponse.type_de_contenu.reset();
    transfert->reponse.reessayer_apres.reset();
    return taille * nombre;
  }
  const auto deux_points = ligne.find(':');
  if (deux_points == std::string_view::npos) return taille * nombre;
  const auto nom = ligne.substr(0, deux_points);
  // The value without the line ending; the leading blank after ':' is
  // not part of the value.
  auto valeur = ligne.substr(deux_points + 1);
  while (!valeur.empty() && (valeur.back() == '\r' || valeur.back() == '\n')) valeur.remove_suffix(1);
  while (!valeur.empty() && (valeur.front() == ' ' || valeur.front() == '\t')) valeur.remove_prefix(1);
  if (meme_nom(nom, "Content-Type")) transfert->reponse.type_de_contenu = std::string(valeur);
  if (meme_nom(nom, "Retry-After")) transfert->reponse.reessayer_apres = std::string(sans_blancs(valeur));
  return taille * nombre;
}

size_t recevoir_corps(char* donnees, size_t taille, size_t nombre, void* utilisateur) {
  auto* transfert = static_cast<Transfert*>(utilisateur);
  const std::size_t n = taille * nombre;
  auto& corps = transfert->reponse.corps;
  if (n > transfert->taille_max - corps.size()) {
    // A short count makes the client stop the transfer.
    transfert->trop_longue = true;
    return 0;
  }
  if (corps.empty()) {
    // Room for the whole announced body at once (never more than the cap),
    // instead of growing by doublings and copies.
    curl_off_t annoncee = -1;
    curl_easy_getinfo(transfert->poignee, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &annoncee);
    if (annoncee > 0) corps.reserve(std::min<std::size_t>(static_cast<std::size_t>(annoncee), transfert->taille_max));
  }
  corps.insert(corps.end(), donnees, donnees + n);
  return n;
}

int suivre(void* utilisateur, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfert = static_cast<Transfert*>(utilisateur);
  // Non-zero aborts the transfer: nobody waits for it any more.
  return transfert->envoyeur->recepteur_parti() ? 1 : 0;
}

curl_socket_t ouvrir_socket(void*, curlsocktype, struct curl_sockaddr* adresse) {
  return socket(adresse->family, adresse->socktype | SOCK_CLOEXEC, adresse->protocol);
}

constexpr long tampon_de_reception = 512L << 10;
constexpr long tampon_d_envoi = 2L << 20;

// One handle per worker, kept across exchanges: its connection cache lets
// successive requests to the relay reuse an open connection (and its TLS
// session) instead of connecting again for every chunk of a transfer.
// Every option is set afresh for each exchange after a reset, which keeps
// the connections but forgets the previous request's settings.
struct PoigneeDuFil {
  CURL* c = nullptr;
  PoigneeDuFil() : c(curl_easy_init()) {}
  ~PoigneeDuFil() {
    if (c) curl_easy_cleanup(c);
  }
  PoigneeDuFil(const PoigneeDuFil&) = delete;
  PoigneeDuFil& operator=(const PoigneeDuFil&) = delete;
};

CURL* poignee_du_fil() {
  thread_local PoigneeDuFil poignee;
  if (poignee.c) curl_easy_reset(poignee.c);
  return poignee.c;
}

Resultat executer(const RequeteHttp& requete, const fil::UnCoup<Resultat>::Envoyeur& envoyeur) {
  initialiser_curl();
  CURL* const c = poignee_du_fil();
  if (!c) return std::unexpected(EchecHttp{GenreEchecHttp::Envoi, "client HTTP indisponible"});
  curl_slist* liste = nullptr;
  for (const auto& entete : requete.entetes) liste = curl_slist_append(liste, entete.c_str());
  // No "Expect: 100-continue" round trip before the body.
  liste = curl_slist_append(liste, "Expect:");
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> entetes(liste, &curl_slist_free_all);

  Transfert transfert;
  transfert.reponse.corps = memoire_de_corps();
  transfert.poignee = c;
  transfert.envoyeur = &envoyeur;
  transfert.taille_max = requete.taille_max;
  char erreur[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_URL, requete.url.c_str());
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  curl_easy_setopt(c, CURLOPT_POSTFIELDS, reinterpret_cast<const char*>(requete.corps.data()));
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(requete.corps.size()));
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, entetes.get());
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(requete.delai.count()));
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &recevoir_entete);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfert);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &recevoir_corps);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfert);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &suivre);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfert);
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_OPENSOCKETFUNCTION, &ouvrir_socket);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, erreur);
  // An answer that announces a longer body is refused before it is read.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(requete.taille_max));
  // Megabyte bodies move in large reads and writes rather than in the
  // default 16 KiB and 64 KiB pieces, each a system call.
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, tampon_de_reception);
  curl_easy_setopt(c, CURLOPT_UPLOAD_BUFFERSIZE, tampon_d_envoi);

  const CURLcode code = curl_easy_perform(c);
  long statut = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &statut);
  // The handle outlives this exchange: it must keep no pointer to the
  // header list, the error buffer or the body, which die here.
  curl_easy_reset(c);
  if (code != CURLE_OK && (transfert.trop_longue || code == CURLE_FILESIZE_EXCEEDED)) {
    return std::unexpected(EchecHttp{GenreEchecHttp::Lecture, "réponse trop longue"});
  }
  if (code != CURLE_OK) {
    std::string texte = erreur[0] != '\0' ? std::string(erreur) : std::string(curl_easy_strerror(code));
    // Once the status line has come, a failure is a failure to read the
    // answer, not to reach the relay.
    const auto genre = statut != 0 ? GenreEchecHttp::Lecture : GenreEchecHttp::Envoi;
    return std::unexpected(EchecHttp{genre, std::move(texte)});
  }
  transfert.reponse.statut = statut;
  return std::move(transfert.reponse);
}

}  // namespace

boost::asio::awaitable<std::expected<ReponseHttp, EchecHttp>> echanger_http(RequeteHttp requete) {
  auto [envoyeur, recepteur] = fil::UnCoup<Resultat>::creer();
  boost::asio::post(ouvriers(), [requete = std::move(requete), envoyeur = std::move(envoyeur)]() mutable {
    auto resultat = executer(requete, envoyeur);
    rendre_memoire_de_corps(std::move(requete.corps));
    envoyeur.envoyer(std::move(resultat));
  });
  auto operation = recepteur.recevoir();
  std::optional<Resultat> resultat = co_await std::move(operation);
  if (!resultat) co_return std::unexpected(EchecHttp{GenreEchecHttp::Envoi, "échange abandonné"});
  co_return std::move(*resultat);
}

std::vector<std::uint8_t> memoire_de_corps() {
  auto& reserve = reserve_de_memoires();
  std::lock_guard garde(reserve.verrou);
  if (reserve.libres.empty()) return {};
  auto memoire = std::move(reserve.libres.back());
  reserve.libres.pop_back();
  return memoire;
}

void rendre_memoire_de_corps(std::vector<std::uint8_t> memoire) {
  if (memoire.capacity() < capacite_gardee_min || memoire.capacity() > capacite_gardee_max) return;
  memoire.clear();
  auto& reserve = reserve_de_memoires();
  std::lock_guard garde(reserve.verrou);
  if (reserve.libres.size() < memoires_gardees) reserve.libres.push_back(std::move(memoire));
}

}  // namespace orvath::coeur::relais
