#include "coeur/relais/routes_des_pieces_jointes.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>

#include "coeur/fil/un_coup.hpp"
#include "coeur/relais/echange_http.hpp"
#include "donnees/foundation_json/base64.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "protocole/hachage.hpp"
#include "protocole/json.hpp"

// g++ 12 sees the asio coroutine frame's own allocation and release through
// inlining and wrongly reports them as mismatched in the coroutines below.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace orvath::coeur::relais {

using donnees::ValeurRequete;

namespace {

constexpr std::uint64_t longueur_morceau_max = protocole::taille_morceau_piece + protocole::taille_tag;

ErreurDuRelais illisible() { return ErreurDuRelais::de(GenreErreurDuRelais::Illisible); }

// Room for `taille` bytes of plaintext, asked in huge pages: a 64 MiB
// attachment then costs a few dozen page faults instead of 16,384 (each a
// costly trip through the kernel). Only a hint: without huge pages the
// memory is the same. Nothing is touched yet: the plaintext fills it chunk
// by chunk, so that its pages are taken while the next chunk is on its way
// rather than all before the first request.
protocole::Octets memoire_en_grandes_pages(std::size_t taille) {
  protocole::Octets memoire;
  memoire.reserve(taille);
  const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto debut = (reinterpret_cast<std::uintptr_t>(memoire.data()) + page - 1) / page * page;
  const auto fin = (reinterpret_cast<std::uintptr_t>(memoire.data()) + taille) / page * page;
  if (fin > debut) (void)madvise(reinterpret_cast<void*>(debut), fin - debut, MADV_HUGEPAGE);
  return memoire;
}

// A member that must be a Base64 text; nothing otherwise.
std::optional<protocole::Octets> octets_du_membre(const ValeurRequete& reponse, std::string_view cle) {
  const auto* membre = reponse.est_objet() ? reponse.trouver(cle) : nullptr;
  const std::string* texte = membre ? membre->comme_texte() : nullptr;
  if (!texte) return std::nullopt;
  return donnees::decoder_base64(*texte, donnees::BitsRestants::DoiventEtreNuls);
}

// A chunk read's answer in the shape the relay writes, {"donnees":"..."}:
// when the text between the quotes is Base64 it is the whole answer's one
// member (Base64 holds no quotation mark, escape or control character), and
// it is decoded from where it lies into `sortie`, resized to fit. False when
// the answer has another shape; the general reading then decides.
bool lire_donnees_directement(std::string_view texte, protocole::Octets& sortie) {
  constexpr std::string_view avant = R"({"donnees":")";
  constexpr std::string_view apres = R"("})";
  if (texte.size() < avant.size() + apres.size() || !texte.starts_with(avant) || !texte.ends_with(apres)) {
    return false;
  }
  const auto base64 = texte.substr(avant.size(), texte.size() - avant.size() - apres.size());
  const auto taille = donnees::taille_base64_decodee(base64);
  if (!taille) return false;
  sortie.resize(*taille);
  return donnees::decoder_base64_dans(base64, donnees::BitsRestants::DoiventEtreNuls, sortie);
}

// The answer to a chunk read, unread.
boost::asio::awaitable<std::expected<ReponseBrute, ErreurDuRelais>> lire_reponse_de_morceau(
    const ClientRelais& client, protocole::VueOctets numero, protocole::VueOctets lecture, std::uint64_t index) {
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("numero", donnees::encoder_base64(numero));
  corps.inserer("lecture", donnees::encoder_base64(lecture));
  corps.inserer("morceau", ValeurRequete(index));
  const std::string json = protocole::json_canonique(corps);
  auto requete = requete_relais_scellee_brute(client, "/v1/pieces/lire", json);
  co_return co_await std::move(requete);
}

// The stored chunk of a chunk read's answer, into `morceau` (its bytes
// replaced; its memory reused from one chunk to the next); false when the
// answer has no Base64 text "donnees".
bool morceau_de_la_reponse(ReponseBrute& reponse, protocole::Octets& morceau) {
  if (lire_donnees_directement(reponse.texte(), morceau)) {
    // The answer holds only the sealed chunk, nothing secret: its memory
    // serves the next exchange as it is.
    rendre_memoire_de_corps(std::move(reponse.octets));
    return true;
  }
  // Any other shape: read as every answer is (a text that is not JSON
  // stands for an empty object).
  auto valeur = donnees::lire_json_general(reponse.texte());
  auto donnees = valeur ? octets_du_membre(*valeur, "donnees") : std::nullopt;
  if (!donnees) return false;
  morceau = std::move(*donnees);
  return true;
}

// Runs `travail` on the caller's runtime as soon as the caller waits for
// something else (a relay exchange, which runs on its worker), and gives
// the receiver of its result. The work may use the caller's own memory:
// on a runtime run by one thread the caller cannot go away while the work
// runs, and the work does not start once the receiver has gone with the
// caller.
template <class Travail>
fil::UnCoup<bool>::Recepteur en_attendant(const boost::asio::any_io_executor& executeur, Travail travail) {
  auto [envoyeur, recepteur] = fil::UnCoup<bool>::creer();
  boost::asio::post(executeur, [travail = std::move(travail), envoyeur = std::move(envoyeur)]() mutable {
    if (envoyeur.recepteur_parti()) return;
    envoyeur.envoyer(travail());
  });
  return std::move(recepteur);
}

// Awaits work started by `en_attendant`: true when it ran and succeeded.
boost::asio::awaitable<bool> reussi(fil::UnCoup<bool>::Recepteur recepteur) {
  if (!recepteur.valide()) co_return true;
  auto reception = recepteur.recevoir();
  const std::optional<bool> fait = co_await std::move(reception);
  co_return fait.value_or(false);
}

// Uploads chunk `index`, its JSON body written into `json` (whose memory
// is reused from one chunk to the next).
boost::asio::awaitable<std::expected<void, ErreurDuRelais>> deposer_morceau_avec(
    const ClientRelais& client, protocole::VueOctets morceau, const PieceAnnoncee& piece, std::uint64_t index,
    std::string& json) {
  ecrire_corps_de_morceau(json, morceau, piece.numero, piece.ecriture, index);
  auto requete = requete_relais_scellee_json(client, "/v1/pieces/morceau", json);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  co_return std::expected<void, ErreurDuRelais>{};
}

}  // namespace

void ecrire_corps_de_morceau(std::string& json, protocole::VueOctets morceau, protocole::VueOctets numero,
                             protocole::VueOctets ecriture, std::uint64_t index) {
  // Base64 never needs escaping in a JSON string, and the keys are written
  // in their sorted order: the text is the canonical one in a single pass.
  json.clear();
  json.reserve(64 + (morceau.size() + numero.size() + ecriture.size() + 6) / 3 * 4);
  json.append(R"({"donnees":")");
  donnees::ajouter_base64(json, morceau);
  json.append(R"(","ecriture":")");
  donnees::ajouter_base64(json, ecriture);
  json.append(R"(","morceau":)");
  char tampon[24];
  const auto fin = std::to_chars(tampon, tampon + sizeof tampon, index).ptr;
  json.append(tampon, fin);
  json.append(R"(,"numero":")");
  donnees::ajouter_base64(json, numero);
  json.append(R"("})");
}

std::string corps_de_morceau(protocole::VueOctets morceau, protocole::VueOctets numero,
                             protocole::VueOctets ecriture, std::uint64_t index) {
  std::string json;
  ecrire_corps_de_morceau(json, morceau, numero, ecriture, index);
  return json;
}

std::vector<std::string> entrees_attendues(protocole::VueOctets lecture,
                                           std::span<const protocole::Octets> lecteurs) {
  using C = protocole::ChampCanonique;
  std::vector<std::string> entrees;
  entrees.reserve(lecteurs.size());
  for (const auto& valeur : lecteurs) {
    const auto h = protocole::empreinte(
        protocole::encoder_canonique({C::texte("zerval1-piece-attendue"), C::octets(lecture), C::octets(valeur)}));
    entrees.push_back(donnees::encoder_base64(h));
  }
  // std::string compares its bytes as unsigned chars: the byte order.
  std::sort(entrees.begin(), entrees.end());
  entrees.erase(std::unique(entrees.begin(), entrees.end()), entrees.end());
  return entrees;
}

boost::asio::awaitable<std::expected<PieceAnnoncee, ErreurDuRelais>> annoncer_piece(
    const ClientRelais& client, protocole::VueOctets boite, protocole::VueOctets jeton,
    std::span<const protocole::Octets> lecteurs, protocole::VueOctets lecture, std::uint64_t morceaux,
    std::optional<std::int64_t> heures) {
  ValeurRequete::Tableau attendues;
  for (auto& entree : entrees_attendues(lecture, lecteurs)) attendues.emplace_back(std::move(entree));
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("boite", donnees::encoder_base64(boite));
  corps.inserer("jeton", donnees::encoder_base64(jeton));
  corps.inserer("morceaux", ValeurRequete(morceaux));
  corps.inserer("attendues", ValeurRequete(std::move(attendues)));
  corps.inserer("lecture", donnees::encoder_base64(lecture));
  if (heures) corps.inserer("heures", ValeurRequete(*heures));
  auto requete = requete_relais_scellee(client, "/v1/pieces", std::move(corps));
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  auto numero = octets_du_membre(*reponse, "numero");
  auto ecriture = octets_du_membre(*reponse, "ecriture");
  if (!numero || !ecriture) co_return std::unexpected(illisible());
  co_return PieceAnnoncee{std::move(*numero), std::move(*ecriture)};
}

boost::asio::awaitable<std::expected<void, ErreurDuRelais>> deposer_morceau_de_piece(
    const ClientRelais& client, protocole::VueOctets morceau, const PieceAnnoncee& piece, std::uint64_t index) {
  std::string json;
  auto depot = deposer_morceau_avec(client, morceau, piece, index, json);
  co_return co_await std::move(depot);
}

boost::asio::awaitable<std::expected<protocole::Octets, ErreurDuRelais>> lire_piece(
    const ClientRelais& client, protocole::VueOctets numero, protocole::VueOctets lecture, std::uint64_t index) {
  auto lecture_du_morceau = lire_reponse_de_morceau(client, numero, lecture, index);
  auto lu = co_await std::move(lecture_du_morceau);
  if (!lu) co_return std::unexpected(std::move(lu.error()));
  protocole::Octets morceau;
  if (!morceau_de_la_reponse(*lu, morceau)) co_return std::unexpected(illisible());
  co_return std::move(morceau);
}

boost::asio::awaitable<std::expected<void, ErreurDuRelais>> accuser_piece(const ClientRelais& client,
                                                                          protocole::VueOctets numero,
                                                                          protocole::VueOctets lecture,
                                                                          const AccesBoite& acces) {
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("numero", donnees::encoder_base64(numero));
  corps.inserer("lecture", donnees::encoder_base64(lecture));
  auto requete = requete_relais_scellee(client, "/v1/pieces/recue", std::move(corps), &acces);
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  co_return std::expected<void, ErreurDuRelais>{};
}

boost::asio::awaitable<std::expected<void, ErreurDuRelais>> supprimer_piece(const ClientRelais& client,
                                                                            const PieceAnnoncee& piece) {
  ValeurRequete corps = ValeurRequete::objet();
  corps.inserer("numero", donnees::encoder_base64(piece.numero));
  corps.inserer("ecriture", donnees::encoder_base64(piece.ecriture));
  auto requete = requete_relais_scellee(client, "/v1/pieces/supprimer", std::move(corps));
  auto reponse = co_await std::move(requete);
  if (!reponse) co_return std::unexpected(std::move(reponse.error()));
  co_return std::expected<void, ErreurDuRelais>{};
}

boost::asio::awaitable<std::expected<protocole::Octets, ErreurDuRelais>> telecharger_piece(
    const ClientRelais& client, const protocole::DescripteurPiece& descripteur, const AccesBoite& acces) {
  const std::uint64_t n = descripteur.morceaux;
  const std::uint64_t taille = descripteur.taille;
  // Everything the reader will hold is bounded by the descriptor, checked
  // before the first request.
  if (n < 1 || n > protocole::morceaux_max_piece || taille > protocole::taille_max_piece ||
      n != protocole::nombre_de_morceaux(taille)) {
    co_return std::unexpected(illisible());
  }
  const auto donnees_associees = protocole::entete_morceau_piece(n);
  protocole::Octets clair = memoire_en_grandes_pages(taille);
  protocole::HachageSha256 hachage;
  std::uint64_t rempli = 0;
  // One buffer receives every sealed chunk in turn.
  protocole::Octets morceau;
  auto ouvrir = [&](ReponseBrute& reponse, std::uint64_t i) {
    if (!morceau_de_la_reponse(reponse, morceau)) return false;
    if (morceau.size() < protocole::taille_tag || morceau.size() > longueur_morceau_max ||
        morceau.size() - protocole::taille_tag > taille - rempli) {
      return false;
    }
    const std::size_t longueur = morceau.size() - protocole::taille_tag;
    // Within the room reserved for the announced size: no reallocation.
    clair.resize(rempli + longueur);
    const auto sortie = std::span<std::uint8_t>(clair).subspan(rempli, longueur);
    if (!protocole::ouvrir_aes_gcm_dans(descripteur.cle.vue(), protocole::nonce_de_compteur(i), morceau,
                                        donnees_associees, sortie)) {
      return false;
    }
    hachage.ajouter(sortie);
    rempli += longueur;
    return true;
  };
  // Chunk i is opened while chunk i + 1 is read: the reads still go one
  // after another, and a chunk that does not open ends the download as
  // soon as the read in flight has come back.
  const auto executeur = co_await boost::asio::this_coro::executor;
  std::optional<ReponseBrute> precedente;
  for (std::uint64_t i = 0; i < n; ++i) {
    auto lecture = lire_reponse_de_morceau(client, descripteur.identifiant, descripteur.secret_lecture, i);
    fil::UnCoup<bool>::Recepteur ouverture;
    if (precedente) ouverture = en_attendant(executeur, [&, i] { return ouvrir(*precedente, i - 1); });
    auto lu = co_await std::move(lecture);
    auto attente = reussi(std::move(ouverture));
    if (!co_await std::move(attente)) co_return std::unexpected(illisible());
    if (!lu) co_return std::unexpected(std::move(lu.error()));
    precedente = std::move(*lu);
  }
  if (!ouvrir(*precedente, n - 1)) co_return std::unexpected(illisible());
  if (rempli != taille) co_return std::unexpected(illisible());
  const auto obtenue = hachage.finir();
  if (!std::equal(obtenue.begin(), obtenue.end(), descripteur.empreinte.begin(), descripteur.empreinte.end())) {
    co_return std::unexpected(illisible());
  }
  // The receipt only lets the relay drop the attachment sooner; its failure
  // changes nothing for the reader.
  auto recu = accuser_piece(client, descripteur.identifiant, descripteur.secret_lecture, acces);
  (void)co_await std::move(recu);
  co_return std::move(clair);
}

boost::asio::awaitable<std::expected<PieceDeposee, ErreurDuRelais>> deposer_piece(
    const ClientRelais& client, protocole::VueOctets boite, protocole::VueOctets jeton,
    std::span<const protocole::Octets> lecteurs, protocole::VueOctets fichier, std::optional<std::int64_t> heures) {
  if (fichier.size() > protocole::taille_max_piece) {
    co_return std::unexpected(ErreurDuRelais::invalide("pièce trop lourde"));
  }
  // The same chunks as `chiffrer_piece` gives (key drawn first, then the
  // read token), each sealed just before it goes into one reused buffer:
  // the whole sealed file is never held, and the digest is fed while each
  // chunk is still in cache.
  PieceDeposee deposee;
  auto& descripteur = deposee.descripteur;
  const protocole::Cle32 cle = protocole::tirer_cle();
  protocole::tirer_octets(descripteur.secret_lecture);
  const std::uint64_t n = protocole::nombre_de_morceaux(fichier.size());
  const auto entete = protocole::entete_morceau_piece(n);
  auto annonce = annoncer_piece(client, boite, jeton, lecteurs, descripteur.secret_lecture, n, heures);
  auto annoncee = co_await std::move(annonce);
  if (!annoncee) co_return std::unexpected(std::move(annoncee.error()));
  if (annoncee->numero.size() != descripteur.identifiant.size()) co_return std::unexpected(illisible());
  protocole::HachageSha256 hachage;
  protocole::Octets scelle;
  scelle.reserve(std::min<std::size_t>(fichier.size(), protocole::taille_morceau_piece) + protocole::taille_tag);
  // Two bodies in turn: chunk i + 1 is sealed and written while chunk i is
  // in flight (a request borrows its body until its answer).
  std::array<std::string, 2> json;
  auto preparer = [&](std::uint64_t i) {
    const std::size_t debut = i * protocole::taille_morceau_piece;
    const auto morceau =
        fichier.subspan(debut, std::min<std::size_t>(protocole::taille_morceau_piece, fichier.size() - debut));
    scelle.resize(morceau.size() + protocole::taille_tag);
    if (!protocole::sceller_morceau_piece(cle, i, entete, morceau, scelle)) return false;
    hachage.ajouter(morceau);
    ecrire_corps_de_morceau(json[i % 2], scelle, annoncee->numero, annoncee->ecriture, i);
    return true;
  };
  if (!preparer(0)) co_return std::unexpected(ErreurDuRelais::invalide("pièce trop lourde"));
  const auto executeur = co_await boost::asio::this_coro::executor;
  for (std::uint64_t i = 0; i < n; ++i) {
    auto depot = requete_relais_scellee_json(client, "/v1/pieces/morceau", json[i % 2]);
    fil::UnCoup<bool>::Recepteur preparation;
    if (i + 1 < n) preparation = en_attendant(executeur, [&, i] { return preparer(i + 1); });
    auto fait = co_await std::move(depot);
    auto attente = reussi(std::move(preparation));
    const bool prete = co_await std::move(attente);
    if (!fait) co_return std::unexpected(std::move(fait.error()));
    if (!prete) co_return std::unexpected(ErreurDuRelais::invalide("pièce trop lourde"));
  }
  std::copy(annoncee->numero.begin(), annoncee->numero.end(), descripteur.identifiant.begin());
  descripteur.cle = cle;
  descripteur.empreinte = hachage.finir();
  descripteur.taille = fichier.size();
  descripteur.morceaux = n;
  deposee.annoncee = std::move(*annoncee);
  co_return std::move(deposee);
}

}  // namespace orvath::coeur::relais
