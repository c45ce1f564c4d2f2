#include "protocole/registre.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

#include "protocole/fournisseur.hpp"
#include "protocole/signature.hpp"

namespace orvath::protocole {
namespace {

constexpr std::array<std::string_view, 8> mots_des_genres{
    "racine", "invitation", "admission", "exclusion",
    "bannissement", "depart", "levee", "revocation"};

std::string_view texte_de(VueOctets octets) {
  return {reinterpret_cast<const char*>(octets.data()), octets.size()};
}

std::optional<Empreinte> empreinte_de(VueOctets octets) {
  if (octets.size() != std::tuple_size_v<Empreinte>) return std::nullopt;
  Empreinte e;
  std::copy(octets.begin(), octets.end(), e.begin());
  return e;
}

// An `Entier` that must stay below 2^63.
std::optional<std::int64_t> lire_entier_positif(VueOctets champ) {
  const auto n = lire_entier_canonique(champ);
  if (!n || *n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*n);
}

std::unexpected<ErreurRegistre> erreur(ErreurRegistre::Genre genre, std::uint64_t numero,
                                       std::string raison = {}) {
  return std::unexpected(ErreurRegistre{genre, numero, std::move(raison)});
}

std::unexpected<ErreurRegistre> refus(const EntreeRegistre& e, std::string raison) {
  return erreur(ErreurRegistre::Genre::Refusee, e.numero, std::move(raison));
}

Empreinte tete_precedente(const RegistreCommunaute& r) {
  return r.heads.empty() ? Empreinte{} : r.heads.back();
}

std::expected<void, ErreurRegistre> appliquer_racine(RegistreCommunaute& r,
                                                     const EntreeRegistre& e,
                                                     const ContexteEntree& c) {
  const auto illisible = [&] { return erreur(ErreurRegistre::Genre::Illisible, e.numero); };
  const auto champs = decoder_canonique(e.contenu, 3);
  if (!champs) return illisible();
  const VueOctets champ_fondateurs = (*champs)[0];
  const auto epoque = lire_entier_canonique((*champs)[1]);
  const VueOctets preuve = (*champs)[2];
  const auto entrees = decoder_liste_canonique(champ_fondateurs, 1);
  if (!entrees || !epoque) return illisible();
  std::vector<Empreinte> fondateurs;
  fondateurs.reserve(entrees->size());
  for (const auto& entree : *entrees) {
    const auto f = empreinte_de(entree[0]);
    if (!f) return illisible();
    fondateurs.push_back(*f);
  }
  if (e.numero != 0 || e.auteur != e.cible ||
      std::find(fondateurs.begin(), fondateurs.end(), e.auteur) == fondateurs.end()) {
    return illisible();
  }
  if (c.cles && !c.sans_cles) {
    const auto cle = std::find_if(c.cles->begin(), c.cles->end(),
                                  [&](const CleEpoque& k) { return k.epoque == *epoque; });
    if (cle != c.cles->end()) {
      const Empreinte attendue = hmac_canonique(
          cle->cle, {ChampCanonique::texte("zerval1-communaute-racine"),
                     ChampCanonique::octets(c.communaute), ChampCanonique::octets(e.auteur),
                     ChampCanonique::octets(empreinte(champ_fondateurs))});
      if (preuve.size() != attendue.size() || !egal_en_temps_constant(preuve, attendue)) {
        return refus(e, "racine sans la clé de la communauté");
      }
    }
  }
  r.owner = e.auteur;
  for (const Empreinte& f : fondateurs) {
    r.members[f] = 0;
    r.joined[f] = 0;
  }
  return {};
}

std::expected<void, ErreurRegistre> appliquer_invitation(RegistreCommunaute& r,
                                                         const EntreeRegistre& e,
                                                         const ContexteEntree& c) {
  if (c.sans_cles || !r.members.contains(e.auteur)) return refus(e, "invitation");
  const auto champs = decoder_canonique(e.contenu, 3);
  if (!champs) return refus(e, "invitation");
  const VueOctets blob = (*champs)[0];
  const auto expire = lire_entier_positif((*champs)[1]);
  const auto utilisations = lire_entier_positif((*champs)[2]);
  if (blob.size() != taille_blob_public || !expire || !utilisations || empreinte(blob) != e.cible) {
    return refus(e, "invitation");
  }
  if (r.invitations.contains(e.cible)) return refus(e, "invitation en double");
  r.invitations[e.cible] = LienInvitation{Octets(blob.begin(), blob.end()),
                                          e.auteur,
                                          static_cast<std::int64_t>(e.numero),
                                          *expire,
                                          static_cast<std::uint64_t>(*utilisations),
                                          0,
                                          false};
  return {};
}

std::expected<void, ErreurRegistre> appliquer_admission(RegistreCommunaute& r,
                                                        const EntreeRegistre& e,
                                                        const ContexteEntree& c) {
  if (e.auteur != e.cible || r.members.contains(e.auteur) || r.banned.contains(e.auteur)) {
    return refus(e, "admission");
  }
  if (!c.sans_cles) {
    const auto sans_lien = [&] { return refus(e, "admission sans lien valable"); };
    const auto champs = decoder_canonique(e.contenu, 2);
    if (!champs) return sans_lien();
    const auto lien = empreinte_de((*champs)[0]);
    if (!lien) return sans_lien();
    const auto trouve = r.invitations.find(*lien);
    if (trouve == r.invitations.end()) return sans_lien();
    LienInvitation& l = trouve->second;
    if (l.revoked || (l.expires != 0 && e.heure > l.expires) ||
        (l.maxUses != 0 && l.uses >= l.maxUses) ||
        !verifier_signature(l.publicKey, message_admission(c.communaute, *lien, e.auteur),
                            (*champs)[1])) {
      return sans_lien();
    }
    ++l.uses;
  }
  r.members[e.auteur] = static_cast<std::int64_t>(e.numero);
  r.joined[e.auteur] = static_cast<std::int64_t>(e.numero);
  return {};
}

void retirer_membre(RegistreCommunaute& r, const Empreinte& membre, const EntreeRegistre& e) {
  r.members.erase(membre);
  r.left[membre] = static_cast<std::int64_t>(e.numero);
  r.departedAt[membre] = e.heure;
}

std::expected<void, ErreurRegistre> appliquer_exclusion(RegistreCommunaute& r,
                                                        const EntreeRegistre& e) {
  if (!r.members.contains(e.auteur) || e.cible == e.auteur || r.owner == e.cible) {
    return refus(e, "exclusion");
  }
  if (r.members.contains(e.cible)) {
    retirer_membre(r, e.cible, e);
    // The excluded member may hold a link or know of one: none stays usable.
    for (auto& [empreinte_lien, lien] : r.invitations) lien.revoked = true;
  }
  if (e.genre == GenreEntree::Bannissement) r.banned.insert(e.cible);
  return {};
}

std::expected<void, ErreurRegistre> appliquer_regle(RegistreCommunaute& r,
                                                    const EntreeRegistre& e,
                                                    const ContexteEntree& c) {
  switch (e.genre) {
    case GenreEntree::Racine:
      return appliquer_racine(r, e, c);
    case GenreEntree::Invitation:
      return appliquer_invitation(r, e, c);
    case GenreEntree::Admission:
      return appliquer_admission(r, e, c);
    case GenreEntree::Exclusion:
    case GenreEntree::Bannissement:
      return appliquer_exclusion(r, e);
    case GenreEntree::Depart:
      if (e.auteur != e.cible || !r.members.contains(e.auteur) || r.owner == e.auteur) {
        return refus(e, "départ");
      }
      retirer_membre(r, e.auteur, e);
      return {};
    case GenreEntree::Levee:
      if (!r.members.contains(e.auteur) || !r.banned.contains(e.cible)) return refus(e, "levée");
      r.banned.erase(e.cible);
      return {};
    case GenreEntree::Revocation: {
      const auto lien = r.invitations.find(e.cible);
      if (c.sans_cles || !r.members.contains(e.auteur) || lien == r.invitations.end()) {
        return refus(e, "révocation");
      }
      lien->second.revoked = true;
      return {};
    }
  }
  return erreur(ErreurRegistre::Genre::Illisible, e.numero);
}

}  // namespace

std::string_view mot_du_genre(GenreEntree genre) noexcept {
  return mots_des_genres[static_cast<std::size_t>(genre)];
}

std::optional<GenreEntree> genre_du_mot(std::string_view mot) noexcept {
  for (std::size_t i = 0; i < mots_des_genres.size(); ++i) {
    if (mots_des_genres[i] == mot) return static_cast<GenreEntree>(i);
  }
  return std::nullopt;
}

std::string ErreurRegistre::texte() const {
  char chiffres[20];
  const auto [fin, ignore] = std::to_chars(chiffres, chiffres + sizeof chiffres, numero);
  (void)ignore;
  std::string texte = "entrée ";
  texte.append(chiffres, fin);
  switch (genre) {
    case Genre::Illisible:
      return texte + " illisible";
    case Genre::HorsChaine:
      return texte + " hors de la chaîne";
    case Genre::MalSignee:
      return texte + " mal signée";
    case Genre::Refusee:
      return texte + " refusée : " + raison;
  }
  return texte;
}

Octets message_registre(VueOctets communaute, std::uint64_t numero, VueOctets precedente,
                        GenreEntree genre, VueOctets auteur, VueOctets cible, VueOctets contenu,
                        std::int64_t heure) {
  return encoder_canonique(
      {ChampCanonique::texte(libelle_registre), ChampCanonique::octets(communaute),
       ChampCanonique::entier(numero), ChampCanonique::octets(precedente),
       ChampCanonique::texte(mot_du_genre(genre)), ChampCanonique::octets(auteur),
       ChampCanonique::octets(cible), ChampCanonique::octets(contenu),
       ChampCanonique::entier(static_cast<std::uint64_t>(heure))});
}

std::optional<EntreeRegistre> verifier_entree_registre(VueOctets octets, VueOctets communaute) {
  const auto champs = decoder_canonique(octets, 9);
  if (!champs) return std::nullopt;
  const auto& c = *champs;
  if (texte_de(c[0]) != libelle_registre || c[1].size() != 16 ||
      !std::equal(c[1].begin(), c[1].end(), communaute.begin(), communaute.end())) {
    return std::nullopt;
  }
  const auto numero = lire_entier_positif(c[2]);
  const auto precedente = empreinte_de(c[3]);
  const auto genre = genre_du_mot(texte_de(c[4]));
  const auto auteur = empreinte_de(c[5]);
  const auto cible = empreinte_de(c[6]);
  const auto heure = lire_entier_canonique(c[8]);
  if (!numero || !precedente || !genre || !auteur || !cible || !heure) return std::nullopt;
  return EntreeRegistre{Octets(octets.begin(), octets.end()),
                        static_cast<std::uint64_t>(*numero),
                        *precedente,
                        *genre,
                        *auteur,
                        *cible,
                        Octets(c[7].begin(), c[7].end()),
                        static_cast<std::int64_t>(*heure)};
}

Octets racine_registre(VueOctets communaute, VueOctets fondateur,
                       std::span<const Empreinte> fondateurs, const CleEpoque* cle) {
  std::vector<Empreinte> tries(fondateurs.begin(), fondateurs.end());
  std::sort(tries.begin(), tries.end());
  ChampCanonique::Entrees entrees;
  entrees.reserve(tries.size());
  for (const Empreinte& f : tries) entrees.push_back({ChampCanonique::octets(f)});
  Octets champ = encoder_canonique({ChampCanonique::liste(std::move(entrees))});
  champ.erase(champ.begin(), champ.begin() + 4);

  Octets preuve;
  std::uint64_t epoque = 0;
  if (cle != nullptr) {
    const Empreinte h = hmac_canonique(
        cle->cle, {ChampCanonique::texte("zerval1-communaute-racine"),
                   ChampCanonique::octets(communaute), ChampCanonique::octets(fondateur),
                   ChampCanonique::octets(empreinte(champ))});
    preuve.assign(h.begin(), h.end());
    epoque = cle->epoque;
  }
  return encoder_canonique({ChampCanonique::octets(champ), ChampCanonique::entier(epoque),
                            ChampCanonique::octets(preuve)});
}

Octets message_admission(VueOctets communaute, VueOctets lien, VueOctets membre) {
  return encoder_canonique({ChampCanonique::texte("zerval1-communaute-admission"),
                            ChampCanonique::octets(communaute), ChampCanonique::octets(lien),
                            ChampCanonique::octets(membre)});
}

std::expected<void, ErreurRegistre> ajouter_entree_registre(
    RegistreCommunaute& etat, const EntreeRegistre& entree, std::optional<VueOctets> signature,
    std::optional<VueOctets> blob_auteur, const ContexteEntree& contexte) {
  // 1. Chain.
  if (entree.numero != static_cast<std::uint64_t>(etat.rank + 1) ||
      entree.precedente != tete_precedente(etat)) {
    return erreur(ErreurRegistre::Genre::HorsChaine, entree.numero);
  }
  // 2. Time: not before the previous entries, beyond the tolerated clock
  // difference; at first acceptance, not after the local clock either.
  if (entree.heure < etat.lastDate - ecart_horloge_registre_ms) {
    return refus(entree, "heure antérieure à l'entrée d'avant");
  }
  if (contexte.heure_locale) {
    const std::int64_t limite =
        *contexte.heure_locale > std::numeric_limits<std::int64_t>::max() - ecart_horloge_registre_ms
            ? std::numeric_limits<std::int64_t>::max()
            : *contexte.heure_locale + ecart_horloge_registre_ms;
    if (entree.heure > limite) return refus(entree, "heure postérieure à l'horloge locale");
  }
  // 3. Signature, unless the community has no keys and the entry is one a
  // keyless member may make.
  const bool leger = !signature && contexte.sans_cles &&
                     (entree.genre == GenreEntree::Admission || entree.genre == GenreEntree::Depart);
  if (!leger) {
    if (!blob_auteur || blob_auteur->size() != taille_blob_public ||
        empreinte(*blob_auteur) != entree.auteur || !signature ||
        !verifier_signature(*blob_auteur, entree.octets, *signature)) {
      return erreur(ErreurRegistre::Genre::MalSignee, entree.numero);
    }
  }
  // 4. Kind rules. Each rule checks everything before it changes anything,
  // so a refusal leaves the state untouched without copying it.
  if (auto regle = appliquer_regle(etat, entree, contexte); !regle) return regle;
  // 5. Bookkeeping of every accepted entry.
  if (leger) etat.light = true;
  etat.lastDate = std::max(etat.lastDate, entree.heure);
  etat.rank = static_cast<std::int64_t>(entree.numero);
  etat.heads.push_back(empreinte(entree.octets));
  return {};
}

std::expected<RegistreCommunaute, ErreurRegistre> rejouer_registre(
    std::span<const EntreeRecue> journal, VueOctets communaute,
    std::optional<std::span<const CleEpoque>> cles, bool sans_cles,
    std::span<const Empreinte> tetes_acceptees, std::int64_t heure_locale) {
  RegistreCommunaute etat;
  for (std::size_t i = 0; i < journal.size(); ++i) {
    const EntreeRecue& recue = journal[i];
    const auto entree = verifier_entree_registre(recue.octets, communaute);
    if (!entree) return erreur(ErreurRegistre::Genre::Illisible, i);
    const bool deja_acceptee =
        i < tetes_acceptees.size() && tetes_acceptees[i] == empreinte(recue.octets);
    const ContexteEntree contexte{communaute, cles, sans_cles,
                                  deja_acceptee ? std::nullopt
                                                : std::optional<std::int64_t>(heure_locale)};
    std::optional<VueOctets> signature;
    std::optional<VueOctets> blob;
    if (recue.signature) signature = VueOctets(*recue.signature);
    if (recue.blob_auteur) blob = VueOctets(*recue.blob_auteur);
    if (auto accepte = ajouter_entree_registre(etat, *entree, signature, blob, contexte);
        !accepte) {
      return std::unexpected(std::move(accepte.error()));
    }
  }
  return etat;
}

bool rang_dans_le_registre(const RegistreCommunaute& etat, VueOctets lien,
                           std::optional<VueOctets> tete_attendue, bool deja_membre) {
  if (etat.rank < 0) return true;
  const auto cle = empreinte_de(lien);
  const auto trouve = cle ? etat.invitations.find(*cle) : etat.invitations.end();
  if (trouve != etat.invitations.end()) {
    if (!tete_attendue) return true;
    const std::int64_t rang = trouve->second.rank;
    Empreinte tete{};
    if (rang >= 0) {
      if (static_cast<std::size_t>(rang) >= etat.heads.size()) return false;
      tete = etat.heads[static_cast<std::size_t>(rang)];
    }
    return std::equal(tete.begin(), tete.end(), tete_attendue->begin(), tete_attendue->end());
  }
  return !tete_attendue && !deja_membre;
}

}  // namespace orvath::protocole
