// Generates the resource catalog R (R.hpp and R.cpp) from the application's resource files: one
// entry per storyboard in Resources/Storyboards (its initial controller class, its identified
// controllers, and the images, symbols and colours it uses, for checkResources()), and one entry
// per image asset in Resources/Images. The build runs it; a storyboard that does not parse, or a
// name that cannot become a C++ name, fails the build with the reason.
//     DuvikCatalogGenerator <Resources folder> <output folder>

#include "Kit/Imaging/ImageAssetLocator.hpp"
#include "Kit/UI/Storyboards/StoryboardDocument.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct GeneratorFailure {
    std::string reason;
};

[[noreturn]] void fail(std::string reason) { throw GeneratorFailure { std::move(reason) }; }

const std::set<std::string> cppKeywords { "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class",
    "const", "constexpr", "continue", "default", "delete", "do", "double", "else", "enum", "explicit", "export", "extern", "false", "float",
    "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "nullptr", "operator", "or",
    "private", "protected", "public", "register", "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this",
    "throw", "true", "try", "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while", "image", "storyboard",
    "resourceBundle" };

bool isIdentifier(const std::string& text)
{
    if (text.empty() || std::isdigit(static_cast<unsigned char>(text.front())))
        return false;
    return std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The entry name of a resource: its name with a lower-case first letter ("CaptureCam" →
// "captureCam"); a C++ keyword gets "Image" appended ("default" → "defaultImage").
std::string entryName(const std::string& name, const char* suffixForKeywords)
{
    std::string result = name;
    if (!result.empty())
        result.front() = char(std::tolower(static_cast<unsigned char>(result.front())));
    if (cppKeywords.count(result))
        result += suffixForKeywords;
    if (!isIdentifier(result))
        fail("'" + name + "' cannot become a C++ name");
    return result;
}

std::string typeName(const std::string& name)
{
    if (!isIdentifier(name))
        fail("'" + name + "' cannot become a C++ type name");
    return name;
}

std::string literal(const std::string& text)
{
    std::string result = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            result += '\\';
        if (static_cast<unsigned char>(c) < 0x20)
            fail("a name holds a control character");
        result += c;
    }
    return result + "\"";
}

struct StoryboardEntry {
    std::string name; // file name without the extension
    std::string field;
    std::string type;
    kit::StoryboardDocument document;
};

std::vector<StoryboardEntry> readStoryboards(const fs::path& folder)
{
    std::vector<StoryboardEntry> entries;
    const std::string extension = ".storyboard.json";
    std::vector<fs::path> files;
    if (fs::is_directory(folder)) {
        for (auto& item : fs::directory_iterator(folder))
            files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    for (auto& path : files) {
        std::string file = path.filename().string();
        if (file.size() <= extension.size() || file.compare(file.size() - extension.size(), extension.size(), extension) != 0)
            continue;
        std::ifstream stream(path, std::ios::binary);
        std::stringstream text;
        text << stream.rdbuf();
        std::string error;
        auto document = kit::StoryboardDocument::parse(text.str(), error);
        if (!document)
            fail(path.string() + ": " + error);
        std::string name = file.substr(0, file.size() - extension.size());
        entries.push_back({ name, entryName(name, "Storyboard"), typeName(name), std::move(*document) });
    }
    return entries;
}

std::set<std::string> readImageNames(const fs::path& folder)
{
    std::set<std::string> names;
    if (!fs::is_directory(folder))
        return names;
    for (auto& item : fs::directory_iterator(folder)) {
        auto extension = item.path().extension().string();
        if (extension != ".png" && extension != ".jpg" && extension != ".jpeg")
            continue;
        std::string stem = item.path().stem().string();
        if (kit::ImageAssetLocator::scaleOfFileName(item.path()) != 1 || stem.ends_with("@1x"))
            stem = stem.substr(0, stem.rfind('@'));
        names.insert(stem);
    }
    return names;
}

void writeHeader(std::ostream& out, const std::vector<StoryboardEntry>& storyboards, const std::set<std::string>& images)
{
    out << "#pragma once\n\n// Generated by DuvikCatalogGenerator from the resource files. Do not edit.\n\n"
        << "#include \"Classes/Generated/CatalogValidationError.hpp\"\n#include \"Classes/Generated/ImageResource.hpp\"\n"
        << "#include \"Classes/Generated/StoryboardResource.hpp\"\n#include \"Classes/Generated/ViewControllerResource.hpp\"\n\n"
        << "#include <optional>\n\nnamespace kit {\nclass Bundle;\n}\n\n"
        << "// The application's resources by name: one entry per storyboard and one per image asset, made\n"
        << "// once on first use (safe if first use happens on two threads) over resourceBundle().\n"
        << "// Thread contract: entries are immutable; loading and instantiating are for the main thread.\n"
        << "class R {\npublic:\n    static const kit::Bundle& resourceBundle();\n\n    struct storyboard {\n";
    for (auto& entry : storyboards) {
        out << "        class " << entry.type << " : public StoryboardResource {\n        public:\n"
            << "            explicit " << entry.type << "(const kit::Bundle& inBundle);\n";
        for (auto& scene : entry.document.scenes()) {
            if (!scene.storyboardIdentifier.empty())
                out << "            const ViewControllerResource " << entryName(scene.storyboardIdentifier, "Controller") << ";\n";
        }
        out << "            std::optional<CatalogValidationError> checkResources() const;\n        };\n";
        out << "        static const " << entry.type << "& " << entry.field << "();\n";
    }
    out << "    };\n\n    struct image {\n";
    for (auto& name : images)
        out << "        static const ImageResource& " << entryName(name, "Image") << "();\n";
    out << "    };\n};\n";
}

void writeStoryboard(std::ostream& out, const StoryboardEntry& entry)
{
    auto* initial = entry.document.initialScene();
    std::string scope = "R::storyboard::" + entry.type;
    out << "\n" << scope << "::" << entry.type << "(const kit::Bundle& inBundle)\n"
        << "    : StoryboardResource(inBundle, " << literal(entry.name) << ", " << literal(initial ? initial->viewControllerClass : std::string()) << ")\n";
    std::vector<std::string> controllers;
    for (auto& scene : entry.document.scenes()) {
        if (scene.storyboardIdentifier.empty())
            continue;
        std::string field = entryName(scene.storyboardIdentifier, "Controller");
        controllers.push_back(field);
        out << "    , " << field << " { inBundle, " << literal(entry.name) << ", " << literal(field) << ", " << literal(scene.storyboardIdentifier)
            << ", " << literal(scene.viewControllerClass) << " }\n";
    }
    out << "{\n}\n\nstd::optional<CatalogValidationError> " << scope << "::checkResources() const\n{\n";
    // Images and symbols in one alphabetical list, as the check walks them.
    std::map<std::string, bool> images;
    for (auto& name : entry.document.imageNames())
        images[name] = false;
    for (auto& name : entry.document.symbolNames())
        images[name] = true;
    out << "    return check({";
    const char* separator = " ";
    for (auto& [name, isSymbol] : images) {
        out << separator << "{ " << literal(name) << ", " << (isSymbol ? "true" : "false") << " }";
        separator = ", ";
    }
    out << (images.empty() ? "}" : " }") << ",\n        {";
    separator = " ";
    for (auto& name : entry.document.colorNames()) {
        out << separator << literal(name);
        separator = ", ";
    }
    out << (entry.document.colorNames().empty() ? "}" : " }") << ",\n        {";
    separator = " ";
    for (auto& field : controllers) {
        out << separator << "&" << field;
        separator = ", ";
    }
    out << (controllers.empty() ? "}" : " }") << ");\n}\n\n";
    out << "const " << scope << "& R::storyboard::" << entry.field << "()\n{\n    static const " << entry.type << " entry(resourceBundle());\n    return entry;\n}\n";
}

void writeSource(std::ostream& out, const std::vector<StoryboardEntry>& storyboards, const std::set<std::string>& images)
{
    out << "// Generated by DuvikCatalogGenerator from the resource files. Do not edit.\n\n#include \"Classes/Generated/R.hpp\"\n\n"
        << "#include \"Kit/Foundation/Bundle.hpp\"\n\n"
        << "const kit::Bundle& R::resourceBundle()\n{\n    // The bundle the catalog's own code ships in: the application's.\n    return kit::Bundle::main();\n}\n";
    for (auto& entry : storyboards)
        writeStoryboard(out, entry);
    for (auto& name : images) {
        out << "\nconst ImageResource& R::image::" << entryName(name, "Image") << "()\n{\n    static const ImageResource entry { resourceBundle(), "
            << literal(name) << " };\n    return entry;\n}\n";
    }
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream << text;
    if (!stream)
        fail("cannot write " + path.string());
}

}

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <Resources folder> <output folder>\n", argv[0]);
        return 2;
    }
    try {
        fs::path resources = argv[1];
        fs::path output = argv[2];
        auto storyboards = readStoryboards(resources / "Storyboards");
        auto images = readImageNames(resources / "Images");
        std::ostringstream header, source;
        writeHeader(header, storyboards, images);
        writeSource(source, storyboards, images);
        fs::create_directories(output);
        writeFile(output / "R.hpp", header.str());
        writeFile(output / "R.cpp", source.str());
    } catch (const GeneratorFailure& failure) {
        std::fprintf(stderr, "DuvikCatalogGenerator: %s\n", failure.reason.c_str());
        return 1;
    } catch (const std::exception& exception) {
        std::fprintf(stderr, "DuvikCatalogGenerator: %s\n", exception.what());
        return 1;
    }
    return 0;
}
