// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

// The test programs also run as the browser build under node: one thread, one process, and
// stderr written straight to the console. A test that needs more says so and is skipped there.
#if defined(__EMSCRIPTEN__)
#define MK_SKIP_UNDER_NODE(why) GTEST_SKIP() << "not under node: " << (why)
#else
#define MK_SKIP_UNDER_NODE(why) static_cast<void>(0)
#endif
