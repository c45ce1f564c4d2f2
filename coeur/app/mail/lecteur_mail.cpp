#include "coeur/app/mail/lecteur_mail.hpp"

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {

namespace asio = boost::asio;

LecteurMail::LecteurMail(ConnexionMail connexion, std::string hote, DelaisMail delais)
    : connexion_(std::move(connexion)), hote_(std::move(hote)), delais_(delais) {}

ConnexionMail LecteurMail::rendre() && { return std::move(connexion_); }

asio::awaitable<std::expected<void, std::string>> LecteurMail::remplir(std::chrono::milliseconds delai,
                                                                       bool dans_litteral) {
  debut_ = fin_ = 0;
  auto lu = co_await connexion_.lire(tampon_, delai);
  switch (lu.genre) {
    case ConnexionMail::Lecture::Lu:
      fin_ = lu.taille;
      co_return std::expected<void, std::string>{};
    case ConnexionMail::Lecture::Delai:
      co_return std::unexpected(fmt::format("{} ne répond plus", hote_));
    case ConnexionMail::Lecture::Fin:
      if (dans_litteral) co_return std::unexpected(fmt::format("connexion à {} coupée (early eof)", hote_));
      co_return std::unexpected(fmt::format("connexion à {} fermée", hote_));
    case ConnexionMail::Lecture::Echec:
      break;
  }
  co_return std::unexpected(fmt::format("connexion à {} coupée ({})", hote_, lu.erreur));
}

asio::awaitable<std::expected<std::string, std::string>> LecteurMail::lire_ligne(
    std::optional<std::chrono::milliseconds> delai) {
  std::string ligne;
  for (;;) {
    const auto* const premier = tampon_.data() + debut_;
    const auto* const dernier = tampon_.data() + fin_;
    const auto* const saut = std::find(premier, dernier, std::uint8_t{'\n'});
    const std::size_t pris = static_cast<std::size_t>(saut - premier) + (saut != dernier ? 1 : 0);
    if (ligne.size() + pris > taille_max_ligne) {
      co_return std::unexpected(fmt::format("connexion à {} coupée (réponse trop longue)", hote_));
    }
    ligne.append(reinterpret_cast<const char*>(premier), pris);
    debut_ += pris;
    if (saut != dernier) co_return ligne;
    auto rempli = co_await remplir(delai.value_or(delais_.ligne), false);
    if (!rempli) co_return std::unexpected(std::move(rempli.error()));
  }
}

asio::awaitable<std::expected<void, std::string>> LecteurMail::lire_octets(std::string& destination,
                                                                           std::size_t taille) {
  if (taille > taille_max_litteral) {
    co_return std::unexpected(fmt::format("connexion à {} coupée (réponse trop longue)", hote_));
  }
  const auto echeance = std::chrono::steady_clock::now() + delais_.litteral;
  destination.reserve(destination.size() + taille);
  while (taille > 0) {
    if (debut_ == fin_) {
      const auto reste = std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                     echeance - std::chrono::steady_clock::now()));
      auto rempli = co_await remplir(reste, true);
      if (!rempli) co_return std::unexpected(std::move(rempli.error()));
    }
    const std::size_t pris = std::min(taille, fin_ - debut_);
    destination.append(reinterpret_cast<const char*>(tampon_.data() + debut_), pris);
    debut_ += pris;
    taille -= pris;
  }
  co_return std::expected<void, std::string>{};
}

}  // namespace orvath::coeur::mail
