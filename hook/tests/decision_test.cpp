// The decision printed for the agent from the desktop program's reply.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "hook/decision.hpp"

namespace orvath::hook {
namespace {

constexpr std::string_view refus =
    R"({"hookSpecificOutput":{"decision":{"behavior":"deny","message":"Refusé depuis Orvath."},"hookEventName":"PermissionRequest"}})";
constexpr std::string_view accord =
    R"({"hookSpecificOutput":{"decision":{"behavior":"allow"},"hookEventName":"PermissionRequest"}})";

TEST(DecisionDuCrochet, DepuisLaReponse) {
  const std::pair<std::string_view, std::optional<std::string_view>> cas[] = {
      {R"({"behavior":"deny"})", refus},
      {R"({"behavior":"deny","message":"autre","updatedPermissions":[{"a":1}]})", refus},
      {R"({"behavior":"allow"})", accord},
      {R"({"behavior":"allow","message":"ignoré"})", accord},
      {R"({"behavior":"allow","updatedPermissions":[]})", accord},
      {R"({"behavior":"allow","updatedPermissions":{"a":1}})", accord},
      {R"({"behavior":"allow","updatedPermissions":null})", accord},
      {R"({"updatedPermissions":[{"type":"addRules","rules":[{"toolName":"Bash","ruleContent":"ls /tmp"}],"destination":"session","behavior":"allow"}],"behavior":"allow"})",
       R"({"hookSpecificOutput":{"decision":{"behavior":"allow","updatedPermissions":[{"behavior":"allow","destination":"session","rules":[{"ruleContent":"ls \/tmp","toolName":"Bash"}],"type":"addRules"}]},"hookEventName":"PermissionRequest"}})"},
      {R"({"behavior":"allow","updatedPermissions":[1.0,"a/b"]})",
       R"({"hookSpecificOutput":{"decision":{"behavior":"allow","updatedPermissions":[1,"a\/b"]},"hookEventName":"PermissionRequest"}})"},
      {R"({"behavior":"deny","behavior":"allow"})", accord},
      {"{}", std::nullopt},
      {R"({"behavior":"ask"})", std::nullopt},
      {R"({"behavior":"Allow"})", std::nullopt},
      {R"({"behavior":"deny "})", std::nullopt},
      {R"({"behavior":true})", std::nullopt},
      {R"({"behavior":["allow"]})", std::nullopt},
      {R"(["behavior","allow"])", std::nullopt},
      {R"("allow")", std::nullopt},
      {R"({"behavior":"allow")", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [reponse, attendu] : cas) {
    EXPECT_EQ(decision_depuis_reponse(reponse), attendu) << reponse;
  }
  EXPECT_EQ(message_de_refus.size(), 22u);
}

}  // namespace
}  // namespace orvath::hook
