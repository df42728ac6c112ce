// The "Connect phone" dialog: seals the workspace for the phone, runs the host's transfer server,
// shows the pairing code as a QR Code with its countdown, polls for the phone's workspace and
// hands it to the import. Closing it, in any state, stops the server.

import { buildBackupDocument, formatBackupSize } from "../backup/backup-data.js";
import { BACKUP_RECOVERY_KEY, importData } from "../backup/backup.js";
import { _callGuarded, _hasVeskHost, writeClipboardText } from "../core/bootstrap.js";
import { t } from "../core/i18n.js";
import { LocalStore, S, settings } from "../core/state.js";
import { escAttr, escHtml } from "../core/utils.js";
import { flushNoteSave } from "../notes/notes.js";
import { VeskSecure } from "./secure-transfer.js";
import { VeskQR } from "./vesk-qr.js";

const _LT_POLL_MS = 1500;
const _LT_DEFAULT_SECONDS = 600;
const _LT_NO_HOST = "no-host";
const _LT_ICON =
  '<svg class="ico" viewBox="0 0 24 24" aria-hidden="true" focusable="false"><rect x="2.5" y="4" width="13" height="9.5" rx="1.5"/>' +
  '<path d="M6 17h6M9 13.5V17"/><rect x="16.5" y="8" width="5" height="11" rx="1.2"/><path d="M18.6 16.8h.8"/></svg>';

export let _lt = null; // the open dialog's state

function _ltInvoke(command, args) {
  if (!_hasVeskHost()) return Promise.reject(_LT_NO_HOST);
  try {
    return Promise.resolve(window.veskHost.invoke(command, args || {}));
  } catch (err) {
    return Promise.reject(err);
  }
}

function _ltEl(st, id) {
  return st.root.querySelector("#" + id);
}

function _ltStatus(st, key, vars) {
  _ltEl(st, "phone-link-status").textContent = key ? t(key, vars) : "";
}

/** The envelope's size when the sealed text would not fit the phone's, else 0. */
function _ltOversize(text) {
  const sealed = VeskSecure.envelopeBytes(new Blob([text]).size);
  return sealed > VeskSecure.MAX_ENVELOPE_BYTES ? sealed : 0;
}

function _ltStopPolling(st) {
  if (st.timer !== null) clearInterval(st.timer);
  st.timer = null;
}

// The footer button closes the dialog; it speaks of closing the connection only while one is open.
function _ltCloseLabel(st, connected) {
  const btn = _ltEl(st, "phone-link-close");
  if (btn) btn.textContent = connected ? t("phone_link_stop") : t("common_close");
}

function _ltHideCode(st) {
  _ltCloseLabel(st, false);
  _ltEl(st, "phone-link-code").classList.add("hidden");
  _ltEl(st, "phone-link-qr").innerHTML = "";
  _ltEl(st, "phone-link-code-text").textContent = "";
  st.pairing = null;
}

/** Remaining whole seconds as "mm:ss", never below zero. */
function formatTransferCountdown(msLeft) {
  const secs = Math.max(0, Math.ceil(msLeft / 1000));
  return String(Math.floor(secs / 60)).padStart(2, "0") + ":" + String(secs % 60).padStart(2, "0");
}

function _ltCountdown(st) {
  _ltEl(st, "phone-link-countdown").textContent = formatTransferCountdown(st.expires - Date.now());
}

function _ltTransferCode() {
  const bytes = new Uint8Array(16);
  crypto.getRandomValues(bytes);
  return Array.from(bytes, (b) => b.toString(16).padStart(2, "0")).join("");
}

async function _ltPrepare(st) {
  const btn = _ltEl(st, "phone-link-start");
  btn.disabled = true;
  btn.textContent = t("phone_link_preparing");
  _ltStopPolling(st);
  _ltHideCode(st);
  _ltStatus(st, "");
  try {
    await _ltInvoke("lan_transfer_stop");
    _callGuarded("flushNoteSave", flushNoteSave);
    st.key = VeskSecure.makeKey();
    const code = _ltTransferCode();
    const text = JSON.stringify(buildBackupDocument(S, settings));
    const oversize = _ltOversize(text);
    if (oversize) {
      // Nothing is sealed or served: the phone could not take it.
      _ltStatus(st, "phone_link_too_large", {
        size: formatBackupSize(oversize),
        limit: formatBackupSize(VeskSecure.MAX_ENVELOPE_BYTES),
      });
      return;
    }
    const payload = await VeskSecure.encrypt(text, st.key, "pc-to-phone");
    if (st.closed) return;
    const started = await _ltInvoke("lan_transfer_start", { payload, code });
    if (st.closed) {
      // Closed while the server was starting: it must not outlive the dialog.
      _ltInvoke("lan_transfer_stop").catch(() => {});
      return;
    }
    st.pairing = VeskSecure.pairing(started.address, started.port, started.code, st.key);
    _ltEl(st, "phone-link-code-text").textContent = t("phone_link_prepared");
    _ltEl(st, "phone-link-qr").innerHTML = VeskQR.svg(st.pairing);
    _ltEl(st, "phone-link-code").classList.remove("hidden");
    _ltCloseLabel(st, true);
    st.expires = Date.now() + (Number(started.expires_seconds) || _LT_DEFAULT_SECONDS) * 1000;
    _ltCountdown(st);
    _ltStatus(st, "phone_link_waiting");
    st.timer = setInterval(() => _ltPoll(st), _LT_POLL_MS);
  } catch (err) {
    if (err !== _LT_NO_HOST) console.warn("[Vesk] phone link failed:", err);
    if (!st.closed) {
      _ltHideCode(st);
      _ltStatus(st, err === _LT_NO_HOST ? "phone_link_native" : "phone_link_error");
    }
  } finally {
    if (!st.closed) {
      btn.disabled = false;
      btn.textContent = t(st.pairing ? "phone_link_restart" : "phone_link_start");
    }
  }
}

async function _ltPoll(st) {
  if (st.busy || st.closed) return;
  _ltCountdown(st);
  st.busy = true;
  try {
    const taken = await _ltInvoke("lan_transfer_take");
    if (st.closed) return;
    if (taken && typeof taken.payload === "string" && taken.payload) {
      const plain = await VeskSecure.decrypt(taken.payload, st.key, "phone-to-pc");
      closeLanTransfer();
      // The import validates the workspace and asks before anything changes.
      importData(plain);
    } else if (taken && taken.active === false) {
      _ltStopPolling(st);
      _ltHideCode(st);
      _ltStatus(st, "phone_link_expired");
      _ltEl(st, "phone-link-start").textContent = t("phone_link_start");
    }
  } catch (err) {
    console.warn("[Vesk] phone link poll failed:", err);
    if (!st.closed) {
      _ltStopPolling(st);
      _ltStatus(st, err === _LT_NO_HOST ? "phone_link_native" : "phone_link_error");
    }
  } finally {
    st.busy = false;
  }
}

async function _ltCopy(st) {
  if (!st.pairing || st.closed || Date.now() > st.expires) return;
  const btn = _ltEl(st, "phone-link-copy");
  btn.disabled = true;
  let ok = false;
  try {
    ok = (await writeClipboardText(st.pairing)) === true;
  } catch (err) {
    ok = false;
  }
  if (!st.closed) {
    _ltStatus(st, ok ? "phone_link_copied" : "phone_link_copy_error");
    btn.disabled = false;
  }
}

function _ltRecovery(st) {
  const text = LocalStore.getItem(BACKUP_RECOVERY_KEY);
  if (!text) {
    _ltStatus(st, "phone_link_no_recovery");
    return;
  }
  closeLanTransfer();
  importData(text);
}

/** Closes the dialog once: stops polling and the server, forgets the code and the key. */
function closeLanTransfer() {
  const st = _lt;
  if (!st || st.closed) return;
  st.closed = true;
  _lt = null;
  _ltStopPolling(st);
  st.pairing = null;
  st.key = null;
  _ltInvoke("lan_transfer_stop").catch(() => {});
  if (st.onKey) document.removeEventListener("keydown", st.onKey, true);
  st.root.remove();
  const back = st.returnFocus;
  if (back && back.isConnected && typeof back.focus === "function") back.focus();
}

function _ltMarkup(hasRecovery) {
  const step = (n, title, help) =>
    '<li class="phone-link-step"><span class="phone-link-num" aria-hidden="true">' +
    n +
    "</span><div>" +
    "<strong>" +
    escHtml(t(title)) +
    "</strong><p>" +
    escHtml(t(help)) +
    "</p></div></li>";
  return (
    '<div class="modal phone-link" role="dialog" aria-modal="true" aria-labelledby="phone-link-title">' +
    '<header class="phone-link-head"><span class="phone-link-icon">' +
    _LT_ICON +
    "</span>" +
    '<h2 class="backup-title" id="phone-link-title">' +
    escHtml(t("phone_link_title")) +
    "</h2>" +
    '<button type="button" class="icon-btn phone-link-close" data-lt="close" aria-label="' +
    escAttr(t("common_close")) +
    '">×</button></header>' +
    '<ol class="phone-link-steps">' +
    step(1, "phone_link_network", "phone_link_network_help") +
    step(2, "phone_link_phone", "phone_link_phone_help") +
    "</ol>" +
    '<div class="phone-link-code hidden" id="phone-link-code">' +
    '<div class="phone-link-code-head"><span>' +
    escHtml(t("phone_link_code")) +
    '</span><span class="phone-link-countdown" id="phone-link-countdown"></span></div>' +
    '<div class="phone-link-qr" id="phone-link-qr"></div>' +
    '<p class="phone-link-code-text" id="phone-link-code-text" aria-hidden="true"></p>' +
    '<button type="button" class="btn btn-ghost" id="phone-link-copy" data-lt="copy">' +
    escHtml(t("phone_link_copy_code")) +
    "</button></div>" +
    '<p class="phone-link-status" id="phone-link-status" role="status" aria-live="polite"></p>' +
    (hasRecovery
      ? '<button type="button" class="btn btn-ghost phone-link-recovery" data-lt="recovery">' +
        escHtml(t("phone_link_recovery")) +
        "</button>"
      : "") +
    '<div class="backup-actions">' +
    '<button type="button" class="btn btn-ghost" id="phone-link-close" data-lt="close">' +
    escHtml(t("common_close")) +
    "</button>" +
    '<button type="button" class="btn btn-primary" id="phone-link-start" data-lt="start">' +
    escHtml(t("phone_link_start")) +
    "</button>" +
    "</div></div>"
  );
}

/** Opens the "Connect phone" dialog (or brings the open one forward). */
export function openLanTransfer() {
  if (_lt && !_lt.closed) {
    const btn = _ltEl(_lt, "phone-link-start");
    if (btn) btn.focus();
    return;
  }
  const root = document.createElement("div");
  root.className = "modal-overlay phone-link-overlay";
  root.id = "phone-link";
  root.innerHTML = _ltMarkup(!!LocalStore.getItem(BACKUP_RECOVERY_KEY));
  const st = {
    root,
    key: null,
    pairing: null,
    expires: 0,
    timer: null,
    busy: false,
    closed: false,
    onKey: null,
    returnFocus: document.activeElement,
  };
  _lt = st;
  document.body.appendChild(root);
  _ltStatus(st, "phone_link_ready");
  root.addEventListener("click", (e) => {
    const btn = e.target.closest("[data-lt]");
    if (!btn || btn.disabled) return;
    const action = btn.getAttribute("data-lt");
    if (action === "close") closeLanTransfer();
    else if (action === "start") _ltPrepare(st);
    else if (action === "copy") _ltCopy(st);
    else if (action === "recovery") _ltRecovery(st);
  });
  // On the document: Escape must close (and stop the server) even when the focus left the dialog.
  st.onKey = (e) => {
    if (e.key !== "Escape" || e.defaultPrevented) return;
    e.preventDefault();
    closeLanTransfer();
  };
  document.addEventListener("keydown", st.onKey, true);
  _ltEl(st, "phone-link-start").focus();
}
