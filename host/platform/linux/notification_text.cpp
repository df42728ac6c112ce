/*
 * Escapes text for notification markup by replacing only "&", "<" and ">" with entities, one
 * character at a time; notification_text picks escaped or raw text per service.
 */
#include "platform/linux/notification_text.h"

namespace vesk::platform {

std::string escape_notification_markup(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string notification_text(std::string_view text, bool service_reads_markup) {
  return service_reads_markup ? escape_notification_markup(text) : std::string(text);
}

}  // namespace vesk::platform
