#include "Classes/Presentation/ViewControllers/ViewLifecycleHooks.hpp"

#include "Classes/Support/DisposeBagImpl.hpp"

ViewLifecycleHooks::ViewLifecycleHooks()
    : m_disposeBag(std::make_shared<DisposeBagImpl>())
{
}

void ViewLifecycleHooks::run(const Closure& closure)
{
    if (!closure)
        return;
    // The closure may replace itself while it runs; keep this one alive until it returns.
    Closure current = closure;
    current();
}
