// The check of a fuzz target's promises: a broken one is a finding like a crash.
#pragma once

#include <cstdlib>

// Aborts, so that libFuzzer reports the input and keeps it as an artefact.
inline void fuzzExpect(bool condition)
{
    if (!condition)
        std::abort();
}
