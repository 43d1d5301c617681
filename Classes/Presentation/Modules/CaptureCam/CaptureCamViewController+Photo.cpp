#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"

#include "Kit/Imaging/Image.hpp"

// The photo lands in the last-media thumbnail. The photo-library authorization and the album
// write join it once the screen has a photo library to save into.
void CaptureCamViewController::savePhoto(const std::shared_ptr<const kit::Image>& image)
{
    m_documentManager.saveThumbnail(image);
}
