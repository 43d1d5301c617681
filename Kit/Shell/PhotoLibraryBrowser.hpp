#pragma once

#include "Kit/Foundation/Geometry.hpp"
#include "Kit/Photos/Asset.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class AlertController;
class AlertView;
class ImageView;
class Label;
class MoviePlayer;
class View;
class WindowRenderer;

// The phone's photo library as the desktop window shows it when the application opens
// "photos-redirect://" (or the user presses L): a screen of its own over the application, the
// assets newest first as square thumbnails (as many as fit one screen), "Done" at the top right.
// Clicking an asset shows it whole with its date, length and size under it, and "Share" and
// "Delete" below; a click on a movie plays it (MoviePlayer: pictures on time, sound on the
// desktop's audio device), again from the start on the next click. "‹ Library" goes back.
// Share copies the original into the desktop user's Videos or Pictures folder (UserFolders) under
// a name no file there has, and prints "Shared <kind> to <path>". Delete asks first, in an alert
// drawn as the system's ("Delete" destructive, "Cancel"); confirmed, one photo library change
// removes the row and the original together, and the grid comes back without it.
//
// Thread contract: the main thread. A playing movie is decoded on its player's queue; a share or
// a deletion runs on the photo library's queue and comes back to the main queue.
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
    // Before each frame: the playing movie's picture that is due.
    void tick();

    // What is shown: the grid, or one asset.
    std::optional<Asset> shownAsset() const { return m_shown; }
    bool isPlaying() const { return m_player != nullptr; }
    const std::vector<Asset>& assets() const { return m_assets; }
    // Where the thumbnail of the asset at `index` sits on the screen, if it is shown.
    std::optional<Rect> thumbnailFrame(size_t index) const;
    // The delete confirmation, while it is up.
    std::shared_ptr<AlertView> confirmation() const;

private:
    void showGrid();
    void show(const Asset& asset);
    void clickGrid(Point point, bool inBar);
    void clickAsset(Point point, bool inBar);
    void play();
    void share();
    void confirmDelete();
    void deleteShown();
    void deleted(const std::string& localIdentifier, const std::optional<std::string>& error);
    std::shared_ptr<View> makeScreen(const std::string& title, const std::string& leftButton, const std::string& rightButton);
    std::shared_ptr<View> thumbnail(const Asset& asset, Rect frame);

    WindowRenderer& m_renderer;
    std::shared_ptr<View> m_root;
    std::vector<Asset> m_assets;
    std::optional<Asset> m_shown;
    std::shared_ptr<ImageView> m_picture;
    std::shared_ptr<Label> m_shareButton;
    std::shared_ptr<Label> m_deleteButton;
    std::shared_ptr<AlertController> m_alert;
    std::unique_ptr<MoviePlayer> m_player;
    // Held by the browser alone: work coming back from other queues finds the browser gone when
    // this is.
    std::shared_ptr<PhotoLibraryBrowser*> m_self;
};

}
