/*
 * Builds the controller around the two preview views held here and prepares its preview layers.
 * Its session is then configured on the session queue while the constructor waits.
 */
#include "Classes/Harness/HeadlessCaptureScreen.hpp"

#include "Classes/Capture/PreviewView.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"

HeadlessCaptureScreen::HeadlessCaptureScreen()
    : m_backView(std::make_shared<PreviewView>())
    , m_frontView(std::make_shared<PreviewView>())
    , m_controller(std::make_shared<CaptureCamViewController>())
{
    m_controller->backCameraVideoPreviewView = m_backView;
    m_controller->frontCameraVideoPreviewView = m_frontView;
    m_controller->preparePreviewLayers();
    // sync blocks until setUpSession has run, so the controller is configured when construction
    // returns, and the captured this outlives the block.
    m_controller->sessionQueue()->sync([this] { m_controller->setUpSession(); });
}

HeadlessCaptureScreen::~HeadlessCaptureScreen() = default;
