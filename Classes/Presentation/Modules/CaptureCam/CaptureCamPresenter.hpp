#pragma once

#include "Classes/Presentation/Modules/CaptureCam/CaptureCamInteractorProtocol.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamModuleInput.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamRouterProtocol.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewInput.hpp"

#include <memory>

// Starts the capture screen's set-up once its view has loaded and sends the settings button to
// the router. It keeps its interactor and router, and its view only weakly: the view's dispose bag
// keeps it. Every closure it gives the view holds it weakly. Main thread only.
class CaptureCamPresenter final : public CaptureCamModuleInput, public std::enable_shared_from_this<CaptureCamPresenter> {
public:
    CaptureCamPresenter(std::shared_ptr<CaptureCamInteractorProtocol> interactor, std::shared_ptr<CaptureCamRouterProtocol> router);

    // Keeps the view weakly and installs its closures.
    void attachView(const std::shared_ptr<CaptureCamViewInput>& view);

    const std::shared_ptr<CaptureCamInteractorProtocol>& interactor() const { return m_interactor; }
    const std::shared_ptr<CaptureCamRouterProtocol>& router() const { return m_router; }
    std::shared_ptr<CaptureCamViewInput> view() const { return m_view.lock(); }

private:
    std::shared_ptr<CaptureCamInteractorProtocol> m_interactor;
    std::shared_ptr<CaptureCamRouterProtocol> m_router;
    std::weak_ptr<CaptureCamViewInput> m_view;
};
