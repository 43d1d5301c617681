#pragma once

#include "Classes/DI/ModuleResolver.hpp"
#include "Classes/Presentation/Routing/Routable.hpp"
#include "Classes/Presentation/Routing/RouterContext.hpp"

#include <memory>

// The base of every module's router: it shows other modules, built through the container, from
// its own screen, and closes that screen. It lives as long as its presenter; once its screen is
// gone, every operation does nothing. Main thread only.
class BaseRouter : public virtual Routable {
public:
    BaseRouter(std::shared_ptr<ModuleResolver> container, RouterContext context);

    // Dismissed through its presenter (or what it presents); otherwise popped from the navigation
    // stack on top, where the completion is not run.
    void close(bool animated, std::function<void()> completion = {}) override;
    // The end of the source's chain of presented screens, or the last child of a navigation
    // controller there.
    std::shared_ptr<kit::ViewController> topViewController() const override;

    const RouterContext& context() const { return m_context; }
    void setContext(RouterContext context) { m_context = std::move(context); }
    const std::shared_ptr<ModuleResolver>& container() const { return m_container; }

private:
    RouterContext m_context;
    std::shared_ptr<ModuleResolver> m_container;
};
