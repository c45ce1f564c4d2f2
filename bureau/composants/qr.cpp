#include "bureau/composants/qr.hpp"

#include <qrencode.h>

#include <memory>
#include <string>

#include "cadriciel/cadre/elements/canevas.hpp"
#include "cadriciel/cadre/elements/contexte_de_fenetre.hpp"

namespace orvath::composants {

namespace cadre = cadriciel::cadre;

CodeQr encoder_qr(std::string_view texte) {
  CodeQr code;
  const std::string copie(texte);
  // A text with a NUL byte can only be encoded as bytes.
  QRcode* q = copie.find('\0') == std::string::npos
                  ? QRcode_encodeString(copie.c_str(), 0, QR_ECLEVEL_M, QR_MODE_8, 1)
                  : QRcode_encodeData(static_cast<int>(copie.size()),
                                      reinterpret_cast<const unsigned char*>(copie.data()), 0, QR_ECLEVEL_M);
  if (q == nullptr) return code;
  std::unique_ptr<QRcode, decltype(&QRcode_free)> garde(q, QRcode_free);
  code.n = static_cast<std::uint32_t>(q->width);
  std::vector<bool> modules(std::size_t{code.n} * code.n);
  for (std::size_t i = 0; i < modules.size(); ++i) modules[i] = (q->data[i] & 1) != 0;
  code.modules = std::move(modules);
  return code;
}

cadre::ElementBoite code_qr(std::string_view texte) {
  auto c = cadre::canevas(
      [](const cadre::Bornes&, cadre::ContexteDeFenetre&) -> std::any { return {}; },
      [code = encoder_qr(texte)](const cadre::Bornes& b, std::any&, cadre::ContexteDeFenetre& cx) {
        cadre::Quadrilatere fond;
        fond.bornes = b;
        fond.masque = cx.masque();
        fond.fond = cadre::Couleur{1, 1, 1, cx.opacite()};
        fond.rayons = {code.rayon, code.rayon, code.rayon, code.rayon};
        cx.scene_en_cours().ajouter(fond);
        if (!code.modules) return;
        const float s = b.largeur / static_cast<float>(code.n + 8);
        const auto& m = *code.modules;
        for (std::size_t i = 0; i < m.size(); ++i) {
          if (!m[i]) continue;
          const auto r = static_cast<float>(i / code.n), col = static_cast<float>(i % code.n);
          cadre::Quadrilatere q;
          q.bornes = {b.x + (col + 4) * s, b.y + (r + 4) * s, s + 0.4f, s + 0.4f};
          q.masque = cx.masque();
          q.fond = cadre::Couleur{0, 0, 0, cx.opacite()};
          cx.scene_en_cours().ajouter(q);
        }
      });
  c->style([](cadre::Style& s) {
    s.largeur = cadre::Dimension::px(220);
    s.hauteur = cadre::Dimension::px(220);
    s.retrecissement = 0;
  });
  return c;
}

}  // namespace orvath::composants
