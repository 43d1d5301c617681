#include "Kit/Shell/PhotoLibraryBrowser.hpp"

#include "Kit/Capture/MovieFileVideoSource.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Imaging/ImageContext.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelFormat.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace kit {

namespace {

constexpr int columns = 3;
constexpr double gap = 2;
constexpr double barHeight = 44;
constexpr double movieFrameRate = 30;
// The width a shown movie is decoded at: enough for the window, light enough for the main thread.
constexpr int movieWidth = 540;

std::shared_ptr<Label> makeLabel(const std::string& text, Rect frame, TextAlignment alignment, double size)
{
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setTextColor(Color::white());
    label->setTextAlignment(alignment);
    label->setFont(Font::system(size, Font::Weight::semibold));
    return label;
}

std::string durationText(double seconds)
{
    int whole = int(std::lround(seconds));
    char text[16];
    std::snprintf(text, sizeof text, "%d:%02d", whole / 60, whole % 60);
    return text;
}

int even(double value)
{
    return std::max(2, int(std::lround(value / 2)) * 2);
}

Rect contentArea()
{
    auto bounds = Screen::main().bounds();
    double top = Screen::main().safeAreaInsets().top + barHeight;
    return Rect::make(0, top, bounds.width(), bounds.height() - top);
}

}

PhotoLibraryBrowser::PhotoLibraryBrowser(WindowRenderer& renderer)
    : m_renderer(renderer)
{
}

PhotoLibraryBrowser::~PhotoLibraryBrowser() = default;

void PhotoLibraryBrowser::open()
{
    m_assets = PhotoLibrary::shared()->fetchAssets();
    showGrid();
}

void PhotoLibraryBrowser::close()
{
    m_root = nullptr;
    m_shown.reset();
    m_picture = nullptr;
    m_movie = nullptr;
    m_playStart.reset();
}

std::shared_ptr<View> PhotoLibraryBrowser::makeScreen(const std::string& title, const std::string& leftButton, const std::string& rightButton)
{
    auto bounds = Screen::main().bounds();
    auto root = std::make_shared<View>(bounds);
    root->setBackgroundColor(Color::black());
    double top = Screen::main().safeAreaInsets().top;
    root->addSubview(makeLabel(title, Rect::make(100, top, bounds.width() - 200, barHeight), TextAlignment::center, 17));
    if (!leftButton.empty())
        root->addSubview(makeLabel(leftButton, Rect::make(16, top, 120, barHeight), TextAlignment::left, 17));
    if (!rightButton.empty())
        root->addSubview(makeLabel(rightButton, Rect::make(bounds.width() - 136, top, 120, barHeight), TextAlignment::right, 17));
    return root;
}

std::optional<Rect> PhotoLibraryBrowser::thumbnailFrame(size_t index) const
{
    auto area = contentArea();
    double side = (area.width() - gap * (columns - 1)) / columns;
    double y = area.minY() + double(index / columns) * (side + gap);
    if (y + side > area.maxY())
        return std::nullopt;
    return Rect::make(double(index % columns) * (side + gap), y, side, side);
}

void PhotoLibraryBrowser::showGrid()
{
    m_shown.reset();
    m_picture = nullptr;
    m_movie = nullptr;
    m_playStart.reset();
    m_root = makeScreen("Library", "", "Done");
    if (m_assets.empty()) {
        auto area = contentArea();
        m_root->addSubview(makeLabel("No Photos or Videos", Rect::make(0, area.midY() - 20, area.width(), 40), TextAlignment::center, 20));
        return;
    }
    for (size_t i = 0; i < m_assets.size(); ++i) {
        auto frame = thumbnailFrame(i);
        if (!frame)
            break;
        m_root->addSubview(thumbnail(m_assets[i], *frame));
    }
}

std::shared_ptr<const Image> PhotoLibraryBrowser::photo(const Asset& asset, int shortSide)
{
    return ImageCoder::readFile(asset.filePath(), shortSide);
}

std::shared_ptr<const Image> PhotoLibraryBrowser::movieFrame(MovieFileVideoSource& source, int64_t index)
{
    auto buffer = source.makeFrame(index);
    auto bitmap = buffer ? ImageContext().createBitmap(*buffer) : nullptr;
    return bitmap ? Image::create(std::move(bitmap)) : nullptr;
}

// A square of the picture's middle, drawn once at the screen's scale so that frames stay cheap.
std::shared_ptr<View> PhotoLibraryBrowser::thumbnail(const Asset& asset, Rect frame)
{
    double scale = Screen::main().scale();
    int pixels = WindowRenderer::pixels(frame.width(), scale);
    std::shared_ptr<const Image> picture;
    if (asset.mediaType == AssetMediaType::video) {
        MovieFileVideoSource source(asset.filePath(), movieFrameRate);
        if (source.configure(even(pixels), even(pixels), PixelFormat::bgra))
            picture = movieFrame(source, 0);
    } else {
        picture = photo(asset, pixels);
    }
    auto cell = std::make_shared<ImageView>(frame);
    cell->setBackgroundColor(Color::rgb(0.2, 0.2, 0.2));
    if (picture) {
        auto full = std::make_shared<ImageView>(Rect::make(0, 0, frame.width(), frame.height()));
        full->setImage(picture);
        full->setContentMode(ContentMode::scaleAspectFill);
        full->setClipsToBounds(true);
        if (auto drawn = m_renderer.render(*full, scale))
            cell->setImage(Image::create(std::move(drawn), scale));
    }
    if (asset.mediaType == AssetMediaType::video)
        cell->addSubview(makeLabel(durationText(asset.durationSeconds), Rect::make(4, frame.height() - 24, frame.width() - 10, 20), TextAlignment::right, 13));
    return cell;
}

void PhotoLibraryBrowser::show(const Asset& asset)
{
    m_shown = asset;
    m_root = makeScreen(asset.mediaType == AssetMediaType::video ? "Video" : "Photo", "\u2039 Library", "");
    auto area = contentArea();
    m_picture = std::make_shared<ImageView>(area);
    m_picture->setContentMode(ContentMode::scaleAspectFit);
    m_root->addSubview(m_picture);
    if (asset.mediaType != AssetMediaType::video) {
        m_picture->setImage(photo(asset, WindowRenderer::pixels(area.width(), Screen::main().scale())));
        return;
    }
    m_movie = std::make_unique<MovieFileVideoSource>(asset.filePath(), movieFrameRate);
    double aspect = asset.pixelWidth > 0 && asset.pixelHeight > 0 ? double(asset.pixelHeight) / asset.pixelWidth : 16.0 / 9;
    if (!m_movie->configure(movieWidth, even(movieWidth * aspect), PixelFormat::bgra)) {
        m_movie = nullptr;
        return;
    }
    m_shownFrame = 0;
    m_picture->setImage(movieFrame(*m_movie, 0));
}

void PhotoLibraryBrowser::click(Point point)
{
    if (!m_root)
        return;
    auto bounds = Screen::main().bounds();
    bool inBar = point.y < contentArea().minY();
    if (!m_shown) {
        if (inBar && point.x > bounds.width() - 136) {
            close();
            return;
        }
        for (size_t i = 0; i < m_assets.size(); ++i) {
            auto frame = thumbnailFrame(i);
            if (frame && frame->contains(point)) {
                show(m_assets[i]);
                return;
            }
        }
        return;
    }
    if (inBar && point.x < 136) {
        showGrid();
        return;
    }
    if (m_movie && !inBar) {
        m_playStart = Clock::current()->now();
        m_shownFrame = -1;
    }
}

void PhotoLibraryBrowser::tick()
{
    if (!m_movie || !m_playStart || !m_shown)
        return;
    double elapsed = Clock::toSeconds(Clock::current()->now() - *m_playStart);
    if (elapsed >= m_shown->durationSeconds) {
        m_playStart.reset();
        return;
    }
    auto index = int64_t(elapsed * movieFrameRate);
    if (index == m_shownFrame)
        return;
    m_shownFrame = index;
    if (auto image = movieFrame(*m_movie, index))
        m_picture->setImage(image);
}

}
