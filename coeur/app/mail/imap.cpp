#include "coeur/app/mail/imap.hpp"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

#include "donnees/foundation_json/base64.hpp"
#include "donnees/utf8.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::mail {

namespace asio = boost::asio;

namespace {

using Resultat = std::expected<void, std::string>;

bool espace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view rogner(std::string_view texte) {
  while (!texte.empty() && espace(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && espace(texte.back())) texte.remove_suffix(1);
  return texte;
}

std::string majuscules(std::string_view texte) {
  std::string sortie(texte);
  for (char& c : sortie) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return sortie;
}

std::vector<std::string_view> mots(std::string_view texte) {
  std::vector<std::string_view> sortie;
  std::size_t i = 0;
  while (i < texte.size()) {
    while (i < texte.size() && espace(texte[i])) ++i;
    const std::size_t debut = i;
    while (i < texte.size() && !espace(texte[i])) ++i;
    if (i > debut) sortie.push_back(texte.substr(debut, i - debut));
  }
  return sortie;
}

// An unsigned decimal number with one optional leading "+".
std::optional<std::uint64_t> lire_nombre(std::string_view texte) {
  if (!texte.empty() && texte.front() == '+') texte.remove_prefix(1);
  if (texte.empty()) return std::nullopt;
  std::uint64_t n = 0;
  const auto [fin, ec] = std::from_chars(texte.data(), texte.data() + texte.size(), n);
  if (ec != std::errc() || fin != texte.data() + texte.size()) return std::nullopt;
  return n;
}

// The size announced by a literal at the end of a line ("{n}" or "{n+}",
// before the line end), if any.
std::optional<std::uint64_t> litteral_annonce(std::string_view ligne) {
  while (!ligne.empty() && (ligne.back() == '\n' || ligne.back() == '\r')) ligne.remove_suffix(1);
  if (ligne.empty() || ligne.back() != '}') return std::nullopt;
  const auto ouverture = ligne.rfind('{');
  if (ouverture == std::string_view::npos) return std::nullopt;
  std::string_view dedans = ligne.substr(ouverture + 1, ligne.size() - ouverture - 2);
  if (!dedans.empty() && dedans.back() == '+') dedans.remove_suffix(1);
  if (dedans.empty() || !std::all_of(dedans.begin(), dedans.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return lire_nombre(dedans);
}

}  // namespace

std::string citer_imap(std::string_view texte) {
  std::string sortie = "\"";
  for (const char c : texte) {
    if (c == '\\' || c == '"') sortie += '\\';
    sortie += c;
  }
  sortie += '"';
  return sortie;
}

CommandeImap& CommandeImap::ajouter(std::string_view texte) {
  morceaux_.back().append(texte);
  return *this;
}

CommandeImap& CommandeImap::chaine(std::string_view texte) {
  if (texte.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return litteral(texte);
  return ajouter(citer_imap(texte));
}

CommandeImap& CommandeImap::litteral(std::string_view octets) {
  morceaux_.back().append(fmt::format("{{{}}}", octets.size()));
  morceaux_.emplace_back(octets);
  return *this;
}

bool SessionImap::a_la_capacite(std::string_view mot) const noexcept {
  return std::find(capacites_.begin(), capacites_.end(), mot) != capacites_.end();
}

bool login_interdit(const SessionImap& session) noexcept { return session.a_la_capacite("LOGINDISABLED"); }

asio::awaitable<std::expected<void, std::string>> ecrire_imap(SessionImap& session, std::string octets) {
  co_return co_await session.lecteur_.connexion().ecrire(std::move(octets));
}

asio::awaitable<std::expected<std::string, std::string>> lire_reponse_imap(
    SessionImap& session, std::optional<std::chrono::milliseconds> premier_delai) {
  auto ligne = co_await session.lecteur_.lire_ligne(premier_delai);
  if (!ligne) co_return std::unexpected(std::move(ligne.error()));
  std::string reponse = std::move(*ligne);
  std::size_t derniere = 0;
  for (;;) {
    const auto annonce = litteral_annonce(std::string_view(reponse).substr(derniere));
    if (!annonce) co_return reponse;
    if (*annonce > taille_max_litteral || reponse.size() + *annonce > taille_max_litteral + taille_max_ligne) {
      co_return std::unexpected(fmt::format("connexion à {} coupée (réponse trop longue)", session.hote()));
    }
    auto lu = co_await session.lecteur_.lire_octets(reponse, static_cast<std::size_t>(*annonce));
    if (!lu) co_return std::unexpected(std::move(lu.error()));
    auto suite = co_await session.lecteur_.lire_ligne();
    if (!suite) co_return std::unexpected(std::move(suite.error()));
    derniere = reponse.size();
    reponse += *suite;
  }
}

asio::awaitable<std::expected<std::vector<std::string>, std::string>> commande_imap(SessionImap& session,
                                                                                   CommandeImap commande) {
  const std::string etiquette = fmt::format("S{:04}", ++session.compteur_);
  const auto& morceaux = commande.morceaux();
  auto ecrit = co_await session.lecteur_.connexion().ecrire(etiquette + " " + morceaux.front() + "\r\n");
  if (!ecrit) co_return std::unexpected(std::move(ecrit.error()));
  std::size_t suivant = 1;
  std::vector<std::string> reponses;
  for (;;) {
    auto reponse = co_await lire_reponse_imap(session);
    if (!reponse) co_return std::unexpected(std::move(reponse.error()));
    if (reponse->starts_with('+')) {
      const std::string envoi = suivant < morceaux.size() ? morceaux[suivant++] + "\r\n" : std::string("\r\n");
      ecrit = co_await session.lecteur_.connexion().ecrire(envoi);
      if (!ecrit) co_return std::unexpected(std::move(ecrit.error()));
      continue;
    }
    if (reponse->starts_with(etiquette + " ")) {
      const std::string statut(rogner(donnees::utf8_avec_remplacement(std::string_view(*reponse).substr(etiquette.size()))));
      if (majuscules(statut.substr(0, 2)) == "OK") co_return reponses;
      co_return std::unexpected(statut);
    }
    reponses.push_back(std::move(*reponse));
  }
}

asio::awaitable<Resultat> capacites_imap(SessionImap& session) {
  auto reponses = co_await commande_imap(session, CommandeImap("CAPABILITY"));
  if (!reponses) co_return std::unexpected(std::move(reponses.error()));
  for (const auto& reponse : *reponses) {
    if (reponse.size() < 12 || !reponse.starts_with("* CAPABILITY")) continue;
    const std::string reste = donnees::utf8_avec_remplacement(std::string_view(reponse).substr(12));
    session.capacites_.clear();
    for (const auto mot : mots(reste)) session.capacites_.push_back(majuscules(mot));
  }
  co_return Resultat{};
}

asio::awaitable<std::expected<SessionImap, std::string>> ouvrir_session_imap(Serveur serveur,
                                                                            IdentifiantsMail identifiants,
                                                                            ReglagesConnexion reglages) {
  const ModeDeSecurite mode = mode_de_securite(serveur.securite);
  auto connexion = co_await ouvrir_connexion_mail(serveur.hote, serveur.port, mode, reglages);
  if (!connexion) co_return std::unexpected(std::move(connexion.error()));
  SessionImap session(LecteurMail(std::move(*connexion), serveur.hote, reglages.delais), reglages);

  auto accueil = co_await lire_reponse_imap(session);
  if (!accueil) co_return std::unexpected(std::move(accueil.error()));
  if (!accueil->starts_with("* OK") && !accueil->starts_with("* PREAUTH")) {
    co_return std::unexpected(fmt::format("{} refuse la connexion", serveur.hote));
  }
  if (mode == ModeDeSecurite::Starttls) {
    auto reponse = co_await commande_imap(session, CommandeImap("STARTTLS"));
    if (!reponse) co_return std::unexpected(std::move(reponse.error()));
    auto chiffree = co_await connexion_tls_mail(std::move(session.lecteur_).rendre(), serveur.hote, reglages);
    if (!chiffree) co_return std::unexpected(std::move(chiffree.error()));
    session.lecteur_ = LecteurMail(std::move(*chiffree), serveur.hote, reglages.delais);
  }
  if (auto capacites = co_await capacites_imap(session); !capacites) co_return std::unexpected(capacites.error());

  if (identifiants.sorte == IdentifiantsMail::Sorte::MotDePasse) {
    if (login_interdit(session)) co_return std::unexpected(fmt::format("{} n'accepte pas de mot de passe ici", serveur.hote));
    CommandeImap login("LOGIN ");
    login.chaine(identifiants.identifiant).ajouter(" ").chaine(identifiants.secret);
    auto reponse = co_await commande_imap(session, std::move(login));
    if (!reponse) co_return std::unexpected(fmt::format("identifiants refusés par {} ({})", serveur.hote, reponse.error()));
  } else {
    auto reponse = co_await commande_imap(
        session, CommandeImap("AUTHENTICATE XOAUTH2 " + jeton_xoauth2(identifiants.identifiant, identifiants.secret)));
    if (!reponse) co_return std::unexpected(fmt::format("connexion refusée par {} ({})", serveur.hote, reponse.error()));
  }
  if (auto capacites = co_await capacites_imap(session); !capacites) co_return std::unexpected(capacites.error());
  co_return session;
}

asio::awaitable<void> fermer_session_imap(SessionImap& session) {
  (void)co_await commande_imap(session, CommandeImap("LOGOUT"));
}

std::string ensemble_d_uid(std::vector<std::uint64_t> uids) {
  std::sort(uids.begin(), uids.end());
  uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
  std::string sortie;
  for (std::size_t i = 0; i < uids.size();) {
    std::size_t j = i;
    while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1) ++j;
    if (!sortie.empty()) sortie += ',';
    sortie += j == i ? fmt::format("{}", uids[i]) : fmt::format("{}:{}", uids[i], uids[j]);
    i = j + 1;
  }
  return sortie;
}

std::optional<std::uint64_t> nombre_apres(std::string_view ligne, std::string_view marque) {
  const auto trouve = ligne.find(marque);
  if (trouve == std::string_view::npos) return std::nullopt;
  std::string_view reste = ligne.substr(trouve + marque.size());
  std::size_t n = 0;
  while (n < reste.size() && reste[n] >= '0' && reste[n] <= '9') ++n;
  if (n == 0) return std::nullopt;
  return lire_nombre(reste.substr(0, n));
}

asio::awaitable<std::expected<EtatDeSelection, std::string>> selectionner_dossier(SessionImap& session,
                                                                                 std::string chemin) {
  CommandeImap commande("SELECT ");
  commande.chaine(chemin);
  auto reponses = co_await commande_imap(session, std::move(commande));
  if (!reponses) co_return std::unexpected(std::move(reponses.error()));
  EtatDeSelection etat;
  for (const auto& reponse : *reponses) {
    const std::string ligne = majuscules(donnees::utf8_avec_remplacement(reponse));
    if (auto n = nombre_apres(ligne, "[UIDVALIDITY ")) {
      etat.validite = *n;
    } else if (auto m = nombre_apres(ligne, "[UIDNEXT ")) {
      etat.prochain = *m;
    } else if (std::string_view sans = rogner(ligne); sans.ends_with(" EXISTS")) {
      while (sans.starts_with("* ")) sans.remove_prefix(2);
      const auto liste = mots(sans);
      etat.existants = liste.empty() ? 0 : lire_nombre(liste.front()).value_or(0);
    }
  }
  co_return etat;
}

asio::awaitable<Resultat> ajouter_message(SessionImap& session, std::string chemin, std::string drapeaux,
                                          std::string message) {
  CommandeImap commande("APPEND ");
  commande.chaine(chemin).ajouter(" (" + drapeaux + ") ").litteral(message);
  auto reponses = co_await commande_imap(session, std::move(commande));
  if (!reponses) co_return std::unexpected(std::move(reponses.error()));
  co_return Resultat{};
}

asio::awaitable<Resultat> changer_drapeaux(SessionImap& session, std::vector<std::uint64_t> uids, std::string drapeaux,
                                           bool ajouter) {
  if (uids.empty()) co_return Resultat{};
  auto reponses = co_await commande_imap(
      session, CommandeImap(fmt::format("UID STORE {} {}FLAGS.SILENT ({})", ensemble_d_uid(std::move(uids)),
                                        ajouter ? '+' : '-', drapeaux)));
  if (!reponses) co_return std::unexpected(std::move(reponses.error()));
  co_return Resultat{};
}

asio::awaitable<Resultat> effacer_messages(SessionImap& session, std::vector<std::uint64_t> uids) {
  if (uids.empty()) co_return Resultat{};
  const std::string ensemble = ensemble_d_uid(uids);
  if (auto drapeau = co_await changer_drapeaux(session, uids, "\\Deleted", true); !drapeau) {
    co_return std::unexpected(std::move(drapeau.error()));
  }
  if (session.a_la_capacite("UIDPLUS")) {
    auto reponses = co_await commande_imap(session, CommandeImap("UID EXPUNGE " + ensemble));
    if (!reponses) co_return std::unexpected(std::move(reponses.error()));
    co_return Resultat{};
  }
  // Without UIDPLUS an EXPUNGE removes every message flagged \Deleted,
  // also those another client flagged: only when they are exactly ours.
  auto marques = co_await chercher_uid(session, "DELETED");
  if (!marques) co_return std::unexpected(std::move(marques.error()));
  if (ensemble_d_uid(*marques) != ensemble) co_return Resultat{};
  auto reponses = co_await commande_imap(session, CommandeImap("EXPUNGE"));
  if (!reponses) co_return std::unexpected(std::move(reponses.error()));
  co_return Resultat{};
}

asio::awaitable<std::expected<std::vector<std::uint64_t>, std::string>> chercher_uid(SessionImap& session,
                                                                                    std::string criteres) {
  auto reponses = co_await commande_imap(session, CommandeImap("UID SEARCH " + criteres));
  if (!reponses) co_return std::unexpected(std::move(reponses.error()));
  std::vector<std::uint64_t> uids;
  for (const auto& reponse : *reponses) {
    if (reponse.size() < 8 || !reponse.starts_with("* SEARCH")) continue;
    const std::string reste = donnees::utf8_avec_remplacement(std::string_view(reponse).substr(8));
    for (const auto mot : mots(reste)) {
      if (auto n = lire_nombre(mot)) uids.push_back(*n);
    }
  }
  std::sort(uids.begin(), uids.end());
  co_return uids;
}

std::optional<ValeurImap> lire_valeur_imap(std::string_view octets, std::size_t& position) {
  while (position < octets.size() && (octets[position] == ' ' || octets[position] == '\r' || octets[position] == '\n')) {
    ++position;
  }
  if (position >= octets.size()) return std::nullopt;
  const char premier = octets[position];
  if (premier == '"') {
    ValeurImap valeur{ValeurImap::Genre::Octets, {}, {}};
    ++position;
    while (position < octets.size() && octets[position] != '"') {
      if (octets[position] == '\\' && position + 1 < octets.size()) ++position;
      valeur.texte += octets[position++];
    }
    if (position < octets.size()) ++position;
    return valeur;
  }
  if (premier == '(') {
    ValeurImap liste{ValeurImap::Genre::Liste, {}, {}};
    ++position;
    while (auto element = lire_valeur_imap(octets, position)) liste.elements.push_back(std::move(*element));
    return liste;
  }
  if (premier == ')') {
    ++position;
    return std::nullopt;
  }
  if (premier == '{') {
    const auto fermeture = octets.find('}', position);
    if (fermeture == std::string_view::npos) return std::nullopt;
    std::string_view dedans = octets.substr(position + 1, fermeture - position - 1);
    if (!donnees::est_utf8_valide(dedans)) return std::nullopt;
    while (!dedans.empty() && dedans.back() == '+') dedans.remove_suffix(1);
    const auto taille = lire_nombre(dedans);
    if (!taille) return std::nullopt;
    position = fermeture + 1;
    if (position < octets.size() && octets[position] == '\r') ++position;
    if (position < octets.size() && octets[position] == '\n') ++position;
    const std::size_t pris = static_cast<std::size_t>(std::min<std::uint64_t>(*taille, octets.size() - position));
    ValeurImap valeur{ValeurImap::Genre::Octets, std::string(octets.substr(position, pris)), {}};
    position += pris;
    return valeur;
  }
  const std::size_t debut = position;
  int crochets = 0;
  while (position < octets.size()) {
    const char c = octets[position];
    if (c == '[') {
      ++crochets;
    } else if (c == ']' && crochets > 0) {
      --crochets;
    } else if (crochets == 0 && (c == ' ' || c == '\r' || c == '\n' || c == '(' || c == ')')) {
      break;
    }
    ++position;
  }
  std::string atome(octets.substr(debut, position - debut));
  if (majuscules(atome) == "NIL") return ValeurImap{ValeurImap::Genre::Nil, {}, {}};
  return ValeurImap{ValeurImap::Genre::Atome, std::move(atome), {}};
}

std::optional<std::string> valeur_en_texte(const ValeurImap& valeur) {
  if (valeur.genre == ValeurImap::Genre::Atome) return valeur.texte;
  if (valeur.genre == ValeurImap::Genre::Octets) return donnees::utf8_avec_remplacement(valeur.texte);
  return std::nullopt;
}

std::optional<std::uint64_t> valeur_en_nombre(const ValeurImap& valeur) {
  const auto texte = valeur_en_texte(valeur);
  return texte ? lire_nombre(*texte) : std::nullopt;
}

std::optional<MessageRecupere> message_de_reponse(std::string_view reponse) {
  if (reponse.size() <= 6) return std::nullopt;
  const auto fetch = reponse.find(" FETCH ");
  if (fetch == std::string_view::npos) return std::nullopt;
  const std::string_view reste = reponse.substr(fetch + 7);
  std::size_t position = 0;
  const auto premiere = lire_valeur_imap(reste, position);
  if (!premiere || premiere->genre != ValeurImap::Genre::Liste) return std::nullopt;
  MessageRecupere message;
  const auto& elements = premiere->elements;
  for (std::size_t i = 0; i + 1 < elements.size(); i += 2) {
    const auto nom = valeur_en_texte(elements[i]);
    if (!nom) continue;
    const std::string cle = majuscules(*nom);
    const auto& valeur = elements[i + 1];
    if (cle == "UID") {
      message.uid = valeur_en_nombre(valeur).value_or(0);
    } else if (cle == "RFC822.SIZE") {
      message.taille = valeur_en_nombre(valeur).value_or(0);
    } else if (cle == "FLAGS") {
      if (valeur.genre != ValeurImap::Genre::Liste) continue;
      message.drapeaux.clear();
      for (const auto& drapeau : valeur.elements) {
        if (auto texte = valeur_en_texte(drapeau)) message.drapeaux.push_back(std::move(*texte));
      }
    } else if (cle.starts_with("BODY[")) {
      if (valeur.genre == ValeurImap::Genre::Octets) message.corps = valeur.texte;
    }
  }
  if (message.uid == 0) return std::nullopt;
  return message;
}

asio::awaitable<std::expected<std::vector<MessageRecupere>, std::string>> recuperer_messages(
    SessionImap& session, std::vector<std::uint64_t> uids, bool avec_corps) {
  auto reponses = co_await commande_imap(
      session, CommandeImap(fmt::format("UID FETCH {} {}", ensemble_d_uid(std::move(uids)),
                                        avec_corps ? "(UID FLAGS RFC822.SIZE BODY.PEEK[])" : "(UID FLAGS)")));
  if (!reponses) co_return std::unexpected(std::move(reponses.error()));
  std::vector<MessageRecupere> messages;
  for (const auto& reponse : *reponses) {
    if (auto message = message_de_reponse(reponse)) messages.push_back(std::move(*message));
  }
  co_return messages;
}

std::string decoder_nom_de_dossier(std::string_view nom) {
  std::string sortie;
  std::size_t i = 0;
  while (i < nom.size()) {
    const auto esperluette = nom.find('&', i);
    if (esperluette == std::string_view::npos) {
      sortie.append(nom.substr(i));
      break;
    }
    sortie.append(nom.substr(i, esperluette - i));
    const auto tiret = nom.find('-', esperluette + 1);
    if (tiret == std::string_view::npos) {
      sortie.append(nom.substr(esperluette));
      break;
    }
    if (tiret == esperluette + 1) {
      sortie += '&';
    } else {
      std::string b64(nom.substr(esperluette + 1, tiret - esperluette - 1));
      std::replace(b64.begin(), b64.end(), ',', '/');
      while (!b64.empty() && b64.back() == '=') b64.pop_back();
      while (b64.size() % 4 != 0) b64 += '=';
      if (auto octets = donnees::decoder_base64(b64, donnees::BitsRestants::Toleres)) {
        std::vector<char16_t> unites;
        for (std::size_t k = 0; k + 1 < octets->size(); k += 2) {
          unites.push_back(static_cast<char16_t>(((*octets)[k] << 8) | (*octets)[k + 1]));
        }
        for (std::size_t k = 0; k < unites.size(); ++k) {
          const char16_t u = unites[k];
          if (u >= 0xD800 && u <= 0xDBFF && k + 1 < unites.size() && unites[k + 1] >= 0xDC00 && unites[k + 1] <= 0xDFFF) {
            donnees::ajouter_scalaire(sortie, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(unites[k + 1]) - 0xDC00));
            ++k;
          } else if (u >= 0xD800 && u <= 0xDFFF) {
            donnees::ajouter_scalaire(sortie, 0xFFFD);
          } else {
            donnees::ajouter_scalaire(sortie, u);
          }
        }
      }
    }
    i = tiret + 1;
  }
  return sortie;
}

}  // namespace orvath::coeur::mail
