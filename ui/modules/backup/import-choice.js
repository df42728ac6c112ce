// The import choice: before a received or picked backup is applied, the user replaces everything
// with it or merges the differences (`mergeBackups`) with a policy for fields that differ.
// Its texts (`backupImportText`) also word the merge's confirmation.

import { buildCustomSelect } from "../controls/customselect.js";
import { _callGuarded } from "../core/bootstrap.js";
import { jsonByteSizeSteps, jsonCopySteps, runSliced } from "../core/slices.js";
import { S, settings } from "../core/state.js";
import { escHtml } from "../core/utils.js";
import { flushNoteSave } from "../notes/notes.js";
import { BACKUP_MAX_BYTES, _bkIsRecord, _bkText, formatBackupSize } from "./backup-data.js";
import { mergeBackupsSteps } from "./backup-merge.js";
import { _bkImportError } from "./backup.js";

// The chosen copy goes where a backup file goes: the same limit.
const _IC_MAX_BYTES = BACKUP_MAX_BYTES;
let _icOpen = null;

/** A text of the import choice in the interface language. */
export function backupImportText(key, vars) {
  const english = {
    title: "Import data",
    help: "Merge adds missing items and keeps the rest. Replace applies the received copy. Both options save a recovery copy.",
    count: "New items: {added} · conflicting fields: {conflicts}.",
    conflict: "When the same field differs",
    local: "Keep this device’s value",
    incoming: "Use the received value",
    join: "Merge differences",
    replace: "Replace everything",
    cancel: "Cancel",
    size: "The resulting copy exceeds {limit}. No data was changed.",
    confirm: "Merge differences and apply your conflict choice? A recovery copy will be saved.",
  };
  return _bkText("backup_choice_" + key, english[key] || key, vars);
}

// This device's side (a copy made in slices) and the received one.
async function _icSides(incoming) {
  _callGuarded("flushNoteSave", flushNoteSave);
  const local = { state: await runSliced(jsonCopySteps(S)), settings: JSON.parse(JSON.stringify(settings)) };
  const src = _bkIsRecord(incoming) && _bkIsRecord(incoming.state) ? incoming.state : incoming;
  const prefs = _bkIsRecord(incoming) && _bkIsRecord(incoming.settings) ? incoming.settings : {};
  return { local, incoming: { state: src, settings: prefs } };
}

function _icMerge(sides, prefer) {
  return runSliced(mergeBackupsSteps(sides.local, sides.incoming, prefer));
}

/**
 * Shows the choice for a validated document; `onApply(document, "replace" | "merge")` gets the
 * document to apply, `onCancel()` runs when the user leaves without one.
 */
export async function chooseBackupImport(incoming, onApply, onCancel) {
  if (_icOpen) _icOpen.close(false);
  let sides;
  let preview;
  try {
    sides = await _icSides(incoming);
    preview = await _icMerge(sides, "local");
  } catch (err) {
    _bkImportError(err);
    if (typeof onCancel === "function") onCancel();
    return;
  }
  const returnFocus = document.activeElement;
  const overlay = document.createElement("div");
  overlay.className = "modal-overlay backup-choice-overlay";
  overlay.id = "backup-choice";
  const hasConflicts = preview.conflicts.length > 0;
  overlay.innerHTML =
    '<div class="modal backup-choice" role="dialog" aria-modal="true" aria-labelledby="backup-choice-title">' +
    '<h2 class="backup-title" id="backup-choice-title">' +
    escHtml(backupImportText("title")) +
    "</h2>" +
    '<p class="backup-help">' +
    escHtml(backupImportText("help")) +
    "</p>" +
    '<p class="backup-choice-count" id="backup-choice-count" role="status" aria-live="polite">' +
    escHtml(backupImportText("count", { added: preview.added, conflicts: preview.conflicts.length })) +
    "</p>" +
    (hasConflicts
      ? '<label class="backup-choice-policy" for="backup-choice-policy">' +
        escHtml(backupImportText("conflict")) +
        "</label>" +
        '<select class="custom-select" id="backup-choice-policy">' +
        '<option value="local" selected>' +
        escHtml(backupImportText("local")) +
        "</option>" +
        '<option value="incoming">' +
        escHtml(backupImportText("incoming")) +
        "</option></select>"
      : "") +
    '<div class="backup-actions">' +
    '<button type="button" class="btn btn-ghost" data-choice="cancel">' +
    escHtml(backupImportText("cancel")) +
    "</button>" +
    '<button type="button" class="btn btn-warn" data-choice="replace">' +
    escHtml(backupImportText("replace")) +
    "</button>" +
    '<button type="button" class="btn btn-primary" data-choice="merge">' +
    escHtml(backupImportText("join")) +
    "</button>" +
    "</div></div>";
  document.body.appendChild(overlay);
  const select = overlay.querySelector("#backup-choice-policy");
  if (select) _callGuarded("buildCustomSelect", buildCustomSelect, select);

  let done = false;
  const close = (cancelled) => {
    if (done) return;
    done = true;
    _icOpen = null;
    document.removeEventListener("keydown", onKey, true);
    overlay.remove();
    if (returnFocus && returnFocus.isConnected && typeof returnFocus.focus === "function") returnFocus.focus();
    if (cancelled && typeof onCancel === "function") onCancel();
  };
  let taking = false;
  const take = async (mode) => {
    if (taking) return;
    let doc = incoming;
    if (mode === "merge") {
      taking = true;
      try {
        doc = (await _icMerge(sides, select ? select.value : "local")).document;
        // The received copy itself was read within the limit; only a merged one can outgrow it.
        if ((await runSliced(jsonByteSizeSteps(doc))) > _IC_MAX_BYTES) {
          overlay.querySelector("#backup-choice-count").textContent = backupImportText("size", {
            limit: formatBackupSize(_IC_MAX_BYTES),
          });
          return;
        }
      } catch (err) {
        close(true);
        _bkImportError(err);
        return;
      } finally {
        taking = false;
      }
    }
    if (done) return;
    close(false);
    onApply(doc, mode);
  };
  overlay.addEventListener("click", (e) => {
    const btn = e.target.closest("[data-choice]");
    if (!btn) return;
    const choice = btn.getAttribute("data-choice");
    if (choice === "cancel") close(true);
    else take(choice);
  });
  // On the document: Escape must reach this dialog even when the focus left it (a backdrop click).
  const onKey = (e) => {
    if (e.key !== "Escape" || e.defaultPrevented) return;
    e.preventDefault();
    close(true);
  };
  document.addEventListener("keydown", onKey, true);
  _icOpen = { close };
  const first = overlay.querySelector('[data-choice="merge"]');
  if (first) first.focus();
}
