#pragma once

#include <cstdint>
#include <vector>

namespace kit::testing {

// Where each click begins in a sound: a click's cosine passes through 0 now and then, so a click
// begins only at a loud sample after a quiet spell of 100 samples.
inline std::vector<int64_t> clickOnsets(const std::vector<int16_t>& samples)
{
    std::vector<int64_t> onsets;
    size_t quiet = 100;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] != 0 && quiet >= 100)
            onsets.push_back(int64_t(i));
        quiet = samples[i] == 0 ? quiet + 1 : 0;
    }
    return onsets;
}

}
