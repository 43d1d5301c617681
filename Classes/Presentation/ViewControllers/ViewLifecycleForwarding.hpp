#pragma once

#include "Classes/Presentation/ViewControllers/ViewLifecycleHooks.hpp"

#include <utility>

// The lifecycle forwarding every view-controller base shares, written once: after each of the
// platform's callbacks on `Base` (a Kit controller class), the matching closure runs.
// Thread-bound to the main thread.
template<typename Base>
class ViewLifecycleForwarding : public Base, public ViewLifecycleHooks {
public:
    template<typename... Arguments>
    explicit ViewLifecycleForwarding(Arguments&&... arguments)
        : Base(std::forward<Arguments>(arguments)...)
    {
    }

    void viewDidLoad() override
    {
        Base::viewDidLoad();
        run(onViewDidLoad());
    }

    void viewWillAppear(bool animated) override
    {
        Base::viewWillAppear(animated);
        run(onViewWillAppear());
    }

    void viewDidAppear(bool animated) override
    {
        Base::viewDidAppear(animated);
        run(onViewDidAppear());
    }

    void viewWillDisappear(bool animated) override
    {
        Base::viewWillDisappear(animated);
        run(onViewWillDisappear());
    }

    void viewDidDisappear(bool animated) override
    {
        Base::viewDidDisappear(animated);
        run(onViewDidDisappear());
    }
};
