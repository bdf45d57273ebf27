#!/bin/sh
# Remakes the field fixtures and what LibreOffice reads of them (LibreOffice 7.4,
# pandoc 2.17). Run from this folder; the tests need neither tool.
set -e
out=$(mktemp -d)
soffice --headless --convert-to docx --outdir . fields-lo.fodt
pandoc fields-pandoc.md -o fields-pandoc.docx
for f in fields-lo fields-pandoc; do
  soffice --headless --convert-to fodt --outdir "$out" "$f.docx"
  python3 fields_expected.py "$out/$f.fodt" > "$f.expected"
done
rm -rf "$out"
