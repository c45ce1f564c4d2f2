#pragma once
// The renderer's error value: a message and the chain of its causes,
// innermost last. Frame errors are logged with their chain, never shown.

#include <string>
#include <vector>

namespace orvath::kit::rendu_gpu {

struct ErreurRendu {
  std::string message;
  std::vector<std::string> causes;

  // Wraps this error under a new message: the old one becomes a cause.
  ErreurRendu avec_contexte(std::string contexte) const {
    ErreurRendu e{std::move(contexte), {message}};
    e.causes.insert(e.causes.end(), causes.begin(), causes.end());
    return e;
  }
  // The message followed by its causes: "message: cause: cause".
  std::string chaine() const {
    std::string texte = message;
    for (const auto& c : causes) texte += ": " + c;
    return texte;
  }
};

}  // namespace orvath::kit::rendu_gpu
