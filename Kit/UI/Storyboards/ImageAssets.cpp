/*
 * Resolves images by name. Bundle assets pass a plain-name check and are then loaded by ImageCoder
 * from the bundle's Images folder at the main screen's scale. System symbols are drawn by
 * SystemSymbols at a given scale or at the main screen's scale.
 */
#include "Kit/UI/Storyboards/ImageAssets.hpp"

#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Storyboards/AssetName.hpp"
#include "Kit/UI/Storyboards/SystemSymbols.hpp"

#include <string>

namespace kit {

std::shared_ptr<const Image> ImageAssets::named(std::string_view name, const Bundle& bundle)
{
    if (!AssetName::isSafe(name)) {
        Console::print("Image name is not a plain file name: '" + std::string(name) + "'");
        return nullptr;
    }
    return ImageCoder::imageNamed(bundle.resourceDirectory() / folderName, name, Screen::main().scale());
}

std::shared_ptr<const Image> ImageAssets::systemNamed(std::string_view name)
{
    return systemNamed(name, Screen::main().scale());
}

std::shared_ptr<const Image> ImageAssets::systemNamed(std::string_view name, double scale)
{
    return SystemSymbols::draw(name, scale);
}

}
