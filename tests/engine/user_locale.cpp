// The engine's tests read numbers in the locale of their environment, as the engine
// does inside a program that took the user's locale (a Qt program does):
// under LC_ALL=de_DE.UTF-8 (.ci/run) every number must still be read and
// written with a point.
#include <gtest/gtest.h>

#include <clocale>

namespace {

class UserLocale : public ::testing::Environment {
 public:
  void SetUp() override { std::setlocale(LC_NUMERIC, ""); }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UserLocale);

}  // namespace
