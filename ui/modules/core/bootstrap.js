"use strict";
// Runs first, in the document head: inert stand-ins for the host wrappers so that code evaluated
// before the host bridge (the last module) can already call them. The host bridge replaces them.

var store = {
  initialData: null,
  setAll() { return Promise.resolve(false); },
  clear() { return Promise.resolve(false); },
  getPath() { return Promise.resolve(''); },
};

var appNotify = {
  send() { return Promise.resolve(false); },
};

/** True when the page runs inside a Vesk host (the host injects `veskHost` before any script). */
function _hasVeskHost() {
  const host = typeof window !== 'undefined' ? window.veskHost : undefined;
  return !!host && typeof host.invoke === 'function';
}

// The stored workspace is asked for at once, so the host reads and sends it while the page's
// scripts load; the host bridge, loaded last, takes the answer. `failed` is a synchronous throw.
var _veskInitialLoad = (function () {
  if (!_hasVeskHost()) return null;
  try {
    const answer = Promise.resolve(window.veskHost.invoke('store_get_all', {}));
    answer.catch(() => {}); // handled by the host bridge
    return { answer };
  } catch (err) {
    return { failed: err };
  }
})();

/** Lets the interface be drawn: it stays out of layout under the splash until the workspace is read. */
function _revealApp() {
  const app = document.getElementById('app');
  if (app) app.classList.remove('app-starting');
}

/** A catalog text when the catalogs are loaded, else the English text given. */
function _veskText(key, english) {
  return typeof t === 'function' ? t(key, english) : english;
}

/** Shows a toast when the toast service exists; storage errors use `ms` 0 (until clicked). */
function _veskToast(type, titleKey, titleEnglish, msgKey, msgEnglish, ms) {
  if (typeof showToast !== 'function') return -1;
  try {
    return showToast(type, _veskText(titleKey, titleEnglish), _veskText(msgKey, msgEnglish), ms);
  } catch (err) {
    console.warn('[Vesk] toast failed:', err);
    return -1;
  }
}

/** Runs `fn` with `args` when it is a function; a failure is logged with `name`, never thrown. */
function _callGuarded(name, fn, ...args) {
  if (typeof fn !== 'function') return undefined;
  try {
    return fn(...args);
  } catch (err) {
    console.warn('[Vesk] ' + name + ' failed:', err);
    return undefined;
  }
}
