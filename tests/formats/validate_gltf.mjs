// Runs the Khronos glTF Validator on every file named on the command line
// after the validator's folder (a node_modules), and prints one line per
// file: "errors warnings path", then its errors and warnings.
import { readFileSync } from 'fs';
import { createRequire } from 'module';

const require = createRequire(process.argv[2] + '/');
const validator = require('gltf-validator');
for (const file of process.argv.slice(3)) {
    const report = await validator.validateBytes(new Uint8Array(readFileSync(file)), { maxIssues: 0 });
    const issues = report.issues;
    console.log(`${issues.numErrors} ${issues.numWarnings} ${file}`);
    for (const message of issues.messages)
        if (message.severity <= 1) console.log(`  ${message.code} ${message.pointer ?? ''}: ${message.message}`);
}
