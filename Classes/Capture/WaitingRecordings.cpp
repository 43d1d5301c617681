/*
 * Keeps the set of movie file names that wait in tmp/ and shows their count as a badge on the
 * thumbnail. create() builds the badge and subscribes to the recovery's finish notification. add()
 * and each arriving report change the set, and each change redraws the badge. offerAgain() starts
 * a recovery limited to the names in the set. m_offering stops a second offer until some
 * recovery's report arrives.
 */
#include "Classes/Capture/WaitingRecordings.hpp"

#include "Kit/Foundation/NotificationCenter.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Layer.hpp"

namespace {

constexpr double badgeSide = 18;
constexpr double badgeInset = 2;

}

std::shared_ptr<WaitingRecordings> WaitingRecordings::create(const std::shared_ptr<kit::ImageView>& thumbnail)
{
    // Made with new, since the constructor is private and std::make_shared cannot reach it.
    std::shared_ptr<WaitingRecordings> waiting(new WaitingRecordings());
    auto width = thumbnail->bounds().width();
    // Anchored to the top right corner: for a thumbnail 60 wide the frame is x = 60 - 18 - 2 = 40,
    // y = 2, 18 by 18.
    auto badge = std::make_shared<kit::Label>(kit::Rect::make(width - badgeSide - badgeInset, badgeInset, badgeSide, badgeSide));
    badge->setIdentifier(badgeIdentifier);
    badge->setBackgroundColor(kit::Color::rgb(1, 0.23, 0.19));
    badge->setTextColor(kit::Color::white());
    badge->setFont(kit::Font::system(12, kit::Font::Weight::bold));
    badge->setTextAlignment(kit::TextAlignment::center);
    // A radius of half the side turns the square label into a circle.
    badge->layer().setCornerRadius(badgeSide / 2);
    badge->setClipsToBounds(true);
    badge->setHidden(true);
    thumbnail->addSubview(badge);
    waiting->m_badge = badge;
    // Observed through a weak pointer, so the notification center does not keep this object alive;
    // the destructor removes the observer.
    waiting->m_observer = kit::NotificationCenter::defaultCenter().addObserver(RecordingRecovery::didFinishNotification, nullptr,
        std::weak_ptr(waiting), &WaitingRecordings::recoveryDidFinish);
    return waiting;
}

WaitingRecordings::~WaitingRecordings()
{
    if (m_observer)
        kit::NotificationCenter::defaultCenter().removeObserver(m_observer);
}

void WaitingRecordings::add(const std::string& movieName)
{
    m_names.insert(movieName);
    updateBadge();
}

void WaitingRecordings::offerAgain()
{
    // Limited photo access counts as no access here, the same as in the recovery.
    if (m_names.empty() || m_offering || kit::PhotoLibrary::authorizationStatus() != kit::AuthorizationStatus::authorized)
        return;
    m_offering = true;
    // No completion is passed; the result comes back through the finish notification and
    // recoveryDidFinish.
    RecordingRecovery::start({}, m_names);
}

void WaitingRecordings::recoveryDidFinish(const kit::Notification& note)
{
    // A notification without a report under reportKey changes nothing.
    if (auto* report = note.userInfoValue<RecordingRecovery::Report>(RecordingRecovery::reportKey))
        apply(*report);
}

// What went to the library or away is no longer waiting; a movie the library failed to take stays.
void WaitingRecordings::apply(const RecordingRecovery::Report& report)
{
    // Any recovery's report ends the offer, the launch's included.
    m_offering = false;
    for (const auto* gone : { &report.recovered, &report.saved })
        for (const auto& name : *gone)
            m_names.erase(name);
    for (const auto& removed : report.removed)
        m_names.erase(removed.fileName);
    // Names that still lack access are added, so movies a launch recovery left become visible.
    m_names.insert(report.waitingAccess.begin(), report.waitingAccess.end());
    updateBadge();
}

void WaitingRecordings::updateBadge()
{
    auto badge = m_badge.lock();
    if (!badge)
        return;
    badge->setText(std::to_string(m_names.size()));
    // At zero the text reads "0" but the badge is hidden.
    badge->setHidden(m_names.empty());
}
