// SPDX-License-Identifier: MIT
#include "game/text/Text.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <regex>
#include <set>

#include "engine/core/Seams.h"

namespace {

// Kana, CJK ideographs and the full-width forms: what an English screen must not show.
bool hasJapanese(const std::string& s) {
    std::u32string wide;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte alone tells how many bytes the character takes: below 0x80 one, below 0xE0
        // two, below 0xF0 three, otherwise four.
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The shifted mask strips the length marker from the lead byte: 0x1F for two bytes, 0x0F
        // for three, 0x07 for four. For "あ" (E3 81 82) that leaves 3, then (3 << 6) | 1 = 0xC1 and
        // (0xC1 << 6) | 2 = 0x3042, which lies in the first range below.
        char32_t cp = n == 1 ? c : c & (0x3F >> (n - 1));
        // The bound on i + k keeps a sequence cut off at the end of the string from being read
        // past it.
        for (int k = 1; k < n && i + k < s.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if ((cp >= 0x3000 && cp <= 0x30FF) || (cp >= 0x3400 && cp <= 0x9FFF) ||
            (cp >= 0xFF00 && cp <= 0xFFEF))
            return true;
        i += static_cast<std::size_t>(n);
    }
    return false;
}

// A multiset ignores order but counts repeats: a translation may put {1} before {0}, yet dropping
// or doubling one makes the sets differ.
std::multiset<std::string> placeholders(const std::string& s) {
    std::multiset<std::string> out;
    // Matches a single digit between braces, so {x} and {10} are not counted. Being static, the
    // expression is compiled once for all calls.
    static const std::regex p(R"(\{[0-9]\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), p); it != std::sregex_iterator(); ++it)
        out.insert(it->str());
    return out;
}

// The current language is global to the process and would leak into the next test, so it is put
// back after each one, also when an ASSERT ended the test early.
struct Language : ::testing::Test {
    void TearDown() override { text::setCurrent(text::kDefaultLanguage); }
};

}  // namespace

// Every language has every text, with the same numbers to fill in; the English one is wholly
// English. A catalogue that fails to parse shows up here as every key missing.
TEST_F(Language, EveryCatalogueIsCompleteAndEnglishHasNoJapanese) {
    ASSERT_EQ(text::languages().front(), "ja");
    ASSERT_TRUE(text::has("en"));
    const std::vector<std::string> keys = text::keys();
    // With no keys the loops below would pass without checking anything.
    ASSERT_GT(keys.size(), 100u);
    for (const std::string& code : text::languages()) {
        for (const std::string& key : keys) {
            EXPECT_TRUE(text::translated(code, key)) << code << " lacks " << key;
            EXPECT_EQ(placeholders(text::trIn(code, key)), placeholders(text::trIn("ja", key)))
                << code << " " << key;
        }
    }
    for (const std::string& key : keys)
        EXPECT_FALSE(hasJapanese(text::trIn("en", key))) << key << ": " << text::trIn("en", key);
    // The counter-check: a hasJapanese that found nothing anywhere would let the loop above pass.
    EXPECT_TRUE(hasJapanese(text::trIn("ja", "login.obtained")));
}

TEST_F(Language, TextsFollowTheCurrentLanguageAndFallBack) {
    // Counts on starting in the default language, which TearDown restores after every test here.
    EXPECT_EQ(text::tr("mission.text", {"512", "512"}), "1/512を512Ｇ以内に引くのです");
    EXPECT_TRUE(text::setCurrent("en"));
    EXPECT_EQ(text::tr("mission.text", {"512", "512"}), "Hit 1/512 within 512 games!");
    // Unknown languages change nothing; an unknown key shows itself rather than nothing.
    EXPECT_FALSE(text::setCurrent("xx"));
    // The refused "xx" must leave the "en" chosen before it in force, not drop back to the
    // default.
    EXPECT_EQ(text::current(), "en");
    EXPECT_EQ(text::tr("no.such.key"), "no.such.key");
}

TEST_F(Language, PlaceholdersAreFilledInOrderAndOthersKept) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> args;
        const char* out;
    };
    // The number picks the argument, whatever its place in the pattern. One beyond the arguments,
    // such as {2} with a single argument, stays as written, and so do braces without a number.
    const Case cases[] = {
        {"{0}/{1}", {"a", "b"}, "a/b"},
        {"{1} before {0}", {"a", "b"}, "b before a"},
        {"{0}{0}", {"x"}, "xx"},
        {"{2} has no argument", {"a"}, "{2} has no argument"},
        {"{x} {} {", {"a"}, "{x} {} {"},
        {"{0}", {"{1}"}, "{1}"},  // an argument is never read as a pattern
    };
    for (const Case& c : cases) EXPECT_EQ(text::substitute(c.pattern, c.args), c.out) << c.pattern;
}

TEST_F(Language, TheSystemsPreferencesChooseTheFirstLanguageWeHave) {
    struct Case {
        std::vector<std::string> preferred;
        const char* chosen;
    };
    // Region, encoding, modifier and letter case do not matter: "en_US.UTF-8", "en@euro" and "EN"
    // all give "en". The order of preference decides: of de, ja, en the first is not available, so
    // "ja" wins although "en" is there too.
    const Case cases[] = {
        {{}, "ja"},
        {{"C"}, "ja"},
        {{"POSIX"}, "ja"},
        {{"en_US.UTF-8"}, "en"},
        {{"en-GB"}, "en"},
        {{"EN"}, "en"},
        {{"ja_JP.UTF-8"}, "ja"},
        {{"fr-FR", "en-US"}, "en"},
        {{"fr_FR.UTF-8"}, "ja"},  // nothing we have: the default
        {{"de", "ja", "en"}, "ja"},
        {{"en@euro"}, "en"},
    };
    // The failure message looks at the first preference only if there is one, as front() on the
    // empty list of the first case would be undefined.
    for (const Case& c : cases)
        EXPECT_EQ(text::fromPreferences(c.preferred), c.chosen)
            << (c.preferred.empty() ? "" : c.preferred.front());
}

TEST_F(Language, TheLocaleVariablesAreReadInPosixOrder) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* language;
        std::vector<std::string> out;
    };
    // LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE is split at its colons and goes in
    // front of the locale: "fr:en" with de_DE.UTF-8 gives fr, en, de_DE.UTF-8.
    const Case cases[] = {
        {"", "", "en_US.UTF-8", "", {"en_US.UTF-8"}},
        {"", "ja_JP.UTF-8", "en_US.UTF-8", "", {"ja_JP.UTF-8"}},
        {"de_DE.UTF-8", "ja_JP.UTF-8", "en_US.UTF-8", "", {"de_DE.UTF-8"}},
        {"", "", "de_DE.UTF-8", "fr:en", {"fr", "en", "de_DE.UTF-8"}},
        {"", "", "C.UTF-8", "en", {"C.UTF-8"}},  // LANGUAGE counts only with a real locale
        {"", "", "", "en", {}},
    };
    for (const Case& c : cases) {
        // An empty value removes the variable, so that nothing set by the case before, or by the
        // shell running the tests, shows through.
        auto set = [](const char* name, const char* value) {
            if (*value)
                ::setenv(name, value, 1);
            else
                ::unsetenv(name);
        };
        set("LC_ALL", c.all);
        set("LC_MESSAGES", c.messages);
        set("LANG", c.lang);
        set("LANGUAGE", c.language);
        EXPECT_EQ(mk::environmentLanguages(), c.out) << c.lang << " " << c.language;
    }
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("LC_MESSAGES");
    ::unsetenv("LANGUAGE");
}
