// The engine's and the case document's tests take the numeric locale of
// their environment, as they do inside a program that took the user's locale
// (a Qt program does): under a decimal-comma locale (.ci/run runs them so) every number
// must still be read and written with a point.
#include <gtest/gtest.h>

#include <clocale>

namespace {

class UserLocale : public ::testing::Environment {
 public:
  void SetUp() override { std::setlocale(LC_NUMERIC, ""); }
};

[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new UserLocale);

}  // namespace
