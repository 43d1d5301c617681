// The process entry: the platform's application main, with AppDelegate as the delegate.

#include "Classes/Application/AppDelegate.hpp"
#include "Kit/Shell/ApplicationMain.hpp"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    int status = kit::applicationMain(argc, argv, [] { return std::make_shared<AppDelegate>(); });
    // The process ends as a phone ends an application: at once. Its queues may still be at work (a
    // save finishing, a session never stopped), and tearing down the shared objects they use under
    // them would be a race, not a cleanup.
    std::fflush(nullptr);
    std::_Exit(status);
}
