#!/usr/bin/env bash
# The page's JavaScript (platform/page/) and the page tests' (tests/web/):
# their JSDoc types checked by tsc --strict (the page, its storage worker
# and the tests, each a project of its own), ESLint's recommended rules,
# and the one format of prettier. The tools are those pinned in
# tests/web/package.json, installed from its lock file (npm ci) into
# tests/web/node_modules when that is missing or older than the lock.
# Usage: check_js.sh [--write]   (--write: formats the files in place)
set -euo pipefail
web=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$web/../.." && pwd)
cd "$root"
if ! cmp -s "$web/package-lock.json" "$web/node_modules/.klasmata-lock"; then
  (cd "$web" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error >/dev/null)
  cp "$web/package-lock.json" "$web/node_modules/.klasmata-lock"
fi
bin=$web/node_modules/.bin
# The page's constants, as the build makes them, for the type check.
mkdir -p build/js-check
cmake -DLAYOUT=platform/page/page_layout.h -DOUTPUT=build/js-check/page_layout.js \
  -P platform/page/page_layout.cmake
# What prettier formats: the page's modules, the tests and the lint's
# configuration.
formatted=$(ls platform/page/*.js tests/web/*.js tests/web/*.mjs tests/web/*.d.ts)
if [ "${1:-}" = --write ]; then
  # shellcheck disable=SC2086
  "$bin/prettier" --config tests/web/prettier.config.json --log-level warn --write $formatted
  exit 0
fi
for project in tsconfig.json tsconfig.worker.json tsconfig.tests.json; do
  "$bin/tsc" -p "tests/web/$project"
done
"$bin/eslint" -c tests/web/eslint.config.mjs --max-warnings 0 platform/page tests/web bench/web_full_run.js
# shellcheck disable=SC2086
"$bin/prettier" --config tests/web/prettier.config.json --log-level warn --check $formatted
echo "js: types, lint and format ok"
