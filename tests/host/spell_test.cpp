// spell_suggest: the system dictionary's suggestions through the command registry, and the
// answers without a dictionary or with input the command must not pass on.
#include "platform/spell.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/app_context.h"
#include "commands/registry.h"

using vesk::commands::AppContext;
using vesk::commands::Registry;

namespace {

Registry spell_registry() {
  // Static, so the context stays alive for every registry returned by value, whatever the
  // registered commands keep of it.
  static AppContext context;
  Registry registry;
  vesk::commands::register_spell_commands(registry, context);
  return registry;
}

bool has_portuguese_dictionary() {
  // A correct word has no suggestions either: ask for a misspelt one.
  return !vesk::platform::spell_suggestions("informacao", "pt").empty();
}

}  // namespace

TEST(SpellSuggest, InstalledDictionaryOffersTheAccentedWordFirst) {
  // The test is skipped rather than failed when the system has no Portuguese dictionary.
  if (!has_portuguese_dictionary()) GTEST_SKIP() << "hunspell-pt-pt is not installed";
  const auto result =
      spell_registry().call("spell_suggest", R"({"word":"informacao","language":"pt"})");
  ASSERT_TRUE(result.ok) << result.payload;
  // rfind with position 0 checks that the JSON array begins with the accented word.
  EXPECT_EQ(result.payload.rfind("[\"informação\"", 0), 0u) << result.payload;
  // The "pt-PT" form of the tag works too, and the list never exceeds kSpellSuggestionLimit.
  const auto words = vesk::platform::spell_suggestions("informacao", "pt-PT");
  EXPECT_LE(words.size(), vesk::platform::kSpellSuggestionLimit);
}

TEST(SpellSuggest, CorrectWordHasNoSuggestions) {
  if (!has_portuguese_dictionary()) GTEST_SKIP() << "hunspell-pt-pt is not installed";
  EXPECT_EQ(
      spell_registry().call("spell_suggest", R"({"word":"informação","language":"pt"})").payload,
      "[]");
}

// None of these is an error: each answers ok with an empty array, whether the dictionary is
// missing, the tag is malformed or the word is empty or more than one word.
TEST(SpellSuggest, EmptyListWithoutDictionaryOrForInputThatIsNotOneWord) {
  const Registry registry = spell_registry();
  for (const char* args : {
           R"({"word":"informacao","language":"xx"})",       // no such dictionary
           R"({"word":"informacao","language":"pt/../x"})",  // malformed tag
           R"({"word":"informacao","language":""})",
           R"({"word":"","language":"pt"})",
           R"({"word":"two words","language":"pt"})",
           R"({"word":"tab\tword","language":"pt"})",
       }) {
    const auto result = registry.call("spell_suggest", args);
    ASSERT_TRUE(result.ok) << args << ": " << result.payload;
    EXPECT_EQ(result.payload, "[]") << args;
  }
}

TEST(SpellSuggest, RefusesAnAbsurdlyLongWordAndMissingArguments) {
  const Registry registry = spell_registry();
  // One byte over kSpellWordLimit is an error, not an empty list.
  const std::string long_word(vesk::platform::kSpellWordLimit + 1, 'a');
  const auto result =
      registry.call("spell_suggest", R"({"word":")" + long_word + R"(","language":"pt"})");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.payload, "Word too long");
  // A missing language and a non-string word are also refused.
  EXPECT_FALSE(registry.call("spell_suggest", R"({"word":"casa"})").ok);
  EXPECT_FALSE(registry.call("spell_suggest", R"({"word":3,"language":"pt"})").ok);
}

TEST(SpellSuggest, DictionaryTags) {
  using vesk::platform::spell_dictionary_tag;
  // A bare language gets a default region; "pt-br" becomes "pt_BR". A trailing dash, an extra
  // part, a single letter or path characters give no tag.
  EXPECT_EQ(spell_dictionary_tag("pt"), "pt_PT");
  EXPECT_EQ(spell_dictionary_tag("en"), "en_GB");
  EXPECT_EQ(spell_dictionary_tag("es"), "es_ES");
  EXPECT_EQ(spell_dictionary_tag("fr"), "fr_FR");
  EXPECT_EQ(spell_dictionary_tag("pt-br"), "pt_BR");
  EXPECT_EQ(spell_dictionary_tag("en_US"), "en_US");
  EXPECT_EQ(spell_dictionary_tag("pt-"), std::nullopt);
  EXPECT_EQ(spell_dictionary_tag("pt-PT-x"), std::nullopt);
  EXPECT_EQ(spell_dictionary_tag("p"), std::nullopt);
  EXPECT_EQ(spell_dictionary_tag("../pt"), std::nullopt);
}
