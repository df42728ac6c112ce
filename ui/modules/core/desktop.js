// Desktop integration on the interface side: the save-then-quit handshake that the tray's quit
// item starts (`veskQuitAfterSave`), and the settings row for starting with the system.
// The host commands are reached only through the host bridge's wrappers.
import { saveGeneralNote } from "../notes/general-notes.js";
import { flushNoteSave } from "../notes/notes.js";
import { _hasVeskHost, autostartBridge } from "./bootstrap.js";
import { t } from "./i18n.js";
import { _syncAllToFile, save } from "./state.js";
import { showToast } from "./toast.js";

/** True when the page runs inside the Vesk host (the command channel exists). */
export function isDesktopApp() {
  return _hasVeskHost();
}

function _generalTitleFocused() {
  const el = typeof document !== "undefined" ? document.activeElement : null;
  if (!el || !el.matches) return false;
  return el.matches("#general-note-title, .general-note-title");
}

/**
 * Saves everything and asks the host to quit once the data file holds it. Any failure keeps the
 * program open (the save paths show their own toasts). No time-out: a quit waits for the write.
 */
export async function veskQuitAfterSave() {
  try {
    flushNoteSave();
    if (_generalTitleFocused()) saveGeneralNote();
    if (save() === false) return false;
    const written = await _syncAllToFile();
    if (written !== true) return false;
  } catch (err) {
    console.error("[Vesk] quit after save failed; staying open:", err);
    return false;
  }
  if (isDesktopApp()) {
    try {
      // The answer may never come back: the program ends first.
      Promise.resolve(window.veskHost.invoke("quit_app", {})).catch((err) => {
        console.warn("[Vesk] quit_app error:", err);
      });
    } catch (err) {
      console.warn("[Vesk] quit_app error:", err);
    }
  }
  return true;
}

function _autostartCheckbox() {
  return typeof document !== "undefined" ? document.getElementById("setting-autostart") : null;
}

// The settings section that holds the check box; hidden outside the desktop program.
function _autostartSection(box) {
  const byId = document.getElementById("settings-autostart-section");
  if (byId) return byId;
  return box && box.closest ? box.closest(".settings-section, .settings-card, .settings-row") : null;
}

/** Called when the settings view opens: shows the row inside the host and reads the state. */
export function initAutostartSetting() {
  const box = _autostartCheckbox();
  if (!box) return Promise.resolve();
  const section = _autostartSection(box);
  const desktop = isDesktopApp();
  if (section) {
    section.classList.toggle("hidden", !desktop);
    section.hidden = !desktop;
  }
  if (!box.dataset.autostartBound) {
    box.dataset.autostartBound = "1";
    box.addEventListener("change", () => toggleAutostart(box.checked));
  }
  if (!desktop) return Promise.resolve();
  return Promise.resolve(autostartBridge.isEnabled()).then((enabled) => {
    box.checked = enabled === true;
  });
}

/** Turns starting with the system on or off; the check box keeps the user's choice either way. */
function toggleAutostart(enable) {
  const on = !!enable;
  return Promise.resolve(autostartBridge.set(on)).then((ok) => {
    if (ok === true) {
      showToast("success", t("autostart_updated"), on ? t("autostart_enabled_msg") : t("autostart_disabled_msg"));
    } else {
      showToast("warning", t("autostart_updated"), t("autostart_failed_msg"));
    }
    return ok === true;
  });
}

// The desktop host saves every download the page starts in the Downloads folder and reports
// where it went (or why it failed) with this event.
function _onHostDownloadFinished(e) {
  const detail = e && e.detail;
  if (!detail) return;
  if (detail.ok) {
    showToast("success", t("download_saved"), t("download_saved_msg", { path: String(detail.path || "") }), 8000);
  } else {
    showToast("error", t("download_failed"), String(detail.error || ""), 8000);
  }
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installDesktop() {
  if (typeof window !== "undefined") window.addEventListener("vesk-download-finished", _onHostDownloadFinished);
}
