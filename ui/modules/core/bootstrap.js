// Runs first, in the document head: inert stand-ins for the host wrappers so that code evaluated
// before the host bridge (the last module) can already call them. The host bridge replaces them.

import { presentToast } from "./events.js";
import { t } from "./i18n.js";

export const store = {
  initialData: null,
  setAll() {
    return Promise.resolve(false);
  },
  clear() {
    return Promise.resolve(false);
  },
  getPath() {
    return Promise.resolve("");
  },
};

export const appNotify = {
  send() {
    return Promise.resolve(false);
  },
};

export const autostartBridge = {
  isEnabled() {
    return Promise.resolve(false);
  },
  set() {
    return Promise.resolve(false);
  },
};

export const appWindow = {
  setSize() {
    return Promise.resolve(false);
  },
  setThemeColor() {
    return Promise.resolve(false);
  },
};

/** Where the two clipboard functions below go; the host bridge puts the host's or the page's own in. */
export const clipboardBridge = {
  read() {
    return Promise.resolve("");
  },
  write() {
    return Promise.resolve(false);
  },
};

/** The clipboard's text ('' when it cannot be read). */
export function readClipboardText() {
  return clipboardBridge.read();
}

/** Puts `text` on the clipboard; answers whether it got there. */
export function writeClipboardText(text) {
  return clipboardBridge.write(text);
}

/** True when the page runs inside a Vesk host (the host injects `veskHost` before any script). */
export function _hasVeskHost() {
  const host = typeof window !== "undefined" ? window.veskHost : undefined;
  return !!host && typeof host.invoke === "function";
}

// The stored workspace is asked for at once, so the host reads and sends it while the page's
// scripts load; the host bridge, loaded last, takes the answer. `failed` is a synchronous throw.
export const _veskInitialLoad = (function () {
  if (!_hasVeskHost()) return null;
  try {
    const answer = Promise.resolve(window.veskHost.invoke("store_get_all", {}));
    answer.catch(() => {}); // handled by the host bridge
    return { answer };
  } catch (err) {
    return { failed: err };
  }
})();

/** Lets the interface be drawn: it stays out of layout under the splash until the workspace is read. */
export function _revealApp() {
  const app = document.getElementById("app");
  if (app) app.classList.remove("app-starting");
}

/** A catalog text when the catalogs are loaded, else the English text given. */
/** Shows a toast when the toast service exists; storage errors use `ms` 0 (until clicked). */
export function _veskToast(type, titleKey, titleEnglish, msgKey, msgEnglish, ms) {
  try {
    return presentToast(type, t(titleKey, titleEnglish), t(msgKey, msgEnglish), ms);
  } catch (err) {
    console.warn("[Vesk] toast failed:", err);
    return -1;
  }
}

/** Runs `fn` with `args` when it is a function; a failure is logged with `name`, never thrown. */
export function _callGuarded(name, fn, ...args) {
  if (typeof fn !== "function") return undefined;
  try {
    return fn(...args);
  } catch (err) {
    console.warn("[Vesk] " + name + " failed:", err);
    return undefined;
  }
}
