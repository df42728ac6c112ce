// Import rules for the interface modules (`make lint`).
/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: 'foundation-imports-no-view',
      comment: 'State, language, settings and the helpers under them announce changes as events; they never call a view.',
      severity: 'error',
      from: { path: '^ui/modules/core/(events|bootstrap|i18n|utils|slices|sync-delta|state)\\.js$' },
      to: { pathNot: ['^ui/modules/core/(events|bootstrap|i18n|utils|slices|sync-delta|state)\\.js$', '^ui/locales/'] },
    },
    {
      name: 'nothing-imports-tests',
      severity: 'error',
      from: { path: '^ui/' },
      to: { path: '^(tests|bench)/' },
    },
    {
      name: 'only-the-entry-imports-the-entry',
      severity: 'error',
      from: {},
      to: { path: '^ui/modules/core/main\\.js$' },
    },
    {
      name: 'no-circular',
      comment: 'Views still reach one another directly; the rings are being cut view by view.',
      severity: 'warn',
      from: {},
      to: { circular: true },
    },
  ],
  options: {
    doNotFollow: { path: 'node_modules' },
    exclude: { path: '^ui/dist/' },
  },
};
