// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

class SaveStore;

// The language the game shows: the catalogue's texts and the pictures with words in them,
// which a language other than Japanese has in its own folder of the asset tree
// (lang/<code>/<search path>/<name>, made by tools/assets).
namespace gamelanguage {

// The saved language; Japanese when none is saved or the program lacks the one saved.
std::string saved(const SaveStore* store);
// Texts, pictures and the page's lang follow `code` from now on. Pictures already made keep
// theirs; the caches are emptied so that every picture made later is the new language's.
void use(const std::string& code);
// Saves `code` as the player's choice and uses it.
void choose(SaveStore* store, const std::string& code);
// The language after `code` in the program's list, round to the first.
std::string next(const std::string& code);
// Called with the language code whenever it is set (the page's lang, its own messages).
void setListener(std::function<void(const std::string&)> listener);

}  // namespace gamelanguage
