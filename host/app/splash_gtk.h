// The splash the window opens with: the word and the line of the interface's own splash, drawn by
// GTK in the colours of the last run's theme (platform/window_look.h). The web view needs a
// second or more before its first frame; without this the window would stand empty until then.
// It stands still: a moving line keeps the window's frame clock running, which held the web
// view's own start back by seconds in software rendering.
#pragma once
#include <gtk/gtk.h>

namespace vesk::app {

// Puts `view` under a splash and returns the widget that holds both, for the window.
GtkWidget* wrap_in_splash(GtkWidget* view);

// The page reports its start view drawn: the splash goes once the web view shows the next frame
// it receives (the page's rAF runs before its frame reaches the window).
void remove_splash_after_next_frame(GtkWidget* wrapper);

// Takes the splash away now; later calls do nothing.
void remove_splash(GtkWidget* wrapper);

}  // namespace vesk::app
