// Validates glTF and GLB files with the glTF validator; exits non-zero when a
// file has an error, when a file cannot be read or when no file was given.
// Arguments: files, or folders whose .gltf and .glb files are all checked;
// --no-warnings first makes a warning fail the run as an error does.
'use strict';
const fs = require('fs');
const path = require('path');
const validator = require('gltf-validator');

function collect(args) {
  const files = [];
  for (const arg of args) {
    if (fs.statSync(arg).isDirectory()) {
      for (const name of fs.readdirSync(arg).sort())
        if (/\.(gltf|glb)$/i.test(name)) files.push(path.join(arg, name));
    } else {
      files.push(arg);
    }
  }
  return files;
}

async function validate(file) {
  const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)), {
    uri: path.basename(file),
    maxIssues: 0,
    // Saved files embed everything; a reference to another file is an error.
    externalResourceFunction: (uri) => Promise.reject(new Error('external resource ' + uri)),
  });
  const { numErrors, numWarnings, numInfos, numHints, messages } = report.issues;
  console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos, ${numHints} hints`);
  for (const m of messages)
    if (m.severity <= 1) console.log(`  [${m.severity ? 'warning' : 'error'}] ${m.code} ${m.pointer || ''}: ${m.message}`);
  return { errors: numErrors, warnings: numWarnings };
}

async function main() {
  let args = process.argv.slice(2);
  const strict = args[0] === '--no-warnings';
  if (strict) args = args.slice(1);
  const files = collect(args);
  if (files.length === 0) throw new Error('no glTF or GLB file to validate');
  let errors = 0;
  let warnings = 0;
  for (const file of files) {
    const found = await validate(file);
    errors += found.errors;
    warnings += found.warnings;
  }
  if (errors) throw new Error(`${errors} errors in ${files.length} files`);
  if (strict && warnings) throw new Error(`${warnings} warnings in ${files.length} files`);
}

main().catch((error) => {
  console.error(String(error.message || error));
  process.exit(1);
});
