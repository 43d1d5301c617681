#pragma once

// The application's compute kernels. Registering them makes them the device's default library,
// as compiling the shader source into the bundle does on the phone. The mixer's code registers
// them when the program starts; calling this again puts back a kernel that a test took out.
class ShaderLibrary {
public:
    static void registerKernels();
};
