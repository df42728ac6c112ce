// The tray icon: an Ayatana AppIndicator (StatusNotifierItem) with "Abrir Vesk" and
// "Sair do Vesk". The texts are fixed Portuguese, whatever the interface language.
#pragma once
#include <filesystem>
#include <functional>
#include <memory>

namespace vesk::platform {

class Tray {
 public:
  // `on_show` restores the window, `on_quit` asks the page to save and quit.
  Tray(const std::filesystem::path& icon, std::function<void()> on_show,
       std::function<void()> on_quit);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vesk::platform
