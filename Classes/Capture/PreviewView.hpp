#pragma once

#include "Kit/UI/Views/View.hpp"

namespace kit {
class CaptureVideoPreviewLayer;
}

// A view whose layer is a capture preview layer: it shows a camera's live picture. Main thread.
class PreviewView : public kit::View {
public:
    using kit::View::View;
    std::string className() const override { return "PreviewView"; }

    // The view's layer as a capture preview layer; a layer of another class is a programming
    // error and ends the program.
    kit::CaptureVideoPreviewLayer& videoPreviewLayer() const;
    std::shared_ptr<kit::CaptureVideoPreviewLayer> videoPreviewLayerPointer() const;

protected:
    std::shared_ptr<kit::Layer> makeLayer() const override;
};
