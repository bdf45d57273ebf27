#!/bin/sh
# Remakes the table fixtures and what LibreOffice reads of them (LibreOffice 7.4, pandoc
# 2.17, the docx package of the judges, Debian python3-docx). Run from this folder with
# the judges' node_modules folder as argument; the tests need none of these tools.
set -e
modules=${1:-../../../../../build/judges/node_modules}
out=$(mktemp -d)
soffice --headless --infilter="HTML (StarWriter)" --convert-to docx:"MS Word 2007 XML" --outdir . tables-lo.html
pandoc tables-pandoc.md -o tables-pandoc.docx
pandoc -f html tables-pandoc-html.html -o tables-pandoc-html.docx
node tables-docxjs.js "$modules"
python3 tables-python-docx.py
for f in tables-lo tables-pandoc tables-pandoc-html tables-docxjs tables-python-docx; do
  soffice --headless --convert-to fodt --outdir "$out" "$f.docx"
  python3 tables_facts.py "$out/$f.fodt" > "$f.facts"
done
rm -rf "$out"
