#pragma once

// The application's compute kernels. Registering them makes them the device's default library,
// as compiling the shader source into the bundle does on the phone.
class ShaderLibrary {
public:
    static void registerKernels();
};
