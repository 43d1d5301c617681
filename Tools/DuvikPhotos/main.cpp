// Lists the photo library of a sandbox, newest first, or exports one asset's original.
//
//     duvik-photos [--home DIR]                               one line per asset
//     duvik-photos [--home DIR] --export ID --output PATH     copies the original of asset ID to PATH,
//                                                             which must not exist yet
//     duvik-photos --help                                     this usage
//
// Each option takes its value as "--name value" or "--name=value". A list line holds, separated by
// tabs: the local identifier, "video" or "photo", the creation date (UTC), the size as shown in
// pixels, the duration in seconds, the EXIF orientation (photos) or the rotation in degrees
// (movies), and the file name. Exit status: 0 done, 1 the export failed, 2 bad arguments or a home
// without a photo library. It opens the library read-only: it never makes, cleans up or rebuilds
// one (the application does, when it opens it), so it is safe to run while the application saves,
// and a mistyped home is refused instead of listed as an empty library.

#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Photos/AssetExporter.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr const char* usage = "usage: duvik-photos [--home DIR] [--export ID --output PATH] [--help]\n"
                              "  --home DIR     the sandbox whose library to read (else DUVIK_HOME, else $XDG_DATA_HOME/duvik)\n"
                              "  --export ID    copy the original of the asset with this local identifier ...\n"
                              "  --output PATH  ... to this file, which must not exist yet\n"
                              "Without --export, one line per asset, newest first.";

struct Options {
    bool help = false;
    std::optional<std::string> home;
    std::optional<std::string> exportIdentifier;
    std::optional<std::string> output;
};

// Nothing, after one line naming the bad argument.
std::optional<Options> parse(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string_view argument = argv[i];
        auto equals = argument.find('=');
        std::string_view name = argument.substr(0, equals);
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        std::optional<std::string>* target = name == "--home" ? &options.home
            : name == "--export"                              ? &options.exportIdentifier
            : name == "--output"                              ? &options.output
                                                              : nullptr;
        if (!target) {
            std::fprintf(stderr, "duvik-photos: unknown argument %s\n", argv[i]);
            return std::nullopt;
        }
        std::string value;
        if (equals != std::string_view::npos)
            value = argument.substr(equals + 1);
        else if (i + 1 < argc)
            value = argv[++i];
        if (value.empty()) {
            std::fprintf(stderr, "duvik-photos: %.*s needs a value\n", int(name.size()), name.data());
            return std::nullopt;
        }
        *target = value;
    }
    if (options.exportIdentifier.has_value() != options.output.has_value()) {
        std::fprintf(stderr, "duvik-photos: %s\n", options.output ? "--output needs --export ID" : "--export needs --output PATH");
        return std::nullopt;
    }
    return options;
}

std::string dateText(double seconds)
{
    std::time_t time = std::time_t(seconds);
    std::tm parts {};
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

void list(const kit::PhotoLibrary& library)
{
    for (auto& asset : library.fetchAssets()) {
        bool video = asset.mediaType == kit::AssetMediaType::video;
        std::printf("%s\t%s\t%s\t%dx%d\t%.3f\t%d\t%s\n", asset.localIdentifier.c_str(), video ? "video" : "photo", dateText(asset.creationDate).c_str(),
            asset.pixelWidth, asset.pixelHeight, asset.durationSeconds, video ? asset.rotationDegrees : asset.orientation, asset.fileName.c_str());
    }
}

int exportAsset(const kit::PhotoLibrary& library, const std::string& identifier, const std::string& output)
{
    auto asset = library.fetchAsset(identifier);
    if (!asset) {
        std::fprintf(stderr, "duvik-photos: no asset with local identifier %s\n", identifier.c_str());
        return 1;
    }
    std::string error;
    // The library's own export, as the desktop's Share uses: the original is read only where it
    // resolves inside the library, and the copy never replaces a file.
    if (!kit::AssetExporter::exportToFile(*asset, output, &error)) {
        std::fprintf(stderr, "duvik-photos: %s\n", error.c_str());
        return 1;
    }
    std::printf("Exported %s to %s\n", asset->fileName.c_str(), output.c_str());
    return 0;
}

// The library the application made under `home`: its Photos folder, with or without a catalog yet.
std::optional<std::string> libraryProblem(const std::filesystem::path& home, bool fromOption)
{
    auto named = (fromOption ? "--home " : "the home ") + home.string();
    std::error_code error;
    if (!std::filesystem::is_directory(home, error))
        return named + ": no such folder";
    if (!std::filesystem::is_directory(home / "Photos", error))
        return named + ": no photo library in it (no Photos folder)";
    return std::nullopt;
}

}

int main(int argc, char** argv)
{
    auto options = parse(argc, argv);
    if (!options)
        return 2;
    if (options->help) {
        std::printf("%s\n", usage);
        return 0;
    }
    auto home = options->home ? std::filesystem::path(*options->home) : kit::Sandbox::rootFromCommandLine(0, nullptr);
    if (auto problem = libraryProblem(home, options->home.has_value())) {
        std::fprintf(stderr, "duvik-photos: %s\n", problem->c_str());
        return 2;
    }
    // The library's own lines (a catalog it cannot read) go beside the errors, so the list stays a list.
    kit::Console::setSink([](std::string_view line) { std::fprintf(stderr, "%.*s\n", int(line.size()), line.data()); });
    kit::Sandbox::setRoot(home);
    // Read-only: the application may be importing into this library right now, and what looks
    // like a leftover to a clean-up may be its import in progress.
    auto library = kit::PhotoLibrary::open(kit::Sandbox::root() / "Photos", kit::LibraryAccess::readOnly);
    if (options->exportIdentifier)
        return exportAsset(*library, *options->exportIdentifier, *options->output);
    list(*library);
    return 0;
}
