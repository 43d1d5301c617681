#pragma once

#include "Classes/DI/Assembly.hpp"
#include "Classes/DI/DependencyContainer.hpp"

// The base of the assemblies that build a screen's module: `build()` in each subclass returns the
// module's record ({ view, input }). Its container resolves modules and services alike.
class ModuleAssembly : public Assembly<DependencyContainer> {
public:
    using Assembly::Assembly;
};
