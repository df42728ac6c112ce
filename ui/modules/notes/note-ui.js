// The surface every note editor shares: which editor is active, its remembered selection, the
// empty-state placeholder, paste and drop, clicks on checkboxes and links, the undoable insertion
// the tools use, and the note interface texts (`NOTE_UI_COPY`, `noteText`).

import { getLocale } from "../core/i18n.js";
import { escAttr, escHtml } from "../core/utils.js";
import { openVeskLink } from "./note-actions.js";
import { insertNoteImageFile } from "./note-images.js";
import { refreshNoteToolbars, updateEditorToolbarState } from "./note-ribbon.js";
import { _ZERO_WIDTH, _nText, sanitizeNoteHtml, saveSelectedNote } from "./notes.js";
import { installNoteKeyHandling } from "./text-editing.js";

// Portuguese, English, Spanish, French.
const NOTE_UI_COPY = [
  ["Exportar nota", "Export note", "Exportar nota", "Exporter la note"],
  ["Ferramentas de tabela", "Table tools", "Herramientas de tabla", "Outils de tableau"],
  ["Ctrl+clique", "Ctrl+click", "Ctrl+clic", "Ctrl+clic"],
  ["Linhas", "Rows", "Filas", "Lignes"],
  ["Colunas", "Columns", "Columnas", "Colonnes"],
  ["Inserir", "Insert", "Insertar", "Insérer"],
  ["Cancelar", "Cancel", "Cancelar", "Annuler"],
  ["Ligação", "Link", "Enlace", "Lien"],
  ["Texto", "Text", "Texto", "Texte"],
  ["Editar imagem", "Edit image", "Editar imagen", "Modifier l’image"],
  ["Diárias", "Daily", "Diarias", "Du jour"],
  ["Gerais", "General", "Generales", "Libres"],
  ["Notas gerais", "General notes", "Notas generales", "Notes libres"],
  ["Tipo de nota", "Note type", "Tipo de nota", "Type de note"],
  ["Nova nota", "New note", "Nueva nota", "Nouvelle note"],
  ["Nova nota geral", "New general note", "Nueva nota general", "Nouvelle note libre"],
  ["O seu caderno", "Your notebook", "Tu cuaderno", "Votre carnet"],
  ["Pesquisar nas notas.", "Search notes…", "Buscar en las notas…", "Rechercher dans les notes…"],
  ["Pesquisar notas", "Search notes", "Buscar notas", "Rechercher des notes"],
  ["Sem título", "Untitled", "Sin título", "Sans titre"],
  ["Título da nota", "Note title", "Título de la nota", "Titre de la note"],
  ["Fixar", "Pin", "Fijar", "Épingler"],
  ["Desafixar", "Unpin", "Desfijar", "Désépingler"],
  ["Duplicar", "Duplicate", "Duplicar", "Dupliquer"],
  ["Eliminar", "Delete", "Eliminar", "Supprimer"],
  ["Guardado automaticamente", "Saved automatically", "Guardado automáticamente", "Enregistré automatiquement"],
  ["Um espaço para pensar.", "A space to think.", "Un espacio para pensar.", "Un espace pour réfléchir."],
  [
    "Crie uma nota e dê espaço às suas ideias.",
    "Create a note and make room for your ideas.",
    "Crea una nota y haz sitio a tus ideas.",
    "Créez une note et faites de la place à vos idées.",
  ],
  [
    "Adicione texto, imagens, tabelas e ligações.",
    "Add text, images, tables and links.",
    "Añade texto, imágenes, tablas y enlaces.",
    "Ajoutez du texte, des images, des tableaux et des liens.",
  ],
  ["Criar a primeira nota", "Create your first note", "Crea tu primera nota", "Créer votre première note"],
  [
    "Comece a escrever. Este espaço é seu.",
    "Start writing. This space is yours.",
    "Empieza a escribir. Este espacio es tuyo.",
    "Commencez à écrire. Cet espace est le vôtre.",
  ],
  ["Eliminar nota?", "Delete note?", "¿Eliminar la nota?", "Supprimer la note\u00a0?"],
  [
    "Esta nota será eliminada permanentemente.",
    "This note will be permanently deleted.",
    "Esta nota se eliminará de forma permanente.",
    "Cette note sera définitivement supprimée.",
  ],
  ["Nenhuma nota encontrada.", "No notes found.", "No se han encontrado notas.", "Aucune note trouvée."],
  ["As suas ideias começam aqui.", "Your ideas start here.", "Tus ideas empiezan aquí.", "Vos idées commencent ici."],
  ["Imagem anexada", "Attached image", "Imagen adjunta", "Image jointe"],
  [
    "Uma página em branco, à sua espera.",
    "A blank page, ready for you.",
    "Una página en blanco, lista para ti.",
    "Une page blanche, prête pour vous.",
  ],
  [" notas", " notes", " notas", " notes"],
  [" - cópia", " - copy", " - copia", " - copie"],
  ["Abrir nota", "Open note", "Abrir nota", "Ouvrir la note"],
  ["Fixar nota", "Pin note", "Fijar nota", "Épingler la note"],
  ["Desafixar nota", "Unpin note", "Desfijar nota", "Désépingler la note"],
  ["Duplicar nota", "Duplicate note", "Duplicar nota", "Dupliquer la note"],
  ["Eliminar nota", "Delete note", "Eliminar nota", "Supprimer la note"],
  ["Inserir imagem", "Insert image", "Insertar imagen", "Insérer une image"],
  ["Abrir ligação", "Open link", "Abrir enlace", "Ouvrir le lien"],
  ["Editar endereço", "Edit address", "Editar dirección", "Modifier l’adresse"],
  ["Remover ligação", "Remove link", "Quitar enlace", "Supprimer le lien"],
  ["Endereço da ligação", "Link address", "Dirección del enlace", "Adresse du lien"],
  [
    "Continuar com a cor predefinida",
    "Continue with default colour",
    "Continuar con el color predeterminado",
    "Continuer avec la couleur par défaut",
  ],
  ["MAIÚSCULAS", "UPPERCASE", "MAYÚSCULAS", "MAJUSCULES"],
  ["minúsculas", "lowercase", "minúsculas", "minuscules"],
  [
    "Imagem à esquerda, texto ao lado",
    "Image left, text beside it",
    "Imagen a la izquierda, texto al lado",
    "Image à gauche, texte à côté",
  ],
  ["Centrar imagem", "Center image", "Centrar imagen", "Centrer l’image"],
  [
    "Imagem à direita, texto ao lado",
    "Image right, text beside it",
    "Imagen a la derecha, texto al lado",
    "Image à droite, texte à côté",
  ],
  ["Linha acima", "Row above", "Fila encima", "Ligne au-dessus"],
  ["Linha abaixo", "Row below", "Fila debajo", "Ligne en dessous"],
  ["Coluna à esquerda", "Column left", "Columna a la izquierda", "Colonne à gauche"],
  ["Coluna à direita", "Column right", "Columna a la derecha", "Colonne à droite"],
  ["Eliminar linha", "Delete row", "Eliminar fila", "Supprimer la ligne"],
  ["Eliminar coluna", "Delete column", "Eliminar columna", "Supprimer la colonne"],
  ["Eliminar tabela", "Delete table", "Eliminar tabla", "Supprimer le tableau"],
  ["Tabela", "Table", "Tabla", "Tableau"],
  [
    "Esta operação requer uma tabela sem células unidas.",
    "This action requires a table without merged cells.",
    "Esta acción requiere una tabla sin celdas combinadas.",
    "Cette action nécessite un tableau sans cellules fusionnées.",
  ],
  [
    "Ctrl + clique para abrir · Clique direito para mais opções",
    "Ctrl + click to open · Right-click for more options",
    "Ctrl + clic para abrir · Clic derecho para más opciones",
    "Ctrl + clic pour ouvrir · Clic droit pour plus d’options",
  ],
  [
    "Escolha um tamanho na grelha ou ajuste-o abaixo.",
    "Choose a size in the grid or adjust it below.",
    "Elige un tamaño en la cuadrícula o ajústalo abajo.",
    "Choisissez une taille dans la grille ou ajustez-la ci-dessous.",
  ],
  [
    "Adicione um endereço e o texto que pretende mostrar.",
    "Add an address and the text you want to display.",
    "Añade una dirección y el texto que quieres mostrar.",
    "Ajoutez une adresse et le texte à afficher.",
  ],
  ["Fechar", "Close", "Cerrar", "Fermer"],
  [
    "Não foi possível abrir a ligação.",
    "Could not open the link.",
    "No se ha podido abrir el enlace.",
    "Impossible d’ouvrir le lien.",
  ],
];

const _NOTE_LANG_COLUMN = { pt: 0, en: 1, es: 2, fr: 3 };
const _noteCopyByPt = new Map(NOTE_UI_COPY.map((row) => [row[0], row]));
const _noteCopyByAny = new Map();
for (const row of NOTE_UI_COPY)
  for (const text of row) if (!_noteCopyByAny.has(text.trim())) _noteCopyByAny.set(text.trim(), row);

function _noteLangColumn() {
  const lang = String(getLocale()).split("-")[0].toLowerCase();
  return Object.prototype.hasOwnProperty.call(_NOTE_LANG_COLUMN, lang) ? _NOTE_LANG_COLUMN[lang] : 1;
}

/** The interface-language form of a Portuguese note text (unchanged when it has no row). */
export function noteText(source) {
  const row = _noteCopyByPt.get(source);
  return row ? row[_noteLangColumn()] : source;
}

const _noteBindings = [];
const _NOTE_BOUND_ATTRS = ["placeholder", "data-placeholder", "aria-label", "title"];

function _skipForBinding(node) {
  const el = node.nodeType === 1 ? node : node.parentElement;
  return !!(el && el.closest && el.closest(".month-note-editor, .general-note-card"));
}

function _bindOnce(node, attr, row) {
  if (_noteBindings.some((b) => b.node === node && b.attr === attr)) return;
  _noteBindings.push({ node, attr, row });
}

/** Binds the note texts under `root` to their rows and shows them in the current language. */
export function bindNoteTranslations(root) {
  if (!root) return;
  const walker = document.createTreeWalker(root, 4 /* text */);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (_skipForBinding(node)) continue;
    const row = _noteCopyByAny.get(node.nodeValue.trim());
    if (row) _bindOnce(node, null, row);
  }
  const elements = root.nodeType === 1 ? [root, ...root.querySelectorAll("*")] : [...root.querySelectorAll("*")];
  for (const el of elements) {
    if (el.closest(".general-note-card")) continue;
    for (const attr of _NOTE_BOUND_ATTRS) {
      const value = el.getAttribute(attr);
      const row = value ? _noteCopyByAny.get(value.trim()) : null;
      if (row) _bindOnce(el, attr, row);
    }
  }
  refreshNoteTranslations();
}

function refreshNoteTranslations() {
  const col = _noteLangColumn();
  for (let i = _noteBindings.length - 1; i >= 0; i--) {
    const b = _noteBindings[i];
    if (!b.node.isConnected) {
      _noteBindings.splice(i, 1);
      continue;
    }
    if (b.attr) b.node.setAttribute(b.attr, b.row[col]);
    else {
      const text = b.node.nodeValue;
      const lead = text.match(/^\s*/)[0];
      const tail = text.match(/\s*$/)[0];
      b.node.nodeValue = lead + b.row[col].trim() + tail;
    }
  }
}

// --- Active editor and selection -------------------------------------------------------------------

export let _lastNoteEditor = null;
const _noteRanges = new WeakMap();
let _toolbarFrame = null;

export function _noteEditorHidden(el) {
  for (let node = el; node && node.nodeType === 1; node = node.parentElement) {
    if (node.hidden || node.classList.contains("hidden") || node.style.display === "none") return true;
  }
  return false;
}

export function _noteEditorOf(node) {
  const el = node && (node.nodeType === 1 ? node : node.parentElement);
  return el && el.closest ? el.closest(".month-note-editor") : null;
}

/** The editor a tool acts on: focused, else the last one still shown, else the first shown. */
export function getActiveNoteEditor() {
  const focused = _noteEditorOf(document.activeElement);
  if (focused) return focused;
  if (_lastNoteEditor && _lastNoteEditor.isConnected && !_noteEditorHidden(_lastNoteEditor)) return _lastNoteEditor;
  for (const ed of document.querySelectorAll(".month-note-editor")) if (!_noteEditorHidden(ed)) return ed;
  return document.getElementById("month-note-editor");
}

export function setLastNoteEditor(editor) {
  if (editor) _lastNoteEditor = editor;
}

export function rememberNoteSelection(editor) {
  const sel = window.getSelection();
  if (!editor || !sel || !sel.rangeCount) return;
  const range = sel.getRangeAt(0);
  if (editor.contains(range.commonAncestorContainer)) _noteRanges.set(editor, range.cloneRange());
}

export function forgetNoteSelection(editor) {
  if (editor) _noteRanges.delete(editor);
}

/** Focuses the editor and puts back its remembered selection while that still lies inside it. */
export function restoreNoteSelection(editor) {
  if (!editor) return;
  if (document.activeElement !== editor) editor.focus({ preventScroll: true });
  const range = _noteRanges.get(editor);
  if (!range || !editor.contains(range.startContainer) || !editor.contains(range.endContainer)) return;
  const sel = window.getSelection();
  const current = sel && sel.rangeCount ? sel.getRangeAt(0) : null;
  if (
    current &&
    editor.contains(current.commonAncestorContainer) &&
    current.compareBoundaryPoints(Range.START_TO_START, range) === 0 &&
    current.compareBoundaryPoints(Range.END_TO_END, range) === 0
  )
    return;
  sel.removeAllRanges();
  sel.addRange(range);
}

/** Updates the toolbar's pressed states at the next frame (once, however often asked). */
export function scheduleNoteToolbarState() {
  if (_toolbarFrame !== null) return;
  _toolbarFrame = requestAnimationFrame(() => {
    _toolbarFrame = null;
    updateEditorToolbarState();
  });
}

/** False while a form field has the focus: the selection is then the field's own, and asking the
 *  page for it lays the page out, on every keystroke in that field. */
export function selectionMayBeInNote() {
  const el = document.activeElement;
  return !(el && (el.tagName === "INPUT" || el.tagName === "TEXTAREA" || el.tagName === "SELECT"));
}

function _onSelectionChange() {
  if (!selectionMayBeInNote()) return;
  const sel = window.getSelection();
  if (!sel || !sel.rangeCount) return;
  const editor = _noteEditorOf(sel.getRangeAt(0).commonAncestorContainer);
  if (!editor) return;
  _lastNoteEditor = editor;
  rememberNoteSelection(editor);
  scheduleNoteToolbarState();
}

/** Places the caret at the start (or end) of `node`. */
export function placeNoteCaret(node, atEnd) {
  if (!node) return;
  const range = document.createRange();
  range.selectNodeContents(node);
  range.collapse(!atEnd);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
  const editor = _noteEditorOf(node);
  if (editor) rememberNoteSelection(editor);
}

/** Inserts sanitised markup at the editor's caret through its undoable insertion. */
export function insertNoteHtml(editor, html) {
  if (!editor) return false;
  restoreNoteSelection(editor);
  let ok = false;
  try {
    ok = document.execCommand("insertHTML", false, html);
  } catch (err) {
    ok = false;
  }
  updateNotePlaceholder(editor);
  rememberNoteSelection(editor);
  return ok;
}

/** Focuses the editor and selects the whole of `node` in it. */
export function selectNoteNode(editor, node) {
  editor.focus({ preventScroll: true });
  const range = document.createRange();
  range.selectNode(node);
  const sel = window.getSelection();
  sel.removeAllRanges();
  sel.addRange(range);
}

/** Replaces `node` by `html` in one undoable step. */
export function replaceNoteNode(editor, node, html) {
  if (!editor || !node || !editor.contains(node)) return false;
  selectNoteNode(editor, node);
  let ok = false;
  try {
    ok = document.execCommand("insertHTML", false, html);
  } catch (err) {
    ok = false;
  }
  updateNotePlaceholder(editor);
  return ok;
}

// --- Empty state ------------------------------------------------------------------------------------

// Runs on every key: the first visible character settles it, so a long note is not read whole.
function _editorIsEmpty(editor) {
  const walker = document.createTreeWalker(editor, 4 /* text */);
  for (let n = walker.nextNode(); n; n = walker.nextNode()) {
    if (n.nodeValue.replace(_ZERO_WIDTH, "").trim() !== "") return false;
  }
  return !editor.querySelector("img, video, audio, iframe, table, hr, input");
}

export function updateNotePlaceholder(editor) {
  if (!editor) return;
  editor.classList.toggle("is-empty", _editorIsEmpty(editor));
}

// --- Paste and drop -----------------------------------------------------------------------------------

function _plainTextToHtml(text) {
  const trimmed = text.trim();
  if (/^https?:\/\/\S+$/i.test(trimmed)) {
    return '<a href="' + escAttr(trimmed) + '">' + escHtml(trimmed) + "</a>&nbsp;";
  }
  return escHtml(text).replace(/\r\n|\n/g, "<br>");
}

function _firstImageFile(list) {
  for (const file of Array.from(list || [])) if (file && /^image\//.test(file.type || "")) return file;
  return null;
}

function _onNotePaste(e) {
  const editor = e.currentTarget;
  const data = e.clipboardData;
  if (!data) return;
  const image = _firstImageFile(data.files);
  e.preventDefault();
  setLastNoteEditor(editor);
  if (image) {
    insertNoteImageFile(image, editor);
    return;
  }
  const html = data.getData("text/html");
  const text = data.getData("text/plain");
  if (html) insertNoteHtml(editor, sanitizeNoteHtml(html));
  else if (text) insertNoteHtml(editor, _plainTextToHtml(text));
  saveSelectedNote();
}

function _onNoteDragOver(e) {
  e.currentTarget.classList.add("drop-target");
}

function _onNoteDragLeave(e) {
  e.currentTarget.classList.remove("drop-target");
}

function _onNoteDrop(e) {
  const editor = e.currentTarget;
  editor.classList.remove("drop-target");
  const image = e.dataTransfer ? _firstImageFile(e.dataTransfer.files) : null;
  if (!image) return; // the web view's own drop; the next save sanitises what it inserted
  e.preventDefault();
  editor.focus({ preventScroll: true });
  // Put the caret where the file was let go, when the engine can tell.
  if (document.caretRangeFromPoint) {
    const range = document.caretRangeFromPoint(e.clientX, e.clientY);
    if (range && editor.contains(range.startContainer)) {
      const sel = window.getSelection();
      sel.removeAllRanges();
      sel.addRange(range);
      rememberNoteSelection(editor);
    }
  }
  insertNoteImageFile(image, editor);
}

// --- Clicks inside an editor -------------------------------------------------------------------------

const _NOTE_BLOCK_SELECTOR = "p, div, h1, h2, h3, h4, h5, h6, blockquote, pre, ul, ol, table, hr";

function _onEditorSurfaceClick(e) {
  const editor = e.currentTarget;
  if (e.target !== editor) return;
  const blocks = Array.from(editor.children).filter((el) => el.matches(_NOTE_BLOCK_SELECTOR));
  const last = blocks[blocks.length - 1];
  if (!last) {
    if (editor.textContent.trim()) return;
    insertNoteHtml(editor, "<p><br></p>");
    saveSelectedNote();
    return;
  }
  const box = last.getBoundingClientRect();
  if (box.height && e.clientY < box.bottom - 4) return;
  const tag = last.tagName.toLowerCase();
  const hasText = (last.textContent || "").replace(_ZERO_WIDTH, "").trim() !== "";
  if (tag === "p" && !hasText && !last.querySelector("img")) {
    placeNoteCaret(last, false);
    return;
  }
  if (["blockquote", "pre", "table", "hr", "ul", "ol"].includes(tag) || hasText) {
    const p = document.createElement("p");
    p.appendChild(document.createElement("br"));
    last.after(p);
    placeNoteCaret(p, false);
    saveSelectedNote();
  }
}

function _onEditorMouseDown(e) {
  const box = e.target.closest && e.target.closest("span.note-checkbox");
  if (!box) return;
  e.preventDefault();
  const item = box.closest(".note-todo-item");
  if (!item) return;
  const editor = _noteEditorOf(item);
  item.classList.toggle("checked");
  box.setAttribute("aria-checked", item.classList.contains("checked") ? "true" : "false");
  if (editor) {
    editor.focus({ preventScroll: true });
    saveSelectedNote();
  }
}

function _onEditorLinkClick(e) {
  const link = e.target.closest && e.target.closest("a[href]");
  if (!link) return;
  e.preventDefault();
  if (e.ctrlKey || e.metaKey) openVeskLink(link.getAttribute("href"));
}

function _onEditorMouseOver(e) {
  const link = e.target.closest && e.target.closest("a[href]");
  if (link) link.title = noteText("Ctrl + clique para abrir · Clique direito para mais opções");
}

/** Attaches the shared handlers to every note editor in the document (each at most once). */
export function installNoteEditorSurface(root) {
  const scope = root || document;
  for (const editor of scope.querySelectorAll(".month-note-editor")) {
    if (editor._noteSurface) continue;
    editor._noteSurface = true;
    editor.setAttribute("contenteditable", "true");
    editor.setAttribute("role", "textbox");
    editor.setAttribute("aria-multiline", "true");
    editor.setAttribute("aria-label", _nText("editor_placeholder", "Write your notes here..."));
    editor.setAttribute("data-placeholder", _nText("editor_placeholder", "Write your notes here..."));
    editor.addEventListener("paste", _onNotePaste);
    editor.addEventListener("dragover", _onNoteDragOver);
    editor.addEventListener("dragleave", _onNoteDragLeave);
    editor.addEventListener("drop", _onNoteDrop);
    editor.addEventListener("click", _onEditorSurfaceClick);
    editor.addEventListener("click", _onEditorLinkClick);
    editor.addEventListener("mousedown", _onEditorMouseDown);
    editor.addEventListener("mouseover", _onEditorMouseOver);
    editor.addEventListener("input", () => updateNotePlaceholder(editor));
    editor.addEventListener("focus", () => setLastNoteEditor(editor));
    new MutationObserver(() => updateNotePlaceholder(editor)).observe(editor, {
      childList: true,
      subtree: true,
      characterData: true,
    });
    installNoteKeyHandling(editor);
    updateNotePlaceholder(editor);
  }
  if (!document._noteSelectionHook) {
    document._noteSelectionHook = true;
    document.addEventListener("selectionchange", _onSelectionChange);
  }
}

function _onNoteLanguageChange() {
  refreshNoteTranslations();
  for (const editor of document.querySelectorAll(".month-note-editor")) {
    editor.setAttribute("aria-label", _nText("editor_placeholder", "Write your notes here..."));
    editor.setAttribute("data-placeholder", _nText("editor_placeholder", "Write your notes here..."));
  }
  refreshNoteToolbars();
}

/** Wires this module into the page; called once, in order, by the start-up in core/main.js. */
export function installNoteUi() {
  if (typeof document !== "undefined") document.addEventListener("vesk-language-change", _onNoteLanguageChange);
}
