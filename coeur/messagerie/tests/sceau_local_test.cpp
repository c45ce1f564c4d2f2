// The local seal: the sealed local file format (checked against node's
// AES-256-GCM both ways), the keys tried when opening, key failures as the
// store sees them, suspension and the paths that the seal covers.
#include "coeur/messagerie/sceau_local.hpp"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "donnees/magasin.hpp"
#include "tests/soutien/dossier_temporaire.hpp"
#include "protocole/aead.hpp"
#include "protocole/aleatoire.hpp"
#include "tests/soutien/absent.hpp"

namespace orvath::coeur {
namespace {

using orvath::essais::lire_fichier;
using orvath::essais::DossierTemporaire;
using orvath::essais::octets_de;
using orvath::essais::ecrire_fichier;
using orvath::essais::texte_de;
using protocole::Cle32;
using protocole::Octets;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

Cle32 cle_de(std::uint8_t graine) {
  std::array<std::uint8_t, 32> octets;
  for (std::size_t i = 0; i < octets.size(); ++i) octets[i] = static_cast<std::uint8_t>(graine + i * 7);
  return Cle32(octets);
}

Octets octets_de_cle(const Cle32& cle) { return Octets(cle.data(), cle.data() + cle.size()); }

std::string hex(protocole::VueOctets octets) {
  std::string s;
  for (auto o : octets) s += fmt::format("{:02x}", o);
  return s;
}

// Keys held in memory, as the secret store would hold them.
class SourceDeTest : public SourceDesClesDuStockage {
 public:
  std::optional<Octets> courante;
  std::optional<Octets> suivante;
  std::optional<ErreurDuSceau> erreur;
  int lectures = 0;

  std::expected<Octets, ErreurDuSceau> cle_courante() override {
    ++lectures;
    if (erreur) return std::unexpected(*erreur);
    if (!courante) return std::unexpected(ErreurDuSceau{ErreurDuSceau::Genre::Manquante, {}});
    return *courante;
  }
  std::expected<std::optional<Octets>, ErreurDuSceau> cle_suivante() override { return suivante; }
};

// Draws 0x00, 0x01, 0x02... so that the nonce of a sealing is known.
class SourceCroissante : public protocole::SourceAleatoire {
 public:
  void remplir(std::span<std::uint8_t> sortie) override {
    for (auto& o : sortie) o = suivant_++;
  }

 private:
  std::uint8_t suivant_ = 0;
};

struct Montage {
  std::shared_ptr<SourceDeTest> source = std::make_shared<SourceDeTest>();
  std::shared_ptr<SceauLocal> sceau;

  explicit Montage(std::vector<std::filesystem::path> racines = {"/donnees"}) {
    source->courante = octets_de_cle(cle_de(1));
    sceau = std::make_shared<SceauLocal>(std::move(racines), source);
  }
};

// ---------------------------------------------------------------- format

TEST(FormatDuFichierScelle, LigneNonceChiffreEtTag) {
  Montage m;
  SourceCroissante hasard;
  protocole::SourceAleatoireRemplacee remplacee(hasard);

  auto vide = m.sceau->sceller({});
  ASSERT_TRUE(vide);
  ASSERT_EQ(vide->size(), 44u);
  EXPECT_EQ(std::string(vide->begin(), vide->begin() + 16), "ORVATH-SCELLE-1\n");
  EXPECT_EQ(hex(std::span(*vide).subspan(16, 12)), "000102030405060708090a0b");

  const auto clair = octets_de("{\"reglage\":true}");
  auto scelle = m.sceau->sceller(clair);
  ASSERT_TRUE(scelle);
  EXPECT_EQ(scelle->size(), clair.size() + 44);
  EXPECT_EQ(hex(std::span(*scelle).subspan(16, 12)), "0c0d0e0f1011121314151617");
  // The ciphertext and tag are those of AES-256-GCM without associated data.
  protocole::Nonce nonce;
  std::copy(scelle->begin() + 16, scelle->begin() + 28, nonce.begin());
  auto attendu = protocole::sceller_aes_gcm_sans_nonce(cle_de(1), nonce, clair, {});
  ASSERT_TRUE(attendu);
  EXPECT_EQ(Octets(scelle->begin() + 28, scelle->end()), *attendu);
  EXPECT_EQ(m.sceau->ouvrir(*scelle).value(), clair);
}

TEST(FormatDuFichierScelle, CeQuiSOuvreEtCeQuiNeSOuvrePas) {
  Montage m;
  const auto scelle = m.sceau->sceller(octets_de("contenu")).value();
  const auto vide = m.sceau->sceller({}).value();
  auto modifie = [&](std::size_t position) {
    auto copie = scelle;
    copie[position] ^= 0x01;
    return copie;
  };
  Octets presque_ligne = scelle;
  presque_ligne[15] = ' ';
  Octets quarante_trois(vide.begin(), vide.end() - 1);

  struct Cas {
    const char* nom;
    Octets octets;
    bool reconnu;
    bool ouvert;
  };
  const Cas cas[] = {
      {"scellé", scelle, true, true},
      {"vide de 44 octets", vide, true, true},
      {"43 octets", quarante_trois, true, false},
      {"ligne sans saut de ligne", presque_ligne, false, false},
      {"nonce modifié", modifie(16), true, false},
      {"chiffré modifié", modifie(30), true, false},
      {"tag modifié", modifie(scelle.size() - 1), true, false},
      {"ligne seule", octets_de("ORVATH-SCELLE-1\n"), true, false},
      {"15 octets de la ligne", octets_de("ORVATH-SCELLE-1"), false, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    EXPECT_EQ(m.sceau->est_scelle(c.octets), c.reconnu);
    EXPECT_EQ(m.sceau->ouvrir(c.octets).has_value(), c.ouvert);
  }
}

// node's own AES-256-GCM opens our files and seals files that we open.
class SceauEtNode : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("node --version >/dev/null 2>&1") != 0) ORVATH_ABSENT() << "node est introuvable";
    ecrire_fichier(dossier_ / "sceau.mjs", R"JS(
import { createCipheriv, createDecipheriv, randomBytes } from 'node:crypto';
import { readFileSync, writeFileSync } from 'node:fs';
const [mode, cleHex, fichier, clairHex] = process.argv.slice(2);
const cle = Buffer.from(cleHex, 'hex');
const ligne = Buffer.from('ORVATH-SCELLE-1\n');
if (mode === 'ouvrir') {
  const o = readFileSync(fichier);
  if (!o.subarray(0, 16).equals(ligne)) process.exit(2);
  const d = createDecipheriv('aes-256-gcm', cle, o.subarray(16, 28));
  d.setAuthTag(o.subarray(o.length - 16));
  const clair = Buffer.concat([d.update(o.subarray(28, o.length - 16)), d.final()]);
  process.stdout.write(clair.toString('hex'));
} else {
  const nonce = randomBytes(12);
  const c = createCipheriv('aes-256-gcm', cle, nonce);
  const chiffre = Buffer.concat([c.update(Buffer.from(clairHex ?? '', 'hex')), c.final()]);
  writeFileSync(fichier, Buffer.concat([ligne, nonce, chiffre, c.getAuthTag()]));
}
)JS");
  }

  std::string node(std::string_view mode, const Cle32& cle, const std::filesystem::path& fichier,
                   std::string_view clair_hex = "") {
    const auto sortie = dossier_ / "sortie";
    const auto commande = fmt::format("node '{}' {} {} '{}' '{}' > '{}'", (dossier_ / "sceau.mjs").string(),
                                      mode, hex(cle), fichier.string(), clair_hex, sortie.string());
    EXPECT_EQ(std::system(commande.c_str()), 0) << commande;
    return lire_fichier(sortie);
  }

  DossierTemporaire dossier_;
};

TEST_F(SceauEtNode, NodeOuvreNosFichiersEtNousOuvronsLesSiens) {
  Montage m;
  for (std::size_t taille : {0u, 1u, 16u, 1000u}) {
    SCOPED_TRACE(taille);
    Octets clair(taille);
    for (std::size_t i = 0; i < taille; ++i) clair[i] = static_cast<std::uint8_t>(i * 13 + 5);

    const auto notre = dossier_ / "notre";
    ecrire_fichier(notre, texte_de(m.sceau->sceller(clair).value()));
    EXPECT_EQ(node("ouvrir", cle_de(1), notre), hex(clair));

    const auto sien = dossier_ / "sien";
    node("sceller", cle_de(1), sien, hex(clair));
    auto ouvert = m.sceau->ouvrir(octets_de(lire_fichier(sien)));
    ASSERT_TRUE(ouvert);
    EXPECT_EQ(*ouvert, clair);
  }
}

// ---------------------------------------------------------------- keys

TEST(ClesDuSceau, LaCleSuivanteOuvrePendantQueLAncienneResteCourante) {
  Montage m;
  const auto sous_suivante = sceller_fichier_local(cle_de(2), octets_de("déjà rescellé"));
  EXPECT_FALSE(m.sceau->ouvrir(sous_suivante));
  m.source->suivante = octets_de_cle(cle_de(2));
  EXPECT_EQ(texte_de(m.sceau->ouvrir(sous_suivante).value()), "déjà rescellé");

  // A next key of another length is ignored.
  m.source->suivante = Octets(16, 0x42);
  EXPECT_FALSE(m.sceau->ouvrir(sceller_fichier_local(cle_de(2), octets_de("x"))));
}

TEST(ClesDuSceau, PendantUnChangementLesDeuxClesOuvrentEtLaNouvelleScelle) {
  Montage m;
  const auto ancien = m.sceau->sceller(octets_de("ancien")).value();
  m.sceau->basculer_vers(cle_de(3));
  const auto nouveau = m.sceau->sceller(octets_de("nouveau")).value();

  EXPECT_EQ(texte_de(m.sceau->ouvrir(ancien).value()), "ancien");
  EXPECT_EQ(texte_de(ouvrir_fichier_local_avec(cle_de(3), nouveau).value()), "nouveau");
  EXPECT_FALSE(ouvrir_fichier_local_avec(cle_de(1), nouveau));

  m.sceau->oublier_cle_precedente();
  EXPECT_FALSE(m.sceau->ouvrir(ancien));
  EXPECT_EQ(texte_de(m.sceau->ouvrir(nouveau).value()), "nouveau");
}

TEST(ClesDuSceau, LaCleEstLueUneFoisEtUnEchecNEstPasRetenu) {
  Montage m;
  m.source->courante.reset();
  EXPECT_FALSE(m.sceau->sceller(octets_de("a")));
  EXPECT_FALSE(m.sceau->sceller(octets_de("a")));
  EXPECT_EQ(m.source->lectures, 2);

  m.source->courante = octets_de_cle(cle_de(1));
  ASSERT_TRUE(m.sceau->sceller(octets_de("a")));
  ASSERT_TRUE(m.sceau->ouvrir(m.sceau->sceller(octets_de("b")).value()));
  EXPECT_EQ(m.source->lectures, 3);
}

TEST(ClesDuSceau, UneCleMalformeeOuIntrouvableEmpecheDeSceller) {
  struct Cas {
    const char* nom;
    std::optional<Octets> cle;
    std::optional<ErreurDuSceau> erreur;
    std::string affichage;
  };
  const Cas cas[] = {
      {"16 octets", Octets(16, 1), std::nullopt, "Malformee"},
      {"manquante", std::nullopt, std::nullopt, "Manquante"},
      {"plateforme", std::nullopt, ErreurDuSceau{ErreurDuSceau::Genre::Plateforme, "trousseau fermé"},
       "Plateforme(\"trousseau fermé\")"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    Montage m;
    m.source->courante = c.cle;
    m.source->erreur = c.erreur;
    auto cle = m.sceau->cle_courante();
    ASSERT_FALSE(cle);
    EXPECT_EQ(cle.error().affichage(), c.affichage);

    DossierTemporaire dossier;
    donnees::Magasin magasin(m.sceau);
    ecrire_fichier(dossier / "f.json", "ancien");
    EXPECT_FALSE(magasin.ecrire_fichier(octets_de("neuf"), dossier / "f.json", false));
    EXPECT_THAT(magasin.journal(), ElementsAre("f.json n'a pas pu être chiffré : la clé manque"));
    EXPECT_EQ(lire_fichier(dossier / "f.json"), "ancien");
  }
}

// ---------------------------------------------------------------- coverage

TEST(CouvertureDuSceau, CheminsCouvertsEtExemptes) {
  Montage m({"/home/p/.local/share/orvath"});
  struct Cas {
    const char* chemin;
    bool couvert;
  };
  const Cas cas[] = {
      {"/home/p/.local/share/orvath/messages.json", true},
      {"/home/p/.local/share/orvath//reglages.plist", true},
      {"/home/p/.local/share/orvath/communautes/abc/etat.json", true},
      {"/home/p/.local/share/orvath/messages.json.illisible", true},
      {"/home/p/.local/share/orvath/transfert/envoi-1/morceau", true},
      {"/home/p/.local/share/orvath/Messagerie", true},
      {"/home/p/.local/share/orvath/.messages.json.12-00000000000000aa.tmp", false},
      {"/home/p/.local/share/orvath/communautes/.x.tmp", false},
      {"/home/p/.local/share/orvath/calcul-llama.txt", false},
      {"/home/p/.local/share/orvath/voice.sock", false},
      {"/home/p/.local/share/orvath/hook.sock", false},
      {"/home/p/.local/share/orvath/communautes/hook.sock", true},
      {"/home/p/.local/share/orvath/Messagerie/registre", false},
      {"/home/p/.local/share/orvath/Mail/a/b/comptes.json", false},
      {"/home/p/.local/share/orvath/Veyla/x", false},
      {"/home/p/.local/share/orvath/Modeles/m.gguf", false},
      {"/home/p/.local/share/orvath/voice/v", false},
      {"/home/p/.local/share/orvath/MisesAJour/u", false},
      {"/home/p/.local/share/orvath/Temporaire/t", false},
      {"/home/p/.local/share/orvath/transfert/don-1/morceau", false},
      {"/home/p/.local/share/orvath/transfert/recu-2/morceau", false},
      {"/home/p/.local/share/orvath/transfert/don-3", false},
      {"/home/p/.local/share/orvath/../autre/messages.json", false},
      {"/home/p/.local/share/orvath/a/../messages.json", false},
      {"/home/p/.local/share/orvath", false},
      {"/home/p/.local/share/orvathx/messages.json", false},
      {"/home/p/autre/messages.json", false},
      {"home/p/.local/share/orvath/messages.json", false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.chemin);
    EXPECT_EQ(m.sceau->concerne(c.chemin), c.couvert);
  }
}

TEST(CouvertureDuSceau, DossiersExemptes) {
  struct Cas {
    std::vector<std::string> relatif;
    bool exempte;
  };
  const Cas cas[] = {
      {{"Mail"}, true},         {{"Mail", "sous"}, true},     {{"transfert"}, false},
      {{"transfert", "don-a"}, true}, {{"transfert", "recu"}, true}, {{"transfert", "autre"}, false},
      {{"communautes"}, false}, {{".cache.tmp"}, false},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.relatif, "/")));
    EXPECT_EQ(exempte_du_sceau(c.relatif, true), c.exempte);
  }
}

// ---------------------------------------------------------------- with the store

TEST(SceauDansLeMagasin, ScelleSuspendMigreEtOuvre) {
  DossierTemporaire dossier;
  Montage m({dossier.chemin()});
  donnees::Magasin magasin(m.sceau);
  const auto etat = dossier / "etat.json";
  const auto exempte = dossier / "Messagerie/registre";

  ASSERT_TRUE(magasin.ecrire_fichier(octets_de("{\"a\":1}"), etat, false));
  EXPECT_TRUE(lire_fichier(etat).starts_with("ORVATH-SCELLE-1\n"));
  EXPECT_EQ(texte_de(magasin.lire_fichier(etat).contenu), "{\"a\":1}");

  m.sceau->suspendre();
  EXPECT_FALSE(m.sceau->actif());
  ASSERT_TRUE(magasin.ecrire_fichier(octets_de("{\"a\":2}"), etat, false));
  EXPECT_EQ(lire_fichier(etat), "{\"a\":2}");
  // While suspended a plain file stays plain on reading too.
  EXPECT_EQ(texte_de(magasin.lire_fichier(etat).contenu), "{\"a\":2}");
  EXPECT_EQ(lire_fichier(etat), "{\"a\":2}");

  m.sceau->reprendre();
  EXPECT_EQ(texte_de(magasin.lire_fichier(etat).contenu), "{\"a\":2}");
  EXPECT_TRUE(lire_fichier(etat).starts_with("ORVATH-SCELLE-1\n"));

  // An exempt file read plain stays plain.
  std::filesystem::create_directory(dossier / "Messagerie");
  ecrire_fichier(exempte, "registre en clair");
  EXPECT_EQ(texte_de(magasin.lire_fichier(exempte).contenu), "registre en clair");
  EXPECT_EQ(lire_fichier(exempte), "registre en clair");

  // Media decoding without a store reaches the sealer through the live list.
  auto partage = std::make_shared<donnees::Magasin>(m.sceau);
  donnees::enregistrer_magasin(partage);
  auto media = donnees::ouvrir_avec_les_magasins(m.sceau->sceller(octets_de("image")).value());
  ASSERT_TRUE(media);
  EXPECT_EQ(texte_de(*media), "image");
  EXPECT_THAT(magasin.journal(), IsEmpty());
}

}  // namespace
}  // namespace orvath::coeur
