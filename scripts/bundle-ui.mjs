// Bundles ui/modules/core/main.js and everything it imports (our modules, the catalogs, DOMPurify and
// the QR Code encoder from node_modules) into ui/dist/vesk.js with its source map. A missing or
// renamed export fails here, naming the import.
import { build } from "esbuild";
import { fileURLToPath } from "node:url";
import path from "node:path";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");

// The page's script, and the backup reader the page starts as a worker of its own origin.
const bundles = [
  ["ui/modules/core/main.js", "ui/dist/vesk.js"],
  ["ui/modules/backup/backup-worker.js", "ui/dist/backup-worker.js"],
];

try {
  for (const [entry, outfile] of bundles) await bundle(entry, outfile);
} catch {
  // esbuild has printed the errors with their file and line.
  process.exit(1);
}

async function bundle(entry, outfile) {
  await build({
    absWorkingDir: root,
    entryPoints: [entry],
    outfile,
    bundle: true,
    format: "iife",
    platform: "browser",
    target: ["chrome110", "safari16"],
    sourcemap: "linked",
    sourcesContent: true,
    // Smaller to parse at start-up; names are kept, so the console's messages still read.
    minifyWhitespace: true,
    minifySyntax: true,
    legalComments: "eof",
    charset: "utf8",
    logLevel: "warning",
    logOverride: { "import-is-undefined": "error", "duplicate-object-key": "silent" },
  });
}
