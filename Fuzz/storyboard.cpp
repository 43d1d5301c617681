// A storyboard file: parse() promises nothing but a document or an error for any text.
#include "Fuzz/FuzzScratch.hpp"
#include "Kit/UI/Storyboards/StoryboardDocument.hpp"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)duvik::fuzz::scratchDirectory(); // silences the console
    std::string error;
    kit::StoryboardDocument::parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    return 0;
}
