#!/bin/bash
# Every text the sources mark for translation has a finished entry in the given .ts file.
# Usage: translations_complete.sh <file.ts> <source folder>...
set -u
ts=$1; shift
command -v lupdate >/dev/null || { echo "SKIP: lupdate is not installed (Debian package qttools5-dev-tools)"; exit 77; }
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$ts" "$work/copy.ts" || exit 1
lupdate -silent -locations none "$@" -ts "$work/copy.ts" || { echo "FAIL: lupdate failed"; exit 1; }
missing=$(grep -B1 'type="unfinished"' "$work/copy.ts" | sed -n 's/.*<source>\(.*\)<\/source>.*/\1/p')
if [ -n "$missing" ]; then
    echo "FAIL: $(basename "$ts") has no translation for:"
    sed "s/^/  /" <<<"$missing"
    exit 1
fi
echo "PASS: every marked text of $* is translated in $(basename "$ts")"
