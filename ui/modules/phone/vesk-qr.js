// VeskQR: draws a text (the phone link's pairing code) as a QR Code at error-correction level M,
// as a self-contained SVG with a four-module quiet zone. The symbol itself comes from the
// vendored encoder in modules/phone/qr/.

import qrcode from "qrcode-generator";

export const VeskQR = (() => {
  const QUIET = 4;

  // The densest mode that holds every character; anything else goes as UTF-8 bytes.
  function _mode(text) {
    if (/^[0-9]+$/.test(text)) return "Numeric";
    if (/^[0-9A-Z $%*+\-./:]+$/.test(text)) return "Alphanumeric";
    return "Byte";
  }

  function _utf8Binary(text) {
    // The encoder's byte mode takes one character per byte.
    const bytes = new TextEncoder().encode(text);
    let out = "";
    for (let i = 0; i < bytes.length; i++) out += String.fromCharCode(bytes[i]);
    return out;
  }

  /** The symbol's modules as rows of booleans (dark = true). */
  function _modules(text) {
    if (typeof text !== "string" || text === "") throw new Error("QR text is empty");
    if (typeof qrcode !== "function") throw new Error("QR encoder is missing");
    const mode = _mode(text);
    const qr = qrcode(0, "M"); // 0: the smallest version that holds the data
    qr.addData(mode === "Byte" ? _utf8Binary(text) : text, mode);
    try {
      qr.make();
    } catch (err) {
      throw new Error("QR text is too long", { cause: err });
    }
    const n = qr.getModuleCount();
    const rows = [];
    for (let r = 0; r < n; r++) {
      const row = [];
      for (let c = 0; c < n; c++) row.push(!!qr.isDark(r, c));
      rows.push(row);
    }
    return rows;
  }

  function svg(text) {
    const rows = _modules(text);
    const size = rows.length + 2 * QUIET;
    let d = "";
    for (let r = 0; r < rows.length; r++) {
      for (let c = 0; c < rows.length; c++) {
        if (rows[r][c]) d += "M" + (c + QUIET) + "," + (r + QUIET) + "h1v1h-1z";
      }
    }
    return (
      '<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ' +
      size +
      " " +
      size +
      '" role="img" aria-label="QR" shape-rendering="crispEdges">' +
      '<rect width="100%" height="100%" fill="white"/>' +
      '<path fill="black" d="' +
      d +
      '"/></svg>'
    );
  }

  return Object.freeze({ svg });
})();
