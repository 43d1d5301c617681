#pragma once

#include "Classes/Capture/RecordingRecovery.hpp"

#include <memory>
#include <set>
#include <string>

namespace kit {
class ImageView;
class Label;
class NotificationObserver;
struct Notification;
}

// The recordings whose movies wait in tmp/ because the photo library refused them, shown as a
// count on the thumbnail button, so that nothing waits unseen. It learns of them from the movies'
// own refused saves and from every recovery's report (the launch's among them); when the
// application comes back with full photo access (the user gave it in the system settings) it
// offers exactly those movies to the library again, never a recording still being saved, and the
// recovery's report takes them off.
//
// Thread contract: the main thread; the recovery it starts reports back through the main queue.
class WaitingRecordings : public std::enable_shared_from_this<WaitingRecordings> {
public:
    // Puts the count, hidden while nothing waits, in the thumbnail's top right corner.
    static std::shared_ptr<WaitingRecordings> create(const std::shared_ptr<kit::ImageView>& thumbnail);
    ~WaitingRecordings();
    WaitingRecordings(const WaitingRecordings&) = delete;
    WaitingRecordings& operator=(const WaitingRecordings&) = delete;

    // A movie of that file name stayed in tmp/.
    void add(const std::string& movieName);
    // With full photo access, the waiting movies go to the library (nothing while an offer runs).
    void offerAgain();
    const std::set<std::string>& names() const { return m_names; }

    static constexpr const char* badgeIdentifier = "waitingRecordingsBadge";

private:
    WaitingRecordings() = default;
    void recoveryDidFinish(const kit::Notification& note);
    void apply(const RecordingRecovery::Report& report);
    void updateBadge();

    std::set<std::string> m_names;
    std::weak_ptr<kit::Label> m_badge;
    std::shared_ptr<kit::NotificationObserver> m_observer;
    bool m_offering { false };
};
