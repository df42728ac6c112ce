// VeskSecure: the phone link's one-time connection key, the sealed envelope (AES-256-GCM with
// the direction bound in as additional data) and the pairing code the phone reads. Only the web
// view's own cryptography is used; the key leaves this device only inside the pairing code.

export const VeskSecure = (() => {
  const PROTOCOL = "VESK_SECURE_2";
  const PAIRING_PREFIX = "VESK1-";
  const KEY_BYTES = 32;
  const IV_BYTES = 12;
  const TAG_BYTES = 16;
  // The phone reads envelopes of up to 28 MiB; a plaintext is as large as still fits in one.
  const MAX_ENVELOPE_BYTES = 28 * 1024 * 1024;
  const ENVELOPE_WRAPPING = JSON.stringify({
    protocol: PROTOCOL,
    direction: "phone-to-pc",
    iv: "x".repeat(16),
    data: "",
  }).length;
  const MAX_PLAIN_BYTES = Math.floor(((MAX_ENVELOPE_BYTES - ENVELOPE_WRAPPING) * 3) / 4) - TAG_BYTES;
  // The texts stand as they are: the dialog shows its own localised message instead.
  const ERR_TOO_LARGE = "Os dados excedem o limite de 28 MB do envelope.";
  const ERR_INCOMPATIBLE = "Transferência incompatível. Atualiza as duas aplicações.";
  const ERR_INVALID = "Transferência inválida.";
  const ERR_PAIRING = "Código de ligação inválido.";
  const B64URL = /^[A-Za-z0-9_-]*$/;

  function _subtle() {
    const c = globalThis.crypto;
    if (!c || !c.subtle) throw new Error("Web cryptography is unavailable");
    return c.subtle;
  }

  function _randomBytes(n) {
    const bytes = new Uint8Array(n);
    globalThis.crypto.getRandomValues(bytes);
    return bytes;
  }

  function _toBase64Url(bytes) {
    let binary = "";
    const CHUNK = 0x8000; // keeps fromCharCode's argument list small for large envelopes
    for (let i = 0; i < bytes.length; i += CHUNK) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + CHUNK));
    }
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  /** Bytes of base64url text (padding optional), or null when it is not base64url. */
  function _fromBase64Url(text) {
    if (typeof text !== "string") return null;
    const bare = text.replace(/={1,2}$/, "");
    if (!B64URL.test(bare) || bare.length % 4 === 1) return null;
    if (bare.length !== text.length && text.length % 4 !== 0) return null;
    let binary;
    try {
      binary = atob(bare.replace(/-/g, "+").replace(/_/g, "/") + "==".slice(0, (4 - (bare.length % 4)) % 4));
    } catch (_) {
      return null;
    }
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  function _additionalData(direction) {
    return new TextEncoder().encode(PROTOCOL + "|" + direction);
  }

  async function _importKey(key, usage) {
    const raw = _fromBase64Url(key);
    // AES-GCM would also take 16 or 24 bytes; only the 32-byte connection key is accepted.
    if (!raw || raw.length !== KEY_BYTES) throw new Error(ERR_INVALID);
    return _subtle().importKey("raw", raw, { name: "AES-GCM" }, false, [usage]);
  }

  /** The size of the envelope that seals a plaintext of `plainBytes` UTF-8 bytes. */
  function envelopeBytes(plainBytes) {
    return ENVELOPE_WRAPPING + Math.ceil(((plainBytes + TAG_BYTES) * 4) / 3);
  }

  function makeKey() {
    return _toBase64Url(_randomBytes(KEY_BYTES));
  }

  async function encrypt(text, key, direction = "pc-to-phone") {
    const plain = new TextEncoder().encode(String(text));
    if (plain.length > MAX_PLAIN_BYTES) throw new Error(ERR_TOO_LARGE);
    const cryptoKey = await _importKey(key, "encrypt");
    const iv = _randomBytes(IV_BYTES);
    const sealed = await _subtle().encrypt(
      { name: "AES-GCM", iv, additionalData: _additionalData(direction), tagLength: 128 },
      cryptoKey,
      plain,
    );
    return JSON.stringify({
      protocol: PROTOCOL,
      direction,
      iv: _toBase64Url(iv),
      data: _toBase64Url(new Uint8Array(sealed)),
    });
  }

  async function decrypt(text, key, direction = "pc-to-phone") {
    let envelope;
    try {
      envelope = JSON.parse(text);
    } catch (err) {
      throw new Error(ERR_INVALID, { cause: err });
    }
    if (
      !envelope ||
      typeof envelope !== "object" ||
      envelope.protocol !== PROTOCOL ||
      envelope.direction !== direction
    ) {
      throw new Error(ERR_INCOMPATIBLE);
    }
    const iv = _fromBase64Url(envelope.iv);
    if (!iv || iv.length !== IV_BYTES) throw new Error(ERR_INVALID);
    const data = _fromBase64Url(envelope.data);
    if (!data) throw new Error(ERR_INVALID);
    const cryptoKey = await _importKey(key, "decrypt");
    let plain;
    try {
      plain = await _subtle().decrypt(
        { name: "AES-GCM", iv, additionalData: _additionalData(direction), tagLength: 128 },
        cryptoKey,
        data,
      );
    } catch (err) {
      throw new Error(ERR_INVALID, { cause: err }); // wrong key, altered bytes or another direction
    }
    try {
      return new TextDecoder("utf-8", { fatal: true, ignoreBOM: true }).decode(plain);
    } catch (err) {
      throw new Error(ERR_INVALID, { cause: err });
    }
  }

  function pairing(address, port, code, key) {
    const json = JSON.stringify([address, port, code, key]);
    return PAIRING_PREFIX + _toBase64Url(new TextEncoder().encode(json));
  }

  function _isPrivateAddress(address) {
    if (typeof address !== "string") return false;
    const m = /^(\d+)\.(\d+)\.(\d+)\.(\d+)$/.exec(address);
    if (!m) return false;
    const parts = m.slice(1).map(Number);
    if (parts.some((p) => p > 255)) return false;
    return (
      parts[0] === 10 ||
      (parts[0] === 192 && parts[1] === 168) ||
      (parts[0] === 172 && parts[1] >= 16 && parts[1] <= 31)
    );
  }

  function parse(input) {
    const fail = () => {
      throw new Error(ERR_PAIRING);
    };
    const text = String(input == null ? "" : input).trim();
    if (!/^VESK1-[A-Za-z0-9_-]{1,240}$/.test(text)) fail();
    const bytes = _fromBase64Url(text.slice(PAIRING_PREFIX.length));
    if (!bytes) fail();
    let list;
    try {
      list = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
    } catch (_) {
      fail();
    }
    if (!Array.isArray(list) || list.length < 4) fail();
    const [address, port, code, key] = list;
    if (!_isPrivateAddress(address)) fail();
    if (typeof port !== "number" || !Number.isInteger(port) || port < 1 || port > 65535) fail();
    if (typeof code !== "string" || !/^[0-9a-f]{32}$/.test(code)) fail();
    if (typeof key !== "string" || !/^[A-Za-z0-9_-]{43}$/.test(key)) fail();
    const raw = _fromBase64Url(key);
    if (!raw || raw.length !== KEY_BYTES) fail();
    return { baseUrl: "http://" + address + ":" + port, code, key };
  }

  return Object.freeze({
    makeKey,
    encrypt,
    decrypt,
    pairing,
    parse,
    envelopeBytes,
    MAX_ENVELOPE_BYTES,
    MAX_PLAIN_BYTES,
  });
})();
