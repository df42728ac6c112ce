// Window, clipboard, links, start with the session and notifications. The handlers check the
// arguments and the limits; the desktop does the rest. Without a desktop (vesk-serve) every
// command answers as if no window existed.
#include <string>

#include "commands/app_context.h"
#include "commands/registry.h"
#include "platform/colour.h"
#include "platform/platform.h"
#include "platform/url.h"

namespace vesk::commands {
namespace {

// The limits are in bytes, not characters. Clipboard text over the read limit becomes an empty
// string rather than being cut short.
constexpr size_t kClipboardWriteLimit = 20'971'520;  // bytes of UTF-8
constexpr size_t kClipboardReadLimit = 41'943'040;

// Checks strict UTF-8. Lead bytes C0, C1 and F5 to FF are rejected, and so are overlong three- and
// four-byte forms, code points above 10FFFF and surrogates; for example, ED A0 80 decodes to D800
// and is refused.
bool valid_utf8(const std::string& text) {
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      extra = 1, cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2, cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3, cp = c & 0x07;
    } else {
      return false;
    }
    // This catches continuation bytes that would run past the end: a three-byte lead at i = 0 with
    // n = 2 gives 0 + 2 >= 2.
    if (i + extra >= n) return false;
    // Each continuation byte must match 10xxxxxx and adds its low six bits to the code point.
    for (size_t k = 1; k <= extra; ++k) {
      const auto cc = static_cast<unsigned char>(text[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

}  // namespace

void register_desktop_commands(Registry& registry, AppContext& context) {
  registry.add("set_window_size", RunsOn::kMainThread, [&context](const Args& args) {
    auto width = args.u32("width");
    if (!width) return width.error_result();
    auto height = args.u32("height");
    if (!height) return height.error_result();
    bool center = true;  // missing or null centres
    // A center that is present and not null must be a boolean; a wrong type is an error, not a
    // fall back to the default.
    if (const auto* raw = args.raw("center"); raw && !raw->IsNull()) {
      auto given = args.boolean("center");
      if (!given) return given.error_result();
      center = *given;
    }
    // Arguments are checked before the desktop, so vesk-serve still reports bad arguments but
    // answers false for valid ones.
    if (!context.desktop) return CommandResult::boolean(false);
    return CommandResult::boolean(context.desktop->set_window_size(*width, *height, center));
  });

  registry.add("set_window_theme_color", RunsOn::kMainThread, [&context](const Args& args) {
    auto hex = args.string("hexColor");
    if (!hex) return hex.error_result();
    auto dark = args.boolean("isDark");
    if (!dark) return dark.error_result();
    if (!context.desktop) return CommandResult::boolean(false);
    return CommandResult::boolean(
        context.desktop->set_window_theme_color(platform::parse_caption_colour(*hex), *dark));
  });

  registry.add("read_clipboard", RunsOn::kMainThread, [&context](const Args&) {
    if (!context.desktop) return CommandResult::string("");
    std::string text = context.desktop->read_clipboard();
    // Oversized or malformed clipboard text reads as empty instead of failing the command.
    if (text.size() > kClipboardReadLimit || !valid_utf8(text)) text.clear();
    return CommandResult::string(text);
  });

  registry.add("write_clipboard", RunsOn::kMainThread, [&context](const Args& args) {
    auto text = args.string("text");
    if (!text) return text.error_result();
    // Text over the limit or with an embedded NUL answers false rather than an error, as does a
    // missing desktop.
    if (text->size() > kClipboardWriteLimit || text->find('\0') != std::string::npos) {
      return CommandResult::boolean(false);
    }
    if (!context.desktop) return CommandResult::boolean(false);
    return CommandResult::boolean(context.desktop->write_clipboard(*text));
  });

  registry.add("open_external_url", RunsOn::kMainThread, [&context](const Args& args) {
    auto url = args.string("url");
    if (!url) return url.error_result();
    std::string href;
    // href is passed to open_link only in the kOk case; the other two outcomes become distinct
    // errors.
    switch (platform::check_external_link(*url, href)) {
      case platform::LinkCheck::kInvalid:
        return CommandResult::error("Invalid URL");
      case platform::LinkCheck::kUnsupportedScheme:
        return CommandResult::error("Unsupported URL scheme");
      case platform::LinkCheck::kOk:
        break;
    }
    // Unlike the window commands, a missing desktop is an error here, so the page's promise
    // rejects.
    if (!context.desktop || !context.desktop->open_link(href)) {
      return CommandResult::error("Could not open link");
    }
    return CommandResult::json("null");
  });

  // The autostart and notification commands run on the worker rather than the main thread, and
  // answer false when there is no desktop.
  registry.add("autostart_is_enabled", RunsOn::kWorker, [&context](const Args&) {
    return CommandResult::boolean(context.desktop && context.desktop->autostart_enabled());
  });

  registry.add("autostart_set", RunsOn::kWorker, [&context](const Args& args) {
    auto enable = args.boolean("enable");
    if (!enable) return enable.error_result();
    return CommandResult::boolean(context.desktop && context.desktop->autostart_set(*enable));
  });

  registry.add("send_notification", RunsOn::kWorker, [&context](const Args& args) {
    auto title = args.string("title");
    if (!title) return title.error_result();
    auto body = args.string("body");
    if (!body) return body.error_result();
    return CommandResult::boolean(context.desktop &&
                                  context.desktop->send_notification(*title, *body));
  });
}

}  // namespace vesk::commands
