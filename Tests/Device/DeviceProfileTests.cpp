/*
 * Tests for the device profile: the built-in default, a round trip through JSON text and a file,
 * how a file without the multitasking flag loads, the single console line that each malformed file
 * or text produces, and how a profile path is read from command-line arguments. Each test starts
 * from defaultProfile(), edits it in memory or as parsed JSON, and then goes through toJSON,
 * fromJSON or load. Console output comes from the KitTest fixture's consoleLines(). A failed load
 * gives an empty result, never a partial profile.
 */
#include "Kit/Device/DeviceProfile.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Tests/Support/KitTest.hpp"

#include <functional>
#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::json;
using DeviceProfileTest = kit::testing::KitTest;

TEST_F(DeviceProfileTest, DefaultIsThePortraitPhoneWithTwoCamerasAtOnce)
{
    // The default must hold exactly two cameras, which are then looked up by position. camera()
    // returns a pointer, so both are asserted before they are used.
    auto profile = kit::DeviceProfile::defaultProfile();
    ASSERT_EQ(profile.cameras.size(), 2u);
    auto* back = profile.camera(kit::CameraPosition::back);
    auto* front = profile.camera(kit::CameraPosition::front);
    ASSERT_TRUE(back && front);
    // Positions are compared as raw integers: back is 1 and front is 2. The loader accepts 0 to 2,
    // as the bad-file cases show.
    EXPECT_EQ(int(back->position), 1);
    EXPECT_EQ(int(front->position), 2);
    for (auto* camera : { back, front }) {
        EXPECT_EQ(camera->deviceType, "builtInWideAngleCamera");
        ASSERT_EQ(camera->formats.size(), 1u);
        auto& format = camera->formats[0];
        // The codes are checked as numbers and in this order. The round-trip test checks how the
        // same list is written as text.
        EXPECT_EQ(format.pixelFormats, (std::vector<kit::FourCharCode> { 0x34323076, 0x34323066, 0x42475241, 0x26424741, 0x2D424741 }));
        // Only the pixel count is fixed, so 1080 by 1920 and 1920 by 1080 both pass.
        EXPECT_EQ(format.width * format.height, 1080 * 1920);
        EXPECT_EQ(format.maxFrameRate, 30);
        EXPECT_TRUE(format.multiCamSupported);
        // A camera's usable zoom may not exceed what its only format allows.
        EXPECT_LE(camera->maxAvailableZoomFactor, format.videoMaxZoomFactor);
    }
    EXPECT_NE(back->uniqueID, front->uniqueID);
    // The two cameras differ here: the back one zooms to 16 and has a torch, while the front one
    // stops at 4 and has none.
    EXPECT_EQ(back->maxAvailableZoomFactor, 16);
    EXPECT_TRUE(back->hasTorch);
    EXPECT_EQ(front->maxAvailableZoomFactor, 4);
    EXPECT_FALSE(front->hasTorch);

    ASSERT_TRUE(profile.microphone);
    ASSERT_EQ(profile.microphone->ports.size(), 2u);
    EXPECT_EQ(profile.microphone->ports[0].position, kit::CameraPosition::back);
    EXPECT_EQ(profile.microphone->ports[1].position, kit::CameraPosition::front);
    EXPECT_TRUE(profile.multiCamSupported);
    EXPECT_TRUE(profile.multitaskingSupported);
    // The screen is compared as one aggregate value, so every field must match.
    EXPECT_EQ(profile.screen, (kit::ScreenProfile { { 390, 844 }, 3, { 47, 0, 34, 0 }, 0.5 }));

    // The shared phone, as the fixture leaves it, holds a profile equal to the default.
    EXPECT_EQ(*kit::Phone::shared().profile(), profile);
}

TEST_F(DeviceProfileTest, WhatItWritesItReadsBack)
{
    // This profile covers the shapes the default lacks: one camera, a second format, no microphone
    // and both flags false.
    auto noMicrophoneOneCamera = kit::DeviceProfile::defaultProfile();
    noMicrophoneOneCamera.name = "Older phone";
    noMicrophoneOneCamera.cameras.pop_back();
    noMicrophoneOneCamera.cameras[0].formats.push_back({ { kit::fourCharCode("BGRA") }, 3840, 2160, 60, 10, false });
    // An empty microphone is written as JSON null. Leaving the key out entirely fails to load, as
    // a bad-file case shows.
    noMicrophoneOneCamera.microphone.reset();
    noMicrophoneOneCamera.multiCamSupported = false;
    noMicrophoneOneCamera.multitaskingSupported = false;

    for (auto& profile : { kit::DeviceProfile::defaultProfile(), noMicrophoneOneCamera }) {
        // Both profiles are written to the same path, and each write replaces the last.
        auto file = kit::Sandbox::deviceDirectory() / "profile.json";
        ASSERT_TRUE(kit::FileManager::writeAtomically(file, profile.toJSON()));
        auto loaded = kit::DeviceProfile::load(file);
        // Streaming the name shows which of the two profiles failed.
        ASSERT_TRUE(loaded) << profile.name;
        EXPECT_EQ(*loaded, profile) << profile.name;
    }
    auto written = Json::parse(kit::DeviceProfile::defaultProfile().toJSON());
    // Pixel formats are written as four-character strings, not as numbers, in the order the
    // profile lists them.
    EXPECT_EQ(written["cameras"][0]["formats"][0]["pixelFormats"], Json({ "420v", "420f", "BGRA", "&BGA", "-BGA" }));
    // A successful write and load print nothing.
    EXPECT_TRUE(consoleLines().empty());
}

// Profile files written before phones were described as multitasking or not still load, as the
// phones that multitask they describe.
TEST_F(DeviceProfileTest, AFileWithoutTheMultitaskingFlagDescribesAPhoneThatMultitasks)
{
    // The flag is written as false first, so a loaded true can only come from the default for a
    // missing key.
    auto single = kit::DeviceProfile::defaultProfile();
    single.multitaskingSupported = false;
    auto json = Json::parse(single.toJSON());
    ASSERT_EQ(json["multitaskingSupported"], false);
    json.erase("multitaskingSupported");
    // The label stands where load would put the path in the console line, as in "unable to load
    // inline (...)".
    auto loaded = kit::DeviceProfile::fromJSON(json.dump(), "inline");
    // On failure the console lines are printed to show why.
    ASSERT_TRUE(loaded) << ::testing::PrintToString(consoleLines());
    EXPECT_TRUE(loaded->multitaskingSupported);
}

TEST_F(DeviceProfileTest, BadFilesGiveNoProfileAndOneLineNamingTheField)
{
    struct Case {
        const char* name;
        std::function<void(Json&)> edit;
        // Only a fragment is matched, so the message may carry more detail, such as a range.
        const char* expected; // in the console line
    };
    // Each case edits a fresh parse of the default's JSON, so every case has exactly one fault.
    // Top-level faults appear in parentheses by field name. Nested ones carry a path with indices,
    // for example cameras[0].formats[0].pixelFormats[2]. A duplicated uniqueID is reported on the
    // later camera, cameras[1].
    const Case cases[] = {
        { "top level not an object", [](Json& j) { j = Json::array(); }, "(profile: not an object)" },
        { "cameras missing", [](Json& j) { j.erase("cameras"); }, "(cameras: missing)" },
        { "cameras not a list", [](Json& j) { j["cameras"] = "back"; }, "(cameras: not a list)" },
        { "position out of range", [](Json& j) { j["cameras"][1]["position"] = 3; }, "cameras[1].position: not a whole number from 0 to 2" },
        { "position as text", [](Json& j) { j["cameras"][0]["position"] = "back"; }, "cameras[0].position" },
        { "no formats", [](Json& j) { j["cameras"][0]["formats"] = Json::array(); }, "cameras[0].formats: not a non-empty list" },
        { "pixel format of three characters", [](Json& j) { j["cameras"][0]["formats"][0]["pixelFormats"][2] = "BGR"; }, "cameras[0].formats[0].pixelFormats[2]: not a four-character code" },
        { "pixel format as a number", [](Json& j) { j["cameras"][0]["formats"][0]["pixelFormats"][0] = 875704438; }, "pixelFormats[0]: not a four-character code" },
        { "zero width", [](Json& j) { j["cameras"][0]["formats"][0]["width"] = 0; }, "cameras[0].formats[0].width" },
        { "fractional height", [](Json& j) { j["cameras"][0]["formats"][0]["height"] = 1080.5; }, "cameras[0].formats[0].height" },
        { "negative frame rate", [](Json& j) { j["cameras"][0]["formats"][0]["maxFrameRate"] = -30; }, "maxFrameRate" },
        { "zoom below one", [](Json& j) { j["cameras"][0]["maxAvailableZoomFactor"] = 0.5; }, "cameras[0].maxAvailableZoomFactor" },
        { "torch as text", [](Json& j) { j["cameras"][0]["hasTorch"] = "yes"; }, "cameras[0].hasTorch: not true or false" },
        { "empty unique ID", [](Json& j) { j["cameras"][0]["uniqueID"] = ""; }, "cameras[0].uniqueID: not a non-empty string" },
        { "two cameras with one unique ID", [](Json& j) { j["cameras"][1]["uniqueID"] = j["cameras"][0]["uniqueID"]; }, "cameras[1].uniqueID: used by another camera" },
        { "microphone left out (null says none)", [](Json& j) { j.erase("microphone"); }, "(microphone: missing)" },
        { "microphone port without a name", [](Json& j) { j["microphone"]["ports"][1].erase("name"); }, "microphone.ports[1].name: missing" },
        { "multi-cam flag missing", [](Json& j) { j.erase("multiCamSupported"); }, "(multiCamSupported: missing)" },
        { "multitasking flag as text", [](Json& j) { j["multitaskingSupported"] = "no"; }, "(multitaskingSupported: not true or false)" },
        { "brightness above one", [](Json& j) { j["screen"]["brightness"] = 1.5; }, "screen.brightness: not a number from 0 to 1" },
        { "safe-area insets incomplete", [](Json& j) { j["screen"]["safeAreaInsets"].erase("bottom"); }, "screen.safeAreaInsets.bottom: missing" },
        { "screen not an object", [](Json& j) { j["screen"] = 3; }, "(screen: not an object)" },
    };
    // The same file is overwritten for every case.
    auto file = sandboxRoot() / "profile.json";
    for (auto& c : cases) {
        // Clearing per case makes the one-line count apply to this case alone.
        console().clear();
        auto json = Json::parse(kit::DeviceProfile::defaultProfile().toJSON());
        c.edit(json);
        ASSERT_TRUE(kit::FileManager::writeAtomically(file, json.dump()));
        EXPECT_FALSE(kit::DeviceProfile::load(file)) << c.name;
        auto lines = consoleLines();
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // Every line starts with the fixed prefix and the path, followed by " (" and the problem.
        EXPECT_TRUE(lines[0].starts_with("DeviceProfile: unable to load " + file.string() + " (")) << lines[0];
        EXPECT_NE(lines[0].find(c.expected), std::string::npos) << c.name << ": " << lines[0];
    }
}

TEST_F(DeviceProfileTest, UnreadableTextGivesNoProfileAndOneLine)
{
    // Truncated text and empty text are both not valid JSON. "null" parses but is not an object.
    const std::pair<const char*, const char*> cases[] = {
        { "{\"name\": \"Kit Phone\", \"cameras\": [", "(profile: not valid JSON)" },
        { "", "(profile: not valid JSON)" },
        { "null", "(profile: not an object)" },
    };
    for (auto& [text, expected] : cases) {
        console().clear();
        EXPECT_FALSE(kit::DeviceProfile::fromJSON(text, "inline")) << text;
        // Here the whole line is matched: the prefix, the label, a space, and the parenthesized
        // problem.
        EXPECT_EQ(consoleLines(), std::vector<std::string> { std::string("DeviceProfile: unable to load inline ") + expected }) << text;
    }
    console().clear();
    // A missing file also gives no profile and exactly one line naming the path. Its reason is not
    // checked.
    EXPECT_FALSE(kit::DeviceProfile::load(sandboxRoot() / "absent.json"));
    ASSERT_EQ(consoleLines().size(), 1u);
    EXPECT_TRUE(consoleLines()[0].starts_with("DeviceProfile: unable to load " + (sandboxRoot() / "absent.json").string()));
}

TEST_F(DeviceProfileTest, TheCommandLineMayNameAnotherProfile)
{
    // The arguments mimic argv, with the program name first. The option is accepted as a separate
    // value or after "=", anywhere among other options. A flag with no value, an empty value, or a
    // longer option that only starts with the same text gives no path.
    const struct {
        std::vector<const char*> arguments;
        std::optional<std::filesystem::path> path;
    } cases[] = {
        { { "duvik" }, std::nullopt },
        { { "duvik", "--device-profile", "old.json" }, "old.json" },
        { { "duvik", "--home", "/tmp/h", "--device-profile=/p/new.json" }, "/p/new.json" },
        { { "duvik", "--device-profile" }, std::nullopt },
        { { "duvik", "--device-profile=" }, std::nullopt },
        { { "duvik", "--device-profiles=x" }, std::nullopt },
    };
    // The vector's data() serves as argv and its size as argc. The last argument identifies the
    // failing case.
    for (auto& c : cases)
        EXPECT_EQ(kit::DeviceProfile::pathFromCommandLine(int(c.arguments.size()), c.arguments.data()), c.path) << c.arguments.back();
}

}
