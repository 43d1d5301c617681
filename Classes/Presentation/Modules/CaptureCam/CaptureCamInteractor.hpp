/*
 * An interactor that adds nothing to its empty protocol.
 */
#pragma once

#include "Classes/Presentation/Modules/CaptureCam/CaptureCamInteractorProtocol.hpp"

class CaptureCamInteractor final : public CaptureCamInteractorProtocol {
};
