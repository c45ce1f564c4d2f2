// The community member registry replayed entry by entry: a table of
// scenarios, each a sequence of entries with the exact answer expected for
// each (accepted, or the refusal's text), then the entry reader, the replay
// of a fetched log against the local clock, and the anchoring of links.
#include <gtest/gtest.h>

#include <functional>

#include "protocole/aleatoire.hpp"
#include "protocole/registre.hpp"

namespace orvath::protocole {
namespace {

constexpr std::int64_t t0 = 1767225600000;  // 2026-01-01, ms
constexpr std::uint64_t epoque_cle = 5;

Octets au_hasard(std::size_t n) {
  Octets o(n);
  tirer_octets(o);
  return o;
}

// The people and links of every scenario, built once.
struct Acteurs {
  std::vector<PaireDeSignature> membres;  // A, B, C, D
  std::vector<PaireDeSignature> liens;    // L1, L2
  Octets communaute = au_hasard(16);
  Cle32 cle = tirer_cle();

  Acteurs() {
    for (int i = 0; i < 4; ++i) membres.push_back(paire_depuis_graine(au_hasard(64), libelles_communaute));
    for (int i = 0; i < 2; ++i) liens.push_back(paire_depuis_graine(au_hasard(32), libelles_invitation));
  }
};

const Acteurs& acteurs() {
  static const Acteurs a;
  return a;
}

enum Qui { A, B, C, D };
enum Lien { L1, L2 };
const PaireDeSignature& membre(Qui q) { return acteurs().membres[q]; }
const PaireDeSignature& lien(Lien l) { return acteurs().liens[l]; }
const Empreinte& fp(Qui q) { return membre(q).empreinte_publique(); }
const Empreinte& fp(Lien l) { return lien(l).empreinte_publique(); }

// One entry to offer, with every part that a scenario may spoil.
struct Proposition {
  Proposition(GenreEntree g, Qui a, Empreinte c, Octets o, std::int64_t h = t0)
      : genre(g), auteur(a), cible(c), contenu(std::move(o)), heure(h) {}

  GenreEntree genre;
  Qui auteur;
  Empreinte cible;
  Octets contenu;
  std::int64_t heure;
  bool signee = true;
  std::optional<Qui> blob_de;                 // another member's blob
  bool signature_alteree = false;
  std::optional<std::uint64_t> numero;        // default: the next one
  std::optional<Empreinte> precedente;        // default: the last head
};

Octets racine(std::vector<Qui> fondateurs, Qui fondateur, const CleEpoque* cle) {
  std::vector<Empreinte> f;
  for (Qui q : fondateurs) f.push_back(fp(q));
  return racine_registre(acteurs().communaute, fp(fondateur), f, cle);
}

Octets invitation(Lien l, std::int64_t expire, std::uint64_t max) {
  return encoder_canonique({ChampCanonique::octets(lien(l).publique()),
                            ChampCanonique::entier(static_cast<std::uint64_t>(expire)),
                            ChampCanonique::entier(max)});
}

Octets admission(Lien l, Qui q) {
  const SignatureHybride s =
      signer_hybride(lien(l), message_admission(acteurs().communaute, fp(l), fp(q)));
  return encoder_canonique({ChampCanonique::octets(fp(l)), ChampCanonique::octets(s)});
}

class Chaine {
 public:
  Chaine(bool sans_cles, bool avec_cles) : sans_cles_(sans_cles), avec_cles_(avec_cles) {
    cles_.push_back({epoque_cle, acteurs().cle});
  }

  // "" when accepted, else the refusal's text. Checks on the way that a
  // refusal leaves the state exactly as it was and that an acceptance adds
  // exactly one head.
  std::string proposer(const Proposition& p) {
    const Acteurs& a = acteurs();
    const std::uint64_t numero = p.numero.value_or(static_cast<std::uint64_t>(etat_.rank + 1));
    const Empreinte precedente =
        p.precedente.value_or(etat_.heads.empty() ? Empreinte{} : etat_.heads.back());
    const Octets octets = message_registre(a.communaute, numero, precedente, p.genre, fp(p.auteur),
                                           p.cible, p.contenu, p.heure);
    const auto entree = verifier_entree_registre(octets, a.communaute);
    EXPECT_TRUE(entree.has_value());
    if (!entree) return "illisible à la lecture";
    SignatureHybride signature = signer_hybride(membre(p.auteur), octets);
    if (p.signature_alteree) signature[100] ^= 1;
    const VueOctets blob = membre(p.blob_de.value_or(p.auteur)).publique();

    const RegistreCommunaute avant = etat_;
    ContexteEntree contexte{a.communaute, std::nullopt, sans_cles_, heure_locale};
    if (avec_cles_) contexte.cles = std::span<const CleEpoque>(cles_);
    const auto resultat =
        ajouter_entree_registre(etat_, *entree, p.signee ? std::optional<VueOctets>(signature)
                                                         : std::nullopt,
                                std::optional<VueOctets>(blob), contexte);
    if (!resultat) {
      EXPECT_TRUE(etat_ == avant) << "un refus ne doit rien changer";
      return resultat.error().texte();
    }
    EXPECT_EQ(etat_.heads.size(), avant.heads.size() + 1);
    EXPECT_EQ(etat_.heads.size(), static_cast<std::size_t>(etat_.rank + 1));
    EXPECT_EQ(etat_.heads.back(), empreinte(octets));
    journal_.push_back({octets, p.signee ? std::optional<Octets>(Octets(signature.begin(), signature.end()))
                                         : std::nullopt,
                        Octets(blob.begin(), blob.end())});
    return "";
  }

  const RegistreCommunaute& etat() const { return etat_; }
  const std::vector<EntreeRecue>& journal() const { return journal_; }
  std::optional<std::int64_t> heure_locale = t0;

 private:
  bool sans_cles_;
  bool avec_cles_;
  std::vector<CleEpoque> cles_;
  RegistreCommunaute etat_;
  std::vector<EntreeRecue> journal_;
};

struct Etape {
  std::function<Proposition()> proposition;
  std::string attendu;  // "" for accepted
};

struct Scenario {
  const char* nom;
  bool sans_cles;
  bool avec_cles;
  std::vector<Etape> etapes;
  std::function<void(const RegistreCommunaute&)> verifier_fin = nullptr;
};

Proposition fondation(Qui q = A) {
  static const CleEpoque cle{epoque_cle, acteurs().cle};
  return {GenreEntree::Racine, q, fp(q), racine({q}, q, &cle)};
}
Proposition fondation_sans_cle(Qui q = A) {
  return {GenreEntree::Racine, q, fp(q), racine({q}, q, nullptr)};
}
Proposition inviter(Qui q, Lien l, std::int64_t expire = 0, std::uint64_t max = 0,
                    std::int64_t heure = t0) {
  return {GenreEntree::Invitation, q, fp(l), invitation(l, expire, max), heure};
}
Proposition admettre(Qui q, Lien l, std::int64_t heure = t0) {
  return {GenreEntree::Admission, q, fp(q), admission(l, q), heure};
}
Proposition simple(GenreEntree g, Qui auteur, Empreinte cible, std::int64_t heure = t0) {
  return {g, auteur, cible, {}, heure};
}

std::vector<Scenario> scenarios() {
  using G = GenreEntree;
  const CleEpoque autre_cle{epoque_cle, tirer_cle()};
  const CleEpoque cle_epoque_inconnue{epoque_cle + 1, tirer_cle()};
  return {
      {"fondation, invitation à usage unique et admissions",
       false,
       true,
       {{[] { return fondation(); }, ""},
        {[] { return inviter(A, L1, 0, 1); }, ""},
        {[] { return admettre(B, L1); }, ""},
        {[] { return admettre(C, L1); }, "entrée 3 refusée : admission sans lien valable"},
        {[] { return inviter(B, L2); }, ""},
        {[] { return admettre(C, L2); }, ""}},
       [](const RegistreCommunaute& r) {
         EXPECT_EQ(r.owner, fp(A));
         EXPECT_EQ(r.members, (std::map<Empreinte, std::int64_t>{{fp(A), 0}, {fp(B), 2}, {fp(C), 4}}));
         EXPECT_EQ(r.invitations.at(fp(L1)).uses, 1u);
         EXPECT_EQ(r.invitations.at(fp(L1)).author, fp(A));
         EXPECT_EQ(r.invitations.at(fp(L2)).rank, 3);
         EXPECT_FALSE(r.light);
       }},
      {"racines illisibles",
       false,
       true,
       {{[] { return Proposition{G::Racine, A, fp(A), racine({B}, A, nullptr)}; },
         "entrée 0 illisible"},
        {[] { return Proposition{G::Racine, A, fp(B), racine({A, B}, A, nullptr)}; },
         "entrée 0 illisible"},
        {[] { return Proposition{G::Racine, A, fp(A), {1, 2, 3}}; }, "entrée 0 illisible"},
        {[] {
           const Octets f = encoder_canonique({ChampCanonique::liste({{ChampCanonique::octets(Octets(31, 1))}})});
           return Proposition{G::Racine, A, fp(A),
                              encoder_canonique({ChampCanonique::octets(VueOctets(f).subspan(4)),
                                                 ChampCanonique::entier(0),
                                                 ChampCanonique::octets(Octets{})})};
         },
         "entrée 0 illisible"},
        {[] {
           Octets r = racine({A}, A, nullptr);
           // The epoch field is the 8 bytes before the empty proof's length.
           return Proposition{G::Racine, A, fp(A),
                              encoder_canonique({ChampCanonique::octets(decoder_canonique(r, 3).value()[0]),
                                                 ChampCanonique::octets(Octets(7, 0)),
                                                 ChampCanonique::octets(Octets{})})};
         },
         "entrée 0 illisible"},
        {[] { return fondation(); }, ""},
        {[] { return fondation(); }, "entrée 1 illisible"}}},
      {"racine sans preuve quand aucune clé n'a son époque",
       false,
       true,
       {{[] { return fondation_sans_cle(); }, ""}}},
      {"racine dont l'époque est connue mais la preuve vide",
       false,
       true,
       {{[] {
           const Octets r = racine({A}, A, nullptr);
           const auto champs = decoder_canonique(r, 3).value();
           return Proposition{G::Racine, A, fp(A),
                              encoder_canonique({ChampCanonique::octets(champs[0]),
                                                 ChampCanonique::entier(epoque_cle),
                                                 ChampCanonique::octets(Octets{})})};
         },
         "entrée 0 refusée : racine sans la clé de la communauté"}}},
      {"racine prouvée avec une autre clé de la même époque",
       false,
       true,
       {{[autre_cle] { return Proposition{G::Racine, A, fp(A), racine({A}, A, &autre_cle)}; },
         "entrée 0 refusée : racine sans la clé de la communauté"}}},
      {"racine d'une époque dont on n'a pas la clé",
       false,
       true,
       {{[cle_epoque_inconnue] {
           return Proposition{G::Racine, A, fp(A), racine({A}, A, &cle_epoque_inconnue)};
         },
         ""}}},
      {"heure des entrées",
       false,
       true,
       {{[] { return fondation(); }, ""},
        {[] { return inviter(A, L1, 0, 0, t0 + 200000); }, ""},
        {[] { return inviter(A, L2, 0, 0, t0 + 200000 - 300000); }, ""},
        {[] { return simple(G::Revocation, A, fp(L2), t0 + 200000 - 300001); },
         "entrée 3 refusée : heure antérieure à l'entrée d'avant"},
        {[] { return simple(G::Revocation, A, fp(L2), t0 + 300000); }, ""},
        {[] { return simple(G::Revocation, A, fp(L1), t0 + 300001); },
         "entrée 4 refusée : heure postérieure à l'horloge locale"}},
       [](const RegistreCommunaute& r) { EXPECT_EQ(r.lastDate, t0 + 300000); }},
      {"chaîne",
       false,
       true,
       {{[] { return fondation(); }, ""},
        {[] {
           Proposition p = inviter(A, L1);
           p.numero = 0;
           return p;
         },
         "entrée 0 hors de la chaîne"},
        {[] {
           Proposition p = inviter(A, L1);
           p.numero = 2;
           return p;
         },
         "entrée 2 hors de la chaîne"},
        {[] {
           Proposition p = inviter(A, L1);
           p.precedente = Empreinte{};
           return p;
         },
         "entrée 1 hors de la chaîne"},
        {[] { return inviter(A, L1); }, ""}}},
      {"signatures",
       false,
       true,
       {{[] {
           Proposition p = fondation();
           p.blob_de = B;
           return p;
         },
         "entrée 0 mal signée"},
        {[] {
           Proposition p = fondation();
           p.signature_alteree = true;
           return p;
         },
         "entrée 0 mal signée"},
        {[] {
           Proposition p = fondation();
           p.signee = false;
           return p;
         },
         "entrée 0 mal signée"},
        {[] { return fondation(); }, ""},
        {[] {
           Proposition p = admettre(B, L1);
           p.signee = false;
           return p;
         },
         "entrée 1 mal signée"}}},
      {"liens : expiration, double, révocation",
       false,
       true,
       {{[] { return fondation(); }, ""},
        {[] { return inviter(A, L1, t0 + 10, 0); }, ""},
        {[] { return inviter(A, L1, 0, 0); }, "entrée 2 refusée : invitation en double"},
        {[] { return inviter(B, L2); }, "entrée 2 refusée : invitation"},
        {[] {
           Proposition p = inviter(A, L2);
           p.cible = fp(L1);
           return p;
         },
         "entrée 2 refusée : invitation"},
        {[] {
           Proposition p = inviter(A, L2);
           p.contenu = encoder_canonique({ChampCanonique::octets(lien(L2).publique()),
                                          ChampCanonique::entier(1ULL << 63),
                                          ChampCanonique::entier(0)});
           return p;
         },
         "entrée 2 refusée : invitation"},
        {[] { return admettre(B, L1, t0 + 11); }, "entrée 2 refusée : admission sans lien valable"},
        {[] { return admettre(B, L1, t0 + 10); }, ""},
        {[] { return admettre(C, L2); }, "entrée 3 refusée : admission sans lien valable"},
        {[] {
           Proposition p = admettre(C, L1);
           p.contenu = admission(L2, C);  // signed by another link
           p.contenu = encoder_canonique({ChampCanonique::octets(fp(L1)),
                                          ChampCanonique::octets(decoder_canonique(p.contenu, 2).value()[1])});
           return p;
         },
         "entrée 3 refusée : admission sans lien valable"},
        {[] { return admettre(B, L1); }, "entrée 3 refusée : admission"},
        {[] { return simple(G::Revocation, C, fp(L1)); }, "entrée 3 refusée : révocation"},
        {[] { return simple(G::Revocation, A, fp(L2)); }, "entrée 3 refusée : révocation"},
        {[] { return simple(G::Revocation, B, fp(L1)); }, ""},
        {[] { return admettre(C, L1); }, "entrée 4 refusée : admission sans lien valable"}}},
      {"exclusion, bannissement et levée",
       false,
       true,
       {{[] { return fondation(); }, ""},
        {[] { return inviter(A, L1); }, ""},
        {[] { return admettre(B, L1); }, ""},
        {[] { return inviter(A, L2); }, ""},
        {[] { return simple(G::Exclusion, B, fp(A)); }, "entrée 4 refusée : exclusion"},
        {[] { return simple(G::Bannissement, A, fp(A)); }, "entrée 4 refusée : exclusion"},
        {[] { return simple(G::Exclusion, C, fp(B)); }, "entrée 4 refusée : exclusion"},
        {[] { return simple(G::Exclusion, A, fp(B), t0 + 5); }, ""},
        // Every link is revoked by the exclusion of a member.
        {[] { return admettre(C, L2); }, "entrée 5 refusée : admission sans lien valable"},
        {[] { return simple(G::Bannissement, A, fp(D)); }, ""},
        {[] { return simple(G::Levee, B, fp(D)); }, "entrée 6 refusée : levée"},
        {[] { return simple(G::Levee, A, fp(C)); }, "entrée 6 refusée : levée"},
        {[] { return simple(G::Levee, A, fp(D)); }, ""}},
       [](const RegistreCommunaute& r) {
         EXPECT_EQ(r.members.size(), 1u);
         EXPECT_EQ(r.left.at(fp(B)), 4);
         EXPECT_EQ(r.departedAt.at(fp(B)), t0 + 5);
         EXPECT_EQ(r.joined.at(fp(B)), 2);
         EXPECT_TRUE(r.banned.empty());
         EXPECT_TRUE(r.invitations.at(fp(L1)).revoked);
         EXPECT_TRUE(r.invitations.at(fp(L2)).revoked);
       }},
      {"banni avant d'être membre",
       true,
       false,
       {{[] { return simple(G::Admission, A, fp(A)); }, ""},
        {[] { return simple(G::Bannissement, A, fp(C)); }, ""},
        {[] { return simple(G::Admission, C, fp(C)); }, "entrée 2 refusée : admission"},
        {[] { return simple(G::Levee, A, fp(C)); }, ""},
        {[] { return simple(G::Admission, C, fp(C)); }, ""}}},
      {"départs",
       false,
       true,
       {{[] { return fondation(); }, ""},
        {[] { return simple(G::Depart, A, fp(A)); }, "entrée 1 refusée : départ"},
        {[] { return inviter(A, L1); }, ""},
        {[] { return admettre(B, L1); }, ""},
        {[] { return simple(G::Depart, B, fp(C)); }, "entrée 3 refusée : départ"},
        {[] { return simple(G::Depart, B, fp(B), t0 + 9); }, ""},
        {[] { return simple(G::Depart, B, fp(B)); }, "entrée 4 refusée : départ"},
        {[] { return admettre(B, L1); }, ""}},
       [](const RegistreCommunaute& r) {
         EXPECT_EQ(r.members.at(fp(B)), 4);
         EXPECT_EQ(r.joined.at(fp(B)), 4);
         EXPECT_EQ(r.left.at(fp(B)), 3);
         EXPECT_EQ(r.departedAt.at(fp(B)), t0 + 9);
       }},
      {"communauté sans clés",
       true,
       false,
       {{[] {
           Proposition p = simple(G::Admission, B, fp(B));
           p.signee = false;
           return p;
         },
         ""},
        {[] {
           Proposition p = simple(G::Exclusion, B, fp(C));
           p.signee = false;
           return p;
         },
         "entrée 1 mal signée"},
        {[] { return inviter(B, L1); }, "entrée 1 refusée : invitation"},
        {[] { return simple(G::Revocation, B, fp(L1)); }, "entrée 1 refusée : révocation"},
        {[] { return simple(G::Admission, C, fp(C)); }, ""},
        {[] {
           Proposition p = simple(G::Depart, C, fp(C));
           p.signee = false;
           return p;
         },
         ""}},
       [](const RegistreCommunaute& r) {
         EXPECT_TRUE(r.light);
         EXPECT_FALSE(r.owner.has_value());
         EXPECT_EQ(r.members.size(), 1u);
       }},
  };
}

TEST(RegistreCommunaute, Scenarios) {
  for (const Scenario& s : scenarios()) {
    SCOPED_TRACE(s.nom);
    Chaine chaine(s.sans_cles, s.avec_cles);
    for (std::size_t i = 0; i < s.etapes.size(); ++i) {
      EXPECT_EQ(chaine.proposer(s.etapes[i].proposition()), s.etapes[i].attendu)
          << "étape " << i;
    }
    if (s.verifier_fin) s.verifier_fin(chaine.etat());
  }
}

TEST(RegistreCommunaute, LectureDesEntrees) {
  const Acteurs& a = acteurs();
  const auto entree = [&](std::string_view libelle, VueOctets communaute, Octets numero,
                          std::string_view mot, Octets auteur) {
    return encoder_canonique({ChampCanonique::texte(libelle), ChampCanonique::octets(communaute),
                              ChampCanonique::octets(numero), ChampCanonique::octets(Octets(32, 0)),
                              ChampCanonique::texte(mot), ChampCanonique::octets(auteur),
                              ChampCanonique::octets(Octets(32, 1)), ChampCanonique::octets(Octets{}),
                              ChampCanonique::octets(Octets(8, 0xFF))});
  };
  const Octets auteur(32, 2);
  const Octets zero(8, 0);
  const auto lue = verifier_entree_registre(entree(libelle_registre, a.communaute, zero, "levee", auteur),
                                            a.communaute);
  ASSERT_TRUE(lue.has_value());
  EXPECT_EQ(lue->genre, GenreEntree::Levee);
  EXPECT_EQ(lue->heure, -1);
  Octets haut = zero;
  haut[0] = 0x80;
  const struct {
    const char* nom;
    Octets octets;
  } refus[] = {
      {"autre libellé", entree("zerval1-communaute-registrf", a.communaute, zero, "levee", auteur)},
      {"autre communauté", entree(libelle_registre, au_hasard(16), zero, "levee", auteur)},
      {"numéro de 2^63", entree(libelle_registre, a.communaute, haut, "levee", auteur)},
      {"numéro de 7 octets", entree(libelle_registre, a.communaute, Octets(7, 0), "levee", auteur)},
      {"mot accentué", entree(libelle_registre, a.communaute, zero, "départ", auteur)},
      {"mot inconnu", entree(libelle_registre, a.communaute, zero, "expulsion", auteur)},
      {"auteur de 31 octets", entree(libelle_registre, a.communaute, zero, "levee", Octets(31, 2))},
      {"un seul champ", encoder_canonique({ChampCanonique::texte(libelle_registre)})},
  };
  for (const auto& r : refus) {
    EXPECT_FALSE(verifier_entree_registre(r.octets, a.communaute).has_value()) << r.nom;
  }
}

// One future-dated entry would push `lastDate` ahead and make every honest
// entry after it "antérieure": the local clock refuses it at first
// acceptance, while a replay of entries already accepted does not consult
// the clock and stays deterministic.
TEST(RegistreCommunaute, EntreeDuFuturEtRejeu) {
  Chaine chaine(false, true);
  ASSERT_EQ(chaine.proposer(fondation()), "");
  ASSERT_EQ(chaine.proposer(inviter(A, L1)), "");
  const std::int64_t futur = t0 + 86400000LL * 365;
  EXPECT_EQ(chaine.proposer(simple(GenreEntree::Revocation, A, fp(L1), futur)),
            "entrée 2 refusée : heure postérieure à l'horloge locale");

  // Accepted earlier by a device whose clock was then that far ahead.
  chaine.heure_locale = futur;
  ASSERT_EQ(chaine.proposer(simple(GenreEntree::Revocation, A, fp(L1), futur)), "");
  const RegistreCommunaute accepte = chaine.etat();

  const auto journal = chaine.journal();
  const auto rejeu = rejouer_registre(journal, acteurs().communaute,
                                      std::span<const CleEpoque>(), false, accepte.heads, t0);
  ASSERT_TRUE(rejeu.has_value()) << rejeu.error().texte();
  EXPECT_TRUE(*rejeu == accepte);

  const auto premier_rejeu =
      rejouer_registre(journal, acteurs().communaute, std::nullopt, false, {}, t0);
  ASSERT_FALSE(premier_rejeu.has_value());
  EXPECT_EQ(premier_rejeu.error().texte(), "entrée 2 refusée : heure postérieure à l'horloge locale");

  // A head that differs from the entry at its position does not exempt it.
  std::vector<Empreinte> tetes = accepte.heads;
  tetes[2][0] ^= 1;
  EXPECT_FALSE(rejouer_registre(journal, acteurs().communaute, std::nullopt, false, tetes, t0)
                   .has_value());

  std::vector<EntreeRecue> illisible = journal;
  illisible[1].octets.pop_back();
  const auto arrete = rejouer_registre(illisible, acteurs().communaute, std::nullopt, false, {}, t0);
  ASSERT_FALSE(arrete.has_value());
  EXPECT_EQ(arrete.error().texte(), "entrée 1 illisible");
}

TEST(RegistreCommunaute, AncrageDesLiens) {
  Chaine chaine(false, true);
  const RegistreCommunaute vide;
  EXPECT_TRUE(rang_dans_le_registre(vide, fp(L1), Octets(32, 9), true));
  ASSERT_EQ(chaine.proposer(fondation()), "");
  ASSERT_EQ(chaine.proposer(inviter(A, L1)), "");
  const RegistreCommunaute& r = chaine.etat();
  const Empreinte tete = r.heads[1];
  const struct {
    const char* nom;
    Empreinte lien;
    std::optional<Empreinte> attendue;
    bool membre;
    bool resultat;
  } cas[] = {
      {"lien connu, sans tête attendue", fp(L1), std::nullopt, true, true},
      {"lien connu, tête de son entrée", fp(L1), tete, true, true},
      {"lien connu, autre tête", fp(L1), r.heads[0], false, false},
      {"lien inconnu, sans tête, nouveau venu", fp(L2), std::nullopt, false, true},
      {"lien inconnu, sans tête, déjà membre", fp(L2), std::nullopt, true, false},
      {"lien inconnu, avec tête", fp(L2), tete, false, false},
  };
  for (const auto& c : cas) {
    std::optional<VueOctets> attendue;
    if (c.attendue) attendue = VueOctets(*c.attendue);
    EXPECT_EQ(rang_dans_le_registre(r, c.lien, attendue, c.membre), c.resultat) << c.nom;
  }
}

}  // namespace
}  // namespace orvath::protocole
