// The baseline of the start-up benchmark: a bare WebKitGTK 4.1 window (1400 x 900) showing one
// static page and nothing else. Its page prints "[bare] first frame <ms since 1970>" on the
// console (to standard output) from the frame after its first one, as the Vesk page does when
// asked, so both figures end at the same point of the same engine's work.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace {

constexpr const char* kPage =
    "<!DOCTYPE html><html><body style='background:#111;color:#eee;font:16px sans-serif'>"
    "<h1>Vesk</h1><script>requestAnimationFrame(() => requestAnimationFrame(() =>"
    " console.info('[bare] first frame ' + Date.now())));</script></body></html>";

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 900);
  GtkWidget* view = webkit_web_view_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(
      webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)), TRUE);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), kPage, "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
