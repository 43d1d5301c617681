/*
 * Checks the dates written into a photo saved to the album under three time zones.
 * exifSeenByFFmpeg reads the saved JPEG's EXIF through FFmpeg's decoder, and ExifSegment::readDate
 * parses the same segment; the two must agree. secondsOf turns the local date and its offset back
 * into epoch seconds, which must fall between wall-clock readings taken around the save. The
 * fixture saves and restores TZ so that zone changes do not leak into other tests.
 */
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PrivacyStore.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/ExifSegment.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Photos/SavedPhotosAlbum.hpp"
#include "Tests/Photos/PhotoTestSupport.hpp"
#include "Tests/Support/KitTest.hpp"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
}

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>

#include <gtest/gtest.h>

namespace kit::testing {
namespace {

// The EXIF fields FFmpeg's own JPEG decoder reads from a file: a reader that is not ours.
std::map<std::string, std::string> exifSeenByFFmpeg(const std::filesystem::path& path)
{
    std::map<std::string, std::string> fields;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return fields;
    // The first stream is taken to be the image.
    const AVCodec* codec = avcodec_find_decoder(format->streams[0]->codecpar->codec_id);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(context, format->streams[0]->codecpar);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // The calls short-circuit, so metadata is read only when a whole frame decodes; the frees
    // below run either way.
    if (avcodec_open2(context, codec, nullptr) == 0 && av_read_frame(format, packet) == 0 && avcodec_send_packet(context, packet) == 0
        && avcodec_receive_frame(context, frame) == 0) {
        // An empty key with AV_DICT_IGNORE_SUFFIX matches every entry, so the loop copies the
        // whole dictionary.
        for (const AVDictionaryEntry* entry = nullptr; (entry = av_dict_get(frame->metadata, "", entry, AV_DICT_IGNORE_SUFFIX));)
            fields[entry->key] = entry->value;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    avformat_close_input(&format);
    return fields;
}

// EXIF's local "YYYY:MM:DD HH:MM:SS" with its "+HH:MM" as seconds since 1970.
double secondsOf(const std::string& dateTime, const std::string& offset)
{
    std::tm parts {};
    // An unparsable date or an offset that is not six characters gives 0, which then fails the
    // lower-bound check in the test.
    if (!strptime(dateTime.c_str(), "%Y:%m:%d %H:%M:%S", &parts) || offset.size() != 6)
        return 0;
    // Example: "+05:30" gives 330 minutes, so a local 12:00:00 read as UTC, minus 19800 seconds,
    // comes to 06:30:00 UTC.
    int minutes = std::stoi(offset.substr(1, 2)) * 60 + std::stoi(offset.substr(4, 2));
    return double(timegm(&parts)) - (offset[0] == '-' ? -1 : 1) * minutes * 60.0;
}

double wallClock()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class PhotoDateTest : public KitTest {
protected:
    void SetUp() override
    {
        const char* zone = std::getenv("TZ");
        savedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
        Phone::shared().privacyStore()->setAuthorizationStatus(PrivacyService::photoLibrary, AuthorizationStatus::authorized);
    }
    void TearDown() override
    {
        // TZ is restored, or removed if it was unset, and tzset makes the C library take up the
        // change.
        savedZone ? setenv("TZ", savedZone->c_str(), 1) : unsetenv("TZ");
        tzset();
    }
    std::optional<std::string> savedZone;
};

// A zone east of UTC by a half hour, one west, and UTC itself: the offset and the local time agree.
TEST_F(PhotoDateTest, APhotoSavedToTheAlbumCarriesTheLocalDateItWasTakenAndItsOffset)
{
    struct Case {
        const char* zone;
        const char* offset;
    } cases[] = { { "IST-5:30", "+05:30" }, { "EST5", "-05:00" }, { "UTC0", "+00:00" } };
    for (auto& c : cases) {
        SCOPED_TRACE(c.zone);
        setenv("TZ", c.zone, 1);
        // Without tzset the C library could keep the previous zone.
        tzset();
        // EXIF stores whole seconds, so the start time is floored; otherwise a photo taken in the
        // same second could look earlier than "before".
        double before = std::floor(wallClock());
        imageWriteToSavedPhotosAlbum(Image::create(Bitmap::create(32, 16), 1, ImageOrientation::right), nullptr);
        // The save runs on the library's queue, so the test waits for that queue before fetching.
        ASSERT_TRUE(waitForQueue(PhotoLibrary::shared()->queue()));
        double after = wallClock();
        auto asset = PhotoLibrary::shared()->fetchAssets().at(0);

        auto ffmpeg = exifSeenByFFmpeg(asset.filePath());
        ASSERT_TRUE(ffmpeg.contains("DateTimeOriginal")) << "FFmpeg finds no date in the photo";
        EXPECT_EQ(ffmpeg["DateTime"], ffmpeg["DateTimeOriginal"]);
        // The image was created with ImageOrientation::right, which EXIF writes as orientation 6.
        EXPECT_EQ(std::atoi(ffmpeg["Orientation"].c_str()), 6) << "the orientation is still read";

        auto bytes = fileBytes(asset.filePath());
        // The APP1 payload right after SOI, its length, as the encoder writes it.
        size_t length = (uint8_t(bytes[4]) << 8) | uint8_t(bytes[5]);
        auto date = ExifSegment::readDate({ reinterpret_cast<const uint8_t*>(bytes.data()) + 6, length - 2 });
        ASSERT_EQ(date.status, ExifSegment::Status::valid);
        EXPECT_EQ(date.dateTimeOriginal, ffmpeg["DateTimeOriginal"]);
        EXPECT_EQ(date.offsetTimeOriginal, c.offset);
        double taken = secondsOf(date.dateTimeOriginal, date.offsetTimeOriginal);
        EXPECT_GE(taken, before);
        EXPECT_LE(taken, after);
    }
}

}
}
