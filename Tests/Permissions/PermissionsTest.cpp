#include "Tests/Permissions/PermissionsTest.hpp"

#include "Kit/UI/Button.hpp"
#include "Kit/UI/UserInput.hpp"

namespace kit::testing {

void PermissionsTest::tapContinue()
{
    ASSERT_EQ(UserInput::tap(controller->continueButton.lock()), UserInput::Outcome::delivered);
    settle();
}

}
