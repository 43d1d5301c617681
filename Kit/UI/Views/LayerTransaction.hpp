#pragma once

namespace kit {

// Groups layer changes and says whether they animate implicitly. Transactions nest; a setting
// made in one holds until its commit and is seen by the transactions opened inside it unless they
// set their own. Kit has no implicit transaction around a run-loop turn, so the setters do
// nothing outside begin()/commit(). Implicit actions: a change of a corner radius, border or
// masks-to-bounds on a layer that is not a view's own layer records an animation under the
// property's name lasting animationDuration(), unless actions are disabled; view-backed layers
// never animate implicitly. Thread-bound to the main thread.
class LayerTransaction {
public:
    static constexpr double defaultAnimationDuration = 0.25;

    static void begin();
    // A commit without a begin prints one line and does nothing else.
    static void commit();
    static bool disableActions();
    static void setDisableActions(bool disable);
    static double animationDuration();
    static void setAnimationDuration(double seconds);
    // How many transactions are open.
    static int depth();
};

}
