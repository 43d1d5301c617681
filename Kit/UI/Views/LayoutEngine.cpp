/*
 * Solves the constraints installed in a view tree as one linear system and writes the results back
 * as frames. Each view a constraint positions gets four unknowns, x, y, width and height, in
 * column kind × view count + view index; other views enter as constants from their current frames.
 * Each constraint becomes one equation in its views' common-ancestor coordinates, elimination
 * solves them, free columns fall back to intrinsic or current values, and apply() writes bounds
 * and centres. A contradictory system leaves every frame as it was.
 */
#include "Kit/UI/Views/LayoutEngine.hpp"

#include "Kit/Foundation/Console.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"
#include "Kit/UI/Views/View.hpp"

#include <cmath>
#include <utility>

namespace kit {

namespace {

// Below pivotTolerance a column has no usable pivot and stays free; a leftover right side above
// consistencyTolerance in an all-zero row means the constraints contradict each other.
constexpr double pivotTolerance = 1e-9;
constexpr double consistencyTolerance = 1e-6;

bool isHorizontal(LayoutAttribute attribute)
{
    switch (attribute) {
    case LayoutAttribute::left:
    case LayoutAttribute::right:
    case LayoutAttribute::leading:
    case LayoutAttribute::trailing:
    case LayoutAttribute::centerX:
    case LayoutAttribute::width:
        return true;
    default:
        return false;
    }
}

bool isInside(const std::shared_ptr<View>& view, const View& owner)
{
    return view && (view.get() == &owner || view->isDescendant(owner));
}

// Elimination leaves values such as 299.99999999999994; snapping keeps frames exact and stops a
// size that only moved by rounding from asking for another layout pass.
double snapped(double value)
{
    double whole = std::round(value);
    // Example: 299.99999999999994 is within 1e-9 of 300 and becomes 300; 299.5 is left alone.
    return std::abs(value - whole) < 1e-9 ? whole : value;
}

}

void LayoutEngine::Expression::add(const Expression& other, double factor)
{
    // Terms are appended, not merged; equation() sums repeated columns.
    for (auto& term : other.terms)
        terms.push_back({ term.column, term.coefficient * factor });
    constant += other.constant * factor;
}

LayoutEngine::LayoutEngine(View& root)
    : m_root(root)
{
}

bool LayoutEngine::layout(Conflicts conflicts)
{
    collect(m_root);
    if (m_constraints.empty())
        return true;
    std::vector<Equation> equations;
    for (auto& constraint : m_constraints)
        equations.push_back(equation(*constraint));
    auto values = solve(equations);
    if (!values) {
        if (conflicts == Conflicts::report)
            reportConflict(equations);
        return false;
    }
    apply(*values);
    return true;
}

// Gathers the constraints that still hold between views inside the view they are installed on,
// and the views whose frames they decide.
void LayoutEngine::collect(View& view)
{
    for (auto& constraint : view.constraints()) {
        auto first = constraint->firstAnchor().view();
        auto second = constraint->secondAnchor() ? constraint->secondAnchor()->view() : nullptr;
        // A constraint naming a view outside the view it is installed on is left out of the
        // system.
        if (!isInside(first, view) || (constraint->secondAnchor() && !isInside(second, view)))
            continue;
        m_constraints.push_back(constraint);
        addUnknown(first);
        if (second)
            addUnknown(second);
    }
    for (auto& child : view.subviews())
        collect(*child);
}

void LayoutEngine::addUnknown(const std::shared_ptr<View>& view)
{
    // Views that translate autoresizing masks, and views with no superview, get no columns;
    // value() reads their current frame as constants.
    if (view->translatesAutoresizingMaskIntoConstraints() || !view->superview() || m_index.contains(view.get()))
        return;
    m_index.emplace(view.get(), m_unknownViews.size());
    m_unknownViews.push_back(view);
}

LayoutEngine::Equation LayoutEngine::equation(const LayoutConstraint& constraint) const
{
    // first - second = constant, in the coordinates of the views' closest common ancestor.
    auto reference = constraint.closestCommonAncestor();
    // collect() kept only constraints whose views lie inside their owner, so a common ancestor
    // exists here.
    Expression sum = attribute(*constraint.firstAnchor().view(), constraint.firstAnchor().attribute(), *reference);
    if (auto& second = constraint.secondAnchor())
        sum.add(attribute(*second->view(), second->attribute(), *reference), -1);
    Equation result;
    result.coefficients.assign(4 * m_unknownViews.size(), 0);
    for (auto& term : sum.terms)
        result.coefficients[term.column] += term.coefficient;
    // Known views' constants move to the right side. Example: a.left == b.left + 20 with b fixed
    // at x 50 in the same superview gives a.x − 50 on the left, so rhs = 20 − (−50) = 70.
    result.rhs = constraint.constant() - sum.constant;
    return result;
}

LayoutEngine::Expression LayoutEngine::attribute(const View& view, LayoutAttribute which, const View& frameOfReference) const
{
    bool horizontal = isHorizontal(which);
    Kind position = horizontal ? Kind::x : Kind::y;
    Expression start;
    // The reference view's own start is 0: positions are measured in its coordinates.
    if (&view != &frameOfReference) {
        start = value(view, position);
        // Each ancestor below the reference adds its frame origin and subtracts its bounds origin.
        // Example: a view at x 10 in a parent at x 30 whose bounds start at 5 sits at 10 + 30 − 5
        // = 35 in the grandparent.
        for (auto parent = view.superview(); parent && parent.get() != &frameOfReference; parent = parent->superview()) {
            start.add(value(*parent, position), 1);
            start.constant -= horizontal ? parent->bounds().minX() : parent->bounds().minY();
        }
    }
    Expression size = value(view, horizontal ? Kind::width : Kind::height);
    switch (which) {
    case LayoutAttribute::left:
    case LayoutAttribute::leading:
    case LayoutAttribute::top:
        return start;
    case LayoutAttribute::right:
    case LayoutAttribute::trailing:
    case LayoutAttribute::bottom:
        start.add(size, 1);
        return start;
    case LayoutAttribute::centerX:
    case LayoutAttribute::centerY:
        start.add(size, 0.5);
        return start;
    case LayoutAttribute::width:
    case LayoutAttribute::height:
        return size;
    }
    return start;
}

LayoutEngine::Expression LayoutEngine::value(const View& view, Kind kind) const
{
    Expression result;
    if (auto found = m_index.find(&view); found != m_index.end())
        result.terms.push_back({ size_t(kind) * m_unknownViews.size() + found->second, 1 });
    else
        result.constant = currentValue(view, kind);
    return result;
}

// The untransformed frame: what the centre and the bounds size say, whatever the transform.
double LayoutEngine::currentValue(const View& view, Kind kind) const
{
    Rect bounds = view.bounds();
    switch (kind) {
    case Kind::x: return view.center().x - bounds.width() / 2;
    case Kind::y: return view.center().y - bounds.height() / 2;
    case Kind::width: return bounds.width();
    case Kind::height: return bounds.height();
    }
    return 0;
}

double LayoutEngine::freeValue(size_t column) const
{
    size_t count = m_unknownViews.size();
    // Inverts the column mapping: column 10 with 3 views gives view 10 % 3 = 1 and kind 10 / 3 =
    // 3.
    const View& view = *m_unknownViews[column % count];
    auto kind = Kind(column / count);
    Size intrinsic = view.intrinsicContentSize();
    // A size with an intrinsic value takes it; every other free column keeps the view's current
    // value.
    if (kind == Kind::width && intrinsic.width != View::noIntrinsicMetric)
        return intrinsic.width;
    if (kind == Kind::height && intrinsic.height != View::noIntrinsicMetric)
        return intrinsic.height;
    return currentValue(view, kind);
}

// Gauss-Jordan elimination with partial pivoting. Columns come positions first, then sizes, so
// that an underdetermined view is placed by its constraints and sized by its content.
std::optional<std::vector<double>> LayoutEngine::solve(const std::vector<Equation>& equations) const
{
    std::vector<Equation> rows = equations;
    size_t columns = 4 * m_unknownViews.size();
    std::vector<std::optional<size_t>> pivotRowOfColumn(columns);
    size_t rank = 0;
    // Example: a.right == 200 is a.x + a.width = 200; x comes first and takes the pivot, width
    // stays free and takes an intrinsic 80, and x becomes 120.
    for (size_t column = 0; column < columns && rank < rows.size(); ++column) {
        size_t best = rank;
        for (size_t row = rank + 1; row < rows.size(); ++row) {
            if (std::abs(rows[row].coefficients[column]) > std::abs(rows[best].coefficients[column]))
                best = row;
        }
        double pivot = rows[best].coefficients[column];
        if (std::abs(pivot) < pivotTolerance)
            continue;
        std::swap(rows[rank], rows[best]);
        for (auto& coefficient : rows[rank].coefficients)
            coefficient /= pivot;
        rows[rank].rhs /= pivot;
        // Clearing the column in rows above the pivot as well as below leaves each pivot column
        // with a single 1, so back-substitution needs no particular order.
        for (size_t row = 0; row < rows.size(); ++row) {
            double factor = rows[row].coefficients[column];
            if (row == rank || factor == 0)
                continue;
            for (size_t c = 0; c < columns; ++c)
                rows[row].coefficients[c] -= factor * rows[rank].coefficients[c];
            rows[row].rhs -= factor * rows[rank].rhs;
        }
        pivotRowOfColumn[column] = rank++;
    }
    // Rows from rank onward have no coefficients left. Example: width == 100 and width == 120
    // leave 0 = 20 here, and the system is rejected.
    for (size_t row = rank; row < rows.size(); ++row) {
        if (std::abs(rows[row].rhs) > consistencyTolerance)
            return std::nullopt;
    }
    std::vector<double> values(columns);
    // Free columns are filled first, because the pivot rows are read against them below.
    for (size_t column = 0; column < columns; ++column) {
        if (!pivotRowOfColumn[column])
            values[column] = freeValue(column);
    }
    for (size_t column = 0; column < columns; ++column) {
        auto row = pivotRowOfColumn[column];
        if (!row)
            continue;
        double result = rows[*row].rhs;
        for (size_t other = 0; other < columns; ++other) {
            // A pivot row has zeros in every other pivot column, so only free columns are
            // subtracted.
            if (!pivotRowOfColumn[other])
                result -= rows[*row].coefficients[other] * values[other];
        }
        values[column] = result;
    }
    return values;
}

// Names a smallest set of constraints that cannot hold together: the shortest conflicting prefix,
// then every earlier constraint the conflict does not need is dropped.
void LayoutEngine::reportConflict(const std::vector<Equation>& equations) const
{
    std::vector<size_t> chosen;
    // Called only when the whole set fails, so some prefix fails; chosen ends with the equation
    // that first breaks it.
    for (size_t index = 0; index < equations.size(); ++index) {
        chosen.push_back(index);
        std::vector<Equation> prefix;
        for (size_t i : chosen)
            prefix.push_back(equations[i]);
        if (!solve(prefix))
            break;
    }
    // Starts at the second-to-last entry, since the prefix without the last was solvable. An entry
    // is dropped when the rest still conflicts; erasing shifts only entries already checked.
    // Example: width == 100, left == 0, width == 120: left == 0 is dropped, width == 100 stays.
    for (size_t position = chosen.size() - 1; position-- > 0;) {
        std::vector<Equation> without;
        for (size_t i = 0; i < chosen.size(); ++i) {
            if (i != position)
                without.push_back(equations[chosen[i]]);
        }
        if (!solve(without))
            chosen.erase(chosen.begin() + ptrdiff_t(position));
    }
    std::string line = "Unable to satisfy constraints: ";
    for (size_t i = 0; i < chosen.size(); ++i)
        line += (i ? "; " : "") + m_constraints[chosen[i]]->description();
    Console::print(line);
}

void LayoutEngine::apply(const std::vector<double>& values)
{
    size_t count = m_unknownViews.size();
    for (size_t i = 0; i < count; ++i) {
        View& view = *m_unknownViews[i];
        // Columns hold x at i, y at count + i, width at 2·count + i and height at 3·count + i.
        double x = snapped(values[i]), y = snapped(values[count + i]);
        Size size { snapped(values[2 * count + i]), snapped(values[3 * count + i]) };
        Rect bounds = view.bounds();
        // Bounds are set only on a real size change, keeping the bounds origin; the centre then
        // follows from the untransformed frame, the reverse of currentValue().
        if (bounds.size != size) {
            bounds.size = size;
            view.setBounds(bounds);
        }
        view.setCenter({ x + size.width / 2, y + size.height / 2 });
    }
}

}
