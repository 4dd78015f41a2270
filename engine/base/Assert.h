/*
 * Checks that report the file, line and condition text through the log before leaving the normal
 * path. Polarity differs: KELVO_ASSERT fires when its condition is false, the ERR_FAIL macros when
 * theirs is true. Each wraps its body in do/while (0), so a use followed by a semicolon is one
 * statement and fits an unbraced if/else.
 */
#pragma once
// One assert for programmer errors (always on, with a reason), and log-and-return macros for
// recoverable misuse: the game logs and carries on instead of crashing.
#include "engine/base/Log.h"

#include <cstdlib>

// The condition is evaluated once, in every build. `why` is passed as an argument, not as the
// format string, so braces in it print as they are.
#define KELVO_ASSERT(cond, why)                                                                  \
  do {                                                                                           \
    if (!(cond)) {                                                                               \
      ::engine::log::Get("assert").critical("{}:{}: assertion '{}' failed: {}", __FILE__,        \
                                            __LINE__, #cond, why);                               \
      std::abort();                                                                              \
    }                                                                                            \
  } while (0)

// Returns from the enclosing function, which must therefore return void. A condition with a comma
// outside parentheses, as in a template argument list, needs its own parentheses.
#define ERR_FAIL_COND(cond)                                                                      \
  do {                                                                                           \
    if (cond) {                                                                                  \
      ::engine::log::Get("core").error("{}:{}: condition '{}' is true; returning", __FILE__,     \
                                       __LINE__, #cond);                                         \
      return;                                                                                    \
    }                                                                                            \
  } while (0)

// `ret` is evaluated only when the condition holds, and the log shows its source text rather than
// its value: passing `a + b` logs "returning a + b".
#define ERR_FAIL_COND_V(cond, ret)                                                               \
  do {                                                                                           \
    if (cond) {                                                                                  \
      ::engine::log::Get("core").error("{}:{}: condition '{}' is true; returning {}", __FILE__,  \
                                       __LINE__, #cond, #ret);                                   \
      return ret;                                                                                \
    }                                                                                            \
  } while (0)
