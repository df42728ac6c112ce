// Links opened from notes: which are let through and the text handed to the default handler.
#include "platform/url.h"

#include <gtest/gtest.h>

using vesk::platform::check_external_link;
using vesk::platform::LinkCheck;
using vesk::platform::parse_url;

TEST(ExternalLink, AllowsOnlyWebAndMailSchemes) {
  const struct {
    const char* input;
    LinkCheck expected;
    const char* href;
  } cases[] = {
      {"https://example.com", LinkCheck::kOk, "https://example.com/"},
      {"HTTPS://Example.COM/Path?q=A#F", LinkCheck::kOk, "https://example.com/Path?q=A#F"},
      {"http://example.com:80/a", LinkCheck::kOk, "http://example.com/a"},
      {"https://example.com:8443", LinkCheck::kOk, "https://example.com:8443/"},
      {"MAILTO:Ana@Example.com?subject=Ol%C3%A1", LinkCheck::kOk,
       "mailto:Ana@Example.com?subject=Ol%C3%A1"},
      {"  https://example.com/a b\n", LinkCheck::kOk, "https://example.com/a%20b"},
      {"file:///C:/notes.txt", LinkCheck::kUnsupportedScheme, ""},
      {"javascript:alert(1)", LinkCheck::kUnsupportedScheme, ""},
      {"ftp://example.com/x", LinkCheck::kUnsupportedScheme, ""},
      {"data:text/html,hi", LinkCheck::kUnsupportedScheme, ""},
      {"example.com", LinkCheck::kInvalid, ""},
      {"/relative/path", LinkCheck::kInvalid, ""},
      {"", LinkCheck::kInvalid, ""},
      {"http://", LinkCheck::kInvalid, ""},
      {"https://exa mple.com", LinkCheck::kInvalid, ""},
      {"https://example.com:99999", LinkCheck::kInvalid, ""},
      {"https://example.com:8a", LinkCheck::kInvalid, ""},
      {"1http://example.com", LinkCheck::kInvalid, ""},
  };
  for (const auto& c : cases) {
    std::string href;
    EXPECT_EQ(check_external_link(c.input, href), c.expected) << c.input;
    if (c.expected == LinkCheck::kOk) {
      EXPECT_EQ(href, c.href) << c.input;
    }
  }
}

TEST(ExternalLink, SerialisesLikeABrowser) {
  const struct {
    const char* input;
    const char* href;
  } cases[] = {
      {"http:\\\\example.com\\a\\..\\b", "http://example.com/b"},
      {"https://example.com/a/./b/../c/", "https://example.com/a/c/"},
      {"https://example.com/%2e%2E/x", "https://example.com/x"},
      {"https://user:pa ss@example.com/", "https://user:pa%20ss@example.com/"},
      {"http://0x7f.1/", "http://127.0.0.1/"},
      {"http://[::1]:8080/", "http://[::1]:8080/"},
      {"https://ex%41mple.com/", "https://example.com/"},
      {"https://example.com/?a=\"b\"&c='d'", "https://example.com/?a=%22b%22&c=%27d%27"},
      {"https://example.com/#a`b", "https://example.com/#a%60b"},
      {"https://example.com/caf\xc3\xa9", "https://example.com/caf%C3%A9"},
      {"ht\ttps://example.com", "https://example.com/"},
  };
  for (const auto& c : cases) {
    const auto url = parse_url(c.input);
    ASSERT_TRUE(url.valid) << c.input;
    EXPECT_EQ(url.href, c.href) << c.input;
  }
  EXPECT_FALSE(parse_url("http://256.0.0.1/").valid);
  EXPECT_FALSE(parse_url("http://1.2.3.4.5/").valid);
}
