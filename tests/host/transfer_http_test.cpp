// The transfer server's pure parts: head reading, envelope check, address rule, answer bytes.
#include <gtest/gtest.h>

#include "transfer/http_request.h"
#include "transfer/local_address.h"

namespace vesk::transfer {
namespace {

// A well-formed envelope: 16-character iv, non-empty string data, and a known protocol and
// direction. The envelope check uses it whole as a passing case and, cut one byte short, as a
// failing one.
const std::string kEnvelope =
    R"({"protocol":"VESK_SECURE_2","direction":"phone-to-pc","iv":"AAAAAAAAAAAAAAAA","data":"x"})";

// Each case pairs a request head with the expected length state, the parsed value and the
// malformed flag. The value is compared only when the state is kValid, so the 0 in the other rows
// is never checked.
TEST(TransferHttp, ContentLengthRules) {
  struct Case {
    const char* head;
    LengthState state;
    uint64_t length;
    bool malformed;
  };
  // 18446744073709551615 is the largest uint64_t and is accepted, while one more is refused as
  // kInvalid instead of wrapping round. A lower-case name, a leading plus and surrounding blanks
  // are all accepted. A Transfer-Encoding beside a valid length keeps the length but flags the
  // head as malformed.
  const Case cases[] = {
      {"POST /incoming HTTP/1.1\r\nContent-Length: 12\r\n", LengthState::kValid, 12, false},
      {"POST /incoming HTTP/1.1\r\ncontent-length:   +7  \r\n", LengthState::kValid, 7, false},
      {"POST /incoming HTTP/1.1\r\nContent-Length: -1\r\n", LengthState::kInvalid, 0, false},
      {"POST /incoming HTTP/1.1\r\nContent-Length: 1 2\r\n", LengthState::kInvalid, 0, false},
      {"POST /incoming HTTP/1.1\r\nContent-Length: +\r\n", LengthState::kInvalid, 0, false},
      {"POST /incoming HTTP/1.1\r\nContent-Length: 18446744073709551616\r\n", LengthState::kInvalid,
       0, false},
      {"POST /incoming HTTP/1.1\r\nContent-Length: 18446744073709551615\r\n", LengthState::kValid,
       18446744073709551615ull, false},
      // A second length after a valid one is ambiguous; after an invalid one it is simply read.
      {"POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 5\r\n", LengthState::kValid, 5,
       true},
      {"POST / HTTP/1.1\r\nContent-Length: x\r\nContent-Length: 5\r\n", LengthState::kValid, 5,
       false},
      {"POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 5\r\n",
       LengthState::kValid, 5, true},
      {"POST / HTTP/1.1\r\n", LengthState::kAbsent, 0, false},
  };
  // SCOPED_TRACE prints the head with any failure inside this iteration, so a failing row can be
  // told apart from the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    const auto head = parse_request_head(c.head);
    // The head is dereferenced below, so a refused parse must stop the case here. None of these
    // heads is expected to be refused.
    ASSERT_TRUE(head);
    EXPECT_EQ(head->length_state, c.state);
    if (c.state == LengthState::kValid) {
      EXPECT_EQ(head->content_length, c.length);
    }
    EXPECT_EQ(head->malformed, c.malformed);
  }
}

// Runs of spaces in the request line are skipped, and header names match in any case. Lines with
// no colon are dropped, and "Origin :" with a space before the colon is not taken as Origin.
// Values lose their surrounding spaces and tabs.
TEST(TransferHttp, HeadFieldsAndRequestLine) {
  const auto head = parse_request_head(
      "GET  /backup?x=1 HTTP/1.1\r\nOrigin: http://evil\r\nORIGIN:  capacitor://localhost \r\n"
      "no colon here\r\nX-VESK-CODE: abc\r\nx-vesk-code:\tdef\t\r\nOrigin : ignored\r\n");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->method, "GET");
  EXPECT_EQ(head->path, "/backup?x=1");
  EXPECT_EQ(head->origin, "capacitor://localhost");  // the last occurrence counts
  EXPECT_EQ(head->code, "def");
  // A single header value that is not UTF-8 (C3 followed by 28) makes the whole parse fail, not
  // just that field.
  EXPECT_FALSE(parse_request_head("GET /backup HTTP/1.1\r\nX: \xC3\x28\r\n"));
  // An empty or one-token request line gives empty fields instead of failing.
  const auto empty = parse_request_head("");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->method, "");
}

// Strict means a cut-short sequence, an overlong form (C0 AF, E0 80 AF), an encoded surrogate, a
// value past U+10FFFF and a lone FF byte are each refused. An embedded NUL is U+0000 and is valid;
// the three-byte std::string keeps it from ending the text.
TEST(TransferHttp, Utf8IsStrict) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true},
      {"\xC3\xA7", true},
      {"\xF0\x9F\x98\x80", true},
      {"\xC3", false},
      {"\xC0\xAF", false},
      {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xFF", false},
      {std::string("a\0b", 3), true},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << bytes;
}

// To pass, protocol must be VESK_SECURE_2, direction one of the two named ones, iv exactly 16
// characters (15 fails) and data a non-empty string. A JSON array or non-JSON text fails.
TEST(TransferHttp, EnvelopeCheck) {
  const std::pair<std::string, bool> cases[] = {
      {kEnvelope, true},
      {R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAAA","data":"x"})",
       true},
      {R"({"protocol":"VESK_SECURE_1","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAAA","data":"x"})",
       false},
      {R"({"protocol":"VESK_SECURE_2","direction":"sideways","iv":"AAAAAAAAAAAAAAAA","data":"x"})",
       false},
      {R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAA","data":"x"})",
       false},
      {R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAAA","data":""})",
       false},
      {R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAAA"})", false},
      {R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAAA","data":5})",
       false},
      {R"(["VESK_SECURE_2"])", false},
      {"not json", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(envelope_passes_check(text), ok) << text;
  // The second argument limits how many bytes are read. One byte short drops the closing brace, so
  // the text no longer parses.
  EXPECT_FALSE(envelope_passes_check(kEnvelope, kEnvelope.size() - 1));
}

// A transfer code is exactly 32 hexadecimal digits in either case. Private addresses are 10/8,
// 172.16/12 (172.15 and 172.32 fall outside) and 192.168/16. Loopback, public, IPv6, an octet of
// 256 and the empty string are refused.
TEST(TransferHttp, TransferCodeAndPrivateAddress) {
  EXPECT_TRUE(is_transfer_code("0123456789abcdefABCDEF0123456789"));
  EXPECT_FALSE(is_transfer_code("0123456789abcdef0123456789abcde"));
  EXPECT_FALSE(is_transfer_code("0123456789abcdef0123456789abcdeg"));
  for (const char* ok : {"10.0.0.1", "172.16.0.1", "172.31.255.255", "192.168.1.20"}) {
    EXPECT_TRUE(is_private_ipv4(ok)) << ok;
  }
  for (const char* no : {"172.15.0.1", "172.32.0.1", "192.169.0.1", "127.0.0.1", "8.8.8.8",
                         "fe80::1", "10.0.0.256", ""}) {
    EXPECT_FALSE(is_private_ipv4(no)) << no;
  }
}

// The status line reads "Response" whatever the code, and Content-Length counts body bytes ("{}"
// gives 2). Allow-Origin and Vary appear only when an origin is given, placed after Connection and
// before Allow-Headers.
TEST(TransferHttp, AnswerBytesWithAndWithoutAllowedOrigin) {
  EXPECT_EQ(format_answer(200, "{}", std::nullopt),
            "HTTP/1.1 200 Response\r\n"
            "Content-Type: application/json; charset=utf-8\r\n"
            "Content-Length: 2\r\n"
            "Cache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "Connection: close\r\n"
            "Access-Control-Allow-Headers: Content-Type, X-Vesk-Code\r\n"
            "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
            "\r\n{}");
  EXPECT_EQ(format_answer(204, "", std::string("https://localhost")),
            "HTTP/1.1 204 Response\r\n"
            "Content-Type: application/json; charset=utf-8\r\n"
            "Content-Length: 0\r\n"
            "Cache-Control: no-store\r\n"
            "X-Content-Type-Options: nosniff\r\n"
            "Connection: close\r\n"
            "Access-Control-Allow-Origin: https://localhost\r\n"
            "Vary: Origin\r\n"
            "Access-Control-Allow-Headers: Content-Type, X-Vesk-Code\r\n"
            "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
            "\r\n");
}

}  // namespace
}  // namespace vesk::transfer
