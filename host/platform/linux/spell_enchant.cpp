// Enchant behind spell_suggestions: one broker for the process, each dictionary requested once
// (a missing one is remembered as missing), calls serialised because a broker is not thread-safe.
#include <enchant.h>

#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "platform/spell.h"

namespace vesk::platform {
namespace {

// Deleter for the unique_ptr, so the broker is released through Enchant.
struct BrokerFree {
  void operator()(EnchantBroker* b) const { enchant_broker_free(b); }
};

class Dictionaries {
 public:
  // Dictionaries are freed through the broker while it still exists, because broker_ is destroyed
  // only after this body. Null entries stand for missing dictionaries and are skipped.
  ~Dictionaries() {
    for (auto& [tag, dict] : dicts_) {
      if (dict) enchant_broker_free_dict(broker_.get(), dict);
    }
  }

  // Returns nothing when the dictionary is missing or accepts the word (enchant_dict_check gives
  // 0). Otherwise it keeps Enchant's order, skips a suggestion equal to the word itself and stops
  // at kSpellSuggestionLimit.
  std::vector<std::string> suggest(std::string_view word, const std::string& tag) {
    std::lock_guard lock(mutex_);
    EnchantDict* dict = find(tag);
    if (!dict) return {};
    // Enchant takes the length explicitly, so the view needs no terminating null.
    const auto size = static_cast<ssize_t>(word.size());
    if (enchant_dict_check(dict, word.data(), size) == 0) return {};
    size_t count = 0;
    char** list = enchant_dict_suggest(dict, word.data(), size, &count);
    std::vector<std::string> out;
    for (size_t i = 0; list && i < count && out.size() < kSpellSuggestionLimit; ++i) {
      if (list[i] && word != list[i]) out.emplace_back(list[i]);
    }
    // The list is handed back to the dictionary that produced it.
    if (list) enchant_dict_free_string_list(dict, list);
    return out;
  }

 private:
  // Runs with mutex_ held. The broker is created on first use and retried on later calls while
  // creation fails. Each tag is requested at most once, and a missing dictionary is stored as null
  // so later calls return at once.
  EnchantDict* find(const std::string& tag) {
    if (!broker_) broker_.reset(enchant_broker_init());
    if (!broker_) return nullptr;
    auto it = dicts_.find(tag);
    if (it != dicts_.end()) return it->second;
    EnchantDict* dict = enchant_broker_dict_exists(broker_.get(), tag.c_str())
                            ? enchant_broker_request_dict(broker_.get(), tag.c_str())
                            : nullptr;
    dicts_.emplace(tag, dict);
    return dict;
  }

  std::mutex mutex_;
  std::unique_ptr<EnchantBroker, BrokerFree> broker_;
  std::map<std::string, EnchantDict*> dicts_;
};

Dictionaries& dictionaries() {
  // A function-local static is built on the first call, and the language guarantees that only one
  // thread builds it.
  static Dictionaries instance;
  return instance;
}

bool valid_utf8_word(std::string_view word) {
  size_t i = 0;
  while (i < word.size()) {
    const auto c = static_cast<unsigned char>(word[i]);
    size_t extra = 0;
    if (c < 0x80) {
      // One word: no spaces or control characters.
      if (c <= 0x20 || c == 0x7f) return false;
    } else if ((c & 0xe0) == 0xc0 && c >= 0xc2) {
      extra = 1;
    } else if ((c & 0xf0) == 0xe0) {
      extra = 2;
    } else if ((c & 0xf8) == 0xf0 && c <= 0xf4) {
      extra = 3;
    } else {
      return false;
    }
    // A sequence cut short by the end of the word is refused before its continuation bytes are
    // read.
    if (i + extra >= word.size() && extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      if ((static_cast<unsigned char>(word[i + k]) & 0xc0) != 0x80) return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

// Takes letters with at most one '-' or '_'. For example "PT-br" gives "pt_BR" and "de" stays
// "de". "e", "en-" and "-en" are refused, the last because its base is empty.
std::optional<std::string> spell_dictionary_tag(std::string_view language) {
  if (language.empty() || language.size() > 16) return std::nullopt;
  // Language in lower case, region in upper case: "pt-pt" and "pt_PT" name one dictionary.
  std::string tag;
  bool region = false;
  for (char c : language) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '-' || c == '_') {
      if (region) return std::nullopt;
      region = true;
      tag += '_';
    } else if (std::isalpha(u)) {
      tag += static_cast<char>(region ? std::toupper(u) : std::tolower(u));
    } else {
      return std::nullopt;
    }
  }
  if (tag.back() == '_') return std::nullopt;
  const std::string base = tag.substr(0, tag.find('_'));
  if (base.size() < 2 || base.size() > 3) return std::nullopt;
  // Only a bare base language is widened to a regional default; a tag with a region passes through
  // unchanged.
  if (base == "pt") return tag == "pt" ? "pt_PT" : tag;
  if (base == "en") return tag == "en" ? "en_GB" : tag;
  if (base == "es") return tag == "es" ? "es_ES" : tag;
  if (base == "fr") return tag == "fr" ? "fr_FR" : tag;
  return tag;
}

std::vector<std::string> spell_suggestions(std::string_view word, std::string_view language) {
  // The cheap checks run before the dictionary lock is taken.
  if (word.empty() || word.size() > kSpellWordLimit || !valid_utf8_word(word)) return {};
  const auto tag = spell_dictionary_tag(language);
  if (!tag) return {};
  return dictionaries().suggest(word, *tag);
}

}  // namespace vesk::platform
