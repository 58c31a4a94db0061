// SPDX-License-Identifier: MIT
// XML property lists (version 1.0) as value maps.
//
// Reading is strict about structure and forgiving about failure: anything that is not a
// well-formed plist whose root is a dict reads as an empty map, so a damaged file can never
// crash the caller or hand it half a tree.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <pugixml.hpp>
#include <system_error>

#include "engine/base/AppSetup.h"
#include "engine/base/RealText.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"

namespace mk {

namespace {

// Deeper nesting than any file of ours is treated as damage; it also bounds the recursion.
constexpr int kMaxDepth = 256;

// Thrown by the parse functions at the first structural error and caught in plistFromString, which
// drops the half-built tree and returns an empty map.
struct Malformed {};

constexpr const char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// Whether a code point may appear in an XML 1.0 document at all, even as a reference.
bool xmlCanHold(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Copies UTF-8 text, replacing each invalid byte and each character XML cannot hold with
// U+FFFD; returns how many were replaced. Run on what is read, so whatever a save holds can
// be written back for every reader, and on what is written, so the writer never emits a
// document that other readers refuse.
int keepXmlText(const std::string& in, std::string& out) {
    int replaced = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(in.data());
    const size_t n = in.size();
    out.reserve(out.size() + n);
    for (size_t i = 0; i < n;) {
        // Plain ASCII text (nearly all of a save) goes over in one piece.
        size_t plain = i;
        while (plain < n && ((s[plain] >= 0x20 && s[plain] < 0x7F) || s[plain] == '\t' ||
                             s[plain] == '\n' || s[plain] == '\r'))
            ++plain;
        if (plain > i) {
            out.append(in, i, plain - i);
            i = plain;
            continue;
        }
        unsigned char b = s[i];
        size_t len = b < 0x80           ? 1
                     : (b >> 5) == 0x6  ? 2
                     : (b >> 4) == 0xE  ? 3
                     : (b >> 3) == 0x1E ? 4
                                        : 0;
        // Keeps the payload bits of the lead byte, and the loop adds six per following byte: C3 A9
        // gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        std::uint32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
        // Checked before the loop so that a sequence cut off at the end of the text is not read
        // past.
        bool ok = len != 0 && i + len <= n;
        for (size_t k = 1; ok && k < len; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            c = (c << 6) | (s[i + k] & 0x3F);
        }
        // Overlong forms are not UTF-8; a whole sequence for a character XML cannot hold
        // (surrogates, controls, non-characters) is one replacement.
        static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && c >= kLeast[len];
        if (ok && xmlCanHold(c) && !(c >= 0xD800 && c <= 0xDFFF)) {
            out.append(in, i, len);
        } else {
            out += kReplacement;
            ++replaced;
        }
        // A broken sequence advances one byte, so its remaining bytes are judged afresh: the
        // overlong C0 AF gives two replacements, while the surrogate ED A0 80 decodes fully and
        // gives one.
        i += ok ? len : 1;
    }
    return replaced;
}

// Everything read from one document; `replaced` counts characters that had to be replaced.
struct Reading {
    int replaced = 0;
    int clamped = 0;  // integers beyond the 64-bit range, read as the nearest end
};

// The document is read with its first run of text held in the element itself (not a node of
// its own), which halves the nodes a file of keys and numbers costs; the text of an element is
// therefore its own value followed by its text children.
constexpr unsigned kParseFlags = pugi::parse_default | pugi::parse_ws_pcdata_single |
                                 pugi::parse_doctype | pugi::parse_embed_pcdata;

std::string textOf(const pugi::xml_node& node, Reading& r) {
    // Concatenate text and CDATA children; <string/> is the empty string.
    std::string raw = node.value();
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            raw += c.value();
        else if (c.type() != pugi::node_comment)
            throw Malformed{};
    }
    std::string out;
    r.replaced += keepXmlText(raw, out);
    return out;
}

std::string trimmed(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool isElement(const pugi::xml_node& n) {
    return n.type() == pugi::node_element;
}

// Text held in an element that may hold none but white space (a dict, an array, the root).
void requireNoOwnText(const pugi::xml_node& node) {
    if (!trimmed(node.value()).empty())
        throw Malformed{};
}

void requireOnlyWhitespace(const pugi::xml_node& node) {
    requireNoOwnText(node);
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata && trimmed(c.value()).empty())
            continue;
        if (c.type() == pugi::node_comment)
            continue;
        throw Malformed{};
    }
}

Value parseValue(const pugi::xml_node& node, int depth, Reading& r);

ValueMap parseDict(const pugi::xml_node& node, int depth, Reading& r) {
    if (depth > kMaxDepth)
        throw Malformed{};
    requireNoOwnText(node);
    ValueMap out;
    pugi::xml_node c = node.first_child();
    auto nextElement = [](pugi::xml_node n) {
        for (; n; n = n.next_sibling()) {
            if (isElement(n))
                return n;
            if (n.type() == pugi::node_pcdata && !trimmed(n.value()).empty())
                throw Malformed{};
            if (n.type() == pugi::node_cdata)
                throw Malformed{};
        }
        return n;
    };
    for (c = nextElement(c); c; c = nextElement(c.next_sibling())) {
        if (std::strcmp(c.name(), "key") != 0)
            throw Malformed{};
        std::string key = textOf(c, r);
        pugi::xml_node v = nextElement(c.next_sibling());
        if (!v)
            throw Malformed{};
        out[key] = parseValue(v, depth + 1, r);  // a repeated key keeps the last value
        c = v;
    }
    return out;
}

ValueVector parseArray(const pugi::xml_node& node, int depth, Reading& r) {
    if (depth > kMaxDepth)
        throw Malformed{};
    requireNoOwnText(node);
    ValueVector out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (isElement(c))
            out.push_back(parseValue(c, depth + 1, r));
        else if (c.type() == pugi::node_pcdata && !trimmed(c.value()).empty())
            throw Malformed{};
        else if (c.type() == pugi::node_cdata)
            throw Malformed{};
    }
    return out;
}

Value parseInteger(const std::string& raw, Reading& reading) {
    std::string s = trimmed(raw);
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+')
        ++b;
    std::int64_t v = 0;
    std::from_chars_result r{};
    if (e - b > 2 && b[0] == '0' && (b[1] == 'x' || b[1] == 'X')) {
        std::uint64_t u = 0;  // hexadecimal, as some writers emit unsigned values
        r = std::from_chars(b + 2, e, u, 16);
        v = r.ec == std::errc::result_out_of_range ? std::numeric_limits<std::int64_t>::max()
                                                   : static_cast<std::int64_t>(u);
    } else {
        r = std::from_chars(b, e, v);
        if (r.ec == std::errc::result_out_of_range)
            v = *b == '-' ? std::numeric_limits<std::int64_t>::min()
                          : std::numeric_limits<std::int64_t>::max();
    }
    // One number too large for any counter costs that number, not the whole document.
    if (r.ec == std::errc::result_out_of_range && r.ptr == e) {
        ++reading.clamped;
        return Value(static_cast<long long>(v));
    }
    if (b == e || r.ec != std::errc{} || r.ptr != e)
        throw Malformed{};
    return Value(static_cast<long long>(v));
}

Value parseReal(const std::string& raw) {
    std::string s = trimmed(raw);
    // Without this check an empty text would pass the test below, since strtod then stops at the
    // start, which is also the end, and it would read as 0.
    if (s.empty())
        throw Malformed{};
    char* end = nullptr;
    // strtod also takes nan, inf and -inf, the forms writeReal emits.
    double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size())
        throw Malformed{};
    return Value(d);
}

Value parseValue(const pugi::xml_node& node, int depth, Reading& r) {
    const char* n = node.name();
    if (std::strcmp(n, "dict") == 0)
        return Value(parseDict(node, depth, r));
    if (std::strcmp(n, "array") == 0)
        return Value(parseArray(node, depth, r));
    if (std::strcmp(n, "string") == 0)
        return Value(textOf(node, r));
    if (std::strcmp(n, "integer") == 0)
        return parseInteger(textOf(node, r), r);
    if (std::strcmp(n, "real") == 0)
        return parseReal(textOf(node, r));
    if (std::strcmp(n, "true") == 0 || std::strcmp(n, "false") == 0) {
        requireOnlyWhitespace(node);
        return Value(n[0] == 't');
    }
    // Dates and data blobs are kept as their text; the game stores neither.
    if (std::strcmp(n, "date") == 0 || std::strcmp(n, "data") == 0)
        return Value(trimmed(textOf(node, r)));
    throw Malformed{};
}

// --- writing ---

void escapeInto(std::string& out, const std::string& raw) {
    // The text is cleaned first, then copied in runs between the markup characters: for R&D the
    // run R goes over, then the escape, then the run D.
    std::string s;
    keepXmlText(raw, s);
    size_t from = 0;
    while (from < s.size()) {
        const size_t at = s.find_first_of("&<>\r", from);
        out.append(s, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos)
            break;
        from = at + 1;
        switch (s[at]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            // Escaping this as well keeps the sequence ]]> out of the text, which XML forbids
            // there.
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";  // a raw CR would read back as LF
                break;
        }
    }
}

void indent(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
}

void writeValue(std::string& out, const Value& v, int depth);

// The caller has already indented the line, so the opening tag goes out directly and just the
// children and the closing tag are indented here. Each value ends with its own newline.
void writeDict(std::string& out, const ValueMap& m, int depth) {
    if (m.empty()) {
        out += "<dict/>\n";
        return;
    }
    out += "<dict>\n";
    for (const auto& [k, v] : m) {
        if (v.isNull())
            continue;  // an empty value has no plist form
        indent(out, depth + 1);
        out += "<key>";
        escapeInto(out, k);
        out += "</key>\n";
        indent(out, depth + 1);
        writeValue(out, v, depth + 1);
    }
    indent(out, depth);
    out += "</dict>\n";
}

void writeArray(std::string& out, const ValueVector& a, int depth) {
    if (a.empty()) {
        out += "<array/>\n";
        return;
    }
    out += "<array>\n";
    for (const auto& v : a) {
        // Dropping a null moves later elements up: 1, null, 2 is written as two elements, and the
        // 2 reads back at index 1.
        if (v.isNull())
            continue;
        indent(out, depth + 1);
        writeValue(out, v, depth + 1);
    }
    indent(out, depth);
    out += "</array>\n";
}

void writeReal(std::string& out, double d) {
    if (std::isnan(d)) {
        out += "<real>nan</real>\n";
        return;
    }
    if (std::isinf(d)) {
        out += d > 0 ? "<real>inf</real>\n" : "<real>-inf</real>\n";
        return;
    }
    out += "<real>";
    out += shortestRealText(d);  // reads back exactly
    out += "</real>\n";
}

void writeValue(std::string& out, const Value& v, int depth) {
    switch (v.type()) {
        case Value::Type::Integer:
            out += "<integer>";
            out += std::to_string(v.asInt64());
            out += "</integer>\n";
            break;
        case Value::Type::Float:
            writeReal(out, v.asDouble());
            break;
        case Value::Type::Boolean:
            out += v.asBool() ? "<true/>\n" : "<false/>\n";
            break;
        case Value::Type::String:
            out += "<string>";
            escapeInto(out, v.asString());
            out += "</string>\n";
            break;
        case Value::Type::Vector:
            writeArray(out, v.asValueVector(), depth);
            break;
        case Value::Type::Map:
            writeDict(out, v.asValueMap(), depth);
            break;
        case Value::Type::None:
            out += "<string></string>\n";
            break;
    }
}

}  // namespace

// Characters XML cannot hold come out as U+FFFD, and a CR as a numeric reference.
std::string xmlText(const std::string& raw) {
    std::string out;
    escapeInto(out, raw);
    return out;
}

namespace {

// The map of a document that pugixml has parsed (or failed to).
ValueMap readDocument(const pugi::xml_document& doc, const pugi::xml_parse_result& res,
                      int* replaced, int* clamped) {
    if (replaced)
        *replaced = 0;
    if (clamped)
        *clamped = 0;
    if (!res)
        return {};
    pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "plist") != 0)
        return {};
    if (!trimmed(root.value()).empty())
        return {};
    try {
        pugi::xml_node top;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling()) {
            if (isElement(c)) {
                if (top)
                    return {};  // one value only
                top = c;
            } else if (c.type() == pugi::node_pcdata && !trimmed(c.value()).empty()) {
                return {};
            }
        }
        if (!top || std::strcmp(top.name(), "dict") != 0)
            return {};
        Reading r;
        ValueMap out = parseDict(top, 0, r);
        if (replaced)
            *replaced = r.replaced;
        if (clamped)
            *clamped = r.clamped;
        return out;
    } catch (const Malformed&) {
        return {};
    }
}

}  // namespace

ValueMap plistFromString(std::string_view bytes, int* replaced, int* clamped) {
    pugi::xml_document doc;
    pugi::xml_parse_result res;
    if (!bytes.empty())
        res = doc.load_buffer(bytes.data(), bytes.size(), kParseFlags);
    return readDocument(doc, res, replaced, clamped);
}

ValueMap plistFromStringInPlace(std::string&& bytes, int* replaced, int* clamped) {
    // The parser works in the bytes themselves instead of a copy of them; they are the
    // caller's no more, and are let go with the document.
    std::string buffer = std::move(bytes);
    pugi::xml_document doc;
    pugi::xml_parse_result res;
    if (!buffer.empty())
        res = doc.load_buffer_inplace(buffer.data(), buffer.size(), kParseFlags);
    return readDocument(doc, res, replaced, clamped);
}

std::string plistToString(const ValueMap& map) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<plist version=\"1.0\">\n";
    writeDict(out, map, 0);
    out += "</plist>\n";
    return out;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    if (full.empty())
        return {};
    std::ifstream in(full, std::ios::binary);
    if (!in)
        return {};
    // Read straight into the buffer that the parser then works in: one copy of the file.
    std::string bytes;
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(full, ec); !ec)
        bytes.reserve(static_cast<size_t>(size));
    char chunk[1 << 16];
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0)
        bytes.append(chunk, static_cast<size_t>(in.gcount()));
    int replaced = 0, clamped = 0;
    ValueMap map = plistFromStringInPlace(std::move(bytes), &replaced, &clamped);
    if (clamped > 0)
        std::fprintf(stderr,
                     "%s: %s: %d integer%s beyond the 64-bit range read as the largest number "
                     "that can be kept; the rest is read as it is\n",
                     appSetup().program.c_str(), full.c_str(), clamped, clamped == 1 ? "" : "s");
    if (replaced > 0)
        std::fprintf(stderr,
                     "%s: %s: %d character%s that a property list cannot hold (invalid UTF-8 or "
                     "control characters) replaced by U+FFFD\n",
                     appSetup().program.c_str(), full.c_str(), replaced, replaced == 1 ? "" : "s");
    return map;
}

std::string FileUtils::unsavedProgressWarning() const {
    if (saveWrites_.failed == 0 || !saveWrites_.lastFailed)
        return {};
    const std::string fix = "; make " + getWritablePath() + " writable to keep it";
    if (saveWrites_.succeeded == 0)
        return "nothing was saved since the start (" + saveWrites_.lastCause +
               "): the progress of this session is lost" + fix;
    return "the last save failed (cannot write " + saveWrites_.lastFile + ": " +
           saveWrites_.lastCause + "): the progress since the last good save is lost" + fix;
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path) const {
    std::string cause;
    bool ok = writeFileAtomically(path, plistToString(map), &cause);
    trace("save.write", {{"file", path}, {"ok", ok}});
    std::string dir = getWritablePath();
    if (path.compare(0, dir.size(), dir) == 0) {
        saveWrites_.lastFailed = !ok;
        saveWrites_.lastFile = path;
        if (ok) {
            ++saveWrites_.succeeded;
        } else {
            ++saveWrites_.failed;
            saveWrites_.lastCause = cause;
        }
    }
    return ok;
}

}  // namespace mk
