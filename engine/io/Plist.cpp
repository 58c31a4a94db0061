// XML property lists (version 1.0) as value maps.
//
// Reading is strict about structure and forgiving about failure: anything that is not a
// well-formed plist whose root is a dict reads as an empty map, so a damaged file can never
// crash the caller or hand it half a tree.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "engine/base/RealText.h"
#include "engine/core/Trace.h"
#include "engine/io/FileUtils.h"

namespace mk {

namespace {

// Deeper nesting than any file of ours is treated as damage; it also bounds the recursion.
constexpr int kMaxDepth = 256;

struct Malformed {};

std::string textOf(const pugi::xml_node& node) {
    // Concatenate text and CDATA children; <string/> is the empty string.
    std::string out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
            out += c.value();
        else if (c.type() != pugi::node_comment)
            throw Malformed{};
    }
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

void requireOnlyWhitespace(const pugi::xml_node& node) {
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata && trimmed(c.value()).empty())
            continue;
        if (c.type() == pugi::node_comment)
            continue;
        throw Malformed{};
    }
}

Value parseValue(const pugi::xml_node& node, int depth);

ValueMap parseDict(const pugi::xml_node& node, int depth) {
    if (depth > kMaxDepth)
        throw Malformed{};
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
        std::string key = textOf(c);
        pugi::xml_node v = nextElement(c.next_sibling());
        if (!v)
            throw Malformed{};
        out[key] = parseValue(v, depth + 1);  // a repeated key keeps the last value
        c = v;
    }
    return out;
}

ValueVector parseArray(const pugi::xml_node& node, int depth) {
    if (depth > kMaxDepth)
        throw Malformed{};
    ValueVector out;
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
        if (isElement(c))
            out.push_back(parseValue(c, depth + 1));
        else if (c.type() == pugi::node_pcdata && !trimmed(c.value()).empty())
            throw Malformed{};
        else if (c.type() == pugi::node_cdata)
            throw Malformed{};
    }
    return out;
}

Value parseInteger(const std::string& raw) {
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
        v = static_cast<std::int64_t>(u);
    } else {
        r = std::from_chars(b, e, v);
    }
    if (b == e || r.ec != std::errc{} || r.ptr != e)
        throw Malformed{};
    return Value(static_cast<long long>(v));
}

Value parseReal(const std::string& raw) {
    std::string s = trimmed(raw);
    if (s.empty())
        throw Malformed{};
    char* end = nullptr;
    double d = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size())
        throw Malformed{};
    return Value(d);
}

Value parseValue(const pugi::xml_node& node, int depth) {
    const char* n = node.name();
    if (std::strcmp(n, "dict") == 0)
        return Value(parseDict(node, depth));
    if (std::strcmp(n, "array") == 0)
        return Value(parseArray(node, depth));
    if (std::strcmp(n, "string") == 0)
        return Value(textOf(node));
    if (std::strcmp(n, "integer") == 0)
        return parseInteger(textOf(node));
    if (std::strcmp(n, "real") == 0)
        return parseReal(textOf(node));
    if (std::strcmp(n, "true") == 0 || std::strcmp(n, "false") == 0) {
        requireOnlyWhitespace(node);
        return Value(n[0] == 't');
    }
    // Dates and data blobs are kept as their text; the game stores neither.
    if (std::strcmp(n, "date") == 0 || std::strcmp(n, "data") == 0)
        return Value(trimmed(textOf(node)));
    throw Malformed{};
}

// --- writing ---

void escapeInto(std::string& out, const std::string& s) {
    for (unsigned char ch : s) {
        switch (ch) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\r':
                out += "&#13;";
                break;  // a raw CR would read back as LF
            default:
                // Control characters cannot appear in XML 1.0 at all; dropping them keeps the
                // file readable by every reader instead of poisoning the whole save.
                if (ch < 0x20 && ch != '\t' && ch != '\n')
                    break;
                out += static_cast<char>(ch);
        }
    }
}

void indent(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth), '\t');
}

void writeValue(std::string& out, const Value& v, int depth);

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

ValueMap plistFromString(const std::string& bytes) {
    if (bytes.empty())
        return {};
    pugi::xml_document doc;
    unsigned flags = pugi::parse_default | pugi::parse_ws_pcdata_single | pugi::parse_doctype;
    pugi::xml_parse_result res = doc.load_buffer(bytes.data(), bytes.size(), flags);
    if (!res)
        return {};
    pugi::xml_node root = doc.document_element();
    if (!root || std::strcmp(root.name(), "plist") != 0)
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
        return parseDict(top, 0);
    } catch (const Malformed&) {
        return {};
    }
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
    std::ostringstream ss;
    ss << in.rdbuf();
    return plistFromString(ss.str());
}

bool FileUtils::writeValueMapToFile(const ValueMap& map, const std::string& path) const {
    bool ok = writeFileAtomically(path, plistToString(map));
    trace("save.write", {{"file", path}, {"ok", ok}});
    return ok;
}

}  // namespace mk
