// SPDX-License-Identifier: MIT
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

// Every text the game shows comes from one catalogue per language (assets/text/<code>.json,
// built into the program). Japanese is the default and the fallback: a key missing from
// another catalogue shows its Japanese text, and a key missing everywhere shows itself, so a
// forgotten entry is visible rather than blank.
namespace text {

// The language codes the program carries, the default first ("ja", "en", ...).
const std::vector<std::string>& languages();
inline constexpr const char* kDefaultLanguage = "ja";

// The language texts are taken from; the default until set.
const std::string& current();
// Switches to `code` when the program carries it; anything else leaves the language as it is.
// Returns whether `code` is now current.
bool setCurrent(std::string_view code);
// Whether the program carries a catalogue for `code`.
bool has(std::string_view code);

// The language to start in from the system's preferences, best first: POSIX locale names
// ("en_US.UTF-8", "C"), BCP 47 tags ("en-GB") or bare codes. The first one the program
// carries wins; none of them (or none given) means the default.
std::string fromPreferences(const std::vector<std::string>& preferred);
// The language part of a locale name or tag: "en_US.UTF-8" -> "en", "ja-JP" -> "ja",
// "C" / "POSIX" -> "".
std::string languageOf(std::string_view localeOrTag);

// The text of `key` in the current language.
const std::string& tr(std::string_view key);
// The same with "{0}" ... "{9}" replaced by the arguments in order (numbers are formatted by
// the caller, so a translation can move them but never change how they are written).
std::string tr(std::string_view key, std::initializer_list<std::string_view> args);
// The text of `key` in language `code` (tests and the tools compare catalogues with it).
const std::string& trIn(std::string_view code, std::string_view key);
// Every key of the default catalogue.
std::vector<std::string> keys();
// Whether `code`'s catalogue has its own entry for `key` (no fallback).
bool translated(std::string_view code, std::string_view key);

// Replaces "{0}" ... "{9}" in `pattern`; a placeholder without an argument stays as written.
std::string substitute(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace text
