#pragma once

#include <cstdio>
#include <cstdlib>

// A property a fuzz target checks beyond "no crash": a violated one aborts, so libFuzzer saves
// the input and the corpus replay fails on it.
#define FUZZ_CHECK(cond)                                                                     \
    do {                                                                                     \
        if (!(cond)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property violated: %s\n", __FILE__, __LINE__, #cond); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (0)
