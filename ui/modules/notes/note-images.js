// Images in notes: the file check (types and the 5 MB limit), insertion as a data URL through
// the editor's undoable insertion, the hidden file chooser, and the image editor dialog (crop,
// rotate, flip, size, description, alignment).
import { t } from "../core/i18n.js";
import { escAttr, escHtml } from "../core/utils.js";
import {
  _noteEditorHidden,
  _noteEditorOf,
  getActiveNoteEditor,
  insertNoteHtml,
  rememberNoteSelection,
  replaceNoteNode,
  restoreNoteSelection,
  selectNoteNode,
  setLastNoteEditor,
} from "./note-ui.js";
import { flushNoteSave, sanitizeNoteHtml, saveSelectedNote } from "./notes.js";
import { showToast } from "../core/toast.js";

const NOTE_IMAGE_TYPES = ["image/png", "image/jpeg", "image/webp", "image/gif"];
const NOTE_IMAGE_MAX_BYTES = 5 * 1024 * 1024;
const _IMG_MAX_SIDE = 4096;

/** True when the file may go into a note; otherwise tells the user why not. */
function validNoteImageFile(file) {
  if (!file || !NOTE_IMAGE_TYPES.includes(file.type)) {
    showToast("warning", t("image_edit"), t("image_error"));
    return false;
  }
  if (file.size > NOTE_IMAGE_MAX_BYTES) {
    showToast("warning", t("img_too_large"), t("img_too_large_msg_5mb"));
    return false;
  }
  return true;
}

function noteImageHtml(dataUrl) {
  return (
    '<p><img src="' +
    escAttr(dataUrl) +
    '" alt="' +
    escAttr(t("notes_img_alt")) +
    '" class="note-embedded-image" loading="lazy"></p><p><br></p>'
  );
}

function _readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result || ""));
    reader.onerror = () => reject(reader.error || new Error("read failed"));
    reader.readAsDataURL(file);
  });
}

function _imageTargetEditor(preferred) {
  if (preferred && preferred.isConnected) return preferred;
  const focused = _noteEditorOf(document.activeElement);
  if (focused) return focused;
  for (const ed of document.querySelectorAll(".month-note-editor")) if (!_noteEditorHidden(ed)) return ed;
  return null;
}

/** Checks the file and inserts it at the caret as an image paragraph; false when refused. */
export async function insertNoteImageFile(file, editor) {
  if (!validNoteImageFile(file)) return false;
  let url;
  try {
    url = await _readAsDataUrl(file);
  } catch (err) {
    console.warn("[Vesk] image read failed:", err);
    return false;
  }
  const html = sanitizeNoteHtml(noteImageHtml(url));
  if (!/<img /.test(html)) return false;
  const target = _imageTargetEditor(editor);
  if (!target) return false;
  insertNoteHtml(target, html);
  saveSelectedNote();
  return true;
}

function _noteImageInput() {
  let input = document.getElementById("note-image-input");
  if (input) return input;
  input = document.createElement("input");
  input.type = "file";
  input.id = "note-image-input";
  input.accept = NOTE_IMAGE_TYPES.join(",");
  input.className = "hidden";
  input.tabIndex = -1;
  input.setAttribute("aria-hidden", "true");
  input.addEventListener("change", () => insertNoteImage(input));
  document.body.appendChild(input);
  return input;
}

export function triggerNoteImageUpload() {
  const editor = getActiveNoteEditor();
  if (editor) {
    rememberNoteSelection(editor);
    setLastNoteEditor(editor);
  }
  _noteImageInput().click();
}

async function insertNoteImage(input) {
  const file = input && input.files ? input.files[0] : null;
  try {
    if (file) {
      const editor = getActiveNoteEditor();
      if (editor) restoreNoteSelection(editor);
      await insertNoteImageFile(file, editor);
    }
  } finally {
    if (input) input.value = "";
  }
}

// --- Image editor geometry (pure) ------------------------------------------------------------------

/**
 * The source rectangle and the result size for a crop given in percent and a rotation.
 * The drawing scale keeps the larger result side at most 4096 pixels.
 */
function noteImageGeometry(naturalW, naturalH, crop, rotation) {
  const x = Math.min(99, Math.max(0, Number(crop.x) || 0));
  const y = Math.min(99, Math.max(0, Number(crop.y) || 0));
  const w = Math.min(100 - x, Math.max(1, Number(crop.w) || 100));
  const h = Math.min(100 - y, Math.max(1, Number(crop.h) || 100));
  const sx = (naturalW * x) / 100;
  const sy = (naturalH * y) / 100;
  const sw = (naturalW * w) / 100;
  const sh = (naturalH * h) / 100;
  const turned = rotation === 90 || rotation === 270;
  const resultW = Math.round(turned ? sh : sw);
  const resultH = Math.round(turned ? sw : sh);
  const scale = Math.min(1, _IMG_MAX_SIDE / Math.max(resultW, resultH, 1));
  const aspect = resultW / resultH;
  return {
    crop: { x, y, w, h },
    sx,
    sy,
    sw,
    sh,
    resultW,
    resultH,
    drawW: Math.max(1, Math.round(resultW * scale)),
    drawH: Math.max(1, Math.round(resultH * scale)),
    aspect: Number.isFinite(aspect) && aspect > 0 ? aspect : 1,
  };
}

// --- Image editor dialog ----------------------------------------------------------------------------

let _openImageEditor = null;

function _imgAlignOf(img) {
  const left = img.style.marginLeft;
  const right = img.style.marginRight;
  if (left === "auto" && right === "auto") return "center";
  if (left === "auto") return "right";
  return "left";
}

function _closeImageEditor() {
  if (!_openImageEditor) return;
  const { overlay, editor } = _openImageEditor;
  _openImageEditor = null;
  overlay.remove();
  if (editor && editor.isConnected) editor.focus({ preventScroll: true });
}

/** Opens the crop, size and alignment dialog for an image inside an editor. */
export function openNoteImageEditor(image) {
  if (!image || !image.isConnected) return;
  const editor = _noteEditorOf(image);
  if (!editor) return;
  flushNoteSave();
  _closeImageEditor();
  const tx = (key, fallback) => t(key, fallback);
  const startW = Math.min(
    4096,
    Math.max(24, Math.round(image.getBoundingClientRect().width || image.naturalWidth || 320)),
  );
  const start = { width: startW, alt: image.getAttribute("alt") || "", align: _imgAlignOf(image) };
  const st = {
    rotation: 0,
    flip: false,
    crop: { x: 0, y: 0, w: 100, h: 100 },
    lock: true,
    width: start.width,
    height: 1,
    alt: start.alt,
    align: start.align,
  };
  const overlay = document.createElement("div");
  overlay.className = "modal-overlay note-dialog-overlay";
  overlay.innerHTML =
    '<div class="modal note-dialog note-image-dialog" role="dialog" aria-modal="true">' +
    '<div class="note-dialog-head"><h2 class="note-dialog-title"></h2><button type="button" class="note-dialog-x" data-x></button></div>' +
    '<p class="note-dialog-hint"></p>' +
    '<div class="nie-preview"><img class="nie-img" alt=""><div class="nie-frame"></div></div><p class="nie-size"></p>' +
    '<div class="nie-grid">' +
    '<label class="note-dialog-field"><span data-t="image_width"></span><input type="number" data-f="width" min="24" max="4096"></label>' +
    '<label class="note-dialog-field"><span data-t="image_height"></span><input type="number" data-f="height" min="1" max="16384"></label>' +
    '<label class="nie-check"><input type="checkbox" data-f="lock" checked><span data-t="image_lock"></span></label>' +
    '<label class="note-dialog-field nie-wide"><span data-t="image_alt"></span><input type="text" data-f="alt" maxlength="300"></label>' +
    '<div class="nie-wide nie-align" role="group"><span data-t="image_align"></span>' +
    '<button type="button" data-align="left" data-t="image_left"></button><button type="button" data-align="center" data-t="image_center"></button>' +
    '<button type="button" data-align="right" data-t="image_right"></button></div>' +
    '<fieldset class="nie-wide nie-crop"><legend data-t="image_crop"></legend>' +
    ["x", "y", "w", "h"]
      .map(
        (k) =>
          '<label><span data-t="image_crop_' +
          k +
          '"></span><input type="range" data-crop="' +
          k +
          '" min="' +
          (k === "x" || k === "y" ? 0 : 1) +
          '" max="100"><output data-out="' +
          k +
          '"></output></label>',
      )
      .join("") +
    "</fieldset>" +
    '<div class="nie-wide nie-tools"><button type="button" data-act="rotate"></button><button type="button" data-act="flip"></button><button type="button" data-act="reset" data-t="image_reset"></button></div>' +
    '</div><p class="note-dialog-error hidden" data-error></p>' +
    '<div class="note-dialog-actions"><button type="button" class="btn btn-ghost" data-cancel data-t="common_cancel"></button>' +
    '<button type="button" class="btn btn-primary" data-apply data-t="image_apply" disabled></button></div></div>';
  const dialog = overlay.firstChild;
  const q = (sel) => dialog.querySelector(sel);
  const texts = {
    image_width: "Width (px)",
    image_height: "Height (px)",
    image_lock: "Keep proportions",
    image_alt: "Image description",
    image_align: "Alignment",
    image_left: "Left",
    image_center: "Center",
    image_right: "Right",
    image_crop: "Crop",
    image_crop_x: "Left",
    image_crop_y: "Top",
    image_crop_w: "Width",
    image_crop_h: "Height",
    image_reset: "Reset",
    common_cancel: "Cancel",
    image_apply: "Apply",
  };
  for (const el of dialog.querySelectorAll("[data-t]")) el.textContent = tx(el.dataset.t, texts[el.dataset.t]);
  q(".note-dialog-title").textContent = tx("image_edit", "Edit image");
  dialog.setAttribute("aria-label", tx("image_edit", "Edit image"));
  q(".note-dialog-hint").textContent = tx("image_hint", "Double-click an image to crop, resize and align.");
  q("[data-x]").textContent = "×";
  q("[data-x]").setAttribute("aria-label", tx("common_close", "Close"));
  q('[data-act="rotate"]').textContent = "↻ " + tx("image_rotate", "Rotate");
  q('[data-act="flip"]').textContent = "↔ " + tx("image_flip", "Flip");
  const preview = q(".nie-img");
  const frame = q(".nie-frame");
  const error = q("[data-error]");
  const apply = q("[data-apply]");
  const src = image.getAttribute("src") || "";
  if (/^https?:/i.test(src)) preview.crossOrigin = "anonymous";
  let natural = { w: 0, h: 0 };

  const geometry = () => noteImageGeometry(natural.w || 1, natural.h || 1, st.crop, st.rotation);
  const draw = () => {
    const g = geometry();
    st.crop = g.crop;
    if (st.lock) st.height = Math.max(1, Math.round(st.width / g.aspect));
    q('[data-f="width"]').value = st.width;
    q('[data-f="height"]').value = st.height;
    q('[data-f="lock"]').checked = st.lock;
    q('[data-f="alt"]').value = st.alt;
    for (const k of ["x", "y", "w", "h"]) {
      q('[data-crop="' + k + '"]').value = st.crop[k];
      q('[data-out="' + k + '"]').textContent = Math.round(st.crop[k]) + "%";
    }
    for (const b of dialog.querySelectorAll("[data-align]")) b.classList.toggle("active", b.dataset.align === st.align);
    frame.style.left = st.crop.x + "%";
    frame.style.top = st.crop.y + "%";
    frame.style.width = st.crop.w + "%";
    frame.style.height = st.crop.h + "%";
    preview.style.transform = "rotate(" + st.rotation + "deg)" + (st.flip ? " scaleX(-1)" : "");
    q(".nie-size").textContent = g.resultW + " × " + g.resultH + " px · " + st.rotation + "°";
  };
  preview.addEventListener("load", () => {
    natural = { w: preview.naturalWidth, h: preview.naturalHeight };
    apply.disabled = false;
    draw();
  });
  preview.addEventListener("error", () => {
    error.textContent = tx("image_error", "Unable to edit this image. Try inserting a local file.");
    error.classList.remove("hidden");
  });
  preview.src = src;
  q('[data-f="width"]').addEventListener("input", (e) => {
    st.width = Number(e.target.value);
    draw();
  });
  q('[data-f="height"]').addEventListener("input", (e) => {
    st.height = Number(e.target.value);
    if (st.lock) st.width = Math.max(24, Math.round(st.height * geometry().aspect));
    q('[data-f="width"]').value = st.width;
  });
  q('[data-f="lock"]').addEventListener("change", (e) => {
    st.lock = e.target.checked;
    draw();
  });
  q('[data-f="alt"]').addEventListener("input", (e) => {
    st.alt = e.target.value;
  });
  for (const b of dialog.querySelectorAll("[data-align]"))
    b.addEventListener("click", () => {
      st.align = b.dataset.align;
      draw();
    });
  for (const input of dialog.querySelectorAll("[data-crop]"))
    input.addEventListener("input", () => {
      const k = input.dataset.crop;
      let v = Number(input.value);
      if (k === "x" || k === "y") v = Math.min(99, v);
      st.crop = Object.assign({}, st.crop, { [k]: v });
      draw();
    });
  q('[data-act="rotate"]').addEventListener("click", () => {
    st.rotation = (st.rotation + 90) % 360;
    draw();
  });
  q('[data-act="flip"]').addEventListener("click", () => {
    st.flip = !st.flip;
    draw();
  });
  q('[data-act="reset"]').addEventListener("click", () => {
    Object.assign(st, {
      rotation: 0,
      flip: false,
      crop: { x: 0, y: 0, w: 100, h: 100 },
      lock: true,
      width: start.width,
      alt: start.alt,
      align: start.align,
    });
    draw();
  });
  // Dragging on the preview draws the crop frame (only while neither rotated nor flipped).
  const box = q(".nie-preview");
  box.addEventListener("pointerdown", (e) => {
    if (e.button !== 0 || st.rotation || st.flip) return;
    const rect = preview.getBoundingClientRect();
    if (!rect.width || !rect.height) return;
    const pct = (ev) => ({
      x: Math.min(99, Math.max(0, ((ev.clientX - rect.left) / rect.width) * 100)),
      y: Math.min(99, Math.max(0, ((ev.clientY - rect.top) / rect.height) * 100)),
    });
    const a = pct(e);
    const move = (ev) => {
      const b = pct(ev);
      st.crop = {
        x: Math.min(a.x, b.x),
        y: Math.min(a.y, b.y),
        w: Math.max(1, Math.abs(b.x - a.x)),
        h: Math.max(1, Math.abs(b.y - a.y)),
      };
      draw();
    };
    const up = () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    e.preventDefault();
  });
  const fail = () => {
    error.textContent = tx("image_error", "Unable to edit this image. Try inserting a local file.");
    error.classList.remove("hidden");
  };
  apply.addEventListener("click", () => {
    const inRange = (v, lo, hi) => Number.isFinite(v) && v >= lo && v <= hi;
    if (!inRange(st.width, 24, 4096) || !inRange(st.height, 1, 16384) || !image.isConnected) return fail();
    const copy = image.cloneNode(false);
    const g = geometry();
    const changed = st.rotation || st.flip || g.crop.x || g.crop.y || g.crop.w !== 100 || g.crop.h !== 100;
    try {
      if (changed) {
        const canvas = document.createElement("canvas");
        canvas.width = g.drawW;
        canvas.height = g.drawH;
        const ctx = canvas.getContext("2d");
        if (!ctx) return fail();
        const scale = g.drawW / g.resultW;
        ctx.translate(g.drawW / 2, g.drawH / 2);
        ctx.rotate((st.rotation * Math.PI) / 180);
        if (st.flip) ctx.scale(-1, 1);
        const dw = g.sw * scale;
        const dh = g.sh * scale;
        ctx.drawImage(preview, g.sx, g.sy, g.sw, g.sh, -dw / 2, -dh / 2, dw, dh);
        copy.setAttribute("src", canvas.toDataURL("image/png"));
      }
    } catch (err) {
      console.warn("[Vesk] image edit failed:", err);
      return fail();
    }
    copy.setAttribute("alt", st.alt.trim());
    copy.setAttribute("width", String(Math.round(st.width)));
    copy.style.width = Math.round(st.width) + "px";
    copy.removeAttribute("height");
    if (st.lock) copy.style.height = "auto";
    else {
      copy.style.height = Math.round(st.height) + "px";
      copy.setAttribute("height", String(Math.round(st.height)));
    }
    copy.style.display = "block";
    if (!copy.style.float || copy.style.float === "none") {
      copy.style.marginLeft = st.align === "left" ? "0" : "auto";
      copy.style.marginRight = st.align === "right" ? "0" : "auto";
    }
    const html = sanitizeNoteHtml(copy.outerHTML);
    if (!/<img /.test(html) || !replaceNoteNode(editor, image, html)) return fail();
    saveSelectedNote();
    _closeImageEditor();
  });
  q("[data-cancel]").addEventListener("click", _closeImageEditor);
  q("[data-x]").addEventListener("click", _closeImageEditor);
  overlay.addEventListener("mousedown", (e) => {
    if (e.target === overlay) _closeImageEditor();
  });
  dialog.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      _closeImageEditor();
    } else if (e.key === "Tab") {
      const items = Array.from(dialog.querySelectorAll("input, button")).filter((el) => !el.disabled);
      const i = items.indexOf(document.activeElement);
      e.preventDefault();
      items[e.shiftKey ? (i <= 0 ? items.length - 1 : i - 1) : (i + 1) % items.length].focus();
    }
  });
  document.body.appendChild(overlay);
  _openImageEditor = { overlay, editor };
  draw();
  q('[data-f="width"]').focus();
}

// --- Image bar (general notes editor) ---------------------------------------------------------------

// "Text on right" floats the image left, "Text on left" floats it right.
const _IMG_LAYOUTS = {
  right: { float: "left", margin: "8px 24px 16px 0", maxWidth: "60%", side: true },
  center: { float: "none", margin: "16px auto", maxWidth: "100%", side: false },
  left: { float: "right", margin: "8px 0 16px 24px", maxWidth: "60%", side: true },
};

/** The style changes of a layout button for an image whose width style is `width`. */
function noteImageLayoutStyle(layout, width) {
  const spec = _IMG_LAYOUTS[layout];
  if (!spec) return null;
  const out = { float: spec.float, display: "block", margin: spec.margin, maxWidth: spec.maxWidth };
  if (spec.side && (!width || width === "100%")) out.width = "40%";
  return out;
}

/** Which layout button an image's float matches. */
function noteImageLayoutOf(float) {
  if (float === "left") return "right";
  if (float === "right") return "left";
  return "center";
}

/** The width slider's start: the width style when in percent, else the shown width against the editor's, 15 to 100 by 5. */
function noteImageWidthPercent(widthStyle, shownWidth, editorWidth) {
  const m = /^\s*(\d+(?:\.\d+)?)%\s*$/.exec(String(widthStyle || ""));
  let pct = m ? Number(m[1]) : editorWidth > 0 && shownWidth > 0 ? (shownWidth / editorWidth) * 100 : 100;
  pct = Math.round(pct / 5) * 5;
  return Math.min(100, Math.max(15, pct));
}

let _imgBar = null; // { el, editor, img, watch }
const _IMG_MARK = "data-note-selected"; // a temporary mark: the sanitiser drops data attributes on save

function _imgBarButton(action, key, english, extraClass) {
  return (
    '<button type="button" class="note-image-bar-btn' +
    (extraClass ? " " + extraClass : "") +
    '" data-img-act="' +
    action +
    '">' +
    escHtml(t(key, english)) +
    "</button>"
  );
}

function _imgBarHtml() {
  return (
    '<span class="note-image-bar-label">' +
    escHtml(t("common_image")) +
    "</span>" +
    '<span class="note-image-bar-group">' +
    _imgBarButton("right", "note_img_text_right", "Text on right") +
    _imgBarButton("center", "note_img_center", "Center image") +
    _imgBarButton("left", "note_img_text_left", "Text on left") +
    "</span>" +
    '<label class="note-image-bar-width"><span>' +
    escHtml(t("note_img_width")) +
    "</span>" +
    '<input type="range" min="15" max="100" step="5" value="100"><output>100%</output></label>' +
    '<span class="note-image-bar-group">' +
    _imgBarButton("edit", "note_img_crop_edit", "Crop and edit") +
    _imgBarButton("below", "note_img_write_below", "Write below") +
    _imgBarButton("remove", "image_remove", "Remove image", "danger") +
    _imgBarButton("done", "note_img_done", "Done", "primary") +
    "</span>"
  );
}

function _imgBarSync() {
  const bar = _imgBar;
  if (!bar) return;
  const layout = noteImageLayoutOf(bar.img.style.float);
  for (const b of bar.el.querySelectorAll('[data-img-act="right"], [data-img-act="center"], [data-img-act="left"]')) {
    b.setAttribute("aria-pressed", b.getAttribute("data-img-act") === layout ? "true" : "false");
  }
  const slider = bar.el.querySelector('input[type="range"]');
  const pct = noteImageWidthPercent(bar.img.style.width, bar.img.getBoundingClientRect().width, bar.editor.clientWidth);
  slider.value = String(pct);
  bar.el.querySelector("output").textContent = pct + "%";
}

/** Hides the image bar and drops the selection mark. */
function hideNoteImageBar() {
  const bar = _imgBar;
  _imgBar = null;
  if (!bar) return;
  bar.watch.disconnect();
  if (bar.img.isConnected) bar.img.removeAttribute(_IMG_MARK);
  bar.el.remove();
}

/** Selects `img` in the general notes editor and shows the image bar above the editor. */
function showNoteImageBar(img) {
  const editor = _noteEditorOf(img);
  if (!editor || editor.id !== "general-note-editor") return;
  if (_imgBar && _imgBar.img === img) return;
  hideNoteImageBar();
  const el = document.createElement("div");
  el.className = "note-image-bar";
  el.setAttribute("role", "toolbar");
  el.setAttribute("aria-label", t("common_image"));
  el.innerHTML = _imgBarHtml();
  editor.parentNode.insertBefore(el, editor);
  // The image leaving the document (undo, a note switch, a deletion) takes the bar with it.
  const watch = new MutationObserver(() => {
    if (_imgBar && !_imgBar.img.isConnected) hideNoteImageBar();
  });
  watch.observe(editor, { childList: true, subtree: true });
  _imgBar = { el, editor, img, watch };
  img.setAttribute(_IMG_MARK, "");
  selectNoteNode(editor, img);
  rememberNoteSelection(editor);
  _imgBarSync();
  el.addEventListener("mousedown", (e) => {
    if (!e.target.closest("input")) e.preventDefault(); // keep the editor's selection
  });
  el.addEventListener("click", (e) => {
    const btn = e.target.closest("[data-img-act]");
    if (btn) _imgBarAction(btn.getAttribute("data-img-act"));
  });
  const slider = el.querySelector('input[type="range"]');
  slider.addEventListener("input", () => {
    el.querySelector("output").textContent = slider.value + "%";
  });
  slider.addEventListener("change", () =>
    _imgBarChange({ width: slider.value + "%", height: "auto", maxWidth: "100%" }, true),
  );
  el.addEventListener("keydown", (e) => {
    if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      hideNoteImageBar();
      editor.focus({ preventScroll: true });
    }
  });
}

// Replaces the image by a changed copy in one undoable step, keeps it selected and saves.
function _imgBarChange(style, dropHeight) {
  const bar = _imgBar;
  if (!bar || !bar.img.isConnected) return hideNoteImageBar();
  const copy = bar.img.cloneNode(false);
  Object.assign(copy.style, style);
  if (dropHeight) copy.removeAttribute("height");
  copy.setAttribute(_IMG_MARK, "");
  bar.img.removeAttribute(_IMG_MARK);
  if (!replaceNoteNode(bar.editor, bar.img, copy.outerHTML)) {
    bar.img.setAttribute(_IMG_MARK, "");
    return;
  }
  const fresh = bar.editor.querySelector("img[" + _IMG_MARK + "]");
  if (!fresh) return hideNoteImageBar();
  bar.img = fresh;
  // The caret goes after the image.
  const range = document.createRange();
  range.setStartAfter(fresh);
  range.collapse(true);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
  rememberNoteSelection(bar.editor);
  saveSelectedNote();
  _imgBarSync();
}

function _imgBarAction(action) {
  const bar = _imgBar;
  if (!bar) return;
  const { editor, img } = bar;
  if (!img.isConnected) return hideNoteImageBar();
  if (action === "right" || action === "center" || action === "left") {
    _imgBarChange(noteImageLayoutStyle(action, img.style.width), false);
  } else if (action === "edit") {
    hideNoteImageBar();
    openNoteImageEditor(img);
  } else if (action === "below") {
    hideNoteImageBar();
    const para = img.closest("p");
    editor.focus({ preventScroll: true });
    const range = document.createRange();
    range.setStartAfter(para && editor.contains(para) ? para : img);
    range.collapse(true);
    const sel = window.getSelection();
    sel.removeAllRanges();
    sel.addRange(range);
    rememberNoteSelection(editor);
    insertNoteHtml(editor, '<p style="clear: both;"><br></p>');
    saveSelectedNote();
  } else if (action === "remove") {
    hideNoteImageBar();
    selectNoteNode(editor, img);
    document.execCommand("delete");
    saveSelectedNote();
  } else if (action === "done") {
    hideNoteImageBar();
    editor.focus({ preventScroll: true });
  }
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installNoteImages() {
  if (typeof document !== "undefined") {
    document.addEventListener("click", (e) => {
      const target = e.target && e.target.nodeType === 1 ? e.target : null;
      if (!target) return;
      if (target.tagName === "IMG" && _noteEditorOf(target)) showNoteImageBar(target);
      else if (_imgBar && _imgBar.editor.contains(target)) hideNoteImageBar();
    });
    document.addEventListener("keydown", (e) => {
      if (e.key === "Escape" && _imgBar && _imgBar.editor.contains(document.activeElement)) {
        e.preventDefault();
        hideNoteImageBar();
      }
    });
  }

  if (typeof document !== "undefined") {
    document.addEventListener("dblclick", (e) => {
      const img = e.target && e.target.tagName === "IMG" ? e.target : null;
      if (img && _noteEditorOf(img)) openNoteImageEditor(img);
    });
  }
}
