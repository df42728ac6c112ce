// Texts sent to the freedesktop notification service. A service that renders body markup reads
// "&", "<" and ">" as markup, so a task name could become a link, an image or a broken body.
#pragma once
#include <string>
#include <string_view>

namespace vesk::platform {

// `text` with "&", "<" and ">" written as entities, so a markup-reading service shows it as it is.
std::string escape_notification_markup(std::string_view text);

// What to send for `text`: escaped for a service that reads markup, unchanged for one that
// shows the text as it is (there the entities would show through).
std::string notification_text(std::string_view text, bool service_reads_markup);

}  // namespace vesk::platform
