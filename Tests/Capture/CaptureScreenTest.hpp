#pragma once

#include "Classes/Capture/MovieRecorder.hpp"
#include "Classes/Capture/PreviewView.hpp"
#include "Classes/Generated/R.hpp"
#include "Classes/Presentation/Modules/CaptureCam/CaptureCamViewController.hpp"
#include "Kit/Capture/CaptureMultiCamSession.hpp"
#include "Kit/Device/Phone.hpp"
#include "Kit/Device/PhoneControls.hpp"
#include "Kit/Foundation/Bundle.hpp"
#include "Kit/Foundation/DispatchQueue.hpp"
#include "Kit/Foundation/FileManager.hpp"
#include "Kit/Foundation/RunLoop.hpp"
#include "Kit/Foundation/Sandbox.hpp"
#include "Kit/Imaging/Bitmap.hpp"
#include "Kit/Imaging/Image.hpp"
#include "Kit/Photos/PhotoLibrary.hpp"
#include "Kit/UI/Application/Application.hpp"
#include "Kit/UI/Application/Device.hpp"
#include "Kit/UI/Application/PhoneConnection.hpp"
#include "Kit/UI/Application/Screen.hpp"
#include "Kit/UI/Controls/Button.hpp"
#include "Kit/UI/Controls/HapticsLog.hpp"
#include "Kit/UI/Input/UserInput.hpp"
#include "Kit/UI/Storyboards/ImageAssets.hpp"
#include "Kit/UI/Views/ImageView.hpp"
#include "Kit/UI/Views/Label.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace kit::testing {

// The capture screen as the user has it: instantiated from its storyboard, at the root of the key
// window, its views set up, then started through setupCamera on the default phone with every
// permission granted (a test changes them before start() when it needs to).
class CaptureScreenTest : public KitTest {
protected:
    CaptureScreenTest()
    {
        Application::shared().reset();
        Device::current().reset();
        Screen::main().reset();
        for (auto service : { PrivacyService::camera, PrivacyService::microphone, PrivacyService::photoLibrary })
            Phone::shared().controls().setPermission(service, AuthorizationStatus::authorized);

        CaptureCamViewController::registerClass();
        controller = R::storyboard::captureCam().captureCamViewController.instantiate<CaptureCamViewController>();
        window = std::make_shared<Window>();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        controller->view()->layoutIfNeeded();
        controller->setupView();
        backView = controller->backCameraVideoPreviewView;
        frontView = controller->frontCameraVideoPreviewView;
        recordButton = controller->recordButton.lock();
        lastImageView = controller->lastImageView.lock();
        timeBottomLabel = controller->timeBottomLabel.lock();
        timeLeftLabel = controller->timeLeftLabel.lock();
        timeRightLabel = controller->timeRightLabel.lock();
        phoneConnection = PhoneConnection::connect();
        // What setting up printed (a device lying flat has no accepted orientation) and felt
        // belongs to no test.
        console().clear();
        HapticsLog::shared().clear();
    }

    ~CaptureScreenTest() override
    {
        if (controller)
            waitForQueue(*controller->sessionQueue());
    }

    // setupCamera, then the access check's continuation on the session queue: configured and running.
    void start()
    {
        controller->setupCamera();
        ASSERT_TRUE(waitForQueue(*controller->sessionQueue()));
        ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
        controller->setNormalizedPipFrame({ { 0.55, 0.06 }, { 0.4, 0.3 } });
    }

    UserInput::Outcome tapRecord()
    {
        auto outcome = UserInput::tap(recordButton);
        waitForQueue(*controller->dataOutputQueue());
        return outcome;
    }

    // Camera frames of `seconds` on the manual clock, each through routing and into the recorder
    // before the next.
    void runSeconds(double seconds)
    {
        for (int step = 0; step < int(std::lround(seconds * 30)); ++step) {
            advanceSeconds(1.0 / 30);
            ASSERT_TRUE(controller->session()->waitUntilIdle());
            ASSERT_TRUE(waitForQueue(*controller->dataOutputQueue()));
            if (auto recorder = controller->movieRecorder()) {
                ASSERT_TRUE(recorder->waitUntilWritten(std::chrono::seconds(60)));
            }
        }
    }

    // Waits, in real time and within a deadline, for work that other threads finish: the writer's
    // completion, the privacy and photo-library queues. The main run loop keeps running meanwhile.
    bool eventually(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(60))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            runUntilIdle();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        runUntilIdle();
        return true;
    }

    bool backgroundTasksEnded()
    {
        return eventually([] { return Application::shared().backgroundTasks().empty(); });
    }

    // Which of the two record images the button shows for the normal state.
    std::string recordButtonImage() const
    {
        auto shown = recordButton->image(ControlState::normal);
        for (auto* name : { "startRecord", "stopRecord" }) {
            auto image = ImageAssets::named(name, Bundle::main());
            if (shown && image && shown->bitmap()->dataSize() == image->bitmap()->dataSize()
                && std::memcmp(shown->bitmap()->data(), image->bitmap()->data(), image->bitmap()->dataSize()) == 0)
                return name;
        }
        return shown ? "another image" : "no image";
    }

    // Runs on the data output queue and waits for it.
    template<typename Result>
    Result onDataOutputQueue(const std::function<Result()>& work)
    {
        Result result {};
        controller->dataOutputQueue()->sync([&] { result = work(); });
        return result;
    }

    static std::vector<std::filesystem::path> moviesInTemporaryFolder()
    {
        std::vector<std::filesystem::path> movies;
        for (auto& path : FileManager::contentsOfDirectory(Sandbox::temporaryDirectory()).value_or(std::vector<std::filesystem::path> {})) {
            if (path.extension() == ".MOV")
                movies.push_back(path);
        }
        return movies;
    }

    std::shared_ptr<CaptureCamViewController> controller;
    std::shared_ptr<PreviewView> backView, frontView;
    std::shared_ptr<Button> recordButton;
    std::shared_ptr<ImageView> lastImageView;
    std::shared_ptr<Label> timeBottomLabel, timeLeftLabel, timeRightLabel;
    std::shared_ptr<Window> window;
    std::unique_ptr<PhoneConnection> phoneConnection;
};

}
