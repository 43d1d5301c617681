#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Foundation/URL.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Photos/AssetCreationRequest.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

#include <cmath>
#include <cstdio>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

struct Run {
    int status = -1;
    std::string output; // standard output and standard error, in that order
};

// Runs duvik-photos with the arguments (each already quoted for the shell).
Run runTool(const std::string& arguments, const std::filesystem::path& errors)
{
    Run run;
    std::string command = std::string("'") + DUVIK_PHOTOS + "' " + arguments + " 2>'" + errors.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, pipe)) > 0)
        run.output.append(chunk, got);
    int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output += fileBytes(errors);
    return run;
}

class DuvikPhotosTest : public KitTest {
protected:
    std::string home() const { return "--home '" + sandboxRoot().string() + "'"; }
    std::filesystem::path errors() const { return sandboxRoot() / "errors.txt"; }
};

TEST_F(DuvikPhotosTest, ListsNewestFirstAndExportsAnOriginal)
{
    Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized);
    auto movie = Sandbox::temporaryDirectory() / "clip.mov";
    ASSERT_TRUE(writeSmallMovie(movie, 64, 48, 6, AffineTransform::rotation(M_PI / 2)));
    std::string movieID, photoID;
    auto library = PhotoLibrary::shared();
    ASSERT_TRUE(library->performChangesAndWait([&] {
        auto request = AssetCreationRequest::creationRequestForAsset();
        request->addResource(AssetResourceType::video, URL::fileURL(movie), { true });
        movieID = request->placeholderLocalIdentifier();
    }));
    ASSERT_TRUE(library->performChangesAndWait([&] {
        auto request = AssetCreationRequest::creationRequestForAsset();
        request->addResource(AssetResourceType::photo, *ImageCoder::encodeJPEG(*Image::create(Bitmap::create(30, 10), 1, ImageOrientation::down), 1));
        photoID = request->placeholderLocalIdentifier();
    }));
    auto assets = library->fetchAssets();
    ASSERT_EQ(assets.size(), 2u);

    auto listed = runTool(home(), errors());
    EXPECT_EQ(listed.status, 0) << listed.output;
    auto lines = listed.output;
    auto dateOf = [](const Asset& asset) {
        std::time_t time = std::time_t(asset.creationDate);
        std::tm parts {};
        gmtime_r(&time, &parts);
        char text[32];
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
        return std::string(text);
    };
    char duration[16];
    std::snprintf(duration, sizeof duration, "%.3f", assets[1].durationSeconds);
    EXPECT_EQ(lines,
        photoID + "\tphoto\t" + dateOf(assets[0]) + "\t30x10\t0.000\t3\t" + assets[0].fileName + "\n" // EXIF 3: upside down
            + movieID + "\tvideo\t" + dateOf(assets[1]) + "\t48x64\t" + duration + "\t90\t" + assets[1].fileName + "\n");

    auto target = sandboxRoot() / "exported.mov";
    for (auto form : { "--export '" + movieID + "' --output '" + target.string() + "'", "--export='" + movieID + "' --output='" + target.string() + "'" }) {
        SCOPED_TRACE(form);
        std::filesystem::remove(target);
        auto exported = runTool(home() + " " + form, errors());
        EXPECT_EQ(exported.status, 0) << exported.output;
        EXPECT_EQ(exported.output, "Exported " + assets[1].fileName + " to " + target.string() + "\n");
        EXPECT_EQ(fileBytes(target), fileBytes(assets[1].filePath()));
    }
    auto unknown = runTool(home() + " --export nothing --output '" + (sandboxRoot() / "x").string() + "'", errors());
    EXPECT_EQ(unknown.status, 1);
    EXPECT_EQ(unknown.output, "duvik-photos: no asset with local identifier nothing\n");
}

TEST_F(DuvikPhotosTest, BadArgumentsAreNamedAndExitWithTwo)
{
    struct Case {
        const char* arguments;
        const char* line;
    } cases[] = {
        { "--bogus", "duvik-photos: unknown argument --bogus\n" },
        { "list", "duvik-photos: unknown argument list\n" },
        { "--export", "duvik-photos: --export needs a value\n" },
        { "--home=", "duvik-photos: --home needs a value\n" },
        { "--export X", "duvik-photos: --export needs --output PATH\n" },
        { "--output=/tmp/x", "duvik-photos: --output needs --export ID\n" },
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        auto run = runTool(c.arguments, errors());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.output, c.line);
    }
}

}
}
