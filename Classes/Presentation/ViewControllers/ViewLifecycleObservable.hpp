#pragma once

#include <functional>

// Lets a presenter follow a view's lifecycle without subclassing: each closure, when set, runs
// after the view controller's own callback. An empty closure is an absent one.
class ViewLifecycleObservable {
public:
    using Closure = std::function<void()>;

    virtual ~ViewLifecycleObservable() = default;

    virtual const Closure& onViewDidLoad() const = 0;
    virtual void setOnViewDidLoad(Closure closure) = 0;
    virtual const Closure& onViewWillAppear() const = 0;
    virtual void setOnViewWillAppear(Closure closure) = 0;
    virtual const Closure& onViewDidAppear() const = 0;
    virtual void setOnViewDidAppear(Closure closure) = 0;
    virtual const Closure& onViewWillDisappear() const = 0;
    virtual void setOnViewWillDisappear(Closure closure) = 0;
    virtual const Closure& onViewDidDisappear() const = 0;
    virtual void setOnViewDidDisappear(Closure closure) = 0;
};
