#pragma once
/*
 * ROVAN_ASSERT: programmer errors (broken engine invariants). Active unless
 * NDEBUG is defined (the dev and asan presets keep it); a failure prints the
 * condition and aborts, which fails the test that hit it. Data errors are not
 * asserts: they log and continue with defaults.
 */
#include <cstdio>
#include <cstdlib>

#ifndef NDEBUG
#define ROVAN_ASSERT(cond)                                                              \
  do {                                                                                  \
    if (!(cond)) {                                                                      \
      std::fprintf(stderr, "%s:%d: assertion failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                     \
    }                                                                                   \
  } while (0)
#else
#define ROVAN_ASSERT(cond) ((void)0)
#endif
