/*
 * Sends every download the page starts into the Downloads folder and reports each outcome back to
 * the page as a 'vesk-download-finished' event. attach_downloads hooks the context, and each new
 * download gets one heap DownloadState that its decide-destination, failed and finished handlers
 * share. The state is freed together with the download object. decide-destination reserves a new
 * empty file or records a reason and cancels. failed records an error. finished removes a reserved
 * file that stayed empty, then tells the page ok, path and error.
 */
#include "app/downloads_gtk.h"

#include <filesystem>
#include <string>

#include "platform/platform.h"

namespace vesk::app {
namespace {

// What one download needs between its signals.
struct DownloadState {
  // Filename of the file reserved for this download; empty when none was reserved or it was
  // removed again.
  std::string path;
  // The first reason recorded wins: on_failed leaves a reason already set by on_decide_destination
  // alone.
  std::string error;
  bool failed = false;
};

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[8];
          g_snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  // U+2028 and U+2029 end a line in older script parsers.
  for (const char* sep : {"\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    // Searching again from `at` is safe because the six-character ASCII replacement holds no
    // separator bytes.
    for (size_t at = out.find(sep); at != std::string::npos; at = out.find(sep, at)) {
      // The third byte tells the two separators apart: A8 is U+2028, A9 is U+2029.
      out.replace(at, 3, sep[2] == '\xA8' ? "\\u2028" : "\\u2029");
    }
  }
  return out + "\"";
}

void tell_page(WebKitDownload* download, bool ok, const std::string& path, const std::string& error) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  // A download with no web view has no page to tell.
  if (!view) return;
  const std::string script = "window.dispatchEvent(new CustomEvent('vesk-download-finished',{detail:{ok:" +
                             std::string(ok ? "true" : "false") + ",path:" + json_string(path) +
                             ",error:" + json_string(error) + "}}));";
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Returns TRUE on every path, so the destination is always decided here, either set or cancelled.
gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer data) {
  auto* state = static_cast<DownloadState*>(data);
  auto dir = platform::downloads_dir();
  std::string error;
  if (!dir) {
    state->error = "No home folder";
  } else if (!platform::create_directories(*dir, error)) {
    state->error = error;
  } else if (auto path = platform::create_unique_file(*dir, suggested ? suggested : "download", error)) {
    state->path = path->string();
    gchar* uri = g_filename_to_uri(state->path.c_str(), nullptr, nullptr);
    if (uri) {
      // The file was just created empty for this download alone; filling it replaces nothing.
      webkit_download_set_allow_overwrite(download, TRUE);
      webkit_download_set_destination(download, uri);
      g_free(uri);
      return TRUE;
    }
    // Without a URI the download cannot use the file, so the reservation is undone and `path`
    // cleared, and on_finished then touches no file.
    std::error_code ec;
    std::filesystem::remove(*path, ec);
    state->path.clear();
    state->error = "Bad file name";
  } else {
    state->error = error;
  }
  // The reason set above stays in `state`, and on_failed will not replace it.
  webkit_download_cancel(download);
  return TRUE;
}

void on_failed(WebKitDownload*, GError* err, gpointer data) {
  auto* state = static_cast<DownloadState*>(data);
  state->failed = true;
  // A null error or message falls back to a generic text.
  if (state->error.empty()) state->error = err && err->message ? err->message : "Download failed";
}

void on_finished(WebKitDownload* download, gpointer data) {
  auto* state = static_cast<DownloadState*>(data);
  // An empty path means no file was ever reserved, which also counts as a failure.
  if (state->failed || state->path.empty()) {
    // Remove the empty file reserved for it, never anything the user had.
    std::error_code ec;
    // Only a zero-byte file is removed; if the size cannot be read (`ec` set), nothing is removed.
    if (!state->path.empty() && std::filesystem::file_size(state->path, ec) == 0 && !ec) {
      std::filesystem::remove(state->path, ec);
    }
    g_warning("[Vesk] download failed: %s", state->error.c_str());
    // A failure always reports an empty path to the page.
    tell_page(download, false, "", state->error.empty() ? "Download failed" : state->error);
    return;
  }
  g_message("[Vesk] download saved: %s", state->path.c_str());
  tell_page(download, true, state->path, "");
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  // The delete function passed below frees the state when the download object is finalized.
  auto* state = new DownloadState();
  g_object_set_data_full(G_OBJECT(download), "vesk-download", state,
                         [](gpointer p) { delete static_cast<DownloadState*>(p); });
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), state);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), state);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), state);
}

}  // namespace

void attach_downloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

}  // namespace vesk::app
