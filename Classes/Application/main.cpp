// The process entry: the platform's application main, with AppDelegate as the delegate.

#include "Classes/Application/AppDelegate.hpp"
#include "Kit/Shell/ApplicationMain.hpp"

int main(int argc, char** argv)
{
    return kit::applicationMain(argc, argv, [] { return std::make_shared<AppDelegate>(); });
}
