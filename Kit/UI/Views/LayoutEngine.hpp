#pragma once

#include "Kit/UI/Views/LayoutAnchor.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace kit {

class LayoutConstraint;
class View;

// Solves the equality constraints installed in one view tree and gives the constrained views their
// frames. The unknowns are the untransformed frames (x, y, width, height in the superview's
// coordinates, applied as centre and bounds size, so a turned view keeps its transform) of the
// views that appear in a constraint and do not translate their autoresizing mask; every other
// view's frame is a fixed value. Each constraint is written in the coordinates of the closest
// common ancestor of its views: a view's own edges there run from zero to its bounds size (a
// scrolled superview's content does not follow the scroll), and views further down add their
// ancestors' offsets (frame origin less bounds origin; transforms of ancestors in between are not
// followed). The equations are solved by Gauss-Jordan elimination with partial pivoting; an
// unknown they leave free takes the view's intrinsic content size where it has one, otherwise
// keeps its current value. Constraints whose views left the view they are installed on are
// ignored. Thread-bound to the main thread.
class LayoutEngine {
public:
    explicit LayoutEngine(View& root);

    // Solves and applies the frames. When the constraints conflict, prints one line naming a
    // smallest conflicting set ("Unable to satisfy constraints: a.width == 100; a.width == 200")
    // unless told to stay quiet, leaves every frame as it was and returns false.
    enum class Conflicts { report, ignore };
    bool layout(Conflicts conflicts = Conflicts::report);

private:
    struct Term {
        size_t column;
        double coefficient;
    };
    struct Expression {
        std::vector<Term> terms;
        double constant = 0;
        void add(const Expression& other, double factor);
    };
    struct Equation {
        std::vector<double> coefficients;
        double rhs = 0;
    };
    enum class Kind { x = 0, y = 1, width = 2, height = 3 };

    void collect(View& view);
    void addUnknown(const std::shared_ptr<View>& view);
    Equation equation(const LayoutConstraint& constraint) const;
    Expression attribute(const View& view, LayoutAttribute attribute, const View& frameOfReference) const;
    Expression value(const View& view, Kind kind) const;
    double currentValue(const View& view, Kind kind) const;
    double freeValue(size_t column) const;
    std::optional<std::vector<double>> solve(const std::vector<Equation>& equations) const;
    void reportConflict(const std::vector<Equation>& equations) const;
    void apply(const std::vector<double>& values);

    View& m_root;
    std::vector<std::shared_ptr<LayoutConstraint>> m_constraints;
    std::vector<std::shared_ptr<View>> m_unknownViews;
    std::unordered_map<const View*, size_t> m_index;
};

}
