#include "bureau/coeur/minuteries_du_hote.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <fmt/format.h>

#include <cerrno>
#include <cmath>
#include <cstring>

#include "bureau/coeur/environnement_du_coeur.hpp"
#include "bureau/coeur/pont_des_ecrans.hpp"
#include "coeur/espaces_unicode.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::bureau {

namespace {

HorlogeDuHote::Duree duree_exacte(double secondes) {
  if (!(secondes > 0)) return HorlogeDuHote::Duree::zero();
  const double entieres = std::floor(secondes);
  const auto nanos = static_cast<std::int64_t>(std::llround((secondes - entieres) * 1e9));
  return std::chrono::duration_cast<HorlogeDuHote::Duree>(std::chrono::seconds(static_cast<std::int64_t>(entieres)) +
                                                          std::chrono::nanoseconds(nanos));
}

}  // namespace

std::atomic<std::uint64_t>& generation_des_notifications() {
  static std::atomic<std::uint64_t> generation{0};
  return generation;
}

boost::asio::awaitable<void> notification_programmee(NotificationProgrammee n, Notifieur notifier,
                                                     std::shared_ptr<const HorlogeDuHote> horloge) {
  auto sommeil = horloge->dormir(duree_exacte(n.delai));
  co_await std::move(sommeil);
  if (generation_des_notifications().load() == n.generation) notifier(n.titre, n.corps);
}

void programmer_les_notifications(const std::vector<ElementPlanifie>& elements, Notifieur notifier, double maintenant,
                                  std::shared_ptr<const HorlogeDuHote> horloge) {
  const std::uint64_t generation = generation_des_notifications().fetch_add(1) + 1;
  for (const ElementPlanifie& e : elements) {
    if (!(e.instant > maintenant)) continue;
    lancer_dans_l_environnement(
        notification_programmee({e.titre, e.corps, e.instant - maintenant, generation}, notifier, horloge));
  }
}

boost::asio::awaitable<void> minuteur(Minuteur m, Notifieur notifier, std::shared_ptr<const HorlogeDuHote> horloge) {
  auto sommeil = horloge->dormir(std::chrono::seconds(static_cast<std::int64_t>(m.secondes)));
  co_await std::move(sommeil);
  notifier(m.libelle, std::string(texte_minuteur_termine));
  if (!m.etat || m.etat->annule.load()) co_return;
  auto contexte = m.etat->contexte.lock();
  if (!contexte) co_return;
  const std::string_view libelle = coeur::rogner_espaces(m.libelle);
  const std::string texte =
      libelle.empty() ? std::string(texte_minuteur_termine) : fmt::format("{} : c'est terminé.", libelle);
  envoyer_au_coeur(contexte, "assistant.noteVeyla", donnees::ValeurRequete::objet({{"texte", texte}}));
}

std::optional<LibelleDeMiseAJour> libelle_de_mise_a_jour(const EtatDeMiseAJour& etat) {
  using G = EtatDeMiseAJour::Genre;
  switch (etat.genre) {
    case G::disponible: return LibelleDeMiseAJour{"Mettre à jour", true, false};
    case G::telechargement:
      if (etat.pourcentage) return LibelleDeMiseAJour{fmt::format("Mise à jour… {} %", *etat.pourcentage), false, false};
      return LibelleDeMiseAJour{"Mise à jour…", false, false};
    case G::installation: return LibelleDeMiseAJour{"Installation…", false, false};
    case G::echec: return LibelleDeMiseAJour{"Réessayer la mise à jour", true, true};
    case G::commande_copiee: return LibelleDeMiseAJour{"Commande copiée", true, false};
    case G::rien: break;
  }
  return std::nullopt;
}

std::expected<Descripteur, std::error_code> connecter_sans_delai(const std::filesystem::path& chemin) {
  const auto erreur = [] { return std::unexpected(std::error_code(errno, std::system_category())); };
  sockaddr_un adresse{};
  const std::string& texte = chemin.native();
  if (texte.size() >= sizeof adresse.sun_path || texte.find('\0') != std::string::npos) {
    return std::unexpected(std::make_error_code(std::errc::filename_too_long));
  }
  adresse.sun_family = AF_UNIX;
  std::memcpy(adresse.sun_path, texte.data(), texte.size());
  Descripteur fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valide()) return erreur();
  int r;
  do {
    r = ::connect(fd.fd(), reinterpret_cast<const sockaddr*>(&adresse), sizeof adresse);
  } while (r != 0 && errno == EINTR);
  if (r != 0) return erreur();
  const timeval zero{};
  if (::setsockopt(fd.fd(), SOL_SOCKET, SO_RCVTIMEO, &zero, sizeof zero) != 0 ||
      ::setsockopt(fd.fd(), SOL_SOCKET, SO_SNDTIMEO, &zero, sizeof zero) != 0) {
    return erreur();
  }
  return fd;
}

}  // namespace orvath::bureau
