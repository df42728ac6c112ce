// The web view of the main window: its persistent profile, autoplay policy, the "vesk:" scheme
// serving the embedded interface, and the command channel injected into every page.
#pragma once
#include <webkit2/webkit2.h>

#include <functional>

#include "commands/command_queue.h"

namespace vesk::app {

inline constexpr const char* kScheme = "vesk";
inline constexpr const char* kStartUri = "vesk://app/index.html";

// Creates the web view; commands posted by the page go to `queue`. `on_start_view_shown` runs
// once the interface reports its start view on screen.
GtkWidget* create_web_view(commands::CommandQueue& queue, std::function<void()> on_start_view_shown);

}  // namespace vesk::app
