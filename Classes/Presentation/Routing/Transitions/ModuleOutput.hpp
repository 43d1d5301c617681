#pragma once

// What a module tells the one that opened it; each module's output refines this.
class ModuleOutput {
public:
    virtual ~ModuleOutput() = default;
};
