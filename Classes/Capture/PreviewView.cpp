/*
 * Backs the view with a capture preview layer and hands that layer back typed; a layer of any
 * other class stops the program through fatalError with the given message.
 */
#include "Classes/Capture/PreviewView.hpp"

#include "Kit/Capture/CaptureVideoPreviewLayer.hpp"
#include "Kit/Foundation/FatalError.hpp"

std::shared_ptr<kit::Layer> PreviewView::makeLayer() const
{
    return std::make_shared<kit::CaptureVideoPreviewLayer>();
}

std::shared_ptr<kit::CaptureVideoPreviewLayer> PreviewView::videoPreviewLayerPointer() const
{
    auto layer = std::dynamic_pointer_cast<kit::CaptureVideoPreviewLayer>(layerPointer());
    if (!layer)
        kit::fatalError("Expected `AVCaptureVideoPreviewLayer` type for layer. Check PreviewView.layerClass implementation.", "Duvik/PreviewView");
    return layer;
}

kit::CaptureVideoPreviewLayer& PreviewView::videoPreviewLayer() const
{
    return *videoPreviewLayerPointer();
}
