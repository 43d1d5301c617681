#pragma once

#include "Kit/Foundation/Clock.hpp"
#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Photos/Asset.hpp"

#include <memory>
#include <optional>
#include <vector>

namespace kit {

class ImageView;
class Label;
class MovieFileVideoSource;
class View;
class WindowRenderer;

// The phone's photo library as the desktop window shows it when the application opens
// "photos-redirect://" (or the user presses L): a screen of its own over the application, the
// assets newest first as square thumbnails (as many as fit one screen), "Done" at the top right.
// Clicking a photo shows it whole; clicking a movie shows its first frame and a click on it plays
// its frames (again from the start on the next click); "‹ Library" goes back.
//
// Thread contract: the main thread. A movie is decoded there too, a frame as it is due.
class PhotoLibraryBrowser {
public:
    explicit PhotoLibraryBrowser(WindowRenderer& renderer);
    ~PhotoLibraryBrowser();
    PhotoLibraryBrowser(const PhotoLibraryBrowser&) = delete;
    PhotoLibraryBrowser& operator=(const PhotoLibraryBrowser&) = delete;

    bool isOpen() const { return m_root != nullptr; }
    // Reads the sandbox's library and shows the thumbnails.
    void open();
    void close();
    // The screen to draw over the application, the screen's bounds; null while closed.
    const std::shared_ptr<View>& view() const { return m_root; }
    // A click at a point of the screen.
    void click(Point point);
    // Before each frame: the playing movie's frame that is due.
    void tick();

    // What is shown: the grid, or one asset.
    std::optional<Asset> shownAsset() const { return m_shown; }
    bool isPlaying() const { return m_playStart.has_value(); }
    const std::vector<Asset>& assets() const { return m_assets; }
    // Where the thumbnail of the asset at `index` sits on the screen, if it is shown.
    std::optional<Rect> thumbnailFrame(size_t index) const;

private:
    void showGrid();
    void show(const Asset& asset);
    std::shared_ptr<View> makeScreen(const std::string& title, const std::string& leftButton, const std::string& rightButton);
    std::shared_ptr<View> thumbnail(const Asset& asset, Rect frame);
    std::shared_ptr<const class Image> movieFrame(MovieFileVideoSource& source, int64_t index);
    std::shared_ptr<const class Image> photo(const Asset& asset, int shortSide);

    WindowRenderer& m_renderer;
    std::shared_ptr<View> m_root;
    std::vector<Asset> m_assets;
    std::optional<Asset> m_shown;
    std::shared_ptr<ImageView> m_picture;
    std::unique_ptr<MovieFileVideoSource> m_movie;
    std::optional<Clock::TimePoint> m_playStart;
    int64_t m_shownFrame { -1 };
};

}
