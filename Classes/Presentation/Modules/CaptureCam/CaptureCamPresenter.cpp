/*
 * Connects the presenter to its screen: the view is kept weakly and the closures for load,
 * appearance and settings are installed.
 */
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamPresenter.hpp"

CaptureCamPresenter::CaptureCamPresenter(std::shared_ptr<CaptureCamInteractorProtocol> interactor, std::shared_ptr<CaptureCamRouterProtocol> router)
    : m_interactor(std::move(interactor))
    , m_router(std::move(router))
{
}

void CaptureCamPresenter::attachView(const std::shared_ptr<CaptureCamViewInput>& view)
{
    m_view = view;
    // shared_from_this needs the presenter to be owned by a shared_ptr already, as the assembly's
    // make_shared ensures.
    std::weak_ptr<CaptureCamPresenter> weak = shared_from_this();
    view->setOnViewDidLoad([weak] {
        auto self = weak.lock();
        // Set-up runs only while both the presenter and its view still exist, with setupView
        // before setupCamera.
        auto screen = self ? self->view() : nullptr;
        if (!screen)
            return;
        screen->setupView();
        screen->setupCamera();
    });
    view->setOnViewWillAppear([] { });
    view->setOnSettings([weak] {
        if (auto self = weak.lock())
            self->m_router->openSettings();
    });
}
