/*
 * Builds the library screen as a tree of views under m_root: either a grid of square thumbnails,
 * or one asset with its details line and Share and Delete labels. Each screen is rebuilt from
 * scratch by showGrid or show, after close has dropped the previous tree, player and alert. Clicks
 * arrive as screen points and are routed by position: an open confirmation takes them first, then
 * the top bar, then grid cells or the shown asset's labels and picture. A playing movie's due
 * pictures are copied into m_picture on each tick. Share and delete run on the photo library's
 * queue, and a deletion's result reaches the browser only through a weak pointer to m_self.
 */
#include "Kit/Shell/PhotoLibraryBrowser.hpp"

#include "Kit/Capture/MovieFileVideoSource.hpp"
#include "Kit/Foundation/Console.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Imaging/ImageCoder.hpp"
#include "Kit/Imaging/ImageContext.hpp"
#include "Kit/Media/PixelBuffer.hpp"
#include "Kit/Media/PixelFormat.hpp"
#include "Kit/Photos/AssetChangeRequest.hpp"
#include "Kit/Photos/OriginalFile.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/Render/WindowRenderer.hpp"
#include "Kit/Shell/AssetDetails.hpp"
#include "Kit/Shell/MoviePlayer.hpp"
#include "Kit/Shell/UserFolders.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controllers/AlertController.hpp"
#include "Kit/UI/Views/AlertLayout.hpp"
#include "Kit/UI/Views/AlertView.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Three columns with 2-point gaps; barHeight is used for both the title bar and the bottom
// toolbar.
constexpr int columns = 3;
constexpr double gap = 2;
constexpr double barHeight = 44;
constexpr double detailHeight = 28;
constexpr double sideButtonWidth = 120;
// A shown movie's first picture is decoded on the main thread, once: at this width it stays cheap.
constexpr int posterWidth = 540;
// A playing movie is decoded on its own queue, at most this wide.
constexpr int largestPlayingWidth = 1080;

// These labels also serve as buttons: clicks are matched against their frames by position and are
// never delivered to them.
std::shared_ptr<Label> makeLabel(const std::string& text, Rect frame, TextAlignment alignment, double size, Color colour = Color::white())
{
    auto label = std::make_shared<Label>(frame);
    label->setText(text);
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setFont(Font::system(size, Font::Weight::semibold));
    return label;
}

// Rounds to the nearest even number, never below 2, for movie frame sizes: 541 gives lround(270.5)
// = 271, so 542; 1 gives 2; 0 gives max(2, 0) = 2.
int even(double value)
{
    return std::max(2, int(std::lround(value / 2)) * 2);
}

// Everything below the safe area's top inset plus the title bar, down to the screen's bottom edge.
Rect contentArea()
{
    auto bounds = Screen::main().bounds();
    double top = Screen::main().safeAreaInsets().top + barHeight;
    return Rect::make(0, top, bounds.width(), bounds.height() - top);
}

// Below the shown asset: its details, then the bar with Share and Delete.
double toolbarTop()
{
    return Screen::main().bounds().height() - Screen::main().safeAreaInsets().bottom - barHeight;
}

// Runs from the top of the content down to the details line, which sits detailHeight above the
// toolbar.
Rect pictureArea()
{
    auto area = contentArea();
    return Rect::make(0, area.minY(), area.width(), toolbarTop() - detailHeight - area.minY());
}

// The original to read, only where it resolves inside the library folder.
std::filesystem::path originalOf(const Asset& asset)
{
    // An empty path means there is no original, and photo, firstPicture and play all check for it.
    return OriginalFile::resolve(asset.libraryDirectory, asset.fileName).value_or(std::filesystem::path());
}

// Null when the original does not resolve; otherwise the file is read at the given pixel size.
std::shared_ptr<const Image> photo(const Asset& asset, int shortSide)
{
    auto path = originalOf(asset);
    return path.empty() ? nullptr : ImageCoder::readFile(path, shortSide);
}

// Decodes frame 0 synchronously on the calling thread with a throwaway source. A failure at any
// step gives null, so the caller shows no picture.
std::shared_ptr<const Image> firstPicture(const Asset& asset, int width, int height)
{
    auto path = originalOf(asset);
    if (path.empty())
        return nullptr;
    MovieFileVideoSource source(path, MoviePlayer::frameRate);
    if (!source.configure(width, height, PixelFormat::bgra))
        return nullptr;
    auto buffer = source.makeFrame(0);
    auto bitmap = buffer ? ImageContext().createBitmap(*buffer) : nullptr;
    return bitmap ? Image::create(std::move(bitmap)) : nullptr;
}

// The hit area reaches 8 points past the label on every side; a null button is never hit.
bool isHit(const std::shared_ptr<Label>& button, Point point)
{
    return button && button->frame().insetBy(-8, -8).contains(point);
}

}

// Only the browser owns this shared pointer, so weak copies handed to other queues expire when the
// browser is destroyed.
PhotoLibraryBrowser::PhotoLibraryBrowser(WindowRenderer& renderer)
    : m_renderer(renderer)
    , m_self(std::make_shared<PhotoLibraryBrowser*>(this))
{
}

PhotoLibraryBrowser::~PhotoLibraryBrowser() = default;

// The asset list is fetched once per open; after that it changes only through deleted.
void PhotoLibraryBrowser::open()
{
    m_assets = PhotoLibrary::shared()->fetchAssets();
    showGrid();
}

// Dropping m_root makes isOpen false, dropping m_shown routes the next clicks to the grid, and
// destroying the player stops its sound.
void PhotoLibraryBrowser::close()
{
    m_root = nullptr;
    m_shown.reset();
    m_picture = nullptr;
    m_shareButton = m_deleteButton = nullptr;
    m_alert = nullptr;
    m_player = nullptr;
}

// The title keeps 100 points free on each side for the side buttons. An empty button name adds no
// label; these buttons are checked by position in clickGrid and clickAsset.
std::shared_ptr<View> PhotoLibraryBrowser::makeScreen(const std::string& title, const std::string& leftButton, const std::string& rightButton)
{
    auto bounds = Screen::main().bounds();
    auto root = std::make_shared<View>(bounds);
    root->setBackgroundColor(Color::black());
    double top = Screen::main().safeAreaInsets().top;
    root->addSubview(makeLabel(title, Rect::make(100, top, bounds.width() - 200, barHeight), TextAlignment::center, 17));
    if (!leftButton.empty())
        root->addSubview(makeLabel(leftButton, Rect::make(16, top, sideButtonWidth, barHeight), TextAlignment::left, 17));
    if (!rightButton.empty())
        root->addSubview(makeLabel(rightButton, Rect::make(bounds.width() - 16 - sideButtonWidth, top, sideButtonWidth, barHeight), TextAlignment::right, 17));
    return root;
}

// Row is index / columns and column is index % columns. On a 390-point-wide screen each side is
// (390 − 4) / 3 ≈ 128.67, so index 2 sits at x ≈ 261.33. A cell whose bottom would pass the
// content area gets no frame.
std::optional<Rect> PhotoLibraryBrowser::thumbnailFrame(size_t index) const
{
    auto area = contentArea();
    double side = (area.width() - gap * (columns - 1)) / columns;
    double y = area.minY() + double(index / columns) * (side + gap);
    if (y + side > area.maxY())
        return std::nullopt;
    return Rect::make(double(index % columns) * (side + gap), y, side, side);
}

std::shared_ptr<AlertView> PhotoLibraryBrowser::confirmation() const
{
    // The cast is static; m_alert is set only by confirmDelete, whose view is the alert's.
    return m_alert ? std::static_pointer_cast<AlertView>(m_alert->view()) : nullptr;
}

void PhotoLibraryBrowser::showGrid()
{
    close();
    m_root = makeScreen("Library", "", "Done");
    if (m_assets.empty()) {
        auto area = contentArea();
        m_root->addSubview(makeLabel("No Photos or Videos", Rect::make(0, area.midY() - 20, area.width(), 40), TextAlignment::center, 20));
        return;
    }
    // Cells fill row by row, so once one cell does not fit, no later index fits either.
    for (size_t i = 0; i < m_assets.size(); ++i) {
        auto frame = thumbnailFrame(i);
        if (!frame)
            break;
        m_root->addSubview(thumbnail(m_assets[i], *frame));
    }
}

// A square of the picture's middle, drawn once at the screen's scale so that frames stay cheap.
std::shared_ptr<View> PhotoLibraryBrowser::thumbnail(const Asset& asset, Rect frame)
{
    // The thumbnail size in pixels comes from the cell width and the screen's scale. Movies get
    // their first frame decoded at an even square size; photos are read at that size.
    double scale = Screen::main().scale();
    int pixels = WindowRenderer::pixels(frame.width(), scale);
    bool video = asset.mediaType == AssetMediaType::video;
    auto picture = video ? firstPicture(asset, even(pixels), even(pixels)) : photo(asset, pixels);
    auto cell = std::make_shared<ImageView>(frame);
    cell->setBackgroundColor(Color::rgb(0.2, 0.2, 0.2));
    if (picture) {
        // The aspect-fill, clipped view is drawn once by the renderer, and the cell keeps only the
        // result. If reading or drawing fails, the cell shows just its grey background.
        auto full = std::make_shared<ImageView>(Rect::make(0, 0, frame.width(), frame.height()));
        full->setImage(picture);
        full->setContentMode(ContentMode::scaleAspectFill);
        full->setClipsToBounds(true);
        if (auto drawn = m_renderer.render(*full, scale))
            cell->setImage(Image::create(std::move(drawn), scale));
    }
    // A movie's length goes in the bottom-right corner of its cell.
    if (video)
        cell->addSubview(makeLabel(AssetDetails::length(asset.durationSeconds), Rect::make(4, frame.height() - 24, frame.width() - 10, 20), TextAlignment::right, 13));
    return cell;
}

void PhotoLibraryBrowser::show(const Asset& asset)
{
    close();
    m_shown = asset;
    bool video = asset.mediaType == AssetMediaType::video;
    m_root = makeScreen(video ? "Video" : "Photo", "\u2039 Library", "");
    auto area = pictureArea();
    m_picture = std::make_shared<ImageView>(area);
    m_picture->setContentMode(ContentMode::scaleAspectFit);
    m_root->addSubview(m_picture);
    // Aspect is height over width. For a 1920×1080 movie it is 0.5625, so the poster is 540 by
    // even(303.75) = 304. With no recorded size it falls back to 16/9, and the poster is 540 by
    // 960.
    double aspect = asset.pixelWidth > 0 && asset.pixelHeight > 0 ? double(asset.pixelHeight) / asset.pixelWidth : 16.0 / 9;
    m_picture->setImage(video ? firstPicture(asset, posterWidth, even(posterWidth * aspect)) : photo(asset, WindowRenderer::pixels(area.width(), Screen::main().scale())));
    // The details line sits right under the picture area, above the toolbar.
    m_root->addSubview(makeLabel(AssetDetails::line(asset), Rect::make(16, area.maxY(), area.width() - 32, detailHeight), TextAlignment::center, 13));
    double top = toolbarTop();
    m_shareButton = makeLabel("Share", Rect::make(16, top, sideButtonWidth, barHeight), TextAlignment::left, 17);
    m_deleteButton = makeLabel("Delete", Rect::make(area.width() - 16 - sideButtonWidth, top, sideButtonWidth, barHeight), TextAlignment::right, 17, Color::rgb(1, 0.23, 0.19));
    m_root->addSubview(m_shareButton);
    m_root->addSubview(m_deleteButton);
}

void PhotoLibraryBrowser::click(Point point)
{
    if (!m_root)
        return;
    // The confirmation takes every click while it is up, as the system's alert does.
    if (auto alertView = confirmation()) {
        // Without a layout, or outside every action, the click is swallowed and the alert stays
        // up.
        auto layout = m_renderer.alertLayout(*alertView);
        auto index = layout ? layout->actionAt(alertView->convertFrom(point, nullptr)) : std::nullopt;
        if (!index)
            return;
        // m_alert is moved out before the handler runs. The local copy keeps the controller alive
        // during the call, and the handler already sees no confirmation.
        auto alert = std::move(m_alert);
        alertView->removeFromSuperview();
        auto action = alert->actions()[*index];
        if (action.handler())
            action.handler()(action);
        return;
    }
    // A point above the content area lies in the title bar or the top inset.
    bool inBar = point.y < contentArea().minY();
    if (m_shown)
        clickAsset(point, inBar);
    else
        clickGrid(point, inBar);
}

void PhotoLibraryBrowser::clickGrid(Point point, bool inBar)
{
    // Only the right side button, "Done", acts in the grid's bar; it closes the browser.
    if (inBar && point.x > Screen::main().bounds().width() - 16 - sideButtonWidth) {
        close();
        return;
    }
    // Cells that did not fit have no frame, so clicks cannot reach them.
    for (size_t i = 0; i < m_assets.size(); ++i) {
        auto frame = thumbnailFrame(i);
        if (frame && frame->contains(point)) {
            show(m_assets[i]);
            return;
        }
    }
}

void PhotoLibraryBrowser::clickAsset(Point point, bool inBar)
{
    // Checks run in order: back, Share, Delete, then the picture. A click on a photo's picture
    // does nothing, and a click on a playing movie starts it again.
    if (inBar && point.x < 16 + sideButtonWidth)
        showGrid();
    else if (isHit(m_shareButton, point))
        share();
    else if (isHit(m_deleteButton, point))
        confirmDelete();
    else if (m_shown->mediaType == AssetMediaType::video && pictureArea().contains(point))
        play();
}

void PhotoLibraryBrowser::play()
{
    auto path = originalOf(*m_shown);
    if (path.empty())
        return;
    auto area = pictureArea();
    // The width is capped at 1080 pixels. For a 1920×1080 movie that would be 1080 by even(607.5)
    // = 608.
    int width = std::min(largestPlayingWidth, even(WindowRenderer::pixels(area.width(), Screen::main().scale())));
    double aspect = m_shown->pixelWidth > 0 && m_shown->pixelHeight > 0 ? double(m_shown->pixelHeight) / m_shown->pixelWidth : 16.0 / 9;
    // The one playing stops before the next starts: one sound at a time.
    m_player = nullptr;
    // Start returns null when the pictures cannot be decoded, which leaves nothing playing.
    m_player = MoviePlayer::start(path, width, even(width * aspect), m_shown->durationSeconds);
}

void PhotoLibraryBrowser::tick()
{
    if (!m_player)
        return;
    // Null means nothing new is due, so the last picture stays on screen.
    if (auto picture = m_player->takeDueFrame())
        m_picture->setImage(std::move(picture));
    // The player is dropped once the movie's length has passed; m_picture keeps its last picture.
    if (m_player->hasEnded())
        m_player = nullptr;
}

// The copy is made on the library's queue: a long movie must not hold up the window.
void PhotoLibraryBrowser::share()
{
    bool video = m_shown->mediaType == AssetMediaType::video;
    auto folder = video ? UserFolders::videos() : UserFolders::pictures();
    auto library = PhotoLibrary::shared();
    // The task captures the library, the identifier, the folder and the kind by value, and nothing
    // of the browser. It finishes and prints its line even if the browser has closed.
    library->queue().async([library, identifier = m_shown->localIdentifier, folder, video] {
        std::string error;
        auto copy = library->exportOriginal(identifier, folder, &error);
        auto kind = video ? std::string("video") : std::string("photo");
        Console::print(copy ? "Shared " + kind + " to " + copy->string() : "Could not share the " + kind + ": " + error);
    });
}

void PhotoLibraryBrowser::confirmDelete()
{
    bool video = m_shown->mediaType == AssetMediaType::video;
    m_alert = std::make_shared<AlertController>(video ? "Delete this video?" : "Delete this photo?",
        "It will be removed from the library on this phone.", AlertController::Style::alert);
    m_alert->addAction(AlertAction("Cancel", AlertAction::Style::cancel));
    // The handler holds only a weak copy of m_self, so firing after the browser is gone does
    // nothing.
    m_alert->addAction(AlertAction("Delete", AlertAction::Style::destructive, [self = std::weak_ptr(m_self)](const AlertAction&) {
        if (auto browser = self.lock())
            (*browser)->deleteShown();
    }));
    // The alert covers the whole screen as a subview of m_root, so closing the screen removes it
    // as well.
    m_alert->view()->setFrame(Screen::main().bounds());
    m_root->addSubview(m_alert->view());
}

void PhotoLibraryBrowser::deleteShown()
{
    if (!m_shown)
        return;
    // The player is dropped before the change that removes the original is requested.
    m_player = nullptr;
    // A copy is taken because m_shown may change before the change block runs.
    auto asset = *m_shown;
    PhotoLibrary::shared()->performChanges([asset] { AssetChangeRequest::deleteAssets({ asset }); },
        [self = std::weak_ptr(m_self), identifier = asset.localIdentifier](bool, std::optional<std::string> error) {
            // The browser lives on the main thread; the weak pointer is only looked at there.
            DispatchQueue::main()->async([self, identifier, error] {
                if (auto browser = self.lock())
                    (*browser)->deleted(identifier, error);
            });
        });
}

// A success flag is not passed in; only an error decides the outcome here.
void PhotoLibraryBrowser::deleted(const std::string& localIdentifier, const std::optional<std::string>& error)
{
    if (error) {
        Console::print("Could not delete the asset: " + *error);
        return;
    }
    // The asset leaves the list even when the browser is closed or showing another asset.
    std::erase_if(m_assets, [&](const Asset& asset) { return asset.localIdentifier == localIdentifier; });
    // The grid, or the asset that went, is shown again without it.
    if (isOpen() && (!m_shown || m_shown->localIdentifier == localIdentifier))
        showGrid();
}

}
