// Lint for the interface modules (ES modules in the browser) and the Node tools around them.
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["ui/dist/**", "build/**", "build-*/**", "node_modules/**", "test-results/**"] },
  {
    files: ["ui/**/*.js"],
    languageOptions: { ecmaVersion: 2024, sourceType: "module", globals: { ...globals.browser } },
    rules: {
      ...js.configs.recommended.rules,
      "no-unused-vars": ["error", { args: "none", caughtErrors: "none" }],
      "no-redeclare": "error",
      "no-shadow-restricted-names": "error",
      "no-implicit-globals": "error",
      "no-var": "error",
      "prefer-const": ["error", { destructuring: "all" }],
      eqeqeq: ["error", "smart"],
      // `let x = fallback; try { x = read(); } catch {}` is how we read what may fail.
      "no-useless-assignment": "off",
      // Persisted keys go through LocalStore, which keeps the working copy and schedules the file sync.
      "no-restricted-globals": [
        "error",
        { name: "localStorage", message: "Use LocalStore from core/state.js." },
        { name: "sessionStorage", message: "Use LocalStore from core/state.js." },
      ],
    },
  },
  {
    files: ["ui/modules/core/state.js"],
    rules: { "no-restricted-globals": "off" },
  },
  {
    files: ["scripts/**/*.mjs", "eslint.config.mjs"],
    languageOptions: { ecmaVersion: 2024, sourceType: "module", globals: { ...globals.node } },
    rules: { ...js.configs.recommended.rules },
  },
];
