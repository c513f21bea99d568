// What each console control event does: a logoff (any user's, sent to every
// console process of a service session) is ignored; Ctrl-C and Ctrl-Break
// interrupt; a close or a shutdown ends the editor as a hang-up.
#include "platform/win/win_console_state.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace kx73 {
namespace {

TEST(ControlAction, EachEvent) {
  EXPECT_EQ(controlAction(CTRL_LOGOFF_EVENT), ControlAction::ignore);
  EXPECT_EQ(controlAction(CTRL_C_EVENT), ControlAction::interrupt);
  EXPECT_EQ(controlAction(CTRL_BREAK_EVENT), ControlAction::interrupt);
  EXPECT_EQ(controlAction(CTRL_CLOSE_EVENT), ControlAction::hangUp);
  EXPECT_EQ(controlAction(CTRL_SHUTDOWN_EVENT), ControlAction::hangUp);
}

}  // namespace
}  // namespace kx73
