// The host bridge: promise wrappers around the host commands that never reject, and the initial
// load of the stored workspace, which fires `host-bridge-ready` once. Loaded last, so every
// listener of that event is registered before it can fire.
import { THEME_PALETTES } from "../settings/themes.js";
import {
  _hasVeskHost,
  _revealApp,
  _veskInitialLoad,
  _veskToast,
  appNotify,
  appWindow,
  autostartBridge,
  clipboardBridge,
  store,
} from "./bootstrap.js";
import { t } from "./i18n.js";
import { settings } from "./state.js";
import { runSliced } from "./slices.js";
import { jsonPiecesSteps } from "./sync-delta.js";
import { showToast } from "./toast.js";

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installHostBridge() {
  (function () {
    const LOAD_WARNING_MS = 5000;
    const host = _hasVeskHost() ? window.veskHost : null;

    // A promise of the host's answer; a synchronous throw of the channel becomes a rejection.
    function call(command, args) {
      try {
        return Promise.resolve(host.invoke(command, args || {}));
      } catch (err) {
        return Promise.reject(err);
      }
    }

    // A call whose arguments hold JSON text already written (a whole workspace): a host that
    // takes argument text gets it in the pieces it was written in, never serialised again.
    function callWithText(command, args) {
      if (typeof host.invokeText !== "function") return call(command, args);
      return runSliced(jsonPiecesSteps(args)).then((pieces) => host.invokeText(command, pieces));
    }

    function warn(command, err) {
      console.warn("[Vesk] " + command + " error:", err);
    }

    // Runs a host command whose answer is a boolean: true only for an explicit true.
    function boolCommand(command, args, warnOnError, withText) {
      if (!host) return Promise.resolve(false);
      return (withText ? callWithText : call)(command, args).then(
        (answer) => answer === true,
        (err) => {
          if (warnOnError) warn(command, err);
          return false;
        },
      );
    }

    function documentClipboardRead() {
      try {
        const clip = navigator.clipboard;
        if (!clip || typeof clip.readText !== "function") return Promise.resolve("");
        return Promise.resolve(clip.readText()).then(
          (text) => (typeof text === "string" ? text : ""),
          () => "",
        );
      } catch (err) {
        return Promise.resolve("");
      }
    }

    function documentClipboardWrite(text) {
      try {
        const clip = navigator.clipboard;
        if (!clip || typeof clip.writeText !== "function") return Promise.resolve(false);
        return Promise.resolve(clip.writeText(text)).then(
          () => true,
          () => false,
        );
      } catch (err) {
        return Promise.resolve(false);
      }
    }

    // The stand-in of bootstrap.js becomes the real wrapper in place: every module holds that object.
    const hostStore = Object.assign(store, {
      initialData: null,
      // The browser mode can send a last save that outlives the page; the desktop window has no
      // reload, and its quit waits for the write.
      savesOnLeave: !!host && typeof host.invokeOnLeave === "function",
      // `revision` names the snapshot, so the following syncs can send only their changes.
      setAll(data, revision) {
        return boolCommand("store_set_all", revision ? { data, revision } : { data }, true, true);
      },
      // The changes since the snapshot named `base`; false when the file no longer holds it.
      patch(base, revision, edits) {
        return boolCommand("store_patch", { base, revision, edits }, false, true);
      },
      clear() {
        return boolCommand("store_clear", {}, true);
      },
      // The last save of a page that is going away, in a request the browser completes after the
      // page is gone. False when the host offers no such request or the snapshot is too big for
      // it; the caller then saves the ordinary way.
      setAllOnLeave(data) {
        if (!host || typeof host.invokeOnLeave !== "function") return false;
        try {
          return host.invokeOnLeave("store_set_all", { data }) === true;
        } catch (err) {
          warn("store_set_all", err);
          return false;
        }
      },
      getPath() {
        if (!host) return Promise.resolve("");
        return call("store_get_path", {}).then(
          (answer) => (typeof answer === "string" ? answer : ""),
          (err) => {
            warn("store_get_path", err);
            return "";
          },
        );
      },
    });

    Object.assign(appNotify, {
      send(title, body) {
        if (host)
          return boolCommand("send_notification", { title: String(title ?? ""), body: String(body ?? "") }, true);
        // A plain browser preview: only a notification the user already allowed.
        try {
          if (typeof Notification === "function" && Notification.permission === "granted") {
            new Notification(String(title ?? ""), { body: String(body ?? "") });
          }
        } catch (err) {
          console.warn("[Vesk] web notification failed:", err);
        }
        return Promise.resolve(false);
      },
    });

    Object.assign(autostartBridge, {
      isEnabled() {
        return boolCommand("autostart_is_enabled", {}, false);
      },
      set(enable) {
        return boolCommand("autostart_set", { enable: !!enable }, false);
      },
    });

    Object.assign(appWindow, {
      setSize(width, height, center) {
        return boolCommand("set_window_size", { width, height, center: center !== false }, true);
      },
      setThemeColor(hexColor, isDark) {
        return boolCommand("set_window_theme_color", { hexColor, isDark: !!isDark }, true);
      },
    });

    clipboardBridge.read = function readClipboardText() {
      if (!host) return documentClipboardRead();
      return call("read_clipboard", {}).then(
        (answer) => (typeof answer === "string" ? answer : ""),
        (err) => {
          warn("read_clipboard", err);
          return documentClipboardRead();
        },
      );
    };

    clipboardBridge.write = function writeClipboardText(text) {
      const value = text === undefined || text === null ? "" : String(text);
      if (!host) return documentClipboardWrite(value);
      return call("write_clipboard", { text: value }).then(
        (answer) => (answer === true ? true : documentClipboardWrite(value)),
        (err) => {
          warn("write_clipboard", err);
          return documentClipboardWrite(value);
        },
      );
    };

    // --- One writer at a time -------------------------------------------------------------------

    // A newer page of the browser mode took over: this one stops writing, so its snapshot, stale
    // from now on, never replaces the newer page's work.
    function onSuperseded() {
      if (hostStore.superseded) return;
      hostStore.superseded = true;
      hostStore.readFailed = true;
      _veskToast(
        "warn",
        "session_superseded",
        "Vesk is open in another tab",
        "session_superseded_msg",
        "Changes made here are no longer saved. Continue in the newer tab, or reload this one to work here.",
        0,
      );
    }
    window.addEventListener("vesk-superseded", onSuperseded);

    // What the host found in the data folder: a folder it cannot write to, or a data file it
    // could not read and kept under another name.
    function reportStoreStatus() {
      if (!host) return;
      call("store_get_status", {}).then(
        (status) => {
          if (!status || typeof status !== "object") return;
          if (status.readOnly === true) {
            hostStore.readFailed = true;
            _veskToast(
              "warn",
              "storage_read_only",
              "Changes cannot be saved",
              "storage_read_only_msg",
              "The data folder is read-only: your data is shown, but changes made now will not be saved.",
              0,
            );
          }
          if (typeof status.damagedCopy === "string" && status.damagedCopy) {
            const vars = { name: status.damagedCopy };
            const msg = t("storage_damaged_kept_msg", vars);
            {
              showToast("warn", t("storage_damaged_kept"), msg, 0);
            }
          }
        },
        (err) => warn("store_get_status", err),
      );
    }

    // --- Initial load ---------------------------------------------------------------------------

    let fired = false;

    function recolourCaption() {
      try {
        const theme = typeof settings === "object" && settings ? settings.theme : undefined;
        if (typeof THEME_PALETTES !== "object" || !THEME_PALETTES || typeof theme !== "string") return;
        if (!Object.prototype.hasOwnProperty.call(THEME_PALETTES, theme)) return;
        const palette = THEME_PALETTES[theme];
        if (!palette || !palette.bg) return;
        appWindow.setThemeColor(palette.bg, theme !== "light" && theme !== "sepia").catch(() => {});
      } catch (err) {
        // Caption colour is cosmetic: never let it disturb start-up.
      }
    }

    function fireReady() {
      if (fired) return;
      fired = true;
      // Before any listener: they may measure the interface.
      _revealApp();
      document.dispatchEvent(new Event("host-bridge-ready"));
      recolourCaption();
    }

    function showLoadError() {
      _veskToast(
        "error",
        "storage_load_error",
        "Loading your data",
        "storage_load_error_msg",
        "Reading is taking longer than expected. Please wait before closing the application.",
        0,
      );
    }

    setTimeout(() => {
      if (!fired) showLoadError();
    }, LOAD_WARNING_MS);

    if (!host) {
      hostStore.initialData = {};
      fireReady();
      return;
    }

    let pending;
    try {
      const early = typeof _veskInitialLoad === "object" && _veskInitialLoad ? _veskInitialLoad : null;
      if (early && "failed" in early) throw early.failed;
      pending = early ? early.answer : Promise.resolve(host.invoke("store_get_all", {}));
    } catch (err) {
      console.warn("[Vesk] Synchronous invoke error:", err);
      hostStore.readFailed = true;
      hostStore.initialData = {};
      fireReady();
      return;
    }
    pending.then(
      (answer) => {
        hostStore.initialData = answer && typeof answer === "object" && !Array.isArray(answer) ? answer : {};
        fireReady();
        reportStoreStatus();
      },
      (err) => {
        console.warn("[Vesk] store_get_all failed:", err);
        hostStore.readFailed = true;
        showLoadError();
        hostStore.initialData = {};
        fireReady();
      },
    );
  })();
}
