// A headless host's script (--script FILE): parsed and, when accepted, every step must hold what
// the script runner takes for granted without looking again: the words its step dereferences are
// numbers, the names it turns into controls are known, `expect … text` gives the text that follows
// the third word, and the steps' lines read back as the same steps. Nothing runs.
#include "Fuzz/FuzzScratch.hpp"
#include "Kit/Shell/HostControls.hpp"
#include "Kit/Shell/HostScript.hpp"

#include <cstdlib>
#include <string>
#include <variant>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool isNumber(const std::string& word)
{
    return kit::HostScript::number(word).has_value();
}

// A number the runner can act on in bounded time and space.
bool isWithin(const std::string& word, double low, double high)
{
    auto value = kit::HostScript::number(word);
    return value && *value >= low && *value <= high;
}

// What ScriptRunner::perform reads from each step.
void checkStep(const kit::HostScript::Step& step)
{
    const auto& w = step.words;
    require(step.line > 0 && !w.empty() && !step.text.empty() && step.text[0] != '#');
    const auto& name = w[0];
    if (name == "drag")
        require(w.size() == 4 && isWithin(w[2], -10000, 10000) && isWithin(w[3], -10000, 10000));
    else if (name == "pinch")
        require((w.size() == 2 || w.size() == 3) && isWithin(w.back(), 0.01, 100));
    else if (name == "turn")
        require(w.size() == 2 && kit::HostControls::orientationNamed(w[1]));
    else if (name == "answer")
        require(w.size() == 3 && kit::HostControls::serviceNamed(w[1]) && kit::HostControls::answerNamed(w[2]));
    else if (name == "wait")
        require(w.size() == 2 && isWithin(w[1], 0, 86400));
    else if (name == "tap" || name == "screenshot")
        require(w.size() == 2);
    else if (name == "dump")
        require(w.size() <= 2);
    else if (name == "expect") {
        require(w.size() >= 3);
        if (w[1] == "library")
            require(w.size() == 3 && isNumber(w[2]));
        else if (w[2] == "text") {
            auto text = kit::HostScript::rest(step, 3);
            require(w.size() >= 4 && text.starts_with(w[3]) && text.ends_with(w.back()));
        }
    } else
        require(w.size() == 1);
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // parse() directly: load() only hands it the file's bytes, and writing a file for every input
    // would make the run several times slower for no more of the code.
    (void)duvik::fuzz::scratchDirectory(); // silences the console
    auto loaded = kit::HostScript::parse(std::string(reinterpret_cast<const char*>(data), size));
    auto* script = std::get_if<kit::HostScript>(&loaded);
    if (!script)
        return 0;
    std::string again;
    for (auto& step : script->steps()) {
        checkStep(step);
        again += step.text + '\n';
    }
    auto reread = kit::HostScript::parse(again);
    auto* second = std::get_if<kit::HostScript>(&reread);
    require(second && second->steps().size() == script->steps().size());
    for (size_t i = 0; i < second->steps().size(); ++i)
        require(second->steps()[i].words == script->steps()[i].words);
    return 0;
}
