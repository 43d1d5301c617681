/*
 * Tests the generated R catalog: its storyboard entries, the controller and image resources they
 * expose, and checkResources, which reports the first resource that fails to load. The CatalogTest
 * fixture registers PermissionsViewController before each test. Its helpers damage a copy of the
 * app resources by deleting image files, dropping colour entries or changing a scene's controller
 * class, and a Bundle is then built over that copy. CheckProbe exposes the protected check, so a
 * test can pass lists of images and symbols that no shipped storyboard contains.
 */
#include "Tests/Storyboard/StoryboardTestSupport.hpp"

#include "Classes/Generated/R.hpp"
#include "Classes/Presentation/Modules/Permissions/PermissionsViewController.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Storyboards/Storyboard.hpp"

#include <nlohmann/json.hpp>

using namespace kit;
using namespace kit::testing;

namespace {

// The shipped app resources, taken from a build macro; each test that damages them first copies
// them.
const std::filesystem::path appResources = DUVIK_APP_RESOURCES;

// Reaches the shared check with resources of our choosing, for the texts no shipped storyboard
// can produce (Kit draws every symbol a storyboard of ours uses).
class CheckProbe : public StoryboardResource {
public:
    using StoryboardResource::check;
    using StoryboardResource::StoryboardResource;
};

class CatalogTest : public StoryboardTest {
protected:
    // The class is registered here, so storyboards that name PermissionsViewController can build
    // it in every test.
    CatalogTest() { PermissionsViewController::registerClass(); }

    // Deletes both the @2x and @3x files, so no scale of the image is left. An ASSERT in this void
    // helper returns only from the helper, not from the test.
    void remove(const std::filesystem::path& root, const std::string& imageName)
    {
        for (const char* suffix : { "@2x.png", "@3x.png" })
            ASSERT_TRUE(FileManager::removeItem(root / "Images" / (imageName + suffix)));
    }
    void removeColor(const std::filesystem::path& root, const std::string& name)
    {
        // Rewrites Colors.json without the named entry. Erasing a key that is not present leaves
        // the JSON unchanged.
        auto colors = nlohmann::json::parse(*FileManager::contentsOfFile(root / "Colors.json"));
        colors.erase(name);
        ASSERT_TRUE(FileManager::writeAtomically(root / "Colors.json", std::string_view(colors.dump())));
    }
    void replaceSceneClass(const std::filesystem::path& root, const std::string& storyboard, const std::string& className)
    {
        // Changes the controller class of the first scene only.
        auto path = root / "Storyboards" / (storyboard + ".storyboard.json");
        auto document = nlohmann::json::parse(*FileManager::contentsOfFile(path));
        document["scenes"][0]["viewController"] = className;
        ASSERT_TRUE(FileManager::writeAtomically(path, std::string_view(document.dump())));
    }
};

}

TEST_F(CatalogTest, EntriesNameTheDesignsStoryboardsControllersAndImages)
{
    // Both calls return the same address, so the entry is built once and reused.
    EXPECT_EQ(&R::storyboard::captureCam(), &R::storyboard::captureCam()) << "made once";
    EXPECT_EQ(&R::storyboard::captureCam().bundle, &R::resourceBundle());
    EXPECT_EQ(R::storyboard::captureCam().name, "CaptureCam");
    EXPECT_EQ(R::storyboard::permissions().name, "Permissions");
    EXPECT_EQ(R::storyboard::settings().name, "Settings");
    struct Case {
        const ViewControllerResource& resource;
        const char* field;
        const char* identifier;
    };
    // Here the identifier and the class name are equal, and the field name is the identifier with
    // a lowercase first letter.
    const Case cases[] = {
        { R::storyboard::captureCam().captureCamViewController, "captureCamViewController", "CaptureCamViewController" },
        { R::storyboard::permissions().permissionsViewController, "permissionsViewController", "PermissionsViewController" },
        { R::storyboard::settings().settingsViewController, "settingsViewController", "SettingsViewController" },
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.resource.fieldName, entry.field);
        EXPECT_EQ(entry.resource.identifier, entry.identifier);
        EXPECT_EQ(entry.resource.className, entry.identifier);
    }
    const ImageResource* images[] = { &R::image::adjustOff(), &R::image::adjustOn(), &R::image::lightOff(), &R::image::lightOn(), &R::image::pipOff(),
        &R::image::pipOn(), &R::image::startRecord(), &R::image::stopRecord(), &R::image::torchOff(), &R::image::torchOn() };
    // Each catalog image must load with scale 3 and under the same name the catalog gives it.
    for (auto* image : images) {
        auto loaded = image->image();
        ASSERT_TRUE(loaded) << image->name;
        EXPECT_EQ(loaded->name(), image->name);
        EXPECT_EQ(loaded->scale(), 3);
    }
}

TEST_F(CatalogTest, PermissionsYieldsItsControllerAndPassesItsCheck)
{
    // instantiate<T> returns the controller already typed, so its outlets can be read directly.
    auto controller = R::storyboard::permissions().permissionsViewController.instantiate<PermissionsViewController>();
    ASSERT_TRUE(controller);
    EXPECT_TRUE(controller->continueButton.lock());
    EXPECT_TRUE(R::storyboard::permissions().instantiateInitialViewController<PermissionsViewController>());
    // checkResources returns nothing when every resource loads, and a failure carrying a
    // description otherwise.
    EXPECT_FALSE(R::storyboard::permissions().checkResources());
    EXPECT_TRUE(consoleLines().empty());
}

TEST_F(CatalogTest, AnIdentifierWhoseSceneHasAnotherClassYieldsNothing)
{
    auto root = copyOf(appResources, "Resources");
    replaceSceneClass(root, "Permissions", "ViewController");
    Bundle bundle(root);
    R::storyboard::Permissions permissions(bundle);
    // Both the lookup by identifier and the initial scene yield nothing, because the scene now
    // builds a ViewController, yet Storyboard still reports that class name.
    EXPECT_FALSE(permissions.permissionsViewController.instantiate());
    EXPECT_FALSE(permissions.instantiateInitialViewController());
    EXPECT_EQ(Storyboard::named("Permissions", bundle)->viewControllerClassName("PermissionsViewController"), "ViewController");
}

// Several faults are planted at once, and each storyboard reports only the first one it meets.
// CaptureCam lacks zoom and photo and reports photo. Permissions lacks gray3 and main and reports
// gray3. Once continueImage is also removed, Permissions reports the image instead, so images are
// checked before colours.
TEST_F(CatalogTest, CheckingStopsAtTheFirstMissingResource)
{
    const std::string tag = "[DuvikCatalogGenerator] ";
    auto root = copyOf(appResources, "Resources");
    remove(root, "zoom");
    remove(root, "photo");
    removeColor(root, "gray3");
    removeColor(root, "main");
    // Changing Settings' scene class makes its controller check fail, since its scene now builds a
    // plain ViewController.
    replaceSceneClass(root, "Settings", "ViewController");
    Bundle bundle(root);

    auto captureCam = R::storyboard::CaptureCam(bundle).checkResources();
    ASSERT_TRUE(captureCam);
    EXPECT_EQ(captureCam->description, tag + "Image named 'photo' is used in storyboard 'CaptureCam', but couldn't be loaded.");

    auto permissions = R::storyboard::Permissions(bundle).checkResources();
    ASSERT_TRUE(permissions);
    EXPECT_EQ(permissions->description, tag + "Color named 'gray3' is used in storyboard 'Permissions', but couldn't be loaded.");
    remove(root, "continueImage");
    EXPECT_EQ(R::storyboard::Permissions(bundle).checkResources()->description,
        tag + "Image named 'continueImage' is used in storyboard 'Permissions', but couldn't be loaded.")
        << "images come before colours";

    auto settings = R::storyboard::Settings(bundle).checkResources();
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->description,
        tag + "ViewController with identifier 'settingsViewController' could not be loaded from storyboard 'Settings' as 'SettingsViewController'.");
}

TEST_F(CatalogTest, ImagesAndSymbolsAreCheckedInOneAlphabeticalList)
{
    const std::string tag = "[DuvikCatalogGenerator] ";
    Bundle bundle(appResources);
    // The probe uses the real app bundle and the Permissions storyboard's names, so the images and
    // colours it passes can actually load.
    CheckProbe probe(bundle, "Permissions", "PermissionsViewController");
    // True marks a system symbol. In alphabetical order, bell.badge and camera draw and
    // continueImage loads, then microphone fails. That stops the check before zzz, which would
    // also fail.
    auto failure = probe.check({ { "bell.badge", true }, { "camera", true }, { "continueImage", false }, { "microphone", true }, { "zzz", false } }, { "main" }, {});
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->description, tag + "System image named 'microphone' is used in storyboard 'Permissions', but couldn't be loaded.");
    // With every name loadable, the check returns no failure.
    EXPECT_FALSE(probe.check({ { "bell.badge", true }, { "camera", true }, { "continueImage", false }, { "mic", true } }, { "gray2", "gray3", "main" }, {}));
}
