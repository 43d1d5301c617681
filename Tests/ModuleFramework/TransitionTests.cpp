/*
 * Covers two ways a screen hands off to another. EmbedSegue makes the destination a child of the
 * source and fills either the source's container view or its own view. ModuleTransition casts the
 * destination's module input to the type it expects and gives it to a configurator. Host is an
 * embedding controller whose container view starts null and which records the identifier of the
 * last segue it prepared; Destination offers a module input that tests can swap. Death tests pin
 * the messages for a source that cannot embed and for a destination or input of the wrong kind.
 */
#include "Classes/Presentation/Routing/Transitions/EmbedSegue.hpp"
#include "Classes/Presentation/Routing/Transitions/EmbeddingViewController.hpp"
#include "Classes/Presentation/Routing/Transitions/ModuleTransition.hpp"
#include "Classes/Presentation/Routing/Transitions/ViperPrepareFor.hpp"
#include "Kit/UI/Views/View.hpp"
#include "Kit/UI/Views/Window.hpp"
#include "Tests/Support/KitTest.hpp"

#include <gtest/gtest.h>

using namespace kit;
using namespace kit::testing;

namespace {

class Host : public ViewController, public EmbeddingViewController {
public:
    // Null until a test sets it, so the first embed falls back to the host's own view.
    std::shared_ptr<View> containerView() const override { return container; }
    // Records the segue identifier, which lets a test see that viperPrepareFor passed the segue
    // on.
    void prepare(StoryboardSegue& segue, const std::shared_ptr<void>&) override { prepared = segue.identifier(); }

    std::shared_ptr<View> container;
    std::optional<std::string> prepared;
};

struct CounterInput : ModuleInput {
    int value = 0;
};
struct OtherInput : ModuleInput {
};

class Destination : public ViewController, public ModuleTransitionDestination {
public:
    std::string className() const override { return "Destination"; }
    std::shared_ptr<ModuleInput> moduleInput() const override { return input; }
    // Public so tests can replace it with another input type or with null.
    std::shared_ptr<ModuleInput> input = std::make_shared<CounterInput>();
};

class TransitionTest : public KitTest {
protected:
    TransitionTest()
    {
        window->setRootViewController(host);
        window->makeKeyAndVisible();
        // A fixed host size makes the embedded frames checkable.
        host->view()->setFrame(Rect::make(0, 0, 390, 844));
    }

    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<Window> window = std::make_shared<Window>();
};

}

TEST_F(TransitionTest, AnEmbedSegueFillsTheContainerViewOrTheSourcesOwnView)
{
    auto child = std::make_shared<ViewController>();
    EmbedSegue(std::string("embed"), host, child).perform();
    host->view()->layoutIfNeeded();
    EXPECT_EQ(child->parent(), host);
    EXPECT_EQ(child->view()->superview(), host->view());
    // Without a container view, the child fills the host's bounds.
    EXPECT_EQ(child->view()->frame(), host->view()->bounds());

    host->container = std::make_shared<View>(Rect::make(20, 100, 200, 300));
    host->view()->addSubview(host->container);
    auto second = std::make_shared<ViewController>();
    EmbedSegue(std::nullopt, host, second).perform();
    host->view()->layoutIfNeeded();
    EXPECT_EQ(second->view()->superview(), host->container);
    // The child fills the container's bounds, so its frame starts at 0,0 even though the container
    // sits at 20,100 inside the host.
    EXPECT_EQ(second->view()->frame(), Rect::make(0, 0, 200, 300));
}

TEST_F(TransitionTest, AnEmbedSegueFromAControllerThatEmbedsNothingEndsTheProgram)
{
    auto plain = std::make_shared<ViewController>();
    auto child = std::make_shared<Destination>();
    // plain is a bare ViewController rather than an EmbeddingViewController, so perform ends the
    // program; the address in the message is matched as hex.
    EXPECT_DEATH(EmbedSegue(std::nullopt, plain, child).perform(), "EmbedSegue: Destination <Destination: 0x[0-9a-f]+> does not conform EmbedableViewController");
}

TEST_F(TransitionTest, AModuleTransitionHandsTheDestinationsInputToItsConfigurator)
{
    auto destination = std::make_shared<Destination>();
    auto transition = std::make_shared<ModuleTransition<CounterInput>>([](const std::shared_ptr<CounterInput>& input) { input->value = 42; });
    StoryboardSegue segue(std::string("show"), host, destination);
    // viperPrepareFor both runs the configurator on the destination's input and calls the host's
    // prepare with the segue, as the two checks show.
    viperPrepareFor(*host, segue, transition);
    EXPECT_EQ(std::static_pointer_cast<CounterInput>(destination->input)->value, 42);
    EXPECT_EQ(host->prepared, "show");

    // Without a configurator nothing is asked of the destination.
    ModuleTransition<CounterInput>({}).configureWithDestination(std::make_shared<ViewController>());
}

TEST_F(TransitionTest, AModuleTransitionToTheWrongDestinationEndsTheProgram)
{
    ModuleTransition<CounterInput> transition([](const std::shared_ptr<CounterInput>&) { });
    // Three failures: a destination that is not a ModuleTransitionDestination, an input of another
    // type and a null input; each message names what was found.
    EXPECT_DEATH(transition.configureWithDestination(std::make_shared<ViewController>()), "ModuleTransition: Destination <ViewController: 0x[0-9a-f]+> is not ModuleTransitionDestination");
    auto other = std::make_shared<Destination>();
    other->input = std::make_shared<OtherInput>();
    EXPECT_DEATH(transition.configureWithDestination(other), "ModuleTransition: Destination moduleInput Optional\\(OtherInput\\) is not conform to required type CounterInput");
    other->input = nullptr;
    EXPECT_DEATH(transition.configureWithDestination(other), "ModuleTransition: Destination moduleInput nil is not conform to required type CounterInput");
}
