/*
 * Lays a still GTK splash (word and line) over the web view in an overlay, and removes it after
 * the page's first full frame once armed, or after 15 seconds. All state lives on the overlay as
 * object data. kSplashKey holds the splash widget and kArmedKey marks it armed. Each scheduled
 * removal holds its own overlay reference, released by remove_and_release. remove_splash clears
 * both keys and disconnects the draw handler, so any later removal does nothing.
 */
#include "app/splash_gtk.h"

namespace vesk::app {
namespace {

// Sizes as in the interface's splash (ui/styles/base.css); the colours come with the caption's.
constexpr const char* kSplashCss =
    ".vesk-splash-word { font-family: Lexend, sans-serif; font-size: 44px; font-weight: 600;"
    " letter-spacing: 1.76px; }\n"
    ".vesk-splash-line { min-width: 160px; min-height: 2px; }\n";

// Set while the splash exists; null once it has been removed.
constexpr const char* kSplashKey = "vesk-splash";
// Set by remove_splash_after_next_frame; a draw of the view only counts while this is set.
constexpr const char* kArmedKey = "vesk-splash-armed";

// Past this the page has failed to start: whatever it shows is better than a splash that stays.
constexpr guint kLongestSplashSeconds = 15;

void add_class(GtkWidget* widget, const char* name) {
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), name);
}

// Runs from the idle and the timeout sources alike; whichever runs second finds no splash and only
// drops its reference.
gboolean remove_and_release(gpointer wrapper) {
  remove_splash(GTK_WIDGET(wrapper));
  g_object_unref(wrapper);
  return G_SOURCE_REMOVE;
}

gboolean draw_line(GtkWidget* line, cairo_t* cr, gpointer) {
  // Draws a faint full-width track at 12% of the text colour's alpha, then a solid middle segment
  // from 30% to 70% of the width: at 160 px, from 48 to 112.
  const double width = gtk_widget_get_allocated_width(line);
  const double height = gtk_widget_get_allocated_height(line);
  GdkRGBA colour;
  gtk_style_context_get_color(gtk_widget_get_style_context(line), gtk_widget_get_state_flags(line),
                              &colour);
  cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha * 0.12);
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_fill(cr);
  cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
  cairo_rectangle(cr, width * 0.3, 0, width * 0.4, height);
  cairo_fill(cr);
  return TRUE;
}

// Once armed, a draw of the web view (more than a sliver, as a partial expose would be) is the
// web view showing a frame of the page.
gboolean on_view_drawn(GtkWidget* view, cairo_t* cr, gpointer wrapper) {
  // Draws before arming leave the splash in place.
  if (!g_object_get_data(G_OBJECT(wrapper), kArmedKey)) return FALSE;
  double x1, y1, x2, y2;
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  const double area = gtk_widget_get_allocated_width(view) * gtk_widget_get_allocated_height(view);
  // Draws covering under a quarter of the view are ignored: for 800x600 (480000), a clip under
  // 120000 does not count.
  if ((x2 - x1) * (y2 - y1) < area / 4) return FALSE;
  // Disarming first keeps later draws from scheduling a second removal.
  g_object_set_data(G_OBJECT(wrapper), kArmedKey, nullptr);
  // Not while GTK draws: at the next idle.
  g_idle_add(remove_and_release, g_object_ref(wrapper));
  return FALSE;
}

GtkWidget* create_splash() {
  // Static, so the size stylesheet is added to the default screen once per process, on the first
  // splash.
  static GtkCssProvider* sizes = [] {
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kSplashCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(),
                                              GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    return provider;
  }();
  (void)sizes;
  GtkWidget* splash = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  add_class(splash, "vesk-splash");
  GtkWidget* word = gtk_label_new("Vesk");
  add_class(word, "vesk-splash-word");
  GtkWidget* line = gtk_drawing_area_new();
  add_class(line, "vesk-splash-line");
  gtk_widget_set_halign(line, GTK_ALIGN_CENTER);
  g_signal_connect(line, "draw", G_CALLBACK(draw_line), nullptr);
  GtkWidget* centre = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_widget_set_valign(centre, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(centre), word, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(centre), line, FALSE, FALSE, 0);
  // Expanding without filling keeps the word and line centred in the splash.
  gtk_box_pack_start(GTK_BOX(splash), centre, TRUE, FALSE, 0);
  return splash;
}

}  // namespace

GtkWidget* wrap_in_splash(GtkWidget* view) {
  GtkWidget* splash = create_splash();
  GtkWidget* overlay = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(overlay), view);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay), splash);
  g_object_set_data(G_OBJECT(overlay), kSplashKey, splash);
  g_signal_connect_after(view, "draw", G_CALLBACK(on_view_drawn), overlay);
  // Fallback removal, holding its own reference to the overlay until it fires.
  g_timeout_add_seconds(kLongestSplashSeconds, remove_and_release, g_object_ref(overlay));
  return overlay;
}

void remove_splash_after_next_frame(GtkWidget* wrapper) {
  // Arming only applies while a splash is still there.
  if (g_object_get_data(G_OBJECT(wrapper), kSplashKey))
    g_object_set_data(G_OBJECT(wrapper), kArmedKey, GINT_TO_POINTER(1));
}

void remove_splash(GtkWidget* wrapper) {
  auto* splash = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(wrapper), kSplashKey));
  if (!splash) return;
  // The keys are cleared before the splash is destroyed, so a repeated or concurrent removal finds
  // nothing.
  g_object_set_data(G_OBJECT(wrapper), kSplashKey, nullptr);
  g_object_set_data(G_OBJECT(wrapper), kArmedKey, nullptr);
  // The overlay's child is the web view the draw handler was connected to.
  g_signal_handlers_disconnect_by_func(gtk_bin_get_child(GTK_BIN(wrapper)),
                                       reinterpret_cast<gpointer>(on_view_drawn), wrapper);
  gtk_widget_destroy(splash);
}

}  // namespace vesk::app
