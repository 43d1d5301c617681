/*
 * Registers the application's compute kernels, so far only the frame mixer's, with the kit's
 * compute library.
 */
#include "Resources/Shaders/ShaderLibrary.hpp"

#include "Kit/Compute/ComputeLibrary.hpp"
#include "Resources/Shaders/ReporterMixerKernel.hpp"

void ShaderLibrary::registerKernels()
{
    kit::ComputeLibrary::registerDefaultKernel(ReporterMixerKernel::descriptor());
}
