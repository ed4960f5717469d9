// Lint rules chosen for the faults they catch: type-aware TypeScript checks (floating and misused
// promises among them) and React's hook rules. Layout is Prettier's job: eslint-config-prettier
// turns off every rule that would argue with it.
import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import prettier from 'eslint-config-prettier';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/**', 'node_modules/**', 'test-results/**', 'public/**'] },
  js.configs.recommended,
  ...tseslint.configs.recommendedTypeChecked,
  {
    languageOptions: {
      globals: { ...globals.browser, ...globals.node },
      parserOptions: {
        projectService: { allowDefaultProject: ['*.js', 'tailwind.config.ts', 'scripts/*/*.mjs'] },
        tsconfigRootDir: import.meta.dirname,
      },
    },
    plugins: { 'react-hooks': reactHooks },
    rules: {
      'react-hooks/rules-of-hooks': 'error',
      'react-hooks/exhaustive-deps': 'error',
      // The router's navigate answers a promise only for data routers' pending navigations, which
      // settle on their own and never reject.
      '@typescript-eslint/no-floating-promises': [
        'error',
        {
          allowForKnownSafeCalls: [
            { from: 'package', name: 'NavigateFunction', package: 'react-router' },
            // A kit event is written without waiting for it; its failure is caught and logged inside.
            { from: 'file', name: 'logKitEvent', path: 'src/kits/logKitEvent.ts' },
          ],
        },
      ],
      // React ignores what an event handler returns: an async handler is checked for catching its
      // own failures by review, not by this rule, which would also flag every navigate call.
      '@typescript-eslint/no-misused-promises': ['error', { checksVoidReturn: { attributes: false } }],
      // An async function that awaits nothing is still correct; the rule is about style.
      '@typescript-eslint/require-await': 'off',
      // A union that names the known values beside string documents them; it hides no fault.
      '@typescript-eslint/no-redundant-type-constituents': 'off',
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_' }],
    },
  },
  {
    // The command bridge rejects with the native error text, a plain string: tests that stand in
    // for it throw and reject with strings on purpose.
    // Tests also read recorded mock calls, which the test runner types as any.
    files: ['**/*.test.ts', '**/*.test.tsx', 'src/test/**', 'e2e/**'],
    rules: {
      '@typescript-eslint/only-throw-error': 'off',
      '@typescript-eslint/prefer-promise-reject-errors': 'off',
      '@typescript-eslint/no-unsafe-argument': 'off',
      '@typescript-eslint/no-unsafe-assignment': 'off',
      '@typescript-eslint/no-unsafe-call': 'off',
      '@typescript-eslint/no-unsafe-member-access': 'off',
      '@typescript-eslint/no-unsafe-return': 'off',
    },
  },
  {
    // Plain JavaScript carries no types for the type-aware rules to check.
    files: ['**/*.js', '**/*.mjs'],
    ...tseslint.configs.disableTypeChecked,
  },
  prettier,
);
