#pragma once

#include <memory>
#include <string>

namespace kit {
class Bundle;
class ViewController;
}

// A view controller that a catalog storyboard entry yields under an identifier, with the class it
// must have. The catalog cannot name the application's controller classes (they may not exist
// when it is generated), so the class is checked by the name it is registered under for
// storyboards; instantiate<T>() adds the C++ type for callers that know it.
// Thread contract: a value, made once; instantiating is for the main thread.
struct ViewControllerResource {
    const kit::Bundle& bundle;
    std::string storyboardName;
    std::string fieldName; // the entry's field, "captureCamViewController"
    std::string identifier;
    std::string className;

    // The storyboard's controller under the identifier, only if its scene has the class;
    // otherwise nothing (a missing storyboard also prints its line).
    std::shared_ptr<kit::ViewController> instantiate() const;

    template<typename T>
    std::shared_ptr<T> instantiate() const
    {
        return std::dynamic_pointer_cast<T>(instantiate());
    }
};
