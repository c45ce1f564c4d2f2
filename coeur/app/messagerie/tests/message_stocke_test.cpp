// The stored chat message: byte-exact round trips, the reading rules of
// every form and the exact error texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "coeur/app/messagerie/message_stocke.hpp"
#include "donnees/foundation_json/ecriture.hpp"
#include "donnees/foundation_json/lecture.hpp"

namespace orvath::coeur::messagerie {
namespace {

using donnees::StrategieDate;

constexpr auto ms1970 = StrategieDate::MillisecondesDepuis1970;

const std::string tetes =
    R"("id":"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",)"
    R"("conversation":"11111111-2222-3333-4444-555555555555",)"
    R"("author":"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE","text":"salut")";
const std::string minimal = "{" + tetes + R"(,"sentAt":1700000000000,"deleted":false})";

std::expected<MessageStocke, donnees::ErreurJson> lire(std::string_view texte) {
  auto v = donnees::lire_valeur_octets(texte);
  if (!v) return std::unexpected(v.error());
  return lire_message_stocke(std::move(*v), ms1970);
}

std::string ecrire(const MessageStocke& m) {
  auto v = message_stocke_en_valeur(m, ms1970);
  EXPECT_TRUE(v.has_value());
  auto t = donnees::ecrire_valeur_texte(*v);
  EXPECT_TRUE(t.has_value());
  return *t;
}

std::string avec(std::string_view suite) {
  return "{" + tetes + R"(,"sentAt":1700000000000,"deleted":false,)" + std::string(suite) + "}";
}

TEST(MessageStocke, LeMinimumSeLitSansOptionnelsEtSeReecritALOctetPres) {
  auto m = lire(minimal);
  ASSERT_TRUE(m.has_value()) << m.error().message();
  EXPECT_EQ(m->text, "salut");
  EXPECT_DOUBLE_EQ(m->sent_at, 1700000000.0 - 978307200.0);
  EXPECT_FALSE(m->photo || m->file || m->edited || m->reply_to || m->album || m->link ||
               m->ephemeral || m->video || m->document || m->audio || m->gif || m->mentions ||
               m->call || m->location || m->animated);
  EXPECT_EQ(ecrire(*m), minimal);
}

TEST(MessageStocke, UnMessageCompletFaitLeTourALOctetPres) {
  const std::string complet =
      "{" + tetes +
      R"(,"photo":"AAEC","file":{"id":"piece-1","parts":3,"size":4096,"width":640,"height":480,)"
      R"("key":"a2V5","token":"dG9r","digest":"ZA=="},"sentAt":1700000000000,"edited":1700000001500,)"
      R"("deleted":true,"replyTo":"11111111-2222-3333-4444-555555555556",)"
      R"("album":"11111111-2222-3333-4444-555555555557",)"
      R"("link":{"url":"https:\/\/exemple.fr","title":"T","summary":"","site":"S","image":"AQ=="},)"
      R"("ephemeral":{"video":false,"seconds":10,"opened":1700000002000,"expired":true,)"
      R"("captured":1700000003000,"pending":["a","b"]},"video":{"duration":12.5},)"
      R"("document":{"name":"n.pdf","type":"application\/pdf"},)"
      R"("audio":{"duration":3.25,"waveform":"AQID"},)"
      R"("gif":{"id":"g","gif":"https:\/\/g","preview":"https:\/\/p","width":200,"height":100},)"
      R"("mentions":[{"qui":"everyone","debut":0,"longueur":9},{"qui":"here","debut":1,"longueur":5},)"
      R"({"qui":"role:7","debut":2,"longueur":3},{"qui":"AQID","debut":-1,"longueur":4}],)"
      R"("call":{"video":true,"outgoing":false,"outcome":"sans-reponse","duration":95.5,"group":true},)"
      R"("location":{"until":1700000004000,"ended":1700000005000,"point":{"latitude":48.85,)"
      R"("longitude":2.35,"accuracy":12.5,"date":1700000006000}},"animated":true})";
  auto m = lire(complet);
  ASSERT_TRUE(m.has_value()) << m.error().message();
  EXPECT_EQ(m->call->outcome, IssueAppel::SansReponse);
  EXPECT_EQ(m->mentions->at(3).debut, static_cast<std::uint64_t>(-1));
  ASSERT_TRUE(m->location->point);
  EXPECT_DOUBLE_EQ(m->location->point->date, 1700000006.0 - 978307200.0);
  EXPECT_EQ(ecrire(*m), complet);
  // Reading what was written gives the same record.
  auto relu = lire(ecrire(*m));
  ASSERT_TRUE(relu.has_value());
  EXPECT_EQ(*relu, *m);
}

TEST(MessageStocke, FormesAccepteesEtNormaliseesALEcriture) {
  // Lower-case identifiers, real dates, null optionals and integer reals.
  const std::string entree =
      R"({"deleted":false,"sentAt":1700000000000.0,"text":"salut","photo":null,)"
      R"("author":"aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee",)"
      R"("conversation":"11111111-2222-3333-4444-555555555555",)"
      R"("id":"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9","reactions":[1],"reads":{},)"
      R"("file":{"id":"p","parts":3.0,"size":-1,"width":0,"height":0},"video":{"duration":12},)"
      R"("call":{"video":false,"outgoing":true,"outcome":{"occupe":null},"duration":95}})";
  auto m = lire(entree);
  ASSERT_TRUE(m.has_value()) << m.error().message();
  EXPECT_FALSE(m->photo);
  EXPECT_EQ(m->file->parts, 3);
  EXPECT_EQ(m->file->size, -1);
  EXPECT_EQ(m->video->duration, 12.0);
  EXPECT_EQ(m->call->outcome, IssueAppel::Occupe);
  EXPECT_EQ(m->call->duration, 95.0);
  EXPECT_EQ(ecrire(*m),
            "{" + tetes +
                R"(,"file":{"id":"p","parts":3,"size":-1,"width":0,"height":0},)"
                R"("sentAt":1700000000000,"deleted":false,"video":{"duration":12},)"
                R"("call":{"video":false,"outgoing":true,"outcome":"occupe","duration":95}})");
}

TEST(MessageStocke, PhotoVideEtListesVidesRestentPresentes) {
  auto m = lire(avec(R"("photo":"","mentions":[],"ephemeral":{"video":true,"seconds":5,"pending":[]})"));
  ASSERT_TRUE(m.has_value()) << m.error().message();
  ASSERT_TRUE(m->photo);
  EXPECT_TRUE(m->photo->empty());
  ASSERT_TRUE(m->mentions);
  EXPECT_TRUE(m->mentions->empty());
  ASSERT_TRUE(m->ephemeral->pending);
  EXPECT_TRUE(m->ephemeral->pending->empty());
  EXPECT_FALSE(m->ephemeral->opened || m->ephemeral->expired || m->ephemeral->captured);
  EXPECT_EQ(ecrire(*m), "{" + tetes +
                            R"(,"photo":"","sentAt":1700000000000,"deleted":false,)"
                            R"("ephemeral":{"video":true,"seconds":5,"pending":[]},"mentions":[]})");
}

TEST(MessageStocke, CiblesDeMention) {
  struct Cas {
    const char* qui;
    CibleDeMention attendue;
  };
  const Cas cas[] = {
      {"here", communautes::MentionDesPresents{}},
      {"everyone", communautes::MentionDeTous{}},
      {"role:10000", communautes::MentionDeRole{10000}},
      {"role:+7", communautes::MentionDeRole{7}},
      // Not the keyword: valid Base64 of four characters, three bytes.
      {"Here", communautes::MentionDeMembre{{0x1d, 0xea, 0xde}}},
  };
  for (const auto& c : cas) {
    auto m = lire(avec(std::string(R"("mentions":[{"qui":")") + c.qui +
                       R"(","debut":0,"longueur":1}])"));
    ASSERT_TRUE(m.has_value()) << c.qui << " : " << m.error().message();
    EXPECT_EQ(m->mentions->at(0).qui, c.attendue) << c.qui;
  }
}

TEST(MessageStocke, ErreursExactes) {
  struct Cas {
    std::string texte;
    std::string erreur;
  };
  const std::string sans_deleted = "{" + tetes + R"(,"sentAt":1})";
  const Cas cas[] = {
      {R"({"conversation":"11111111-2222-3333-4444-555555555555"})", "missing field `id`"},
      {sans_deleted, "missing field `deleted`"},
      {"[]", "un objet attendu, une liste trouvé"},
      {"{" + tetes + R"(,"sentAt":"2023-11-14T22:13:20Z","deleted":false})",
       "une date : un nombre attendu"},
      {"{" + tetes + R"(,"sentAt":1,"deleted":0})", "un booléen attendu, un nombre trouvé"},
      {R"({"id":"0A1B2C3D04E5F06071082930A4B5C6D7E8F9"})",
       "UUID invalide : 0A1B2C3D04E5F06071082930A4B5C6D7E8F9"},
      {R"({"id":5})", "un texte attendu, un nombre trouvé"},
      {avec(R"("photo":"AB")"), "base64 invalide : AB"},
      {avec(R"("file":{"id":"p","parts":2.5,"size":1,"width":1,"height":1})"),
       "Reel(2.5) n'est pas un entier"},
      {avec(R"("file":{"id":"p","parts":"2","size":1,"width":1,"height":1})"),
       "un entier attendu, un texte trouvé"},
      {avec(R"("file":{})"), "missing field `id`"},
      {avec(R"("file":[])"), "un objet attendu, une liste trouvé"},
      {avec(R"("audio":{"duration":1,"waveform":null})"), "un texte attendu, null trouvé"},
      {avec(R"("audio":{"waveform":"AA=="})"), "missing field `duration`"},
      {avec(R"("gif":{"id":"g","gif":"x","preview":"p","width":1})"), "missing field `height`"},
      {avec(R"("document":{"type":"t"})"), "missing field `name`"},
      {avec(R"("link":{"url":"u","title":"","summary":""})"), "missing field `site`"},
      {avec(R"("ephemeral":{"video":false})"), "missing field `seconds`"},
      {avec(R"("ephemeral":{"video":false,"seconds":1,"pending":[1]})"),
       "un texte attendu, un nombre trouvé"},
      {avec(R"("ephemeral":{"video":false,"seconds":1,"pending":"a"})"),
       "une liste attendu, un texte trouvé"},
      {avec(R"("mentions":{})"), "une liste attendu, un objet trouvé"},
      {avec(R"("mentions":[1])"), "un objet attendu, un nombre trouvé"},
      {avec(R"("mentions":[{"qui":"!!","longueur":1}])"), "missing field `debut`"},
      {avec(R"("mentions":[{"qui":"role:0","debut":0,"longueur":1}])"), "qui"},
      {avec(R"("mentions":[{"qui":"role:10001","debut":0,"longueur":1}])"), "qui"},
      {avec(R"("mentions":[{"qui":"role:-3","debut":0,"longueur":1}])"), "qui"},
      {avec(R"("mentions":[{"qui":"role:","debut":0,"longueur":1}])"), "qui"},
      {avec(R"("call":{"video":true,"outgoing":true,"outcome":"Termine"})"),
       "unknown variant `Termine`, expected one of `termine`, `manque`, `refuse`, "
       "`sans-reponse`, `occupe`, `annule`, `ailleurs`, `echec`"},
      {avec(R"("call":{"video":true,"outgoing":true,"outcome":3})"),
       "une valeur d'énumération attendu, un nombre trouvé"},
      {avec(R"("call":{"video":true,"outgoing":true,"outcome":{"a":1,"b":2}})"),
       "une valeur d'énumération attendu, un objet trouvé"},
      {avec(R"("call":{"video":true,"outcome":"echec"})"), "missing field `outgoing`"},
      {avec(R"("call":{"video":true,"outgoing":true,"outcome":"echec","duration":"95"})"),
       "un nombre attendu, un texte trouvé"},
      {avec(R"("location":{"point":{"latitude":1,"longitude":2,"accuracy":3}})"),
       "missing field `date`"},
      {avec(R"("location":3)"), "un objet attendu, un nombre trouvé"},
  };
  for (const auto& c : cas) {
    auto m = lire(c.texte);
    ASSERT_FALSE(m.has_value()) << c.texte;
    EXPECT_EQ(m.error().message(), c.erreur) << c.texte;
  }
}

TEST(MessageStocke, UneCleRepeteeGardeSaPremiereValeur) {
  auto m = lire("{" + tetes + R"(,"sentAt":1,"deleted":false,"deleted":"mauvais","text":3})");
  ASSERT_TRUE(m.has_value()) << m.error().message();
  EXPECT_EQ(m->text, "salut");
  auto p = lire(avec(R"("location":{})"));
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(*p->location, PartagePosition{});
}

TEST(MessageStocke, UneDateOuUnReelNonFiniEstRefuseALEcriture) {
  auto m = lire(minimal);
  ASSERT_TRUE(m.has_value());
  auto date = *m;
  date.edited = std::numeric_limits<double>::infinity();
  EXPECT_FALSE(message_stocke_en_valeur(date, ms1970).has_value());
  auto reel = *m;
  reel.video = DescriptionVideo{std::nan("")};
  EXPECT_FALSE(message_stocke_en_valeur(reel, ms1970).has_value());
  auto point = *m;
  point.location = PartagePosition{.until = {}, .ended = {},
                                   .point = PointPosition{std::nan(""), 0, 0, 0}};
  EXPECT_FALSE(message_stocke_en_valeur(point, ms1970).has_value());
}

}  // namespace
}  // namespace orvath::coeur::messagerie
