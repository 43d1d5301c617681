/*
 * Tests the capture screen's photo button. A photo taken while idle starts a short-lived photo
 * recorder whose temporary movie is discarded afterwards, and a photo taken during a recording
 * comes from that recording, which goes on. Further tests check the orientation stored with a
 * photo, a record tap or the background during a photo's moment, the alert shown without library
 * access, and the thumbnail opening the library. The fixture filters library assets by media type,
 * waits for a given number of saved images, and taps the photo button through the controller's
 * weak reference.
 */
#include "Tests/Capture/CaptureScreenTest.hpp"

#include "Kit/Foundation/URL.hpp"
#include "Kit/Imaging/ImageOrientation.hpp"
#include "Kit/Photos/Asset.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Controls/HapticsLog.hpp"
#include "Tests/Support/MovieProbe.hpp"

#include <algorithm>

using namespace kit;
using namespace kit::testing;

namespace {

class StillPhotoTest : public CaptureScreenTest {
protected:
    // Fetches every asset, then drops those of any other media type.
    std::vector<Asset> assetsOf(AssetMediaType type)
    {
        auto assets = PhotoLibrary::shared()->fetchAssets();
        std::erase_if(assets, [type](const Asset& asset) { return asset.mediaType != type; });
        return assets;
    }

    // Waits for exactly `count` images, so one photo too many fails as well.
    bool photosSaved(size_t count)
    {
        return eventually([&] { return assetsOf(AssetMediaType::image).size() == count; });
    }

    UserInput::Outcome tapPhoto() { return UserInput::tap(controller->photoButton.lock()); }
};

}

TEST_F(StillPhotoTest, APhotoWhileNotRecordingIsSavedAndItsMomentOfRecordingLeavesNothingBehind)
{
    start();
    auto shutter = controller->shutterView.lock();
    // Cleared so the styles checked below come from this tap alone.
    HapticsLog::shared().clear();
    ASSERT_EQ(tapPhoto(), UserInput::Outcome::delivered);
    EXPECT_EQ(HapticsLog::shared().styles(), (std::vector { HapticsLog::Style::medium }));
    // The shutter turns black at once and fades back to clear over 0.3 s.
    EXPECT_EQ(shutter->backgroundColor(), Color::black());
    // A photo while idle gets its own photo recorder and starts no movie recorder, so the record
    // button and timer stay as they were.
    EXPECT_TRUE(controller->photoRecorder() && controller->photoRecorder()->isRecording());
    EXPECT_FALSE(controller->movieRecorder());
    EXPECT_EQ(recordButtonImage(), "startRecord");
    EXPECT_TRUE(timeBottomLabel->isHidden());
    // Starting a photo starts no background task.
    EXPECT_TRUE(Application::shared().backgroundTasks().empty());
    advanceSeconds(0.3);
    EXPECT_EQ(shutter->backgroundColor(), Color::clear()) << "open again once it faded";

    runSeconds(0.3);
    ASSERT_TRUE(photosSaved(1));
    auto photo = assetsOf(AssetMediaType::image).front();
    EXPECT_EQ(photo.pixelWidth, 1080);
    EXPECT_EQ(photo.pixelHeight, 1920);
    // The thumbnail is cropped square from the 1080 x 1920 photo.
    EXPECT_EQ(lastImageView->image()->size().width, lastImageView->image()->size().height) << "the thumbnail is the photo, cropped square";

    // After the photo's moment, the photo recorder is gone, its temporary movie is deleted and no
    // video reaches the library.
    runSeconds(0.9);
    ASSERT_TRUE(eventually([] { return moviesInTemporaryFolder().empty(); }));
    EXPECT_FALSE(controller->photoRecorder());
    EXPECT_TRUE(assetsOf(AssetMediaType::video).empty());
    EXPECT_TRUE(backgroundTasksEnded());
}

TEST_F(StillPhotoTest, APhotoWhileRecordingIsTheRecordedPictureAndTheRecordingGoesOn)
{
    start();
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    runSeconds(0.3);
    ASSERT_EQ(tapPhoto(), UserInput::Outcome::delivered);
    // No photo recorder is made while recording, because the picture is taken from the recording.
    ASSERT_EQ(tapPhoto(), UserInput::Outcome::delivered); // before the frame is taken: one photo
    EXPECT_FALSE(controller->photoRecorder());
    runSeconds(0.3);
    ASSERT_TRUE(photosSaved(1));
    // Taking a photo leaves the recording running and the button still set to stop.
    EXPECT_TRUE(controller->movieRecorder()->isRecording());
    EXPECT_EQ(recordButtonImage(), "stopRecord");
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    ASSERT_TRUE(backgroundTasksEnded());
    ASSERT_TRUE(eventually([&] { return assetsOf(AssetMediaType::video).size() == 1; }));
    EXPECT_EQ(assetsOf(AssetMediaType::image).size(), 1u);
}

TEST_F(StillPhotoTest, APhotoCarriesTheOrientationTheDeviceIsHeldIn)
{
    // Each case gives the device orientation and the EXIF orientation the saved photo must carry.
    // Portrait maps to 1, and the others are derived through exifOrientation.
    struct Case {
        const char* name;
        DeviceOrientation orientation;
        int exif;
    } cases[] = {
        { "portrait", DeviceOrientation::portrait, 1 },
        { "landscape left", DeviceOrientation::landscapeLeft, exifOrientation(ImageOrientation::left) },
        { "landscape right", DeviceOrientation::landscapeRight, exifOrientation(ImageOrientation::right) },
        // Face up keeps the last accepted orientation.
        { "face up after landscape right", DeviceOrientation::faceUp, exifOrientation(ImageOrientation::right) },
    };
    start();
    // Photos here are taken during a recording, which is stopped once all cases are done.
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    size_t taken = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Device::current().setOrientation(c.orientation);
        ASSERT_EQ(tapPhoto(), UserInput::Outcome::delivered);
        runSeconds(0.1);
        // The library holds one more image after each case, so the expected count is cumulative.
        ASSERT_TRUE(photosSaved(++taken));
        EXPECT_EQ(assetsOf(AssetMediaType::image).front().orientation, c.exif);
    }
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    EXPECT_TRUE(backgroundTasksEnded());
}

TEST_F(StillPhotoTest, ARecordTapDuringAPhotosMomentGivesTheUserTheirWholeRecording)
{
    start();
    ASSERT_EQ(tapPhoto(), UserInput::Outcome::delivered);
    runSeconds(0.2);
    // The record tap comes 0.2 s into the photo's moment and must start a real recording, not
    // extend the photo's.
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    EXPECT_EQ(recordButtonImage(), "stopRecord");
    runSeconds(2.0); // the photo's moment ends meanwhile
    EXPECT_FALSE(controller->photoRecorder());
    EXPECT_TRUE(controller->movieRecorder()->isRecording());
    ASSERT_EQ(tapRecord(), UserInput::Outcome::delivered);
    ASSERT_TRUE(backgroundTasksEnded());

    ASSERT_TRUE(photosSaved(1));
    auto movies = assetsOf(AssetMediaType::video);
    ASSERT_EQ(movies.size(), 1u);
    auto movie = probeMovie(movies.front().filePath());
    ASSERT_TRUE(movie && movie->video());
    // The movie spans only the 2.0 s between the two record taps, give or take 0.1 s, so none of
    // the photo's moment is in it.
    EXPECT_NEAR(movie->video()->endSeconds - movie->video()->startSeconds, 2.0, 0.1);
    EXPECT_TRUE(eventually([] { return moviesInTemporaryFolder().empty(); }));
}

TEST_F(StillPhotoTest, GoingToTheBackgroundDuringAPhotosMomentKeepsNoMovie)
{
    start();
    ASSERT_EQ(tapPhoto(), UserInput::Outcome::delivered);
    runSeconds(0.2);
    ASSERT_TRUE(Phone::shared().controls().enterBackground());
    // Drained so the background reaction on the data output queue has dropped the photo recorder
    // before it is checked.
    ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
    EXPECT_FALSE(controller->photoRecorder());
    ASSERT_TRUE(eventually([] { return moviesInTemporaryFolder().empty(); }));
    // Moves time past the photo's moment so any background task it held has ended.
    advanceSeconds(1.5);
    EXPECT_TRUE(backgroundTasksEnded());
    EXPECT_TRUE(assetsOf(AssetMediaType::video).empty());
}

TEST_F(StillPhotoTest, WithoutPhotoLibraryAccessTheRestrictedAlertShowsAndNothingIsKept)
{
    // Denied before start, so the controller sees the denial from the outset.
    Phone::shared().controls().setPermission(PrivacyService::photoLibrary, AuthorizationStatus::denied);
    start();
    // Kept so the test can check that the thumbnail stays unchanged when saving is refused.
    auto shown = lastImageView->image();
    ASSERT_EQ(tapPhoto(), UserInput::Outcome::delivered);
    runSeconds(0.3);
    ASSERT_TRUE(eventually([&] { return controller->presentedViewController() != nullptr; }));
    auto alert = std::dynamic_pointer_cast<AlertController>(controller->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Restricted");
    EXPECT_EQ(lastImageView->image(), shown);
    EXPECT_TRUE(PhotoLibrary::shared()->fetchAssets().empty());
}

TEST_F(StillPhotoTest, TheThumbnailOpensThePhotoLibrary)
{
    std::vector<std::string> opened;
    // The first handler answers true for any URL. The second records each URL opened and reports
    // success.
    Application::shared().setURLHandler({ [](const URL&) { return true; }, [&](const URL& url, const Application::OpenURLOptions&) { opened.push_back(url.absoluteString()); return true; } });
    ASSERT_EQ(UserInput::tap(lastImageView), UserInput::Outcome::delivered);
    runUntilIdle();
    // Exactly one URL is opened, the photo library's.
    EXPECT_EQ(opened, (std::vector<std::string> { "photos-redirect://" }));
}
