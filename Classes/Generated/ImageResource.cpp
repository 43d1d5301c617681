/*
 * Loads the named asset from the entry's bundle anew on every call.
 */
#include "Classes/Generated/ImageResource.hpp"

#include "Kit/UI/Storyboards/ImageAssets.hpp"

std::shared_ptr<const kit::Image> ImageResource::image() const
{
    return kit::ImageAssets::named(name, bundle);
}
