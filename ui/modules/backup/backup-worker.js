// Reads a backup off the page's thread: parses and checks the file or text it is sent, reports
// its progress, and sends the checked document back in pieces the page takes between frames.
// Bundled on its own (dist/backup-worker.js).

import { backupPieces, readBackupDocument } from "./backup-data.js";

self.onmessage = async (event) => {
  const { file, text } = event.data || {};
  try {
    const source = file ? await file.text() : String(text);
    self.postMessage({ progress: 0.1 });
    const doc = await readBackupDocument(source, (fraction) => self.postMessage({ progress: fraction }));
    for (const piece of backupPieces(doc)) self.postMessage({ piece });
    self.postMessage({ done: true });
  } catch (err) {
    const read = err && err.name === "NotReadableError";
    self.postMessage({
      error: { key: err && err.key, english: err && err.english, message: String(err && err.message), read },
    });
  }
};
