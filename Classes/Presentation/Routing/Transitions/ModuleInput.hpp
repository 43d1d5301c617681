#pragma once

// What a module offers to the one that opens it; each module's input refines this.
class ModuleInput {
public:
    virtual ~ModuleInput() = default;
};
