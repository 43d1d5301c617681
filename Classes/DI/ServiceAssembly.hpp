#pragma once

#include "Classes/DI/Assembly.hpp"
#include "Classes/DI/ServiceResolver.hpp"

// The base of assemblies that make shared services.
class ServiceAssembly : public Assembly<ServiceResolver> {
public:
    using Assembly::Assembly;
};
