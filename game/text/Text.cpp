// SPDX-License-Identifier: MIT
#include "game/text/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "game/text/EmbeddedCatalogues.h"

namespace text {
namespace {

// Parses the embedded JSON catalogues once, on first use, into a map from language code to key to
// text, and answers lookups from it. A lookup tries the asked language, then the default, then a
// store of unknown keys that gives the key itself back, so there is a string to refer to in every
// case. The current language sits in the same static object, so switching it changes what later
// lookups read without loading anything again.
struct Catalogues {
    std::vector<std::string> codes;  // the default first
    std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> byCode;
    std::string current = kDefaultLanguage;
};

Catalogues load() {
    Catalogues c;
    for (std::size_t i = 0; i < kEmbeddedCatalogueCount; ++i) {
        const EmbeddedCatalogue& e = kEmbeddedCatalogues[i];
        // With exceptions switched off by the last argument, bad JSON yields a discarded value,
        // which is tested below.
        const nlohmann::json doc = nlohmann::json::parse(e.json, nullptr, false);
        // Creates the entry before the parse check, so a broken catalogue still counts as a
        // carried language, with no texts of its own.
        auto& entries = c.byCode[e.code];
        // A catalogue is our own build input; one that does not parse is caught by the
        // catalogue test, and the program falls back to the default's texts meanwhile.
        if (doc.is_discarded() || !doc.is_object()) {
            std::fprintf(stderr, "movrik-kota: the %s text catalogue does not parse\n", e.code);
            continue;
        }
        for (const auto& [key, value] : doc.items())
            if (value.is_string())
                entries[key] = value.get<std::string>();
    }
    // The map runs in code order, so the other languages come out sorted; the default goes in
    // front afterwards, even if no catalogue exists for it.
    for (const auto& [code, entries] : c.byCode)
        if (code != kDefaultLanguage)
            c.codes.push_back(code);
    c.codes.insert(c.codes.begin(), kDefaultLanguage);
    return c;
}

Catalogues& catalogues() {
    static Catalogues c = load();
    return c;
}

// The pointer leads into the static map, whose entries stay unchanged after loading, so it can be
// handed on as a reference.
const std::string* find(std::string_view code, std::string_view key) {
    const auto& all = catalogues().byCode;
    auto lang = all.find(code);
    if (lang == all.end())
        return nullptr;
    auto it = lang->second.find(key);
    return it == lang->second.end() ? nullptr : &it->second;
}

// Keys asked for that no catalogue has, kept so that a reference can be handed out.
const std::string& missing(std::string_view key) {
    // Inserting into a std::map does not move its nodes, so references given out earlier stay
    // valid while this one grows.
    static std::map<std::string, std::string, std::less<>> shown;
    static std::mutex lock;
    std::lock_guard<std::mutex> hold(lock);
    auto it = shown.find(key);
    if (it == shown.end())
        it = shown.emplace(std::string(key), std::string(key)).first;
    return it->second;
}

}  // namespace

const std::vector<std::string>& languages() {
    return catalogues().codes;
}

const std::string& current() {
    return catalogues().current;
}

bool has(std::string_view code) {
    const auto& codes = languages();
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

bool setCurrent(std::string_view code) {
    if (!has(code))
        return false;
    catalogues().current = std::string(code);
    return true;
}

std::string languageOf(std::string_view name) {
    std::string code;
    for (char ch : name) {
        if (ch == '_' || ch == '-' || ch == '.' || ch == '@')
            break;
        // The cast to unsigned char matters: tolower is undefined for negative values, which a
        // plain char may hold.
        code += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    if (code == "c" || code == "posix")
        return "";
    return code;
}

std::string fromPreferences(const std::vector<std::string>& preferred) {
    for (const std::string& p : preferred) {
        const std::string code = languageOf(p);
        if (!code.empty() && has(code))
            return code;
    }
    return kDefaultLanguage;
}

const std::string& trIn(std::string_view code, std::string_view key) {
    if (const std::string* s = find(code, key))
        return *s;
    if (const std::string* s = find(kDefaultLanguage, key))
        return *s;
    return missing(key);
}

const std::string& tr(std::string_view key) {
    return trIn(current(), key);
}

std::string substitute(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 16);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Takes exactly one digit between braces: "{12}" is copied as written, because the
        // character two places on is '2'.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            const std::size_t n = static_cast<std::size_t>(pattern[i + 1] - '0');
            if (n < args.size()) {
                out += *(args.begin() + n);
                // Leaves i on the closing brace, which the loop's own step then passes. The
                // inserted argument is not scanned, so a "{1}" inside it stays literal.
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

std::string tr(std::string_view key, std::initializer_list<std::string_view> args) {
    return substitute(tr(key), args);
}

std::vector<std::string> keys() {
    std::vector<std::string> out;
    auto it = catalogues().byCode.find(kDefaultLanguage);
    if (it != catalogues().byCode.end())
        for (const auto& [key, value] : it->second) out.push_back(key);
    return out;
}

bool translated(std::string_view code, std::string_view key) {
    return find(code, key) != nullptr;
}

}  // namespace text
