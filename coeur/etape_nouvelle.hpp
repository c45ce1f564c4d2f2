#pragma once

namespace orvath::donnees {
class ValeurRequete;
}

namespace orvath::coeur {

class CelluleDuMaitre;

// Whether an app-state event ("app.premierPlan", "app.arrierePlan",
// "app.regard") is to be applied. An event whose arguments carry an integer
// "etape" (fitting a signed 64-bit value) is applied only when that step is
// greater than every step applied so far, which it then becomes; any other
// event is applied and leaves the counter alone. Master thread only.
bool etape_nouvelle(CelluleDuMaitre& cellule, const donnees::ValeurRequete& arguments);

}  // namespace orvath::coeur
