/*
 * A stack of open transactions, one settings record each, kept in a function-local static vector:
 * begin() pushes an empty record, commit() pops the top, the setters write only the top, and the
 * getters take the innermost record that set the field, falling back to actions enabled and
 * defaultAnimationDuration.
 */
#include "Kit/UI/Views/LayerTransaction.hpp"

#include "Kit/Foundation/Console.hpp"

#include <optional>
#include <vector>

namespace kit {

namespace {

struct Settings {
    std::optional<bool> disableActions;
    std::optional<double> animationDuration;
};

std::vector<Settings>& openTransactions() // main thread only
{
    static std::vector<Settings> transactions;
    return transactions;
}

// Example: an outer transaction sets the duration to 1 and an inner one only disables actions;
// animationDuration() skips the inner record and returns 1.
template<typename T>
std::optional<T> innermost(std::optional<T> Settings::*field)
{
    auto& transactions = openTransactions();
    for (auto it = transactions.rbegin(); it != transactions.rend(); ++it) {
        if ((*it).*field)
            return (*it).*field;
    }
    return std::nullopt;
}

}

void LayerTransaction::begin()
{
    openTransactions().emplace_back();
}

void LayerTransaction::commit()
{
    if (openTransactions().empty()) {
        Console::print("LayerTransaction: commit without a matching begin");
        return;
    }
    openTransactions().pop_back();
}

bool LayerTransaction::disableActions()
{
    return innermost(&Settings::disableActions).value_or(false);
}

void LayerTransaction::setDisableActions(bool disable)
{
    if (!openTransactions().empty())
        openTransactions().back().disableActions = disable;
}

double LayerTransaction::animationDuration()
{
    return innermost(&Settings::animationDuration).value_or(defaultAnimationDuration);
}

void LayerTransaction::setAnimationDuration(double seconds)
{
    if (!openTransactions().empty())
        openTransactions().back().animationDuration = seconds;
}

int LayerTransaction::depth()
{
    return int(openTransactions().size());
}

}
