// An exception thrown by an event handler never ends the program: the user
// is told and the event loop goes on.
#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

#include "app/window/guarded_application.h"
#include "app_test_support.h"

namespace solvarion::ui {
namespace {

TEST(UnexpectedFault, AnExceptionFromAHandlerIsShownAndTheEventIsNotHandled) {
  const auto port = apptest::Record();
  EXPECT_FALSE(DeliverGuarded([] () -> bool { throw std::bad_alloc(); }));
  EXPECT_FALSE(DeliverGuarded([] () -> bool { throw 7; }));
  EXPECT_TRUE(DeliverGuarded([] { return true; }));
  ASSERT_EQ(port->shown.size(), 2u);
  EXPECT_EQ(port->shown[0].rfind("Unexpected fault: std::bad_alloc\r", 0), 0u) << port->shown[0];
  EXPECT_EQ(port->shown[1].rfind("Unexpected fault: unknown exception\r", 0), 0u) << port->shown[1];
}

}  // namespace
}  // namespace solvarion::ui
