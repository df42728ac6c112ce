// The desktop commands: argument rules, clipboard limits, link checks, and the answers without
// a desktop (vesk-serve).
#include <gtest/gtest.h>

#include "commands/app_context.h"
#include "commands/registry.h"
#include "platform/platform.h"

using namespace vesk::commands;
using vesk::platform::Rgb;

namespace {

// Records each call's arguments in public fields and answers true. The exception is open_link,
// which answers open_ok, so tests can check both what a command passed on and how it reports a
// desktop failure.
class FakeDesktop : public vesk::platform::Desktop {
 public:
  bool set_window_size(uint32_t w, uint32_t h, bool c) override {
    size = {w, h};
    centered = c;
    return true;
  }
  bool set_window_theme_color(Rgb rgb, bool dark) override {
    colour = rgb;
    is_dark = dark;
    return true;
  }
  std::string read_clipboard() override { return clipboard; }
  bool write_clipboard(const std::string& text) override {
    ++writes;
    clipboard = text;
    return true;
  }
  bool open_link(const std::string& href) override {
    opened = href;
    return open_ok;
  }
  bool autostart_enabled() override { return autostart; }
  bool autostart_set(bool enable) override {
    autostart = enable;
    return true;
  }
  bool send_notification(const std::string& t, const std::string& b) override {
    notified = t + "|" + b;
    return true;
  }

  std::pair<uint32_t, uint32_t> size{};
  bool centered = false;
  Rgb colour{1, 1, 1};
  bool is_dark = false;
  std::string clipboard;
  // Counts only the writes that reached the desktop, which shows which texts the command refused
  // before calling it.
  int writes = 0;
  std::string opened;
  bool open_ok = true;
  bool autostart = false;
  std::string notified;
};

// The desktop pointer is set before register_desktop_commands runs. With false it is not set, so
// the commands take their no-desktop answers.
struct Fixture {
  explicit Fixture(bool with_desktop) {
    if (with_desktop) context.desktop = &desktop;
    register_desktop_commands(registry, context);
  }
  CommandResult call(const char* name, const char* args) { return registry.call(name, args); }
  FakeDesktop desktop;
  AppContext context;
  Registry registry;
};

}  // namespace

TEST(DesktopCommands, WindowSizeTakesWholeNumbersAndCentresUnlessToldNot) {
  Fixture f(true);
  // The payload is the answer's JSON text: "true" when the desktop accepted the size.
  EXPECT_EQ(f.call("set_window_size", R"({"width":1200,"height":700})").payload, "true");
  EXPECT_TRUE(f.desktop.centered);
  EXPECT_EQ(f.desktop.size, std::make_pair(1200u, 700u));
  // A null center counts as absent, so the window is still centred.
  f.call("set_window_size", R"({"width":900,"height":600,"center":null})");
  EXPECT_TRUE(f.desktop.centered);
  f.call("set_window_size", R"({"width":900,"height":600,"center":false})");
  EXPECT_FALSE(f.desktop.centered);
  // A fraction, a negative number, a non-boolean center and a missing height are all argument
  // errors: ok is false, not a "false" payload.
  for (const char* bad : {R"({"width":900.5,"height":600})", R"({"width":-1,"height":600})",
                          R"({"width":900,"height":600,"center":"no"})", R"({"width":900})"}) {
    const auto r = f.call("set_window_size", bad);
    EXPECT_FALSE(r.ok) << bad;
  }
}

TEST(DesktopCommands, ThemeColourIsParsedBeforeItReachesTheWindow) {
  Fixture f(true);
  EXPECT_EQ(f.call("set_window_theme_color", R"({"hexColor":"  ##1a2b3c ","isDark":true})").payload,
            "true");
  EXPECT_EQ(f.desktop.colour, (Rgb{0x1a, 0x2b, 0x3c}));
  EXPECT_TRUE(f.desktop.is_dark);
  // Without isDark the call is an argument error, even though the colour itself is valid.
  EXPECT_FALSE(f.call("set_window_theme_color", R"({"hexColor":"#fff"})").ok);
}

TEST(DesktopCommands, ClipboardLimits) {
  Fixture f(true);
  // The non-ASCII text survives the round trip, and read_clipboard answers it as a JSON string.
  EXPECT_EQ(f.call("write_clipboard", R"({"text":"olá"})").payload, "true");
  EXPECT_EQ(f.call("read_clipboard", "").payload, "\"olá\"");
  // A text holding NUL is refused by the command with payload "false", and never reaches the
  // desktop.
  EXPECT_EQ(f.call("write_clipboard", R"({"text":"a\u0000b"})").payload, "false");
  // 20 × 1,048,576 = 20,971,520, so this is one byte over the limit. The next text sits exactly at
  // the limit and is accepted.
  const std::string big = "{\"text\":\"" + std::string(20'971'521, 'x') + "\"}";
  EXPECT_EQ(f.call("write_clipboard", big.c_str()).payload, "false");
  const std::string limit = "{\"text\":\"" + std::string(20'971'520, 'x') + "\"}";
  EXPECT_EQ(f.call("write_clipboard", limit.c_str()).payload, "true");
  // Two writes reached the desktop: "olá" and the text at the limit.
  EXPECT_EQ(f.desktop.writes, 2);
  EXPECT_FALSE(f.call("write_clipboard", R"({"text":5})").ok);

  // 40 × 1,048,576 + 1 = 41,943,041, one byte over the read limit, so the clipboard reads as an
  // empty string.
  f.desktop.clipboard = std::string(41'943'041, 'y');
  EXPECT_EQ(f.call("read_clipboard", "").payload, "\"\"");
  // Invalid UTF-8 from the desktop also reads as an empty string, not as an error.
  f.desktop.clipboard = "bad \xff utf-8";
  EXPECT_EQ(f.call("read_clipboard", "").payload, "\"\"");
  f.desktop.clipboard = "\xed\xa0\x80";  // a lone surrogate written as UTF-8
  EXPECT_EQ(f.call("read_clipboard", "").payload, "\"\"");
}

TEST(DesktopCommands, LinksAreCheckedThenOpened) {
  Fixture f(true);
  // The scheme and host are lower-cased and the space percent-encoded before the desktop sees the
  // link. Success answers null.
  auto r = f.call("open_external_url", R"({"url":"HTTPS://Example.com/a b"})");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.payload, "null");
  EXPECT_EQ(f.desktop.opened, "https://example.com/a%20b");
  // The file scheme is refused by the check, which answers with its message as the payload.
  r = f.call("open_external_url", R"({"url":"file:///C:/notes.txt"})");
  EXPECT_EQ(r.payload, "Unsupported URL scheme");
  r = f.call("open_external_url", R"({"url":"not a url"})");
  EXPECT_EQ(r.payload, "Invalid URL");
  f.desktop.open_ok = false;
  // mailto passes the check, so this failure comes only from open_ok being false.
  r = f.call("open_external_url", R"({"url":"mailto:a@b.c"})");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.payload, "Could not open link");
}

TEST(DesktopCommands, NotificationNeedsTitleAndBody) {
  Fixture f(true);
  EXPECT_EQ(f.call("send_notification", R"({"title":"","body":""})").payload, "true");
  // Both fields are present but empty, so "|" shows each was passed on unchanged.
  EXPECT_EQ(f.desktop.notified, "|");
  const auto r = f.call("send_notification", R"({"title":"T"})");
  EXPECT_FALSE(r.ok);
  // The error text names the missing field in backticks.
  EXPECT_NE(r.payload.find("`body`"), std::string::npos);
}

TEST(DesktopCommands, WithoutADesktopEveryCommandAnswersAsIfNoWindowExisted) {
  Fixture f(false);
  const struct {
    const char* name;
    const char* args;
    bool ok;
    const char* payload;
  } cases[] = {
      {"set_window_size", R"({"width":900,"height":600})", true, "false"},
      {"set_window_theme_color", R"({"hexColor":"#000","isDark":true})", true, "false"},
      {"read_clipboard", "", true, "\"\""},
      {"write_clipboard", R"({"text":"x"})", true, "false"},
      {"open_external_url", R"({"url":"https://example.com"})", false, "Could not open link"},
      {"open_external_url", R"({"url":"file:///x"})", false, "Unsupported URL scheme"},
      {"autostart_is_enabled", "", true, "false"},
      {"autostart_set", R"({"enable":true})", true, "false"},
      {"send_notification", R"({"title":"t","body":"b"})", true, "false"},
  };
  for (const auto& c : cases) {
    const auto r = f.call(c.name, c.args);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    EXPECT_EQ(r.payload, c.payload) << c.name;
  }
}
