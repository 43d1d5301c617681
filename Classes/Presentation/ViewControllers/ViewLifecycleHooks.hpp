#pragma once

#include "Classes/Presentation/ViewControllers/ViewLifecycleObservable.hpp"
#include "Classes/Support/DisposeBag.hpp"
#include "Classes/Support/DisposeBagHolder.hpp"

#include <memory>

// What every view-controller base carries: the five lifecycle closures and a dispose bag, which it
// also is (add() forwards to the bag). The bases call run() after each of the platform's callbacks.
// The closures are inherited virtually, so that a module's view-input protocol, which refines the
// same observable, meets the base's closures in its controller.
// Thread-bound to the main thread.
class ViewLifecycleHooks : public virtual ViewLifecycleObservable, public DisposeBagHolder, public DisposeBag {
public:
    ViewLifecycleHooks();

    const Closure& onViewDidLoad() const override { return m_onViewDidLoad; }
    void setOnViewDidLoad(Closure closure) override { m_onViewDidLoad = std::move(closure); }
    const Closure& onViewWillAppear() const override { return m_onViewWillAppear; }
    void setOnViewWillAppear(Closure closure) override { m_onViewWillAppear = std::move(closure); }
    const Closure& onViewDidAppear() const override { return m_onViewDidAppear; }
    void setOnViewDidAppear(Closure closure) override { m_onViewDidAppear = std::move(closure); }
    const Closure& onViewWillDisappear() const override { return m_onViewWillDisappear; }
    void setOnViewWillDisappear(Closure closure) override { m_onViewWillDisappear = std::move(closure); }
    const Closure& onViewDidDisappear() const override { return m_onViewDidDisappear; }
    void setOnViewDidDisappear(Closure closure) override { m_onViewDidDisappear = std::move(closure); }

    const std::shared_ptr<DisposeBag>& disposeBag() const override { return m_disposeBag; }
    void add(std::shared_ptr<void> object) override { m_disposeBag->add(std::move(object)); }

protected:
    // Reads the closure now, so one set before the event runs and one set later waits for the next.
    static void run(const Closure& closure);

private:
    Closure m_onViewDidLoad;
    Closure m_onViewWillAppear;
    Closure m_onViewDidAppear;
    Closure m_onViewWillDisappear;
    Closure m_onViewDidDisappear;
    const std::shared_ptr<DisposeBag> m_disposeBag;
};
