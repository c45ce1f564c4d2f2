#include "bureau/composants/contenu_de_message.hpp"

namespace orvath::bureau {

namespace {

template <class... F>
struct Selon : F... {
  using F::operator()...;
};

}  // namespace

std::string apercu_du_message(const ContenuDeMessage& contenu) {
  return std::visit(
      Selon{
          [](const ContenuTexte& c) { return c.texte; },
          [](const ContenuGrandEmoji& c) { return c.texte; },
          [](const ContenuPhoto& c) { return std::string(c.animee ? "🎞️ GIF" : "📷 Photo"); },
          [](const ContenuVideo&) { return std::string("🎬 Vidéo"); },
          [](const ContenuFichier& c) { return "📄 " + c.nom; },
          [](const ContenuVocal&) { return std::string("🎙️ Message vocal"); },
          [](const ContenuPosition&) { return std::string("📍 Position"); },
          [](const ContenuLien& c) { return c.texte; },
          [](const ContenuAppel& c) {
            return std::string(c.manque ? "Appel manqué" : c.video ? "Appel vidéo" : "Appel audio");
          },
          [](const ContenuEphemere& c) { return std::string(c.video ? "🔥 Vidéo éphémère" : "🔥 Photo éphémère"); },
          [](const ContenuAutocollant&) { return std::string("🏷️ Autocollant"); },
          [](const ContenuGif&) { return std::string("🎞️ GIF"); },
          [](const ContenuAvis& c) { return c.texte; },
          [](const ContenuSupprime&) { return std::string("Message supprimé"); },
      },
      contenu);
}

}  // namespace orvath::bureau
