#include "coeur/app/mail/smtp.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

#include <fmt/format.h>

#include "donnees/utf8.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {

namespace asio = boost::asio;

namespace {

using Resultat = std::expected<void, std::string>;

bool espace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view sans_fin_blanche(std::string_view texte) {
  while (!texte.empty() && espace(texte.back())) texte.remove_suffix(1);
  return texte;
}

// Opens the connection up to authentication included.
asio::awaitable<std::expected<LecteurMail, std::string>> ouvrir_smtp(const Serveur& serveur,
                                                                    const IdentifiantsMail& identifiants,
                                                                    const ReglagesConnexion& reglages) {
  const ModeDeSecurite mode = mode_de_securite(serveur.securite);
  auto connexion = co_await ouvrir_connexion_mail(serveur.hote, serveur.port, mode, reglages);
  if (!connexion) co_return std::unexpected(std::move(connexion.error()));
  LecteurMail lecteur(std::move(*connexion), serveur.hote, reglages.delais);

  auto accueil = co_await lire_reponse_smtp(lecteur);
  if (!accueil) co_return std::unexpected(std::move(accueil.error()));
  if (accueil->code != 220) co_return std::unexpected(fmt::format("{} refuse la connexion ({})", serveur.hote, accueil->code));
  auto ehlo = co_await commande_smtp(lecteur, "EHLO orvath", 250);
  if (!ehlo) co_return std::unexpected(std::move(ehlo.error()));
  std::string extensions = std::move(ehlo->texte);
  if (mode == ModeDeSecurite::Starttls) {
    auto starttls = co_await commande_smtp(lecteur, "STARTTLS", 220);
    if (!starttls) co_return std::unexpected(std::move(starttls.error()));
    // Whatever came in clear after the 220 is dropped with the old reader.
    auto chiffree = co_await connexion_tls_mail(std::move(lecteur).rendre(), serveur.hote, reglages);
    if (!chiffree) co_return std::unexpected(std::move(chiffree.error()));
    lecteur = LecteurMail(std::move(*chiffree), serveur.hote, reglages.delais);
    ehlo = co_await commande_smtp(lecteur, "EHLO orvath", 250);
    if (!ehlo) co_return std::unexpected(std::move(ehlo.error()));
    extensions = std::move(ehlo->texte);
  }

  if (identifiants.sorte == IdentifiantsMail::Sorte::Jeton) {
    auto reponse = co_await commande_smtp(
        lecteur, "AUTH XOAUTH2 " + jeton_xoauth2(identifiants.identifiant, identifiants.secret), 235, 334);
    if (!reponse) co_return std::unexpected(std::move(reponse.error()));
    if (reponse->code == 334) {
      (void)co_await commande_smtp(lecteur, "", 535);
      co_return std::unexpected(fmt::format("connexion refusée par {}", serveur.hote));
    }
    co_return lecteur;
  }
  std::transform(extensions.begin(), extensions.end(), extensions.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  const bool plain = extensions.find("PLAIN") != std::string::npos;
  const bool login = extensions.find("LOGIN") != std::string::npos;
  if (login && !plain) {
    auto debut = co_await commande_smtp(lecteur, "AUTH LOGIN", 334);
    if (!debut) co_return std::unexpected(std::move(debut.error()));
    auto nom = co_await commande_smtp(lecteur, base64_du_texte(identifiants.identifiant), 334);
    if (!nom) co_return std::unexpected(std::move(nom.error()));
    auto secret = co_await commande_smtp(lecteur, base64_du_texte(identifiants.secret), 235);
    if (!secret) co_return std::unexpected(fmt::format("identifiants refusés ({})", secret.error()));
    co_return lecteur;
  }
  std::string jeton;
  jeton.append(1, '\0').append(identifiants.identifiant).append(1, '\0').append(identifiants.secret);
  auto reponse = co_await commande_smtp(lecteur, "AUTH PLAIN " + base64_du_texte(jeton), 235);
  if (!reponse) co_return std::unexpected(fmt::format("identifiants refusés ({})", reponse.error()));
  co_return lecteur;
}

}  // namespace

asio::awaitable<std::expected<ReponseSmtp, std::string>> lire_reponse_smtp(LecteurMail& lecteur) {
  ReponseSmtp reponse;
  std::string texte;
  for (;;) {
    auto ligne = co_await lecteur.lire_ligne();
    if (!ligne) co_return std::unexpected(std::move(ligne.error()));
    if (!donnees::est_utf8_valide(*ligne)) {
      co_return std::unexpected(fmt::format("connexion à {} coupée (réponse qui n'est pas en UTF-8)", lecteur.hote()));
    }
    if (ligne->size() < 3) co_return std::unexpected(fmt::format("connexion à {} fermée", lecteur.hote()));
    std::string_view tete = std::string_view(*ligne).substr(0, 3);
    if (tete.front() == '+') tete.remove_prefix(1);
    std::uint16_t code = 0;
    const auto [fin, ec] = std::from_chars(tete.data(), tete.data() + tete.size(), code);
    if (ec != std::errc() || fin != tete.data() + tete.size()) {
      co_return std::unexpected(fmt::format("réponse illisible de {}", lecteur.hote()));
    }
    if (ligne->size() > 4) texte.append(sans_fin_blanche(std::string_view(*ligne).substr(4)));
    texte += '\n';
    if (ligne->size() >= 4 && (*ligne)[3] == '-') continue;
    reponse.code = code;
    reponse.texte = std::string(sans_fin_blanche(texte));
    co_return reponse;
  }
}

asio::awaitable<std::expected<ReponseSmtp, std::string>> commande_smtp(LecteurMail& lecteur, std::string ligne,
                                                                      std::uint16_t attendu, std::uint16_t autre_attendu) {
  ligne += "\r\n";
  auto ecrit = co_await lecteur.connexion().ecrire(std::move(ligne));
  if (!ecrit) co_return std::unexpected(std::move(ecrit.error()));
  auto reponse = co_await lire_reponse_smtp(lecteur);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  if (reponse->code != attendu && (autre_attendu == 0 || reponse->code != autre_attendu)) {
    co_return std::unexpected(fmt::format("{} : {} {}", lecteur.hote(), reponse->code, reponse->texte));
  }
  co_return reponse;
}

std::string preparer_corps_smtp(std::string_view message) {
  std::string sortie;
  sortie.reserve(message.size() + message.size() / 32 + 8);
  bool debut_de_ligne = true;
  char precedent = '\0';
  for (const char c : message) {
    if (debut_de_ligne && c == '.') sortie += '.';
    if (c == '\n' && precedent != '\r') sortie += '\r';
    sortie += c;
    debut_de_ligne = c == '\n';
    precedent = c;
  }
  if (!sortie.ends_with("\r\n")) sortie += "\r\n";
  sortie += ".\r\n";
  return sortie;
}

std::expected<void, std::string> verifier_adresse_smtp(std::string_view adresse) {
  const bool interdit = adresse.find_first_of(std::string_view("\r\n\0<> ", 6)) != std::string_view::npos;
  if (interdit || adresse.find('@') == std::string_view::npos) {
    return std::unexpected(fmt::format("adresse invalide : {}", donnees::utf8_avec_remplacement(adresse)));
  }
  return {};
}

asio::awaitable<Resultat> dialogue_smtp(Serveur serveur, IdentifiantsMail identifiants, std::string expediteur,
                                        std::vector<std::string> destinataires, std::string message,
                                        ReglagesConnexion reglages) {
  // An address that could end the command line or the angle brackets
  // would let a header or a caller inject commands: refused before any
  // connection.
  if (auto valide = verifier_adresse_smtp(expediteur); !valide) co_return valide;
  for (const auto& destinataire : destinataires) {
    if (auto valide = verifier_adresse_smtp(destinataire); !valide) co_return valide;
  }
  auto ouvert = co_await ouvrir_smtp(serveur, identifiants, reglages);
  if (!ouvert) co_return std::unexpected(std::move(ouvert.error()));
  LecteurMail& lecteur = *ouvert;
  if (auto de = co_await commande_smtp(lecteur, "MAIL FROM:<" + expediteur + ">", 250); !de) {
    co_return std::unexpected(std::move(de.error()));
  }
  for (const auto& destinataire : destinataires) {
    auto pour = co_await commande_smtp(lecteur, "RCPT TO:<" + destinataire + ">", 250, 251);
    if (!pour) co_return std::unexpected(fmt::format("destinataire refusé : {} ({})", destinataire, pour.error()));
  }
  if (auto data = co_await commande_smtp(lecteur, "DATA", 354); !data) co_return std::unexpected(std::move(data.error()));
  if (auto ecrit = co_await lecteur.connexion().ecrire(preparer_corps_smtp(message)); !ecrit) co_return ecrit;
  auto fin = co_await lire_reponse_smtp(lecteur);
  if (!fin) co_return std::unexpected(std::move(fin.error()));
  if (fin->code != 250) {
    co_return std::unexpected(fmt::format("envoi refusé par {} : {} {}", serveur.hote, fin->code, fin->texte));
  }
  (void)co_await commande_smtp(lecteur, "QUIT", 221);
  co_return Resultat{};
}

asio::awaitable<Resultat> tester_smtp(Serveur serveur, IdentifiantsMail identifiants, ReglagesConnexion reglages) {
  auto ouvert = co_await ouvrir_smtp(serveur, identifiants, reglages);
  if (!ouvert) co_return std::unexpected(std::move(ouvert.error()));
  (void)co_await commande_smtp(*ouvert, "QUIT", 221);
  co_return Resultat{};
}

}  // namespace orvath::coeur::mail
