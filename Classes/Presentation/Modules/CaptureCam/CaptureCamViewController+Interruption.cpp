#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/LayoutConstraint.hpp"

#include <algorithm>
#include <cctype>

namespace {

std::string pausedText(int reason)
{
    auto description = CaptureCamViewController::interruptionReasonDescription(reason);
    // An unlisted reason's description is for the console, not for a person.
    if (description.starts_with("unknown"))
        return "Camera paused";
    description.front() = char(std::toupper(static_cast<unsigned char>(description.front())));
    return "Camera paused\n" + description;
}

}

// The dimming lies over both previews and under the shutter and the controls; it takes no
// touches, so the PiP window can still be moved while the camera is paused.
void CaptureCamViewController::setUpInterruptionView()
{
    auto root = view();
    auto index = std::find(root->subviews().begin(), root->subviews().end(), pipScreenView);
    if (index == root->subviews().end())
        return;

    auto dimming = std::make_shared<kit::View>();
    dimming->setIdentifier("interruptionView");
    dimming->setBackgroundColor(kit::Color::black(0.6));
    dimming->setUserInteractionEnabled(false);
    dimming->setHidden(true);
    dimming->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->insertSubview(dimming, size_t(index - root->subviews().begin()) + 1);

    auto label = std::make_shared<kit::Label>();
    label->setIdentifier("interruptionLabel");
    label->setTextColor(kit::Color::white());
    label->setFont(kit::Font::system(17, kit::Font::Weight::semibold));
    label->setTextAlignment(kit::TextAlignment::center);
    label->setNumberOfLines(0);
    // The longer reasons take two lines on a phone's width.
    label->setPreferredMaxLayoutWidth(std::max(0.0, fullScreenView->bounds().width() - 2 * 24));
    label->setTranslatesAutoresizingMaskIntoConstraints(false);
    dimming->addSubview(label);

    kit::LayoutConstraint::activate({
        dimming->topAnchor().constraint(fullScreenView->topAnchor()),
        dimming->leadingAnchor().constraint(fullScreenView->leadingAnchor()),
        dimming->trailingAnchor().constraint(fullScreenView->trailingAnchor()),
        dimming->bottomAnchor().constraint(fullScreenView->bottomAnchor()),
        label->leadingAnchor().constraint(dimming->leadingAnchor(), 24),
        label->trailingAnchor().constraint(dimming->trailingAnchor(), -24),
        label->centerYAnchor().constraint(dimming->centerYAnchor()),
    });
    m_interruptionView = dimming;
    m_interruptionLabel = label;
}

// Main thread. Nothing can be filmed while the camera is paused, so the buttons that film wait
// for it too.
void CaptureCamViewController::showInterruption(std::optional<int> reason)
{
    if (auto label = m_interruptionLabel.lock(); label && reason)
        label->setText(pausedText(*reason));
    if (auto dimming = m_interruptionView.lock())
        dimming->setHidden(!reason);
    bool filming = !reason && m_session->isRunning();
    for (auto& outlet : { recordButton, photoButton }) {
        if (auto button = outlet.lock())
            button->setEnabled(filming);
    }
}
