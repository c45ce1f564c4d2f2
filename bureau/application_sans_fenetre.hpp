#pragma once
// The application until the window arrives: the application start's steps
// that need no window, then a wait for the end (SIGINT, SIGTERM or SIGHUP).
// With an account present, the core, the coding-agent supervision and the
// hook socket server run meanwhile, and are stopped before the exit.
// Door messages are taken and written to the log, where the window will
// later act on them.

#include <optional>
#include <span>
#include <string>

#include "bureau/instance.hpp"
#include "bureau/ligne_de_commande.hpp"

namespace orvath::bureau {

// The log line, at level info and target "orvath", that says the start is
// over and the program waits. With an account, it comes once the account's
// opening is over and its services started; the end signals are taken from
// the start on, before it as well.
inline constexpr std::string_view texte_pret = "Orvath est prête, sans fenêtre";

// Blocks the end signals on the calling thread; to be called before any
// other thread starts, so that every thread inherits the mask and only
// `lancer_sans_fenetre` takes them.
void bloquer_signaux_de_fin();

// Runs the start and waits; the exit status (2 when the test relay is
// refused, else 0 once an end signal came). With an account, the account
// watcher runs meanwhile: once the core reports that the account left this
// device, the program starts again with `arguments` (those it received
// after its own name) and ends.
int lancer_sans_fenetre(const OptionsDeDemarrage& options, CanalDePorte::Recepteur porte,
                        std::span<const std::string> arguments = {});

}  // namespace orvath::bureau
