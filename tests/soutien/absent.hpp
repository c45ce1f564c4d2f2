#pragma once
// What a test does when something it needs is missing on this machine (an
// npm test peer, the known-answer vectors, a display, the fonts, the local
// relay): outside CI it is skipped with the reason; under CI=true it fails,
// so that a green run never hides a suite that did not run.
//
//   if (!std::filesystem::is_directory(dossier)) ORVATH_ABSENT() << "vecteurs absents (" << dossier << ")";
//
// Like GTEST_SKIP(), it returns from the enclosing void function (a test
// body, SetUp or SetUpTestSuite).

#include <gtest/gtest.h>

namespace orvath::essais {

// True when the environment variable CI says "true" (or "1"), as CI
// services and .ci/run set it.
bool sous_ci();

}  // namespace orvath::essais

// One return statement (as GTEST_SKIP() and GTEST_FAIL() are), whose kind
// of result is chosen when it runs.
#define ORVATH_ABSENT()                                                                     \
  return ::testing::internal::AssertHelper(::orvath::essais::sous_ci()                      \
                                               ? ::testing::TestPartResult::kFatalFailure \
                                               : ::testing::TestPartResult::kSkip,        \
                                           __FILE__, __LINE__,                              \
                                           ::orvath::essais::sous_ci() ? "absent sous CI" : "") = \
      ::testing::Message()
