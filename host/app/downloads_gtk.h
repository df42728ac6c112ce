// Every download the page starts lands in the user's Downloads folder without a dialog, under a
// name that never replaces an existing file; the page is told where it went.
#pragma once
#include <webkit2/webkit2.h>

namespace vesk::app {

// Handles the downloads of every web view of `context`.
void attach_downloads(WebKitWebContext* context);

}  // namespace vesk::app
