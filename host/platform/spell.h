// Spelling suggestions from the system's dictionaries (Enchant with Hunspell on Linux). No
// toolkit: the desktop program and vesk-serve answer alike.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::platform {

// Longest word, in bytes, that is looked up; longer ones are refused by the command.
inline constexpr size_t kSpellWordLimit = 128;
inline constexpr size_t kSpellSuggestionLimit = 4;

// The dictionary tag for an interface language: "pt" or "pt-PT" give "pt_PT", "en" "en_GB",
// "es" "es_ES", "fr" "fr_FR"; any other well-formed tag ("de-DE") is passed on with "_";
// nullopt for a malformed one.
std::optional<std::string> spell_dictionary_tag(std::string_view language);

// Up to kSpellSuggestionLimit suggestions for a misspelt `word` (valid UTF-8, one word), best
// first; empty when the word is correct, has no suggestion, or no dictionary for `language` is
// installed. Thread-safe.
std::vector<std::string> spell_suggestions(std::string_view word, std::string_view language);

}  // namespace vesk::platform
