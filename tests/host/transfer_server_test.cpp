// The transfer server on loopback and the three commands around it, with shortened limits.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "commands/app_context.h"
#include "commands/registry.h"
#include "json/json.h"
#include "../support/loopback_client.h"
#include "transfer/local_address.h"
#include "transfer/transfer_state.h"

namespace {

using vesk::testing::connect_loopback;

// send may take only part of the buffer, hence the loop. MSG_NOSIGNAL stops a write to a closed
// peer from raising SIGPIPE, which would end the test process. On an error it returns silently,
// and the tests judge by the answer instead.
void send_bytes(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// Reads until the peer closes (recv returns 0) or an error occurs. The answers carry Connection:
// close, so the end of the stream marks the end of the answer. It blocks for as long as the server
// keeps the connection open.
std::string read_to_end(int fd) {
  std::string out;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

// The whole answer, or "" when the server closed without one (or could not be reached).
std::string roundtrip(uint16_t port, std::string_view request) {
  // A negative descriptor means the connect failed, which callers see as an empty answer and
  // status 0.
  const int fd = connect_loopback(port);
  if (fd < 0) return "";
  send_bytes(fd, request);
  std::string answer = read_to_end(fd);
  ::close(fd);
  return answer;
}

// Returns 0 for an empty or non-HTTP answer. For "HTTP/1.1 413 Response", substr(9, 3) is "413".
int status_of(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

// The body is everything after the first blank line; with no blank line, for example an empty
// answer, it is "".
std::string body_of(const std::string& answer) {
  const size_t end = answer.find("\r\n\r\n");
  return end == std::string::npos ? "" : answer.substr(end + 4);
}

// A refused connect counts as a closed port; an accepted one is closed straight away, so the probe
// leaves nothing open.
bool port_refuses(uint16_t port) {
  const int fd = connect_loopback(port);
  if (fd < 0) return true;
  ::close(fd);
  return false;
}

// Polls `condition` every 10 ms for up to `limit`.
template <class F>
bool eventually(F condition, std::chrono::milliseconds limit = std::chrono::milliseconds(2000)) {
  // The condition is tried once more after the deadline, so one that turns true during the last
  // sleep still counts.
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

}  // namespace

namespace vesk::transfer {
namespace {

using std::chrono::milliseconds;

// A 32-digit lowercase code; the capitals case in the status table relies on the lowercase. GET
// /backup returns the desktop envelope given at start. The phone envelope has a different
// direction and iv from it.
const std::string kCode = "0123456789abcdef0123456789abcdef";
const std::string kDesktopEnvelope =
    R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAAA","data":"ZGVza3RvcA"})";
const std::string kPhoneEnvelope =
    R"({"protocol":"VESK_SECURE_2","direction":"phone-to-pc","iv":"BBBBBBBBBBBBBBBB","data":"cGhvbmU"})";

TransferOptions loopback(Limits limits) {
  TransferOptions options;
  options.limits = limits;
  options.find_address = [] {
    return std::variant<std::string, std::string>(std::in_place_index<0>, "127.0.0.1");
  };
  return options;
}

// Builds a complete head ending in its blank line. The extra text must supply its own trailing
// CRLF.
std::string get_backup(std::string_view code, std::string_view extra = "") {
  return "GET /backup HTTP/1.1\r\nHost: x\r\nX-Vesk-Code: " + std::string(code) + "\r\n" +
         std::string(extra) + "\r\n";
}

// The declared Content-Length is exactly the body size, so the whole body is read as the envelope.
std::string post_incoming(const std::string& body, std::string_view extra = "") {
  return "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + kCode +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + std::string(extra) +
         "\r\n" + body;
}

class TransferServerTest : public ::testing::Test {
 protected:
  // Each call makes a fresh TransferState, destroying any earlier one. Index 0 of the start result
  // is the StartedTransfer, and index 1 is the error text printed when the assertion fails.
  void start(Limits limits = {}) {
    state_ = std::make_unique<TransferState>(loopback(limits));
    auto started = state_->start(kDesktopEnvelope, kCode);
    ASSERT_EQ(started.index(), 0u) << std::get<1>(started);
    port_ = std::get<StartedTransfer>(started).port;
  }
  // Assumes take answers with a TakenEnvelope; std::get throws if the variant holds the other
  // alternative.
  TakenEnvelope take() { return std::get<TakenEnvelope>(state_->take()); }

  std::unique_ptr<TransferState> state_;
  uint16_t port_ = 0;
};

// The eighth refused code stops the server, as the test below shows, so the limit is raised to let
// every refusing row run on one server.
TEST_F(TransferServerTest, StatusCodeRules) {
  Limits limits;
  limits.max_refused_codes = 1000;  // this table refuses many codes on purpose
  start(limits);
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const std::string wrong = "ffffffffffffffffffffffffffffffff";
  // Rules the table pins down: a foreign origin is refused with 403 even with the right code, and
  // the code comparison is case-sensitive. A wrong code wins over a malformed head, the path must
  // match exactly, and method names are case-sensitive. 29360129 is 28 MiB (29360128) plus one, so
  // it gets 413.
  const Case cases[] = {
      {"options from an allowed origin, no code",
       "OPTIONS /incoming HTTP/1.1\r\nOrigin: https://localhost\r\n\r\n", 204},
      {"options from a foreign origin", "OPTIONS /x HTTP/1.1\r\nOrigin: https://evil.test\r\n\r\n",
       403},
      {"foreign origin with the right code", get_backup(kCode, "Origin: null\r\n"), 403},
      {"backup with the right code", get_backup(kCode), 200},
      {"header names in any case", "GET /backup HTTP/1.1\r\nx-VESK-code:  " + kCode + " \r\n\r\n",
       200},
      {"wrong code", get_backup(wrong), 401},
      {"code in capitals is not the code", get_backup("0123456789ABCDEF0123456789ABCDEF"), 401},
      {"missing code", "GET /backup HTTP/1.1\r\n\r\n", 401},
      {"wrong code wins over a malformed head", get_backup(wrong, "Transfer-Encoding: chunked\r\n"),
       401},
      {"query string", "GET /backup?x=1 HTTP/1.1\r\nX-Vesk-Code: " + kCode + "\r\n\r\n", 404},
      {"other method", "DELETE /backup HTTP/1.1\r\nX-Vesk-Code: " + kCode + "\r\n\r\n", 404},
      {"methods are case-sensitive", "get /backup HTTP/1.1\r\nX-Vesk-Code: " + kCode + "\r\n\r\n",
       404},
      {"transfer-encoding", post_incoming(kPhoneEnvelope, "Transfer-Encoding: chunked\r\n"), 400},
      {"a second content-length",
       post_incoming(kPhoneEnvelope,
                     "Content-Length: " + std::to_string(kPhoneEnvelope.size()) + "\r\n"),
       400},
      {"no content-length",
       "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + kCode + "\r\n\r\n" + kPhoneEnvelope, 413},
      {"content-length not a number",
       "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + kCode + "\r\nContent-Length: 1e3\r\n\r\n", 413},
      {"content-length above 28 MiB",
       "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + kCode + "\r\nContent-Length: 29360129\r\n\r\n",
       413},
      {"body not an envelope", post_incoming(R"({"protocol":"VESK_SECURE_2"})"), 400},
      {"body not UTF-8", post_incoming("{\"a\":\"\xC3\x28\"}"), 400},
      {"head over 16384 bytes", "GET /backup HTTP/1.1\r\nX: " + std::string(16400, 'a'), 413},
      {"head over 16384 bytes arriving with its blank line",
       "GET /backup HTTP/1.1\r\nX-Vesk-Code: " + kCode + "\r\nX: " + std::string(16400, 'a') +
           "\r\n\r\n",
       413},
  };
  // Every error answer carries the body "{}", and a 204 carries none.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer = roundtrip(port_, c.request);
    EXPECT_EQ(status_of(answer), c.status) << answer.substr(0, 200);
    if (c.status >= 400) {
      EXPECT_EQ(body_of(answer), "{}");
    }
    if (c.status == 204) {
      EXPECT_EQ(body_of(answer), "");
    }
  }
  // None of the refused POSTs filled the slot, and the raised limit kept the server active through
  // all those refusals.
  EXPECT_FALSE(take().payload);  // nothing refused above reached the slot
  EXPECT_TRUE(take().active);
}

// Byte-for-byte answers: an allowed Origin adds exactly Allow-Origin and Vary between the common
// headers and the tail. The Content-Length counts the desktop envelope.
TEST_F(TransferServerTest, AnswerBytesWithoutAndWithAllowedOrigin) {
  start();
  const std::string common =
      "Content-Type: application/json; charset=utf-8\r\n"
      "Content-Length: " +
      std::to_string(kDesktopEnvelope.size()) +
      "\r\n"
      "Cache-Control: no-store\r\n"
      "X-Content-Type-Options: nosniff\r\n"
      "Connection: close\r\n";
  const std::string tail =
      "Access-Control-Allow-Headers: Content-Type, X-Vesk-Code\r\n"
      "Access-Control-Allow-Methods: GET, POST, OPTIONS\r\n"
      "\r\n" +
      kDesktopEnvelope;
  EXPECT_EQ(roundtrip(port_, get_backup(kCode)), "HTTP/1.1 200 Response\r\n" + common + tail);
  EXPECT_EQ(roundtrip(port_, get_backup(kCode, "Origin: capacitor://localhost\r\n")),
            "HTTP/1.1 200 Response\r\n" + common +
                "Access-Control-Allow-Origin: capacitor://localhost\r\nVary: Origin\r\n" + tail);
}

// The slot holds a single envelope. A second POST while it is full gets 409, and the stored one
// stays as it was.
TEST_F(TransferServerTest, SlotHoldsOneEnvelopeUntilTaken) {
  start();
  // The server does not read directions: the interface refuses a desktop-made envelope later.
  EXPECT_EQ(body_of(roundtrip(port_, post_incoming(kDesktopEnvelope))), R"({"received":true})");
  EXPECT_EQ(status_of(roundtrip(port_, post_incoming(kPhoneEnvelope))), 409);
  const TakenEnvelope first = take();
  EXPECT_TRUE(first.active);
  EXPECT_EQ(first.payload, kDesktopEnvelope);  // the 409 kept the stored one
  EXPECT_FALSE(take().payload);                // handed over once
  // Extra bytes behind the declared length are not part of the envelope.
  EXPECT_EQ(status_of(roundtrip(port_, post_incoming(kPhoneEnvelope) + "trailing")), 200);
  EXPECT_EQ(take().payload, kPhoneEnvelope);
}

// This replay gets 409 even though the slot is empty after the take, so refusal does not depend on
// the slot being full.
TEST_F(TransferServerTest, AnEnvelopeAlreadyReceivedIsRefusedWhenSentAgain) {
  start();
  EXPECT_EQ(status_of(roundtrip(port_, post_incoming(kPhoneEnvelope))), 200);
  EXPECT_EQ(take().payload, kPhoneEnvelope);
  // A captured request replayed after the take: same iv, refused, nothing to take.
  EXPECT_EQ(status_of(roundtrip(port_, post_incoming(kPhoneEnvelope))), 409);
  EXPECT_FALSE(take().payload);
}

// The sender runs on its own thread so that the main thread reads at the same time. A single
// thread pushing 6 MiB to a server that has stopped reading could block before ever reading the
// 401.
TEST_F(TransferServerTest, ExtraBytesAfterTheRequestDoNotCutTheAnswer) {
  start();
  // A large envelope announced with a refused code: the client is still sending when the 401
  // goes out; the answer must reach it whole instead of being overtaken by a reset.
  const std::string big(6 * 1024 * 1024, 'x');
  const std::string request = "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + std::string(32, 'f') +
                              "\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n";
  const int fd = vesk::testing::connect_loopback(port_);
  ASSERT_GE(fd, 0);
  std::thread sender([&] {
    send_bytes(fd, request);
    send_bytes(fd, big);
    ::shutdown(fd, SHUT_WR);
  });
  const std::string answer = read_to_end(fd);
  // The thread uses fd by reference, so it is joined before the close.
  sender.join();
  ::close(fd);
  EXPECT_EQ(status_of(answer), 401) << answer.substr(0, 80);
}

// 8 MiB of data, followed by 100000 stray bytes after the GET. The pause means the reader starts
// only after the server has finished writing, and the whole body must still arrive.
TEST_F(TransferServerTest, StrayBytesAfterAGetDoNotCutALargeEnvelope) {
  const std::string big = R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"AAAAAAAAAAAAAAAA","data":")" +
                          std::string(8 * 1024 * 1024, 'Q') + "\"}";
  state_ = std::make_unique<TransferState>(loopback(Limits{}));
  auto started = state_->start(big, kCode);
  ASSERT_EQ(started.index(), 0u);
  port_ = std::get<StartedTransfer>(started).port;
  const int fd = vesk::testing::connect_loopback(port_);
  ASSERT_GE(fd, 0);
  send_bytes(fd, get_backup(kCode) + std::string(100000, 'y'));
  // A slow reader: the answer is still on its way when the server is done writing it.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::string answer = read_to_end(fd);
  ::close(fd);
  EXPECT_EQ(body_of(answer).size(), big.size());
}

// All eight refusals are answered with 401, the eighth included. Stopping is then checked with
// eventually, since it need not happen before the answer arrives.
TEST_F(TransferServerTest, EighthRefusedCodeStopsTheServer) {
  start();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(status_of(roundtrip(port_, get_backup("nope"))), 401) << "request " << i;
  }
  EXPECT_TRUE(eventually([&] { return !take().active; }));
  EXPECT_TRUE(eventually([&] { return port_refuses(port_); }));
}

// Timing: the receive time-out of 150 ms is longer than the 40 ms between bytes, so no single read
// times out. The 200-byte padding would take over 8 s, but the 250 ms head limit ends it first.
// poll looks for an answer before each byte, so the loop ends once the 413 arrives.
TEST_F(TransferServerTest, SlowHeadGets413AndSilentClientGetsNothing) {
  Limits limits;
  limits.head_time = milliseconds(250);
  limits.receive_timeout = milliseconds(150);
  start(limits);
  // One byte every 40 ms: each read succeeds, but the head never completes in time.
  const int fd = connect_loopback(port_);
  ASSERT_GE(fd, 0);
  const std::string trickle = "GET /backup HTTP/1.1\r\nX-Padding: " + std::string(200, 'a');
  const auto began = std::chrono::steady_clock::now();
  for (char c : trickle) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 40) > 0) break;  // the answer has come
    send_bytes(fd, std::string_view(&c, 1));
  }
  const std::string answer = read_to_end(fd);
  ::close(fd);
  EXPECT_EQ(status_of(answer), 413);
  EXPECT_LT(std::chrono::steady_clock::now() - began, milliseconds(1500));

  // A client that sends nothing is dropped at the receive time-out, without an answer.
  const int silent = connect_loopback(port_);
  ASSERT_GE(silent, 0);
  EXPECT_EQ(read_to_end(silent), "");
  ::close(silent);
  EXPECT_EQ(status_of(roundtrip(port_, get_backup(kCode))), 200);
}

// The client closes after 20 of the 1000 declared bytes. The part-body is not stored, and the
// server still answers the next request.
TEST_F(TransferServerTest, ClientLeavingMidBodyLosesNothingAndServerGoesOn) {
  start();
  const int fd = connect_loopback(port_);
  ASSERT_GE(fd, 0);
  send_bytes(fd, "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + kCode +
                     "\r\nContent-Length: 1000\r\n\r\n" + kPhoneEnvelope.substr(0, 20));
  ::close(fd);
  EXPECT_EQ(status_of(roundtrip(port_, get_backup(kCode))), 200);
  const TakenEnvelope taken = take();
  EXPECT_TRUE(taken.active);
  EXPECT_FALSE(taken.payload);
}

// Destroying the state must stop the server while one connection is still waiting for 999 body
// bytes. The 2 s bound is well under the 5 s read time-out.
TEST_F(TransferServerTest, EndingTheStateDropsASlowUploadAtOnce) {
  start();  // real time-outs: 5 s per read, 30 s for a body
  const int fd = connect_loopback(port_);
  ASSERT_GE(fd, 0);
  send_bytes(fd, "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + kCode +
                     "\r\nContent-Length: 1000\r\n\r\n{");
  std::this_thread::sleep_for(milliseconds(100));  // the server now waits for the rest
  const auto began = std::chrono::steady_clock::now();
  state_.reset();  // what quitting the program does
  // Well inside the 5 s read time-out: the wait noticed the stop instead of running it out.
  EXPECT_LT(std::chrono::steady_clock::now() - began, milliseconds(2000));
  ::close(fd);
}

// After the 200 ms lifetime, take reports inactive and the port refuses connections. A later start
// on the same state replaces a running transfer and closes its port. stop leaves the state
// inactive with no payload.
TEST_F(TransferServerTest, LifetimeStopAndRestart) {
  Limits limits;
  limits.lifetime = milliseconds(200);
  start(limits);
  EXPECT_EQ(status_of(roundtrip(port_, get_backup(kCode))), 200);
  EXPECT_TRUE(eventually([&] { return !take().active; }));
  EXPECT_TRUE(port_refuses(port_));

  // A new start replaces the ended transfer; stop drops it and its port closes promptly.
  start();
  const uint16_t first = port_;
  auto again = state_->start(kDesktopEnvelope, kCode);
  ASSERT_EQ(again.index(), 0u);
  port_ = std::get<StartedTransfer>(again).port;
  EXPECT_TRUE(eventually([&] { return port_refuses(first); }, milliseconds(500)));
  EXPECT_EQ(status_of(roundtrip(port_, get_backup(kCode))), 200);
  state_->stop();
  EXPECT_TRUE(eventually([&] { return port_refuses(port_); }, milliseconds(500)));
  const TakenEnvelope none = take();
  EXPECT_FALSE(none.active);
  EXPECT_FALSE(none.payload);
}

// --- The commands, through the registry as the page calls them.

class TransferCommandsTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so state_ exists before context_ points at it, and it
  // is destroyed after registry_ and context_.
  TransferCommandsTest() : state_(loopback(Limits{})) {
    context_.transfer = &state_;
    commands::register_transfer_commands(registry_, context_);
  }
  commands::CommandResult call(std::string_view name, const std::string& args) {
    return registry_.call(name, args);
  }
  // The arguments are built as a rapidjson document, so the quotes inside an envelope are escaped
  // properly.
  std::string start_args(const std::string& payload, const std::string& code) {
    rapidjson::Document doc(rapidjson::kObjectType);
    doc.AddMember("payload", rapidjson::Value(payload.c_str(), doc.GetAllocator()),
                  doc.GetAllocator());
    doc.AddMember("code", rapidjson::Value(code.c_str(), doc.GetAllocator()), doc.GetAllocator());
    return vesk::json::to_compact(doc);
  }

  TransferState state_;
  commands::AppContext context_;
  commands::Registry registry_;
};

// Before any start, take answers inactive with a null payload. The mixed-case code is accepted and
// echoed exactly as given, and the POST must then use that same spelling. The port is read from
// the answer, and expires_seconds is 600.
TEST_F(TransferCommandsTest, StartTakeStop) {
  auto none = call("lan_transfer_take", "");
  ASSERT_TRUE(none.ok);
  EXPECT_EQ(none.payload, R"({"active":false,"payload":null})");

  const std::string mixed_case = "0123456789ABCDEF0123456789abcdef";
  auto started = call("lan_transfer_start", start_args(kDesktopEnvelope, mixed_case));
  ASSERT_TRUE(started.ok) << started.payload;
  rapidjson::Document doc;
  ASSERT_TRUE(vesk::json::parse(started.payload, doc));
  const uint16_t port = static_cast<uint16_t>(doc["port"].GetUint());
  EXPECT_EQ(started.payload, R"({"address":"127.0.0.1","port":)" + std::to_string(port) +
                                 R"(,"code":")" + mixed_case + R"(","expires_seconds":600})");

  const std::string post = "POST /incoming HTTP/1.1\r\nX-Vesk-Code: " + mixed_case +
                           "\r\nContent-Length: " + std::to_string(kPhoneEnvelope.size()) +
                           "\r\n\r\n" + kPhoneEnvelope;
  EXPECT_EQ(status_of(roundtrip(port, post)), 200);
  auto taken = call("lan_transfer_take", "");
  ASSERT_TRUE(taken.ok);
  rapidjson::Document taken_doc;
  ASSERT_TRUE(vesk::json::parse(taken.payload, taken_doc));
  EXPECT_TRUE(taken_doc["active"].GetBool());
  EXPECT_EQ(taken_doc["payload"].GetString(), kPhoneEnvelope);

  // Stop answers "null", after which take again reports inactive and empty.
  auto stopped = call("lan_transfer_stop", "");
  ASSERT_TRUE(stopped.ok);
  EXPECT_EQ(stopped.payload, "null");
  EXPECT_EQ(call("lan_transfer_take", "").payload, R"({"active":false,"payload":null})");
}

// A short or non-hexadecimal code, a bad envelope and an empty payload all give the same "Invalid
// transfer" text. Arguments without a payload also fail, and after all of this no transfer is
// active.
TEST_F(TransferCommandsTest, StartRefusesBadInput) {
  const std::string bad_envelope =
      R"({"protocol":"VESK_SECURE_2","direction":"pc-to-phone","iv":"short","data":"x"})";
  const std::pair<std::string, std::string> cases[] = {
      {kDesktopEnvelope, "0123456789abcdef0123456789abcde"},   // 31 digits
      {kDesktopEnvelope, "0123456789abcdef0123456789abcdeg"},  // not hexadecimal
      {bad_envelope, kCode},
      {"", kCode},
  };
  for (const auto& [payload, code] : cases) {
    auto result = call("lan_transfer_start", start_args(payload, code));
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.payload, "Invalid transfer");
  }
  EXPECT_FALSE(call("lan_transfer_start", R"({"code":"x"})").ok);
  EXPECT_EQ(call("lan_transfer_take", "").payload, R"({"active":false,"payload":null})");
}

// With no transfer state in the context, take answers "Transfer unavailable" while stop still
// answers "null".
TEST(TransferCommandsNoState, AnswerUnavailableAndStopStillSucceeds) {
  commands::AppContext context;
  commands::Registry registry;
  commands::register_transfer_commands(registry, context);
  EXPECT_EQ(registry.call("lan_transfer_take", "").payload, "Transfer unavailable");
  EXPECT_EQ(registry.call("lan_transfer_stop", "").payload, "null");
}

// When find_address gives index 1, start fails with that text; the test expects it to read
// "Connect the PC to a private Wi-Fi network".
TEST(TransferAddress, PublicAddressIsRefused) {
  TransferOptions options;
  options.find_address = [] {
    return std::variant<std::string, std::string>(std::in_place_index<1>, kNoPrivateNetworkText);
  };
  TransferState state(std::move(options));
  auto result = state.start(kDesktopEnvelope, kCode);
  ASSERT_EQ(result.index(), 1u);
  EXPECT_EQ(std::get<1>(result), "Connect the PC to a private Wi-Fi network");
}

}  // namespace
}  // namespace vesk::transfer
