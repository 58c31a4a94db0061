// SPDX-License-Identifier: MIT
#include "engine/core/Trace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every trace line is valid JSON in UTF-8 whatever bytes its texts hold (a folder named in
// another encoding): well-formed characters pass as they are, each byte that starts none
// becomes U+FFFD.
TEST(Trace, TextsThatAreNotUtf8BecomeReplacementCharacters) {
    const std::string fffd = "\xEF\xBF\xBD";
    const struct {
        const char* what;
        std::string raw, written;
    } cases[] = {
        {"plain", "save/x", "save/x"},
        {"Japanese", "総回転数", "総回転数"},
        {"a Latin-1 byte", "caf\xE9/d", "caf" + fffd + "/d"},
        {"cut short", "a\xE7\xB7", "a" + fffd + fffd},
        {"overlong", "\xC0\xAF", fffd + fffd},
        {"a surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
        {"a control character", "a\x01", "a\\u0001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string json = mk::valueToJson(mk::Value(mk::ValueMap{{c.raw, c.raw}}));
        EXPECT_EQ(json, "{\"" + c.written + "\":\"" + c.written + "\"}");
    }
}

}  // namespace
