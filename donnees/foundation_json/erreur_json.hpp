#pragma once

// The dialect's error. Its displayed form is the plain text that callers
// put in a state document, a log line or an "erreur" answer.

#include <cstdint>
#include <string>
#include <utility>

namespace orvath::donnees {

class ErreurJson {
 public:
  enum class Genre : std::uint8_t {
    NombreInvalide,  // a NaN or infinite real met by a writer
    Ecriture,        // raised while values are built or written
    Lecture,         // every reading fault, text and typed
  };

  static ErreurJson nombre_invalide() { return ErreurJson(Genre::NombreInvalide, {}); }
  static ErreurJson ecriture(std::string message) {
    return ErreurJson(Genre::Ecriture, std::move(message));
  }
  static ErreurJson lecture(std::string message) {
    return ErreurJson(Genre::Lecture, std::move(message));
  }

  Genre genre() const noexcept { return genre_; }
  // The message carried by `Ecriture` and `Lecture` (empty for
  // `NombreInvalide`).
  const std::string& message() const noexcept { return message_; }

  // "nombre invalide (NaN ou infini)", "écriture JSON : {message}" or
  // "lecture JSON : {message}".
  std::string affichage() const;

  friend bool operator==(const ErreurJson&, const ErreurJson&) = default;

 private:
  ErreurJson(Genre g, std::string m) : genre_(g), message_(std::move(m)) {}
  Genre genre_;
  std::string message_;
};

}  // namespace orvath::donnees
