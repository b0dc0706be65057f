#!/bin/sh
# Parses every script the reader puts into pages, so that a syntax error fails the test run
# instead of silently leaving the reader's pages without it. A file named *.body.js is the body of
# a function the find bar calls with arguments: it may return at its top level.
# Usage: check-page-scripts.sh SCRIPTS_FOLDER
set -eu
folder=${1:?usage: check-page-scripts.sh SCRIPTS_FOLDER}
# Debian's node-acorn lives in /usr/share/nodejs, which a node from elsewhere does not search.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
exec node -e '
const acorn = require("acorn");
const fs = require("fs");
const path = require("path");
const folder = process.argv[1];
const files = fs.readdirSync(folder).filter((name) => name.endsWith(".js")).sort();
if (!files.length) {
  console.error(`no scripts in ${folder}`);
  process.exit(1);
}
let failed = 0;
for (const name of files) {
  try {
    acorn.parse(fs.readFileSync(path.join(folder, name), "utf8"), {
      ecmaVersion: 2020,
      sourceType: "script",
      allowReturnOutsideFunction: name.endsWith(".body.js"),
    });
    console.log(`ok ${name}`);
  } catch (error) {
    console.error(`${name}: ${error.message}`);
    failed += 1;
  }
}
process.exit(failed ? 1 : 0);
' "$folder"
