/*
 * Checks the dependency container's registry and its object keys. Applying an assembly type
 * records it once in the AssemblyFactory under its plain type name. Resolving builds a fresh
 * assembly bound to that same container, and resolving a type never applied ends the program with
 * a message naming it. Keys made from a type and an optional name compare the two separately,
 * while their text form treats an absent and an empty name alike. The strong and weak boxes are
 * checked for whether they keep a service alive, and a ServiceAssembly reads the same boxes
 * through its container.
 */
#include "Classes/DI/AssemblyFactory.hpp"
#include "Classes/DI/DependencyContainer.hpp"
#include "Classes/DI/ModuleAssembly.hpp"
#include "Classes/DI/ObjectKey.hpp"
#include "Classes/DI/ServiceAssembly.hpp"
#include "Classes/DI/WeakContainer.hpp"

#include <gtest/gtest.h>

namespace {

// An empty assembly whose only role is to be a distinct type the registry can key by name.
struct SettingsAssembly : ModuleAssembly {
    using ModuleAssembly::ModuleAssembly;
};

struct CaptureCamAssembly : ModuleAssembly {
    using ModuleAssembly::ModuleAssembly;
};

// A service type with no members, stored in the strong box below.
struct Clock {
};

}

namespace other {

// Shares its plain name with the one above.
struct CaptureCamAssembly : ModuleAssembly {
    using ModuleAssembly::ModuleAssembly;
};

// Shares its plain name with the anonymous Clock, so the boxes can be seen to keep the two apart.
struct Clock {
};

}

namespace {

std::shared_ptr<DependencyContainer> makeContainer()
{
    // Each call gives a container with its own empty factory, so registrations do not carry over
    // between tests.
    return DependencyContainer::create(std::make_shared<AssemblyFactory>());
}

const AssemblyFactory& registry(const DependencyContainer& container)
{
    // The cast holds because makeContainer hands in an AssemblyFactory; it lets the tests read the
    // registered collection.
    return static_cast<const AssemblyFactory&>(*container.assemblyFactory());
}

}

TEST(DependencyContainer, ResolvingGivesANewAssemblyOnTheSameContainerEachTime)
{
    auto container = makeContainer();
    container->apply<SettingsAssembly>();
    container->apply<SettingsAssembly>();
    // Applying the same type twice leaves one entry, not two.
    EXPECT_EQ(registry(*container).assemblyCollection().size(), 1u);

    auto first = container->resolve<SettingsAssembly>();
    auto second = container->resolve<SettingsAssembly>();
    ASSERT_TRUE(first && second);
    // The pointers differ because resolve builds a new assembly on each call.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->container(), container);
    EXPECT_EQ(second->container(), container);
}

TEST(DependencyContainer, ResolvingATypeNeverAppliedEndsTheProgramNamingIt)
{
    auto container = makeContainer();
    container->apply<CaptureCamAssembly>();
    // The death message is matched as a regular expression, so the parentheses of the method name
    // are escaped.
    EXPECT_DEATH(container->resolve<SettingsAssembly>(), "Assemblay 'SettingsAssembly' has't been registered, use 'apply\\( _:\\)' method");
}

// The registry knows types by their plain names: the later of two same-named types takes the place.
TEST(DependencyContainer, TwoTypesOfOnePlainNameShareOneEntry)
{
    auto container = makeContainer();
    container->apply<CaptureCamAssembly>();
    container->apply<other::CaptureCamAssembly>();
    // Both types have the plain name CaptureCamAssembly, so the second apply replaced the first
    // entry and only other::CaptureCamAssembly still resolves.
    EXPECT_EQ(registry(*container).assemblyCollection().size(), 1u);
    EXPECT_TRUE(container->resolve<other::CaptureCamAssembly>());
    EXPECT_DEATH(container->resolve<CaptureCamAssembly>(), "Assemblay 'CaptureCamAssembly'");
}

TEST(DependencyContainer, KeysCompareTypesAndNamesButHashAbsentAndEmptyNamesAlike)
{
    EXPECT_EQ(ObjectKey(typeid(SettingsAssembly)), ObjectKey(typeid(SettingsAssembly)));
    // Equality tells an absent name from an empty one.
    EXPECT_FALSE(ObjectKey(typeid(SettingsAssembly)) == ObjectKey(typeid(SettingsAssembly), ""));
    // The key text is the same for an absent and an empty name, so two keys that compare unequal
    // still produce the same text.
    EXPECT_EQ(ObjectKey::keyText(typeid(SettingsAssembly)), ObjectKey::keyText(typeid(SettingsAssembly), ""));
    EXPECT_NE(ObjectKey::keyText(typeid(SettingsAssembly)), ObjectKey::keyText(typeid(SettingsAssembly), "second"));
    EXPECT_NE(ObjectKey::keyText(typeid(SettingsAssembly)), ObjectKey::keyText(typeid(CaptureCamAssembly)));
    // The plain name drops the namespace of the type itself, but template arguments keep their
    // fully qualified names, as the vector case shows.
    EXPECT_EQ(ObjectKey::plainName(typeid(other::CaptureCamAssembly)), "CaptureCamAssembly");
    EXPECT_EQ(ObjectKey::plainName(typeid(std::vector<other::Clock>)), "vector<other::Clock, std::allocator<other::Clock> >");
}

TEST(DependencyContainer, TheStrongBoxKeepsItsServicesAndTheWeakBoxDoesNot)
{
    auto container = makeContainer();
    auto kept = std::make_shared<Clock>();
    auto held = std::make_shared<other::Clock>();
    std::weak_ptr<Clock> keptWatch = kept;
    std::weak_ptr<other::Clock> heldWatch = held;
    container->keepStrongly(std::move(kept));
    // held stays owned by the test after this call, so the weak box can hand it out until the
    // reset below.
    container->keepWeakly(held);
    EXPECT_EQ(container->service<other::Clock>(), held);
    // Dropping the last outside owner expires the weak entry, so service then reads nullptr.
    held.reset();
    EXPECT_TRUE(heldWatch.expired());
    EXPECT_EQ(container->service<other::Clock>(), nullptr);
    // kept was moved into the strong box and is still alive, because the container now owns it.
    EXPECT_FALSE(keptWatch.expired());
    EXPECT_EQ(container->service<Clock>(), keptWatch.lock());

    // A service assembly sees the same boxes.
    ServiceAssembly services(container);
    EXPECT_EQ(services.container()->service<Clock>(), keptWatch.lock());
}

TEST(WeakContainer, ReadsAsAbsentOnceTheObjectIsGone)
{
    auto object = std::make_shared<int>(7);
    // The box holds only a weak reference, so value() reads nullptr once the last shared owner is
    // gone.
    WeakContainer<int> box(object);
    EXPECT_EQ(box.value(), object);
    object.reset();
    EXPECT_EQ(box.value(), nullptr);
}
