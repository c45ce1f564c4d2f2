#include "bureau/composants/bord_de_fenetre.hpp"

namespace orvath::composants {

std::optional<BordDeFenetre> bord_de_redimensionnement(float x, float y, float l, float h,
                                                       const cadriciel::plateforme::Tuilage& t) {
  constexpr float bord = 10, coin = 20;
  const bool haut = !t.haut && y < bord, bas = !t.bas && y > h - bord;
  const bool gauche = !t.gauche && x < bord, droite = !t.droite && x > l - bord;
  if (!haut && !bas && !gauche && !droite) return std::nullopt;
  const bool c_haut = !t.haut && y < coin, c_bas = !t.bas && y > h - coin;
  const bool c_gauche = !t.gauche && x < coin, c_droite = !t.droite && x > l - coin;
  if (c_haut && c_gauche) return BordDeFenetre::HautGauche;
  if (c_haut && c_droite) return BordDeFenetre::HautDroite;
  if (c_bas && c_gauche) return BordDeFenetre::BasGauche;
  if (c_bas && c_droite) return BordDeFenetre::BasDroite;
  if (haut) return BordDeFenetre::Haut;
  if (bas) return BordDeFenetre::Bas;
  if (gauche) return BordDeFenetre::Gauche;
  return BordDeFenetre::Droite;
}

}  // namespace orvath::composants
