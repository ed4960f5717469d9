// One line of figures for a vitest suite: its tests and files from the JSON report and, for the
// browser suite, the time its harness spent starting and stopping programs and browser
// contexts (from the harness's timing lines), per test.
import fs from 'node:fs';

const [reportFile, timingFile] = process.argv.slice(2);
const report = JSON.parse(fs.readFileSync(reportFile, 'utf8'));
const files = (report.testResults ?? []).length;
const tests = (report.testResults ?? []).reduce((sum, file) => sum + file.assertionResults.length, 0);
let line = `${tests} tests in ${files} files`;
if (timingFile && fs.existsSync(timingFile) && tests > 0) {
  const spent = { 'stack-start': 0, 'stack-stop': 0, context: 0 };
  for (const text of fs.readFileSync(timingFile, 'utf8').split('\n')) {
    if (!text.trim()) continue;
    const { kind, ms } = JSON.parse(text);
    if (kind in spent) spent[kind] += ms;
  }
  const total = spent['stack-start'] + spent['stack-stop'] + spent.context;
  line +=
    `; start-up per test ${(total / tests / 1000).toFixed(2)} s` +
    ` (programs ${((spent['stack-start'] + spent['stack-stop']) / files / 1000).toFixed(1)} s per file,` +
    ` browser context ${(spent.context / tests / 1000).toFixed(2)} s per test)`;
}
console.log(line);
