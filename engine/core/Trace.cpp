// SPDX-License-Identifier: MIT
#include "engine/core/Trace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>

namespace mk {

namespace {

// Sends trace events to registered sinks, and writes values and events as JSON. trace stamps an
// event with the clock's time and passes it to the sinks in order of id; the sinks, the id counter
// and the clock share one static state. The JSON functions do not touch that state. appendJson
// calls itself for nested vectors and maps, and sends strings and map keys through
// appendJsonString; both add to the end of the string they are given.
struct TraceState {
    std::map<int, TraceSink> sinks;
    int nextId = 1;
    std::function<double()> clock;
};

TraceState& state() {
    static TraceState s;
    return s;
}

// Length of the well-formed UTF-8 sequence at s[i] (no overlong forms, no surrogates, nothing
// past U+10FFFF), or 0 when the byte there starts none.
size_t utf8Length(const std::string& s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 110 means 2, 1110 means 3 and 11110 means 4. ASCII
    // and continuation bytes give 0.
    const size_t len = (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + len > s.size())
        return 0;
    std::uint32_t c = len == 2 ? b & 0x1Fu : len == 3 ? b & 0x0Fu : b & 0x07u;
    for (size_t k = 1; k < len; ++k) {
        const auto n = static_cast<unsigned char>(s[i + k]);
        if ((n & 0xC0) != 0x80)
            return 0;
        // Each following byte adds six bits: C3 A9 starts with 3, and 3 << 6 | 0x29 gives 0xE9.
        c = (c << 6) | (n & 0x3Fu);
    }
    // The smallest code point that needs each length, indexed by length: C0 80 decodes to 0, below
    // 0x80, and is refused as overlong.
    static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[len] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
        return 0;
    return len;
}

// JSON text must be UTF-8: a byte that is not (a folder named in another encoding) becomes
// U+FFFD, as the property-list reader does, so every line stays valid JSON.
void appendJsonString(std::string& out, const std::string& s) {
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x80) {
            const size_t len = utf8Length(s, i);
            if (len == 0) {
                // Only one byte is replaced and the scan goes on with the next, so a good
                // character after a bad byte is kept.
                out += "\xEF\xBF\xBD";
            } else {
                out.append(s, i, len);
                // The loop's own ++i adds the last step.
                i += len - 1;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void appendJson(std::string& out, const Value& v) {
    switch (v.type()) {
        case Value::Type::None:
            out += "null";
            break;
        case Value::Type::Integer:
            out += std::to_string(v.asInt64());
            break;
        case Value::Type::Float: {
            double d = v.asDouble();
            // JSON has no way to write infinity or NaN.
            if (!std::isfinite(d)) {
                out += "null";
                break;
            }
            char buf[32];
            // Six significant digits: 1234567.0 is written as 1.23457e+06.
            std::snprintf(buf, sizeof buf, "%.6g", d);
            out += buf;
            break;
        }
        case Value::Type::Boolean:
            out += v.asBool() ? "true" : "false";
            break;
        case Value::Type::String:
            appendJsonString(out, v.asString());
            break;
        case Value::Type::Vector: {
            out += '[';
            bool first = true;
            for (const auto& e : v.asValueVector()) {
                if (!first)
                    out += ',';
                first = false;
                appendJson(out, e);
            }
            out += ']';
            break;
        }
        case Value::Type::Map: {
            out += '{';
            bool first = true;
            for (const auto& [k, e] : v.asValueMap()) {
                if (!first)
                    out += ',';
                first = false;
                appendJsonString(out, k);
                out += ':';
                appendJson(out, e);
            }
            out += '}';
            break;
        }
    }
}

}  // namespace

int addTraceSink(TraceSink sink) {
    // Ids count up and are not reused after a removal, so an old id cannot remove a newer sink.
    int id = state().nextId++;
    state().sinks[id] = std::move(sink);
    return id;
}

void removeTraceSink(int id) {
    state().sinks.erase(id);
}

void setTraceClock(std::function<double()> clock) {
    state().clock = std::move(clock);
}

void trace(const std::string& kind, ValueMap fields) {
    TraceState& s = state();
    // Returns before the clock is called, so tracing with no sinks costs little.
    if (s.sinks.empty())
        return;
    TraceEvent e{s.clock ? s.clock() : 0.0, kind, std::move(fields)};
    // Copy: a sink may remove itself.
    auto sinks = s.sinks;
    // A sink removed by another during this event still gets it, and one added now starts with a
    // later event.
    for (auto& [id, sink] : sinks) sink(e);
}

std::string valueToJson(const Value& value) {
    std::string out;
    appendJson(out, value);
    return out;
}

// The fields sit beside t and kind, not nested: time 1.5, kind "tap" and an integer x of 3 give
// {"t":1.5000,"kind":"tap","x":3}.
std::string traceEventToJson(const TraceEvent& event) {
    std::string out = "{\"t\":";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.4f", event.time);
    out += buf;
    out += ",\"kind\":";
    appendJsonString(out, event.kind);
    for (const auto& [k, v] : event.fields) {
        out += ',';
        appendJsonString(out, k);
        out += ':';
        appendJson(out, v);
    }
    out += '}';
    return out;
}

}  // namespace mk
