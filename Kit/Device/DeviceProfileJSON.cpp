// DeviceProfile's file format: reading checks every field and names the first bad one.

#include "Kit/Device/DeviceProfile.hpp"

#include "Kit/Foundation/Console.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace kit {

namespace {

using Json = nlohmann::json;

// Reads fields by name and keeps the first problem, so that one bad file gives one clear line.
// nlohmann's typed getters throw on a type mismatch, so every type is looked at before reading.
class FieldReader {
public:
    bool failed() const { return !m_problem.empty(); }
    const std::string& problem() const { return m_problem; }

    // Keeps only the first problem, as "path: what", and reading goes on after it. Example: a
    // format with width 0 and no hasTorch reports only "cameras[0].formats[0].width: not a whole
    // number from 1 to 16384".
    void fail(const std::string& at, const std::string& what)
    {
        if (m_problem.empty())
            m_problem = at + ": " + what;
    }

    // Returns null once the problem is recorded, so callers treat null as already reported. A
    // parent that is not an object is reported at its own path ("profile" at the top), and a
    // missing key at parent.key.
    const Json* member(const Json& object, const std::string& at, const char* key)
    {
        if (!object.is_object()) {
            fail(at.empty() ? "profile" : at, "not an object");
            return nullptr;
        }
        auto path = join(at, key);
        auto it = object.find(key);
        if (it == object.end()) {
            fail(path, "missing");
            return nullptr;
        }
        return &*it;
    }

    // With allowEmpty, "" passes (localizedName); without it, the text must be non-empty. On
    // failure "" is returned and the problem is recorded.
    std::string text(const Json& object, const std::string& at, const char* key, bool allowEmpty = false)
    {
        auto* value = member(object, at, key);
        if (!value)
            return {};
        if (!value->is_string() || (!allowEmpty && value->get_ref<const std::string&>().empty())) {
            fail(join(at, key), allowEmpty ? "not a string" : "not a non-empty string");
            return {};
        }
        return value->get<std::string>();
    }

    // Returns minimum on any failure, so the caller always stores an in-range value even though
    // the profile will be dropped. isfinite refuses NaN and infinities before the range check,
    // because every comparison with NaN is false.
    double number(const Json& object, const std::string& at, const char* key, double minimum, double maximum)
    {
        auto* value = member(object, at, key);
        if (!value)
            return minimum;
        if (!value->is_number() || !std::isfinite(value->get<double>()) || value->get<double>() < minimum || value->get<double>() > maximum) {
            fail(join(at, key), "not a number from " + shortNumber(minimum) + " to " + shortNumber(maximum));
            return minimum;
        }
        return value->get<double>();
    }

    int integer(const Json& object, const std::string& at, const char* key, int minimum, int maximum)
    {
        auto* value = member(object, at, key);
        if (!value)
            return minimum;
        // Only JSON integers pass, so 30.0 and "30" fail. The range is checked on int64_t before
        // the narrowing to int, so a value outside int fails instead of wrapping.
        if (!value->is_number_integer() || value->get<int64_t>() < minimum || value->get<int64_t>() > maximum) {
            fail(join(at, key), "not a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum));
            return minimum;
        }
        return int(value->get<int64_t>());
    }

    // A missing or non-boolean flag reads as false, and a problem is recorded; only a real true
    // gives true.
    bool flag(const Json& object, const std::string& at, const char* key)
    {
        auto* value = member(object, at, key);
        if (value && !value->is_boolean())
            fail(join(at, key), "not true or false");
        return value && value->is_boolean() && value->get<bool>();
    }

    // Returns null both for a missing key and for a wrong value, so a loop over the result is
    // skipped in either case. allowEmpty decides whether [] counts.
    const Json* array(const Json& object, const std::string& at, const char* key, bool allowEmpty)
    {
        auto* value = member(object, at, key);
        if (value && (!value->is_array() || (!allowEmpty && value->empty()))) {
            fail(join(at, key), allowEmpty ? "not a list" : "not a non-empty list");
            return nullptr;
        }
        return value;
    }

    // Only the platform's numbers 0 to 2 are accepted, so the cast never yields an unnamed
    // position.
    CameraPosition position(const Json& object, const std::string& at)
    {
        return CameraPosition(integer(object, at, "position", int(CameraPosition::unspecified), int(CameraPosition::front)));
    }

    // join("", "name") gives "name" and join("screen", "scale") gives "screen.scale".
    static std::string join(const std::string& at, const char* key)
    {
        return at.empty() ? std::string(key) : at + "." + key;
    }

private:
    // Bounds from 1e9 up (such as `unbounded`) print as "any", giving "not a number from 1 to
    // any". Whole bounds print without a decimal point, and others print as JSON writes them.
    static std::string shortNumber(double value)
    {
        if (value >= 1e9)
            return "any";
        return value == std::floor(value) ? std::to_string(int64_t(value)) : Json(value).dump();
    }

    std::string m_problem;
};

// Upper bound for zoom factors: any finite value passes.
constexpr double unbounded = std::numeric_limits<double>::max();
constexpr int largestDimension = 16384;

// Path of a list element, such as "cameras[2]" or "cameras[0].formats[1]".
std::string element(const std::string& at, const char* key, size_t index)
{
    return FieldReader::join(at, key) + "[" + std::to_string(index) + "]";
}

CameraFormatProfile readFormat(FieldReader& reader, const Json& json, const std::string& at)
{
    CameraFormatProfile format;
    // A bad code is reported at its index while good codes are still collected; only the first
    // problem survives.
    if (auto* codes = reader.array(json, at, "pixelFormats", false)) {
        for (size_t i = 0; i < codes->size(); ++i) {
            auto& code = (*codes)[i];
            // A non-string element fails without reaching fourCharCodeFromString, which decides
            // what a code is.
            auto parsed = code.is_string() ? fourCharCodeFromString(code.get_ref<const std::string&>()) : std::nullopt;
            if (!parsed)
                reader.fail(element(at, "pixelFormats", i), "not a four-character code");
            else
                format.pixelFormats.push_back(*parsed);
        }
    }
    format.width = reader.integer(json, at, "width", 1, largestDimension);
    format.height = reader.integer(json, at, "height", 1, largestDimension);
    format.maxFrameRate = reader.number(json, at, "maxFrameRate", 1, 1000);
    format.videoMaxZoomFactor = reader.number(json, at, "videoMaxZoomFactor", 1, unbounded);
    format.multiCamSupported = reader.flag(json, at, "multiCamSupported");
    return format;
}

CameraProfile readCamera(FieldReader& reader, const Json& json, const std::string& at)
{
    CameraProfile camera;
    camera.position = reader.position(json, at);
    camera.deviceType = reader.text(json, at, "deviceType");
    camera.uniqueID = reader.text(json, at, "uniqueID");
    camera.localizedName = reader.text(json, at, "localizedName", true);
    if (auto* formats = reader.array(json, at, "formats", false)) {
        for (size_t i = 0; i < formats->size(); ++i)
            camera.formats.push_back(readFormat(reader, (*formats)[i], element(at, "formats", i)));
    }
    camera.maxAvailableZoomFactor = reader.number(json, at, "maxAvailableZoomFactor", 1, unbounded);
    camera.hasTorch = reader.flag(json, at, "hasTorch");
    return camera;
}

MicrophoneProfile readMicrophone(FieldReader& reader, const Json& json, const std::string& at)
{
    MicrophoneProfile microphone;
    microphone.deviceType = reader.text(json, at, "deviceType");
    microphone.uniqueID = reader.text(json, at, "uniqueID");
    microphone.localizedName = reader.text(json, at, "localizedName", true);
    // An empty port list is allowed, but the key itself must be present.
    if (auto* ports = reader.array(json, at, "ports", true)) {
        for (size_t i = 0; i < ports->size(); ++i) {
            auto portAt = element(at, "ports", i);
            MicrophoneProfile::Port port;
            port.position = reader.position((*ports)[i], portAt);
            port.name = reader.text((*ports)[i], portAt, "name");
            // encoderBitRate is optional: when it is absent, the Port default stays. The is_object
            // check leaves a non-object port with the single "not an object" problem already
            // recorded by position().
            if ((*ports)[i].is_object() && (*ports)[i].contains("encoderBitRate"))
                port.encoderBitRate = reader.integer((*ports)[i], portAt, "encoderBitRate", 8000, 320000);
            microphone.ports.push_back(std::move(port));
        }
    }
    return microphone;
}

ScreenProfile readScreen(FieldReader& reader, const Json& json, const std::string& at)
{
    ScreenProfile screen;
    screen.size.width = reader.number(json, at, "width", 1, largestDimension);
    screen.size.height = reader.number(json, at, "height", 1, largestDimension);
    screen.scale = reader.number(json, at, "scale", 1, 4);
    if (auto* insets = reader.member(json, at, "safeAreaInsets")) {
        auto insetsAt = FieldReader::join(at, "safeAreaInsets");
        screen.safeAreaInsets.top = reader.number(*insets, insetsAt, "top", 0, largestDimension);
        screen.safeAreaInsets.left = reader.number(*insets, insetsAt, "left", 0, largestDimension);
        screen.safeAreaInsets.bottom = reader.number(*insets, insetsAt, "bottom", 0, largestDimension);
        screen.safeAreaInsets.right = reader.number(*insets, insetsAt, "right", 0, largestDimension);
    }
    screen.brightness = reader.number(json, at, "brightness", 0, 1);
    return screen;
}

DeviceProfile readProfile(FieldReader& reader, const Json& json)
{
    DeviceProfile profile;
    profile.name = reader.text(json, "", "name");
    // An empty camera list is allowed, describing a phone with no camera.
    if (auto* cameras = reader.array(json, "", "cameras", true)) {
        std::set<std::string> uniqueIDs;
        for (size_t i = 0; i < cameras->size(); ++i) {
            auto at = element("", "cameras", i);
            profile.cameras.push_back(readCamera(reader, (*cameras)[i], at));
            // Capture finds a device by its unique ID, so two cameras may not share one.
            if (!reader.failed() && !uniqueIDs.insert(profile.cameras.back().uniqueID).second)
                reader.fail(at + ".uniqueID", "used by another camera");
        }
    }
    // null, not absent, says the phone has no microphone: a forgotten field is still an error.
    if (auto* microphone = reader.member(json, "", "microphone"); microphone && !microphone->is_null())
        profile.microphone = readMicrophone(reader, *microphone, "microphone");
    // Unlike multitaskingSupported below, this field is required.
    profile.multiCamSupported = reader.flag(json, "", "multiCamSupported");
    // Profiles written before the field existed describe phones that multitask.
    if (json.is_object() && json.contains("multitaskingSupported"))
        profile.multitaskingSupported = reader.flag(json, "", "multitaskingSupported");
    // A missing screen is reported here; a screen that is not an object is reported at "screen" by
    // readScreen's first read.
    if (auto* screen = reader.member(json, "", "screen"))
        profile.screen = readScreen(reader, *screen, "screen");
    return profile;
}

Json positionJSON(CameraPosition position)
{
    // Positions are written as their platform numbers, the only form position() reads back.
    return int(position);
}

}

std::optional<DeviceProfile> DeviceProfile::fromJSON(std::string_view text, std::string_view source)
{
    std::string problem;
    auto profile = fromJSON(text, problem);
    if (!profile)
        Console::print("DeviceProfile: unable to load " + std::string(source) + " (" + problem + ")");
    return profile;
}

std::optional<DeviceProfile> DeviceProfile::fromJSON(std::string_view text, std::string& problem)
{
    // With exceptions off, bad text gives a discarded value instead of a throw.
    auto json = Json::parse(text, nullptr, false);
    FieldReader reader;
    if (json.is_discarded())
        reader.fail("profile", "not valid JSON");
    // On bad JSON no field is read, so the single problem stays "profile: not valid JSON".
    auto profile = json.is_discarded() ? DeviceProfile {} : readProfile(reader, json);
    // Success depends only on the reader: any recorded problem drops the partly filled profile.
    if (reader.failed()) {
        problem = reader.problem();
        return std::nullopt;
    }
    return profile;
}

std::string DeviceProfile::toJSON() const
{
    Json json = Json::object();
    json["name"] = name;
    json["cameras"] = Json::array();
    for (auto& camera : cameras) {
        Json formats = Json::array();
        for (auto& format : camera.formats) {
            Json codes = Json::array();
            for (auto code : format.pixelFormats)
                codes.push_back(fourCharCodeString(code));
            // Every field readFormat requires is written, so a written profile reads back equal.
            formats.push_back({ { "pixelFormats", codes }, { "width", format.width }, { "height", format.height },
                { "maxFrameRate", format.maxFrameRate }, { "videoMaxZoomFactor", format.videoMaxZoomFactor },
                { "multiCamSupported", format.multiCamSupported } });
        }
        json["cameras"].push_back({ { "position", positionJSON(camera.position) }, { "deviceType", camera.deviceType },
            { "uniqueID", camera.uniqueID }, { "localizedName", camera.localizedName }, { "formats", formats },
            { "maxAvailableZoomFactor", camera.maxAvailableZoomFactor }, { "hasTorch", camera.hasTorch } });
    }
    // The key is always written, as null for no microphone, because reading requires it and takes
    // only null as "none".
    json["microphone"] = nullptr;
    if (microphone) {
        Json ports = Json::array();
        for (auto& port : microphone->ports)
            ports.push_back({ { "position", positionJSON(port.position) }, { "name", port.name }, { "encoderBitRate", port.encoderBitRate } });
        json["microphone"] = { { "deviceType", microphone->deviceType }, { "uniqueID", microphone->uniqueID },
            { "localizedName", microphone->localizedName }, { "ports", ports } };
    }
    json["multiCamSupported"] = multiCamSupported;
    // Always written, although reading treats a missing key as true.
    json["multitaskingSupported"] = multitaskingSupported;
    auto& insets = screen.safeAreaInsets;
    json["screen"] = { { "width", screen.size.width }, { "height", screen.size.height }, { "scale", screen.scale },
        { "safeAreaInsets", { { "top", insets.top }, { "left", insets.left }, { "bottom", insets.bottom }, { "right", insets.right } } },
        { "brightness", screen.brightness } };
    // Four-space indent. The replace handler puts replacement characters where a string is not
    // valid UTF-8 instead of letting dump throw. The trailing newline ends the file.
    return json.dump(4, ' ', false, Json::error_handler_t::replace) + "\n";
}

}
