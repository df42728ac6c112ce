/*
 * Builds a tray indicator with libayatana-appindicator and a GTK menu of two items. Activating an
 * item calls the on_show or on_quit callback stored in Impl. Impl lives on the heap behind impl_,
 * and Tray cannot be copied, so the address handed to GTK as callback data stays fixed for the
 * Tray's life.
 */
#include "platform/linux/tray_gtk.h"

#include <gtk/gtk.h>
#include <libayatana-appindicator/app-indicator.h>

#include "platform/platform.h"

namespace vesk::platform {

struct Tray::Impl {
  std::function<void()> on_show;
  std::function<void()> on_quit;
  AppIndicator* indicator = nullptr;
  GtkWidget* menu = nullptr;
};

namespace {

GtkWidget* add_item(GtkWidget* menu, const char* id, const char* label, GCallback handler,
                    gpointer data) {
  GtkWidget* item = gtk_menu_item_new_with_label(label);
  gtk_widget_set_name(item, id);
  g_signal_connect(item, "activate", handler, data);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  gtk_widget_show(item);
  return item;
}

}  // namespace

Tray::Tray(const std::filesystem::path& icon, std::function<void()> on_show,
           std::function<void()> on_quit)
    : impl_(std::make_unique<Impl>()) {
  impl_->on_show = std::move(on_show);
  impl_->on_quit = std::move(on_quit);
  // An absolute icon path works without installing into an icon theme.
  const std::string icon_name = icon.empty() ? std::string(kAppId) : icon.string();
  impl_->indicator =
      app_indicator_new(kAppId, icon_name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_title(impl_->indicator, "Vesk");
  impl_->menu = gtk_menu_new();
  // gtk_menu_new returns a floating reference. Sinking it makes the Tray the owner, balanced by
  // the unref in the destructor.
  g_object_ref_sink(impl_->menu);
  GtkWidget* show = add_item(
      impl_->menu, "show", "Abrir Vesk",
      G_CALLBACK(+[](GtkMenuItem*, gpointer data) { static_cast<Impl*>(data)->on_show(); }),
      impl_.get());
  add_item(impl_->menu, "quit", "Sair do Vesk",
           G_CALLBACK(+[](GtkMenuItem*, gpointer data) { static_cast<Impl*>(data)->on_quit(); }),
           impl_.get());
  app_indicator_set_menu(impl_->indicator, GTK_MENU(impl_->menu));
  // The indicator protocol has no separate left click: activating the icon restores the window.
  app_indicator_set_secondary_activate_target(impl_->indicator, show);
  app_indicator_set_status(impl_->indicator, APP_INDICATOR_STATUS_ACTIVE);
}

Tray::~Tray() {
  // The indicator is released first. Then the menu is destroyed and the Tray's own reference to it
  // is dropped.
  if (impl_->indicator) g_object_unref(impl_->indicator);
  if (impl_->menu) {
    gtk_widget_destroy(impl_->menu);
    g_object_unref(impl_->menu);
  }
}

}  // namespace vesk::platform
