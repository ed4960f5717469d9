// The page's type check and ESLint over one TypeScript program: the type-aware rules ask the same
// checker that reported the type errors, instead of building the whole program a second time.
// Prints what `tsc -p .` and `eslint .` would and fails on any error or warning. Fixes go through
// `eslint --fix` instead: a fixed file no longer matches the program's text.
import path from 'node:path';
import ts from 'typescript';
import { ESLint } from 'eslint';

const root = path.resolve(import.meta.dirname, '../..');

const configFile = path.join(root, 'tsconfig.json');
const read = ts.readConfigFile(configFile, ts.sys.readFile);
if (read.error) {
  console.error(ts.formatDiagnostics([read.error], formatHost()));
  process.exit(1);
}
const parsed = ts.parseJsonConfigFileContent(read.config, ts.sys, root, undefined, configFile);
const program = ts.createProgram({ rootNames: parsed.fileNames, options: parsed.options, configFileParsingDiagnostics: parsed.errors });
const typeErrors = ts.getPreEmitDiagnostics(program);
if (typeErrors.length > 0) console.log(ts.formatDiagnosticsWithColorAndContext(typeErrors, formatHost()));

// The program's files take their types from it; the others (plain JavaScript, files outside the
// program) keep the configuration's project service.
const programFiles = parsed.fileNames.map((file) => path.relative(root, file).split(path.sep).join('/'));
const eslint = new ESLint({
  cwd: root,
  overrideConfig: [{ files: programFiles, languageOptions: { parserOptions: { projectService: false, programs: [program] } } }],
});
const results = await eslint.lintFiles(['.']);
const formatter = await eslint.loadFormatter('stylish');
const report = await formatter.format(results);
if (report) console.log(report);

const problems = results.reduce((sum, result) => sum + result.errorCount + result.warningCount, 0);
if (typeErrors.length > 0) console.log(`page: ${typeErrors.length} type error(s)`);
process.exit(typeErrors.length > 0 || problems > 0 ? 1 : 0);

function formatHost() {
  return { getCanonicalFileName: (name) => name, getCurrentDirectory: () => root, getNewLine: () => ts.sys.newLine };
}
