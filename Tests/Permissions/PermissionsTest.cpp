/*
 * Taps the screen's continue button through simulated user input, fails the test unless the tap is
 * delivered, then settles the privacy store's queue.
 */
#include "Tests/Permissions/PermissionsTest.hpp"

#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Input/UserInput.hpp"

namespace kit::testing {

void PermissionsTest::tapContinue()
{
    ASSERT_EQ(UserInput::tap(controller->continueButton.lock()), UserInput::Outcome::delivered);
    settle();
}

}
