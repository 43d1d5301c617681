/*
 * Keeps the installed measurer in one function-local static, which installed reads and install
 * swaps.
 */
#include "Kit/UI/Views/TextMeasurer.hpp"

namespace kit {

namespace {

std::shared_ptr<TextMeasurer>& current()
{
    static std::shared_ptr<TextMeasurer> measurer; // main thread only
    return measurer;
}

}

const std::shared_ptr<TextMeasurer>& TextMeasurer::installed()
{
    return current();
}

std::shared_ptr<TextMeasurer> TextMeasurer::install(std::shared_ptr<TextMeasurer> measurer)
{
    // The swap leaves the previous measurer in the argument, which is returned.
    std::swap(current(), measurer);
    return measurer;
}

}
