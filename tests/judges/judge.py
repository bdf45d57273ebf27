#!/usr/bin/env python3
"""Judges exported .docx packages with real readers.

Reads a manifest (JSON) naming the packages of one test and what each must hold:
  {"docs": [{"file": "a.docx",
             "paragraphs": ["text", "", ...],     # body paragraphs, in order
             "pandoc_paragraphs": [...], "lo_paragraphs": [...],  # optional, where a reader differs
             "reference": "/path/original.docx",  # instead: read as this package reads
             "text_awaits": "what",               # optional: text differences are notes
             "sections": [{"width": 12240, "height": 15840, "left": 1800, "top": 1440,
                           "right": 1800, "bottom": 1440, "compare": true}, ...],
             # optional, for packages with styles and lists:
             "labels": ["1.", "", ...],           # the list label shown before each paragraph
             "styles": [{"name": "Heading 1", "family": "paragraph",
                         "parent": "Normal", "next": "Normal"}, ...],
             "pandoc_lists": [[1, "Decimal", "Period"], ...],  # every ordered list, in order
             "pandoc_headers": [[1, "Introduction"], ...],
             "pandoc_styles": ["Body Text Custom", ...],     # custom paragraph styles named
             # optional, for packages with document information:
             "meta": {"title": "T", "subject": "S", "keywords": ["a", "b"],
                      "initial_creator": "Ann", "created": "2024-04-01T09:30:00",
                      "modified": "2024-06-30T17:45:10"},
             "user_defined": [{"name": "N", "type": "boolean", "value": "true"}, ...],
             "page_colour": "#fdf6e3",
             "meta_as_reference": true,           # with "reference": the same meta and colour
             "meta_only": true,                    # only the XML, validator and meta checks
             "tables_only": true,                  # with "reference": the tables, the text as notes
             # optional, for packages with tables (pandoc's reading, one per w:tbl):
             "tables": [{"rows": [[["text", colspan, rowspan], ["cell", 1, 1, [nested tables]]]],
                         "touches_next": false,   # LibreOffice joins it with the next
                         "lo_rows": [...],        # optional: LibreOffice's rows, where they differ
                         "columns": 2, "header_rows": 0, "keep_together": 0, "min_height": 0}]}]}
and checks, for every package:
  - every XML part is well-formed (xmllint --noout --nonet);
  - the Open XML SDK validator reports no error;
  - pandoc reads it (-t plain and -t native) and finds the same paragraphs and text;
  - LibreOffice converts it (headless, all packages of the manifest in one call) to text
    with the same paragraphs, and to fodt with the page size and margins of each section.
  - with "labels": LibreOffice's text shows each label, a space and the paragraph (its
    indentation aside); pandoc's own list markers are not compared;
  - with "styles": LibreOffice's fodt holds each style by its display name (built-in
    names through BUILTIN_STYLE_NAMES), with the parent and next style named;
  - with "pandoc_*": pandoc (-f docx+styles, read as JSON) finds these ordered lists with
    start, style and delimiter, these headings, and a custom-style for these styles.
  - with "meta": LibreOffice's office:meta holds these items (dates to the second, the
    keywords as its meta:keyword items);
  - with "user_defined": office:meta holds a meta:user-defined of each name and value,
    typed "boolean" or "float" as given, a "string" untyped or typed string (LibreOffice
    lists entries of its own there too, such as the HyperlinkBase);
  - with "page_colour": the page style's background colour in the fodt;
  - with "meta_as_reference": office:meta and the page colour as LibreOffice reads them
    from the reference package (its generator and statistics aside);
  - with "meta_only": only the well-formedness, the validator and the meta checks (for
    round trips of documents whose tables or drawings the import does not carry yet).
  - with "tables_only" (a round trip of a real package whose other content other parts
    of the filter carry): the well-formedness, the validator and the tables against the
    reference; text differences are notes, page layouts are not compared;
  - with "tables" (or, for a package read against a reference, whenever either holds a
    w:tbl): pandoc's tables (rows, ColSpan, RowSpan, cell text, nested tables), LibreOffice's
    HTML tables (one per run of touching w:tbl: colspan, rowspan, text, nesting) and its
    fodt (table:table-column between the run's edges, header rows, rows kept together,
    rows with a minimum height); against a reference, LibreOffice's HTML tables must be
    the same, and pandoc's with the consecutive tables of a run read as one (rows, texts,
    RowSpan, nesting; a row that became its own w:tbl has ColSpan 1). Text outside the
    tables is then compared from pandoc's document tree, cell text by the table checks.
  - with "lo_fieldmarks": [["FORMCHECKBOX", {"Checkbox_Checked": "true"}], ...]: the
    legacy form fields as LibreOffice's fodt holds them, in order (field:fieldmark or
    fieldmark-start), each with these field:param values (a list for a repeated name);
  - with "lo_controls": [{"checkbox": "true", "items": [["alpha", "alpha"]]}, ...]: the
    inline content controls (loext:content-control) in order, with these loext
    attributes and list items (display text, value);
  - with "lo_controls_in_order": the same for controls that must appear in this order
    among others (each matched by the first later control that has all its values);
  - with "compare_controls" (a round trip read against a reference): the content controls
    of the body's XML, in order, with the element each stands in, its type, the kept
    properties (alias, tag, lock, list items, date format, check state, characters and
    fonts, gallery, category, docPartUnique) and its content's text, as the reference's.
Normalisation: pandoc drops empty paragraphs, collapses spaces and turns a TAB into a
space; a line break becomes a new line in both readers' text; LibreOffice's text starts
with a byte-order mark and drops the empty paragraph that carries a section break.
Page size and margins are compared (within 2 twips) only for sections marked "compare"
(those without headers or footers: LibreOffice reports the header distance as the top
margin otherwise).

Fields, links and marks (optional keys):
  "bookmarks": [["name", "span text" or null], ...]  each in LibreOffice's fodt (a span of
      null: the name only; "" a collapsed bookmark), headers and footers included;
  "bookmark_refs": [["text" | "page", "name"], ...]  text:bookmark-ref fields;
  "permissions": [["group" | "user", "everyone" | "editor"], ...]  editable ranges, as
      LibreOffice's "permission-for-..." bookmarks;
  "page_fields": [["page-number" | "page-count", "1" | "i" | "I" | "a" | "A"], ...]  all
      of them, in any order;
  "hrefs": [...]  every link target: one with a scheme or "#" as LibreOffice's fodt has it,
      a relative one as a HYPERLINK target of the package's XML (LibreOffice makes those
      relative to its output folder); both readers keep doubled backslashes, so "\\\\"
      counts as "\\";
  "pandoc_links": [["text", "target"], ...]  pandoc's links (for an anchor-only target
      "#name" the text alone: pandoc reads the target as "\\l");
  "host_dump": "file.json"  the dump (`docxfilter dump`) of the host document the package
      was exported from: each of its bookmarks, links, fields and editable ranges must be
      in the package's XML (names cut to 40 units, decorated where they repeat);
  with "reference", "compare_marks": true compares the same items with LibreOffice's fodt
      of the original, for what the import carries ("carried_bookmarks": the names the
      host document holds; page numbers in the main text are not carried), and
  "marks_only": true skips the text and page checks (for round trips whose tables and
      drawings are not carried yet), "lo_text": false LibreOffice's text (it computes page
      numbers, counts and dates anew).

With "text_awaits" (a package whose text cannot match yet, and what it waits for), the
text and paragraph-count differences are printed as notes and do not fail.

Prints one line per failure and note, and exits 1 when any check failed.
"""
import argparse
import html
import html.parser
import json
import os
import posixpath
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile

import lo_convert

TOLERANCE = 2
failures = []
notes = []
# Styles LibreOffice shows under a name of its own.
BUILTIN_STYLE_NAMES = {"Normal": "Standard"}


def fail(doc, what):
    failures.append(f"{doc}: {what}")


def fail_text(d, what):
    """A text difference: a failure, or a note for a package that awaits a missing part."""
    name = os.path.basename(d["path"])
    if d.get("text_awaits"):
        notes.append(f"{name}: note (awaits {d['text_awaits']}): {what}")
    else:
        fail(name, what)


def run(args, timeout=300, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, **kw)


def check_xml(path, workdir):
    name = os.path.basename(path)
    try:
        with zipfile.ZipFile(path) as z:
            members = [m for m in z.namelist() if m.endswith(".xml") or m.endswith(".rels")]
            if not members:
                fail(name, "no XML part")
                return
            outdir = tempfile.mkdtemp(dir=workdir)
            files = []
            for i, m in enumerate(members):
                target = os.path.join(outdir, f"{i}.xml")
                with open(target, "wb") as f:
                    f.write(z.read(m))
                files.append((m, target))
    except zipfile.BadZipFile as e:
        fail(name, f"not a ZIP archive: {e}")
        return
    for member, target in files:
        r = run(["xmllint", "--noout", "--nonet", target])
        if r.returncode != 0:
            fail(name, f"xmllint refuses {member}: {r.stderr.decode(errors='replace').strip()[:300]}")


def check_validator(path, validator):
    name = os.path.basename(path)
    r = run([validator, path, "--officeVersion", "Microsoft365"])
    try:
        report = json.loads(r.stdout.decode())
    except ValueError:
        fail(name, f"validator gave no report (exit {r.returncode}): {r.stderr.decode(errors='replace')[:300]}")
        return
    if not report.get("ok") or report.get("errors"):
        errors = report.get("errors") or []
        for e in errors[:10]:
            fail(name, "validator: " + json.dumps(e)[:400])
        if not errors:
            fail(name, f"validator not ok (exit {r.returncode})")


def collapse(text):
    return re.sub(r"[ \t]+", " ", text).strip(" ")


def expected_lines(paragraphs):
    """Each paragraph as the lines a reader shows (a line break starts a new line)."""
    return [p.replace("\r", "\n").split("\n") for p in paragraphs]


def pandoc_blocks(path):
    """The non-empty paragraphs pandoc finds, normalised; None when it refuses the file."""
    r = run(["pandoc", "-f", "docx", "-t", "plain", "--wrap=none", path])
    if r.returncode != 0:
        return None, r.stderr.decode(errors="replace").strip()[:300]
    got = [b for b in r.stdout.decode("utf-8").split("\n\n")]
    got = ["\n".join(collapse(l) for l in b.strip("\n").split("\n")) for b in got]
    return [b for b in got if b.strip() != ""], ""


LIST_MARKER = re.compile(r"^(?:[-*+]|\(?[0-9]+[.)]|\(?[A-Za-z]{1,6}[.)])\s+")


def strip_marker(block):
    """A list item's text without the marker pandoc writes before it (a numbered heading
    has none)."""
    return LIST_MARKER.sub("", block, count=1)


def has_tables(path):
    try:
        with zipfile.ZipFile(path) as z:
            return b"<w:tbl" in z.read("word/document.xml")
    except (zipfile.BadZipFile, KeyError):
        return False


def pandoc_json(path):
    r = run(["pandoc", "-f", "docx", "-t", "json", path])
    if r.returncode != 0:
        return None
    return json.loads(r.stdout.decode("utf-8"))["blocks"]


def block_texts(blocks, tables):
    """The paragraph texts of pandoc blocks, in order; tables found go to `tables`."""
    out = []
    for b in blocks:
        t = b.get("t")
        if t in ("Para", "Plain"):
            out.append(inline_text(b["c"]))
        elif t == "Header":
            out.append(inline_text(b["c"][2]))
        elif t == "Table":
            tables.append(pandoc_table(b))
        elif t in ("Div", "BlockQuote"):
            out += block_texts(b["c"][1] if t == "Div" else b["c"], tables)
        elif t in ("BulletList", "OrderedList"):
            for item in (b["c"] if t == "BulletList" else b["c"][1]):
                out += block_texts(item, tables)
    return out


def cell_text(paragraphs):
    """A cell's paragraphs, each with its white space collapsed, the empty ones left out."""
    return "\n".join(p for p in (re.sub(r"\s+", " ", x).strip() for x in paragraphs) if p)


def pandoc_table(block):
    _, _, _, head, bodies, _ = block["c"]
    rows = list(head[1])
    for body in bodies:
        rows += body[2] + body[3]
    out = []
    for row in rows:
        cells = []
        for cell in row[1]:
            _, _, rowspan, colspan, blocks = cell
            nested = []
            text = cell_text(block_texts(blocks, nested))
            cells.append([text, colspan, rowspan] + ([nested] if nested else []))
        out.append(cells)
    return {"rows": out}


def pandoc_document(path):
    """pandoc's top-level paragraph texts and tables, each table marked when it follows
    another directly."""
    blocks = pandoc_json(path)
    if blocks is None:
        return None, None
    texts, tables = [], []
    previous_table = False
    for b in blocks:
        found = []
        texts += block_texts([b], found)
        for t in found:
            t["after_table"] = previous_table and b.get("t") == "Table"
            tables.append(t)
        previous_table = b.get("t") == "Table"
    return texts, tables


def comparable(table, colspans=True):
    """A table as compared: rows of [text, colspan, rowspan, nested...]."""
    rows = []
    for row in table["rows"]:
        cells = []
        for cell in row:
            c = [cell[0], cell[1] if colspans else 1, cell[2]]
            if len(cell) > 3 and cell[3]:
                c.append([comparable(n, colspans) for n in cell[3]])
            cells.append(c)
        rows.append(cells)
    return rows


def join_runs(tables, joins):
    """Tables whose `joins(i)` holds are read as one with the table after them."""
    out = []
    for i, t in enumerate(tables):
        if out and joins(i):
            out[-1] = dict(out[-1], rows=out[-1]["rows"] + t["rows"])
        else:
            out.append(dict(t))
    return out


class LibreOfficeHtmlTables(html.parser.HTMLParser):
    """The tables of LibreOffice's HTML: rows of [text, colspan, rowspan, nested]."""

    def __init__(self):
        super().__init__()
        self.tables = []  # top level
        self.stack = []   # open tables: {"rows": [...]}, with the open cell's paragraphs

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "table":
            t = {"rows": [], "cell": None}
            if self.stack and self.stack[-1]["cell"] is not None:
                self.stack[-1]["cell"]["nested"].append(t)
            elif not self.stack:
                self.tables.append(t)
            self.stack.append(t)
        elif not self.stack:
            return
        elif tag == "tr":
            self.stack[-1]["rows"].append([])
        elif tag in ("td", "th"):
            cell = {"paragraphs": [""], "colspan": int(a.get("colspan", 1)), "rowspan": int(a.get("rowspan", 1)),
                    "nested": []}
            self.stack[-1]["cell"] = cell
            if not self.stack[-1]["rows"]:
                self.stack[-1]["rows"].append([])
            self.stack[-1]["rows"][-1].append(cell)
        elif tag in ("p", "br", "h1", "h2", "h3", "h4", "h5", "h6", "li") and self.stack[-1]["cell"] is not None:
            self.stack[-1]["cell"]["paragraphs"].append("")

    def handle_endtag(self, tag):
        if not self.stack:
            return
        if tag == "table":
            self.stack.pop()
        elif tag in ("td", "th"):
            self.stack[-1]["cell"] = None

    def handle_data(self, data):
        if self.stack and self.stack[-1]["cell"] is not None:
            self.stack[-1]["cell"]["paragraphs"][-1] += data

    @staticmethod
    def finish(t):
        rows = []
        for row in t["rows"]:
            rows.append([[cell_text(c["paragraphs"]), c["colspan"], c["rowspan"]] +
                         ([[LibreOfficeHtmlTables.finish(n) for n in c["nested"]]] if c["nested"] else [])
                         for c in row])
        return {"rows": rows}


def libreoffice_html_tables(path):
    parser = LibreOfficeHtmlTables()
    parser.feed(open(path, encoding="utf-8", errors="replace").read())
    return [LibreOfficeHtmlTables.finish(t) for t in parser.tables]


def fodt_tables(fodt):
    """LibreOffice's tables in document order (nested ones too): columns (repeats summed),
    header rows, rows kept together, rows with a minimum height."""
    root = ET.parse(fodt).getroot()
    row_styles = {}
    for st in root.iter(q("style", "style")):
        if st.get(q("style", "family")) != "table-row":
            continue
        props = st.find(q("style", "table-row-properties"))
        props = props.attrib if props is not None else {}
        row_styles[st.get(q("style", "name"))] = (props.get(q("fo", "keep-together")) == "always",
                                                   props.get(q("style", "min-row-height")) is not None)
    out = []
    for t in root.find(q("office", "body")).iter(q("table", "table")):
        facts = {"columns": 0, "header_rows": 0, "keep_together": 0, "min_height": 0}
        # Direct structure only: rows of nested tables are their own tables' rows.
        def walk(node, header=False):
            for child in node:
                if child.tag == q("table", "table-column"):
                    facts["columns"] += int(child.get(q("table", "number-columns-repeated"), "1"))
                elif child.tag == q("table", "table-header-rows"):
                    walk(child, True)
                elif child.tag in (q("table", "table-rows"), q("table", "table-row-group"),
                                   q("table", "table-columns"), q("table", "table-header-columns")):
                    walk(child, header)
                elif child.tag == q("table", "table-row"):
                    keep, minimum = row_styles.get(child.get(q("table", "style-name")), (False, False))
                    facts["header_rows"] += 1 if header else 0
                    facts["keep_together"] += 1 if keep else 0
                    facts["min_height"] += 1 if minimum else 0
        walk(t)
        out.append(facts)
    return out


def flatten(tables):
    """Tables in document order, nested ones after the cell's table start."""
    out = []
    for t in tables:
        out.append(t)
        for row in t["rows"]:
            for cell in row:
                if len(cell) > 3:
                    out += flatten(cell[3])
    return out


def join_nested(table):
    """The tables nested in each cell read as one (a row of a nested table may have become
    a table of its own), recursively."""
    rows = []
    for row in table["rows"]:
        cells = []
        for cell in row:
            if len(cell) > 3 and cell[3]:
                nested = [join_nested(n) for n in cell[3]]
                one = dict(nested[0], rows=[r for n in nested for r in n["rows"]])
                cell = list(cell[:3]) + [[one]]
            cells.append(cell)
        rows.append(cells)
    return dict(table, rows=rows)


def check_pandoc_tables(d, got, reference_tables=None):
    name = os.path.basename(d["path"])
    if reference_tables is not None:
        joined = lambda ts: [comparable(join_nested(t), colspans=False)
                             for t in join_runs(ts, lambda i: ts[i].get("after_table"))]
        want, have = joined(reference_tables), joined(got)
        if any(all(not row for row in t) for t in want):
            # pandoc reads no cells in a table without grid columns: nothing to compare.
            notes.append(f"{name}: note: pandoc reads a table of the reference without cells")
            return
    else:
        want = [comparable(t) for t in d["tables"]]
        have = [comparable(t) for t in got]
    if have != want:
        fail(name, f"pandoc's tables differ:\n  want {want!r}\n  got  {have!r}")


def check_libreoffice_tables(d, outdir):
    name = os.path.basename(d["path"])
    stem = os.path.splitext(name)[0]
    html_path = os.path.join(outdir, stem + ".html")
    if not os.path.exists(html_path):
        fail(name, "LibreOffice made no HTML")
        return
    have = [comparable(t) for t in libreoffice_html_tables(html_path)]
    if d.get("reference_copy"):
        ref = os.path.join(outdir, os.path.splitext(os.path.basename(d["reference_copy"]))[0] + ".html")
        if not os.path.exists(ref):
            fail(name, "LibreOffice made no HTML of the reference")
            return
        want = [comparable(t) for t in libreoffice_html_tables(ref)]
        if have != want:
            fail(name, f"LibreOffice's tables differ from the original's:\n  want {want!r}\n  got  {have!r}")
        return
    # LibreOffice fills a row's columns before and after it with empty cells: "lo_rows"
    # gives a table's rows as it shows them where they differ from pandoc's.
    expected = [dict(t, rows=t.get("lo_rows", t["rows"])) for t in d["tables"]]
    runs = join_runs(expected, lambda i: expected[i - 1].get("touches_next"))
    want = [comparable(t) for t in runs]
    if have != want:
        fail(name, f"LibreOffice's tables differ:\n  want {want!r}\n  got  {have!r}")
    fodt = os.path.join(outdir, stem + ".fodt")
    if not os.path.exists(fodt):
        return
    # Facts per run: columns of the run's first table (touching tables here share their
    # grid), the other counts summed over the run.
    facts_want = []
    for i, t in enumerate(expected):
        f = {k: t.get(k, 0) for k in ("columns", "header_rows", "keep_together", "min_height")}
        if i > 0 and expected[i - 1].get("touches_next"):
            for k in ("header_rows", "keep_together", "min_height"):
                facts_want[-1][k] += f[k]
        else:
            facts_want.append(f)
    top_level = [f for f in fodt_tables(fodt)]
    # fodt lists nested tables too; compare the top-level runs in order.
    flat_runs = flatten(runs)
    if len(top_level) != len(flat_runs):
        fail(name, f"LibreOffice shows {len(top_level)} tables, want {len(flat_runs)}")
        return
    top_index = [flat_runs.index(r) for r in runs]
    for want, got in zip(facts_want, [top_level[i] for i in top_index]):
        if want != got:
            fail(name, f"LibreOffice's table facts differ: want {want}, got {got}")


def check_pandoc(d, paragraphs, reference=None, labels=None):
    path = d["path"]
    name = os.path.basename(path)
    tables = "tables" in d or has_tables(path) or (reference is not None and has_tables(reference))
    if tables:
        # Text outside the tables from pandoc's document tree; the tables on their own.
        texts, got_tables = pandoc_document(path)
        if texts is None:
            fail(name, "pandoc refuses it (json)")
            return
        got = [collapse(t) for t in texts if collapse(t)]
        if reference:
            ref_texts, ref_tables = pandoc_document(reference)
            if ref_texts is None:
                # pandoc reads no Strict package: there is nothing to compare with.
                notes.append(f"{name}: note: pandoc refuses the reference (json)")
                return
            want = [collapse(t) for t in ref_texts if collapse(t)]
            check_pandoc_tables(d, got_tables, ref_tables)
        else:
            want = [collapse(t) for t in paragraphs if collapse(t)]
            if "tables" in d:
                check_pandoc_tables(d, got_tables)
        if got != want:
            fail_text(d, f"pandoc text differs:\n  want {want[:20]!r}\n  got  {got[:20]!r}")
        return
    got, error = pandoc_blocks(path)
    if got is None:
        fail(name, f"pandoc refuses it: {error}")
        return
    if labels:
        # The labels of the non-empty paragraphs, in the order pandoc shows them.
        shown = [l for p, l in zip(paragraphs, labels) if p.strip() != ""]
        got = [strip_marker(b) if i < len(shown) and shown[i] else b for i, b in enumerate(got)]
    if reference:
        want, error = pandoc_blocks(reference)
        if want is None:
            fail(name, f"pandoc refuses the reference: {error}")
            return
    else:
        want = []
        for lines in expected_lines(paragraphs):
            text = "\n".join(collapse(l) for l in lines)
            if text.strip() != "":
                want.append(text.strip("\n"))
    if got != want:
        fail_text(d, f"pandoc text differs:\n  want {want[:20]!r}\n  got  {got[:20]!r}")
    r = run(["pandoc", "-f", "docx", "-t", "native", path])
    if r.returncode != 0:
        fail(name, "pandoc refuses it (native)")
        return
    native = re.sub(r'"(?:[^"\\]|\\.)*"', '""', r.stdout.decode("utf-8"))
    blocks = len(re.findall(r"\b(?:Para|Plain)\s*\[|\bHeader\s+\d+\s*\(", native))
    if blocks != len(want):
        fail_text(d, f"pandoc finds {blocks} paragraphs, want {len(want)}")


def inline_text(inlines):
    out = ""
    for i in inlines:
        t = i.get("t")
        if t == "Str":
            out += i["c"]
        elif t in ("Space", "SoftBreak"):
            out += " "
        elif t in ("Emph", "Strong", "Underline", "Strikeout", "SmallCaps"):
            out += inline_text(i["c"])
        elif t == "Span":
            out += inline_text(i["c"][1])
    return out


def check_pandoc_structure(path, doc):
    """Ordered lists, headings and custom styles as pandoc reads them (JSON AST)."""
    name = os.path.basename(path)
    r = run(["pandoc", "-f", "docx+styles", "-t", "json", path])
    if r.returncode != 0:
        fail(name, "pandoc refuses it (docx+styles)")
        return
    lists, headers, styles = [], [], set()

    def walk(node):
        if isinstance(node, list):
            for n in node:
                walk(n)
            return
        if not isinstance(node, dict):
            return
        t = node.get("t")
        if t == "OrderedList":
            start, style, delim = node["c"][0]
            lists.append([start, style["t"], delim["t"]])
        elif t == "Header":
            headers.append([node["c"][0], inline_text(node["c"][2])])
        elif t in ("Div", "Span"):
            for key, value in node["c"][0][2]:
                if key == "custom-style":
                    styles.add(value)
        for v in node.values():
            walk(v)

    walk(json.loads(r.stdout.decode("utf-8"))["blocks"])
    if "pandoc_lists" in doc and lists != doc["pandoc_lists"]:
        fail(name, f"pandoc's ordered lists differ:\n  want {doc['pandoc_lists']!r}\n  got  {lists!r}")
    if "pandoc_headers" in doc and headers != doc["pandoc_headers"]:
        fail(name, f"pandoc's headings differ:\n  want {doc['pandoc_headers']!r}\n  got  {headers!r}")
    for style in doc.get("pandoc_styles", []):
        if style not in styles:
            fail(name, f"pandoc names no custom style {style!r} (it names {sorted(styles)!r})")


def check_fodt_styles(fodt, name, want):
    """Each style by display name in LibreOffice's fodt, with its parent and next style."""
    root = ET.parse(fodt).getroot()
    shown = {}  # (family, display name) -> style element
    display = {}  # internal name -> display name
    for st in root.iter(q("style", "style")):
        internal = st.get(q("style", "name"))
        disp = st.get(q("style", "display-name")) or internal
        display[internal] = disp
        shown.setdefault((st.get(q("style", "family")), disp), st)
    lo = lambda n: BUILTIN_STYLE_NAMES.get(n, n) if n is not None else None
    for w in want:
        family = "paragraph" if w.get("family", "paragraph") == "paragraph" else "text"
        st = shown.get((family, lo(w["name"])))
        if st is None:
            fail(name, f"LibreOffice shows no {family} style {w['name']!r}")
            continue
        for key, attr in (("parent", "parent-style-name"), ("next", "next-style-name")):
            if key not in w:
                continue
            got = st.get(q("style", attr))
            got = display.get(got, got) if got is not None else None
            expected = lo(w[key])
            # LibreOffice leaves out a next style that is the style itself.
            if key == "next" and got is None and expected == lo(w["name"]):
                continue
            if got != expected:
                fail(name, f"style {w['name']!r}: LibreOffice's {key} is {got!r}, want {expected!r}")


META = {
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "dc": "http://purl.org/dc/elements/1.1/",
}


def fodt_meta(fodt):
    """office:meta's items, its user-defined entries and the first page colour."""
    root = ET.parse(fodt).getroot()
    meta = root.find(q("office", "meta"))
    found = {"user_defined": {}, "page_colour": None}
    if meta is not None:
        text = lambda tag: (meta.findtext(tag, default="", namespaces=META) or "")
        found.update({"title": text("dc:title"), "subject": text("dc:subject"),
                      "initial_creator": text("meta:initial-creator"),
                      "keywords": [k.text or "" for k in meta.findall("meta:keyword", META)],
                      "created": text("meta:creation-date")[:19], "modified": text("dc:date")[:19]})
        for u in meta.findall("meta:user-defined", META):
            found["user_defined"][u.get(f"{{{META['meta']}}}name")] = (
                u.get(f"{{{META['meta']}}}value-type") or "string", u.text or "")
    for pl in root.iter(q("style", "page-layout-properties")):
        if pl.get(q("fo", "background-color")):
            found["page_colour"] = pl.get(q("fo", "background-color")).lower()
            break
    return found


# meta:user-defined entries LibreOffice makes of other package items (app.xml's AppVersion,
# core.xml's category and the like, the hyperlink base), and value types the host's custom
# properties do not carry: a round trip through the host keeps none of them.
LO_OWN_ENTRIES = {"AppVersion", "HyperlinkBase"}
HOST_LESS_TYPES = {"date", "time"}


def same_user_value(kind, want, got):
    if kind == "float":
        try:
            return float(want) == float(got)
        except ValueError:
            return False
    return want == got


def check_fodt_meta(fodt, name, doc, reference_fodt):
    got = fodt_meta(fodt)
    for key, want in (doc.get("meta") or {}).items():
        if got.get(key) != want:
            fail(name, f"office:meta {key} is {got.get(key)!r}, want {want!r}")
    for want in doc.get("user_defined") or []:
        entry = got["user_defined"].get(want["name"])
        if entry is None:
            fail(name, f"office:meta has no meta:user-defined {want['name']!r}")
        elif entry[0] != want["type"] or not same_user_value(want["type"], want["value"], entry[1]):
            fail(name, f"meta:user-defined {want['name']!r} is {entry!r}, want ({want['type']!r}, {want['value']!r})")
    if "page_colour" in doc and got["page_colour"] != (doc["page_colour"] or None):
        fail(name, f"the page colour is {got['page_colour']!r}, want {doc['page_colour']!r}")
    if doc.get("meta_as_reference") and reference_fodt:
        if not os.path.exists(reference_fodt):
            fail(name, "LibreOffice made no fodt of the reference")
            return
        want = fodt_meta(reference_fodt)
        for key in ("title", "subject", "initial_creator", "keywords", "created", "modified", "page_colour"):
            if got.get(key) != want.get(key):
                fail(name, f"office:meta {key} is {got.get(key)!r}, the original's {want.get(key)!r}")
        for user, entry in want["user_defined"].items():
            if user in LO_OWN_ENTRIES or user.startswith("OOXMLCoreProperty") or entry[0] in HOST_LESS_TYPES:
                continue
            theirs = got["user_defined"].get(user)
            if theirs is None or not same_user_value(entry[0], entry[1], theirs[1]):
                fail(name, f"meta:user-defined {user!r} is {theirs!r}, the original's {entry!r}")


def twips(value):
    m = re.fullmatch(r"(-?[0-9.]+)(in|cm|mm|pt|pc)", value or "")
    if not m:
        return None
    n, unit = float(m.group(1)), m.group(2)
    return n * {"in": 1440, "cm": 1440 / 2.54, "mm": 144 / 2.54, "pt": 20, "pc": 240}[unit]


NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "field": "urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0",
    "loext": "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0",
}

FIELD_TYPE_PREFIX = "vnd.oasis.opendocument.field."


def fodt_controls(fodt):
    """The legacy form fields and the inline content controls of a fodt, in order."""
    root = ET.parse(fodt).getroot()
    marks, controls = [], []
    for el in root.iter():
        if el.tag in (q("field", "fieldmark"), q("field", "fieldmark-start")):
            kind = (el.get(q("field", "type")) or "").removeprefix(FIELD_TYPE_PREFIX)
            params = {}
            for p in el.iter(q("field", "param")):
                key, value = p.get(q("field", "name")), p.get(q("field", "value"))
                if key in params:
                    params[key] = (params[key] if isinstance(params[key], list) else [params[key]]) + [value]
                else:
                    params[key] = value
            marks.append([kind, params])
        elif el.tag == q("loext", "content-control"):
            attrs = {k.split("}")[1]: v for k, v in el.attrib.items() if k.startswith("{" + NS["loext"])}
            attrs["items"] = [[i.get(q("loext", "display-text")), i.get(q("loext", "value"))]
                              for i in el.iter(q("loext", "list-item"))]
            controls.append(attrs)
    return marks, controls


def check_fodt_controls(fodt, name, d):
    marks, controls = fodt_controls(fodt)
    if "lo_fieldmarks" in d:
        want = d["lo_fieldmarks"]
        if len(marks) != len(want):
            fail(name, f"LibreOffice shows {len(marks)} form fields, want {len(want)}: {marks!r}")
        for i, (w, g) in enumerate(zip(want, marks)):
            if w[0] != g[0]:
                fail(name, f"form field {i + 1}: LibreOffice shows {g[0]!r}, want {w[0]!r}")
            for key, value in w[1].items():
                if g[1].get(key) != value:
                    fail(name, f"form field {i + 1} ({w[0]}): {key} is {g[1].get(key)!r}, want {value!r}")
    if "lo_controls" in d:
        want = d["lo_controls"]
        if len(controls) != len(want):
            fail(name, f"LibreOffice shows {len(controls)} content controls, want {len(want)}: {controls!r}")
        for i, (w, g) in enumerate(zip(want, controls)):
            for key, value in w.items():
                if g.get(key, [] if key == "items" else None) != value:
                    fail(name, f"content control {i + 1}: {key} is {g.get(key)!r}, want {value!r}")
    if "lo_controls_in_order" in d:
        at = 0
        for i, w in enumerate(d["lo_controls_in_order"]):
            while at < len(controls) and any(controls[at].get(k, [] if k == "items" else None) != v
                                             for k, v in w.items()):
                at += 1
            if at == len(controls):
                fail(name, f"LibreOffice shows no content control {w!r} after the first {i}: {controls!r}")
                break
            at += 1


def q(prefix, local):
    return f"{{{NS[prefix]}}}{local}"


def page_layouts(fodt):
    """Page size and margins of each section, in document order."""
    root = ET.parse(fodt).getroot()
    layouts = {}
    for pl in root.iter(q("style", "page-layout")):
        props = pl.find(q("style", "page-layout-properties"))
        if props is None:
            continue
        get = lambda a: twips(props.get(q("fo", a)))
        layouts[pl.get(q("style", "name"))] = {
            "width": get("page-width"), "height": get("page-height"), "left": get("margin-left"),
            "top": get("margin-top"), "right": get("margin-right"), "bottom": get("margin-bottom")}
    masters = {m.get(q("style", "name")): m.get(q("style", "page-layout-name"))
               for m in root.iter(q("style", "master-page"))}
    para_master = {}
    for st in root.iter(q("style", "style")):
        mp = st.get(q("style", "master-page-name"))
        if mp:
            para_master[st.get(q("style", "name"))] = mp
    sequence = []
    body = root.find(q("office", "body"))
    first = True
    for p in body.iter():
        if p.tag not in (q("text", "p"), q("text", "h")):
            continue
        mp = para_master.get(p.get(q("text", "style-name")))
        if first:
            sequence.append(layouts.get(masters.get(mp or "Standard")))
            first = False
        elif mp:
            sequence.append(layouts.get(masters.get(mp)))
    return sequence


def libreoffice_lines(txt):
    data = open(txt, "rb").read()
    lines = data[3:].decode("utf-8").replace("\r\n", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return data.startswith(b"\xef\xbb\xbf"), lines


XLINK = "{http://www.w3.org/1999/xlink}href"


def fodt_marks(fodt):
    """Bookmarks with their spans, bookmark references, page fields and link targets of a
    fodt, in document order: master pages (headers and footers) first, then the body."""
    root = ET.parse(fodt).getroot()
    marks = {"bookmarks": [], "refs": [], "page_fields": [], "body_page_fields": [], "hrefs": []}
    spans = {}
    text = []

    def walk(e, in_body):
        tag = e.tag
        if tag == q("text", "bookmark-start"):
            spans[e.get(q("text", "name"))] = len("".join(text))
        elif tag == q("text", "bookmark-end"):
            name = e.get(q("text", "name"))
            start = spans.pop(name, None)
            marks["bookmarks"].append((name, None if start is None else "".join(text)[start:]))
        elif tag == q("text", "bookmark"):
            marks["bookmarks"].append((e.get(q("text", "name")), ""))
        elif tag == q("text", "bookmark-ref"):
            marks["refs"].append((e.get(q("text", "reference-format")), e.get(q("text", "ref-name"))))
        elif tag in (q("text", "page-number"), q("text", "page-count")):
            kind = tag.split("}")[1]
            entry = (kind, e.get(q("style", "num-format")) or "1")
            marks["page_fields"].append(entry)
            if in_body:
                marks["body_page_fields"].append(entry)
        elif tag == q("text", "a") and e.get(XLINK) is not None:
            marks["hrefs"].append(e.get(XLINK))
        elif tag == q("text", "s"):
            text.append(" " * int(e.get(q("text", "c")) or 1))
        elif tag in (q("text", "tab"), q("text", "line-break")):
            text.append(" ")
        if e.text and tag not in (q("text", "page-number"), q("text", "page-count")):
            text.append(e.text)
        for c in e:
            walk(c, in_body)
            if c.tail:
                text.append(c.tail)
        if tag in (q("text", "p"), q("text", "h")):
            text.append("\n")

    masters = root.find(q("office", "master-styles"))
    if masters is not None:
        walk(masters, False)
    body = root.find(q("office", "body"))
    if body is not None:
        walk(body, True)
    # Spans without paragraph breaks.
    marks["bookmarks"] = [(n, None if t is None else t.replace("\n", " ").strip()) for n, t in marks["bookmarks"]]
    return marks


def plain_target(href):
    """A link target as LibreOffice or the XML holds it, with escapes and doubled
    backslashes undone and separators taken as equal."""
    from urllib.parse import unquote
    t = unquote(href).replace("\\\\", "\\")
    return t.replace("\\", "/")


def xml_link_targets(path):
    """The targets of the HYPERLINK fields in a package's document part."""
    with zipfile.ZipFile(path) as z:
        xml = z.read("word/document.xml").decode("utf-8")
    targets = []
    for instr in re.findall(r"<w:instrText[^>]*>([^<]*)</w:instrText>", xml):
        m = re.match(r'\s*HYPERLINK\s+"((?:[^"\\]|\\.)*)"', instr)
        if m:
            targets.append(m.group(1))
    return targets


def host_bookmark_names(dump):
    """The names of a host document's bookmarks, marks and bookmark fields (its dump)."""
    names = set()

    def walk(o):
        if isinstance(o, dict):
            for key, v in o.items():
                if key in ("bookmarks", "marks") and isinstance(v, list):
                    names.update(b["name"] for b in v if isinstance(b, dict) and b.get("name"))
                elif key == "fieldData" and isinstance(v, list):
                    names.update(f["name"] for f in v if f.get("fieldKind") == "bookmark" and f.get("name"))
                else:
                    walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)

    walk(dump)
    return names


def check_fodt_marks(fodt, name, d, reference_fodt):
    got = fodt_marks(fodt)
    names = [n for n, _ in got["bookmarks"]]
    for want_name, want_span in d.get("bookmarks", []):
        spans = [t for n, t in got["bookmarks"] if n == want_name]
        if not spans:
            fail(name, f"LibreOffice shows no bookmark {want_name!r} (it shows {names[:30]!r})")
        elif want_span is not None and want_span not in spans:
            fail(name, f"bookmark {want_name!r} spans {spans!r}, want {want_span!r}")
    for fmt, ref in d.get("bookmark_refs", []):
        if (fmt, ref) not in got["refs"]:
            fail(name, f"LibreOffice shows no {fmt} reference to {ref!r} (it shows {got['refs']!r})")
    for kind, who in d.get("permissions", []):
        pattern = re.compile(rf"permission-for-{kind}:[0-9]+:{re.escape(who)}$")
        if not any(pattern.match(n or "") for n in names):
            fail(name, f"LibreOffice shows no editable range for {kind} {who!r}")
    if "page_fields" in d and sorted(map(tuple, d["page_fields"])) != sorted(got["page_fields"]):
        fail(name, f"page fields are {got['page_fields']!r}, want {d['page_fields']!r}")
    hrefs = [plain_target(h) for h in got["hrefs"]]
    xml_targets = [plain_target(t) for t in xml_link_targets(d["path"])]
    for href in d.get("hrefs", []):
        absolute = href.startswith("#") or re.match(r"^[A-Za-z][A-Za-z0-9+.-]*:", href)
        if absolute and plain_target(href) not in hrefs:
            fail(name, f"LibreOffice shows no link to {href!r} (it shows {got['hrefs']!r})")
        elif not absolute and plain_target(href) not in xml_targets:
            fail(name, f"no HYPERLINK targets {href!r} (the XML has {xml_targets!r})")
    if d.get("compare_marks") and reference_fodt:
        if not os.path.exists(reference_fodt):
            fail(name, "LibreOffice made no fodt of the reference")
            return
        want = fodt_marks(reference_fodt)
        # What the import carried: the host document's names and link targets.
        carried = set(d.get("carried_bookmarks", []))
        carried_links = set()
        if d.get("host_dump_path"):
            dump = json.load(open(d["host_dump_path"], encoding="utf-8"))
            carried |= host_bookmark_names(dump)
            carried_links = host_link_targets(dump)
        tail = lambda t: re.sub(r"^(\.\./)+", "", plain_target(t))
        for n, _ in want["bookmarks"]:
            if n in carried and n not in names:
                fail(name, f"the original's bookmark {n!r} is not shown")
        for fmt, ref in want["refs"]:
            if ref in carried and (fmt, ref) not in got["refs"]:
                fail(name, f"the original's {fmt} reference to {ref!r} is not shown")
        for h in want["hrefs"]:
            if h.startswith("#"):
                # Carried when the host holds a link to it (the bookmark alone is not
                # enough: a contents field's links are not carried).
                if h in carried_links:
                    if plain_target(h) not in hrefs:
                        fail(name, f"the original's link to {h!r} is not shown (links: {got['hrefs']!r})")
            elif re.match(r"^[A-Za-z][A-Za-z0-9+.-]*:", h):
                if plain_target(h) in carried_links and plain_target(h) not in hrefs:
                    fail(name, f"the original's link to {h!r} is not shown (links: {got['hrefs']!r})")
            elif any(t.endswith(tail(h)) for t in map(tail, carried_links)):
                # A relative target: LibreOffice makes it relative to its output folder.
                if not any(tail(t).endswith(tail(h)) for t in xml_targets):
                    fail(name, f"the original's link to {h!r} is not in the XML ({xml_targets!r})")
        # Page numbers in the main text are not carried. LibreOffice recalculates the
        # fields: their kinds count, and a format other than the page style's ("1").
        kinds = {k for k, _ in got["page_fields"]}
        body_numbers = [e for e in want["body_page_fields"] if e[0] == "page-number"]
        for entry in set(want["page_fields"]):
            if entry in body_numbers and want["page_fields"].count(entry) <= body_numbers.count(entry):
                continue
            if entry[0] not in kinds or (entry[1] != "1" and entry not in got["page_fields"]):
                fail(name, f"the original's {entry[0]} ({entry[1]}) is not shown")


def host_link_targets(dump):
    """The link targets (and "#anchors") of a host document's link fields (its dump)."""
    targets = set()

    def walk(o):
        if isinstance(o, dict):
            for key, v in o.items():
                if key == "fieldData" and isinstance(v, list):
                    for f in v:
                        kind = f.get("fieldKind")
                        t = f.get("target")
                        if kind == "linkExternal" and t:
                            targets.add(plain_target(t))
                            if "#" in t:
                                targets.add("#" + t.split("#", 1)[1])
                        elif kind == "linkBookmark" and t:
                            targets.add("#" + t)
                        elif kind == "typed" and (f.get("items") or [""])[0] == "HYPERLINK":
                            for item in f["items"][1:]:
                                m = re.match(r'^(?:\\l\s+)?"(.*)"$', item)
                                if m:
                                    targets.add(("#" if item.startswith("\\l") else "") + plain_target(m.group(1)))
                else:
                    walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)

    walk(dump)
    return targets


FIELD_TYPES_NOT_WRITTEN = {"EMBED", "SHAPE", "FORMTEXT", "FORMCHECKBOX", "FORMDROPDOWN", "SDTCELL", "SDTRUN",
                           "SDTBLOCK", "SDTROW"}


def written_name(name, names):
    """Whether a host bookmark name is among the names written: cut to 40 units, or
    decorated with the rest of it cut to fit."""
    cut = name[:40]
    if cut in names:
        return True
    for n in names:
        m = re.match(r"qxbm_[0-9]+_(.*)$", n)
        if m and (cut.startswith(m.group(1)) and (m.group(1) or not cut)):
            return True
    return False


def check_host_items(d):
    """Every bookmark, link, field and editable range of the host document (its dump) is
    in the package with its name, target, keyword and arguments."""
    name = os.path.basename(d["path"])
    dump = json.load(open(d["host_dump_path"], encoding="utf-8"))
    with zipfile.ZipFile(d["path"]) as z:
        xmls = [z.read(n).decode("utf-8") for n in z.namelist()
                if re.match(r"word/(document|header[^/]*|footer[^/]*)\.xml$", n)]
    instrs = [html.unescape(t).strip() for x in xmls for t in re.findall(r"<w:instrText[^>]*>([^<]*)</w:instrText>", x)]
    names = [html.unescape(n) for x in xmls for n in re.findall(r'<w:bookmarkStart w:id="[0-9]+" w:name="([^"]*)"', x)]
    editors = [html.unescape(e) for x in xmls for e in re.findall(r'<w:permStart w:id="[0-9]+" w:ed="([^"]*)"', x)]
    groups = sum(len(re.findall(r'<w:permStart w:id="[0-9]+" w:edGrp="everyone"', x)) for x in xmls)

    links = []
    for i in instrs:
        m = re.match(r'HYPERLINK(?:\s+"((?:[^"\\]|\\.)*)")?(?:\s+\\l\s+"((?:[^"\\]|\\.)*)")?', i)
        if m:
            unescape = lambda v: re.sub(r'\\(.)', r'\1', v or "")
            links.append((unescape(m.group(1)), unescape(m.group(2))))

    # Relative targets are relative to the document's folder (its record's location).
    location = plain_target((dump.get("documentRecord") or {}).get("location") or "")

    def norm(t):
        t = plain_target(t).rstrip("#")
        if t.startswith("file:///"):
            t = t[8:]
        if location and not re.match(r"^([A-Za-z][A-Za-z0-9+.-]*:|//|#)", t):
            t = posixpath.normpath(location.rstrip("/") + "/" + t)
        return t.replace("?#", "#").rstrip("?").lower()

    def missing(what):
        fail(name, f"the host's {what} is not in the package")

    def walk(o):
        if isinstance(o, dict):
            for key, v in o.items():
                if key in ("bookmarks", "marks") and isinstance(v, list):
                    for b in v:
                        if isinstance(b, dict) and "name" in b and not written_name(b["name"], names):
                            missing(f"bookmark {b['name']!r}")
                elif key == "editableRanges" and isinstance(v, list):
                    for r in v:
                        if r.get("name") and r["name"] not in editors:
                            missing(f"editable range of {r['name']!r}")
                        elif not r.get("name") and groups == 0:
                            missing("editable range for everyone")
                elif key == "fieldData" and isinstance(v, list):
                    for f in v:
                        check_field(f)
                else:
                    walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)

    page_numbers = sum(1 for i in instrs if i.startswith("PAGE "))
    page_counts = sum(1 for i in instrs if i.startswith("NUMPAGES "))
    counts = {"pageNumber": 0, "pageCount": 0}

    def check_field(f):
        kind = f.get("fieldKind")
        if kind == "linkExternal":
            t = f.get("target", "")
            if t.startswith("#"):
                ok = any(not tg and an == t[1:][:40] for tg, an in links)
            else:
                ok = any(tg and norm(tg + ("#" + an if an else "")) == norm(t) for tg, an in links)
            if not ok:
                missing(f"link to {t!r}")
        elif kind == "linkBookmark":
            if not any(not tg and an == f.get("target", "")[:40] for tg, an in links):
                missing(f"link to the bookmark {f.get('target')!r}")
        elif kind == "typed":
            if "\u0000" not in f.get("data", ""):
                return  # no name: not a field
            items = f.get("items") or [""]
            keyword = items[0].strip()
            if keyword.upper() in FIELD_TYPES_NOT_WRITTEN or not keyword:
                return
            ok = any(i.split(" ")[0].upper() == keyword.upper() and all(a[:40] in i for a in items[1:]) for i in instrs)
            if not ok:
                missing(f"field {' '.join(items)!r}")
        elif kind == "instruction":
            text = f.get("instruction", "").strip()
            if text and not any(i.startswith(text[:40]) for i in instrs):
                missing(f"field {text!r}")
        elif kind == "bookmark":
            if f.get("name") and not written_name(f["name"], names):
                missing(f"bookmark field {f['name']!r}")
        elif kind in counts:
            counts[kind] += 1

    walk(dump)
    if counts["pageNumber"] > page_numbers:
        missing(f"{counts['pageNumber']} page numbers (the package has {page_numbers})")
    if counts["pageCount"] > page_counts:
        missing(f"{counts['pageCount']} page counts (the package has {page_counts})")


WORD_NAMESPACES = ("http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                   "http://purl.oclc.org/ooxml/wordprocessingml/main")
WORD_2010 = "http://schemas.microsoft.com/office/word/2010/wordml"
CONTROL_TYPES = {"richText", "text", "dropDownList", "comboBox", "date", "picture", "docPartObj", "docPartList",
                 "group", "citation", "bibliography", "equation"}


def split_tag(tag):
    ns, _, local = tag[1:].partition("}")
    return ns, local


def on_off(el, ns):
    """An on/off property: on when present without a value or with an on value."""
    value = el.get(f"{{{ns}}}val")
    return value is None or value in ("1", "true", "on")


def package_controls(path):
    """The content controls of a package's body in order: where each stands (the parent
    element), its type and the properties a round trip keeps, and its content's text."""
    try:
        with zipfile.ZipFile(path) as z:
            root = ET.fromstring(z.read("word/document.xml"))
    except (zipfile.BadZipFile, KeyError, ET.ParseError):
        return None
    parents = {c: p for p in root.iter() for c in p}
    out = []
    for sdt in root.iter():
        ns, local = split_tag(sdt.tag)
        if local != "sdt" or ns not in WORD_NAMESPACES:
            continue
        control = {"in": split_tag(parents[sdt].tag)[1], "type": None}
        for part in sdt:
            part_ns, part_local = split_tag(part.tag)
            if part_local != "sdtPr" or part_ns not in WORD_NAMESPACES:
                continue
            for el in part.iter():
                el_ns, name = split_tag(el.tag)
                if el_ns in WORD_NAMESPACES:
                    if name in ("alias", "tag", "lock", "dateFormat", "docPartGallery", "docPartCategory"):
                        control[name] = el.get(f"{{{el_ns}}}val")
                    elif name == "docPartUnique":
                        control[name] = on_off(el, el_ns)
                    elif name == "listItem":
                        control.setdefault("items", []).append(
                            [el.get(f"{{{el_ns}}}displayText"), el.get(f"{{{el_ns}}}value")])
                    elif name in CONTROL_TYPES and parents.get(el) is part and control["type"] is None:
                        control["type"] = name
                elif el_ns == WORD_2010:
                    if name == "checkbox" and control["type"] is None:
                        control["type"] = "checkbox"
                    elif name == "checked":
                        control[name] = on_off(el, el_ns)
                    elif name in ("checkedState", "uncheckedState"):
                        control[name] = [(el.get(f"{{{el_ns}}}val") or "").upper(), el.get(f"{{{el_ns}}}font")]
        # The text: w:t, a tab, a symbol character, a line break.
        texts = []
        for content in sdt:
            content_ns, content_local = split_tag(content.tag)
            if content_local != "sdtContent" or content_ns not in WORD_NAMESPACES:
                continue
            for el in content.iter():
                el_ns, name = split_tag(el.tag)
                if el_ns not in WORD_NAMESPACES:
                    continue
                if name == "t":
                    texts.append(el.text or "")
                elif name == "tab" and split_tag(parents[el].tag)[1] == "r":
                    texts.append("\t")
                elif name in ("br", "cr"):
                    texts.append("\n")
                elif name == "sym":
                    try:
                        texts.append(chr(int(el.get(f"{{{el_ns}}}char") or "", 16)))
                    except ValueError:
                        pass
        control["text"] = "".join(texts)
        out.append(control)
    return out


def check_package_controls(d):
    """The round trip's content controls against its reference's: the same, in order."""
    name = os.path.basename(d["path"])
    want, got = package_controls(d["reference_copy"]), package_controls(d["path"])
    if want is None or got is None:
        fail(name, "the content controls of the package or its reference cannot be read")
        return
    if len(got) != len(want):
        fail(name, f"{len(got)} content controls, the original has {len(want)}: {got!r}")
    for i, (w, g) in enumerate(zip(want, got)):
        if w != g:
            fail(name, f"content control {i + 1} is {g!r}, the original's {w!r}")


def check_pandoc_links(path, d):
    name = os.path.basename(path)
    r = run(["pandoc", "-f", "docx", "-t", "json", path])
    if r.returncode != 0:
        fail(name, "pandoc refuses it (json)")
        return
    links = []

    def walk(node):
        if isinstance(node, list):
            for n in node:
                walk(n)
        elif isinstance(node, dict):
            if node.get("t") == "Link":
                links.append((inline_text(node["c"][1]), node["c"][2][0]))
            for v in node.values():
                walk(v)

    walk(json.loads(r.stdout.decode("utf-8"))["blocks"])
    for text, target in d.get("pandoc_links", []):
        anchor_only = target.startswith("#")
        if not any(t == text and (anchor_only or plain_target(g) == plain_target(target)) for t, g in links):
            fail(name, f"pandoc shows no link {text!r} to {target!r} (it shows {links[:20]!r})")


def check_libreoffice(docs, outdir, soffice, profile):
    files = [d["path"] for d in docs] + [d["reference_copy"] for d in docs if d.get("reference_copy")]
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    base = [soffice, f"-env:UserInstallation=file://{profile}", "--headless", "--norestore", "--nologo"]
    for target in ("txt:Text (encoded):UTF8", "fodt"):
        r = run(base + ["--convert-to", target, "--outdir", outdir] + files, timeout=900, env=env)
        # A document LibreOffice cannot store straight to fodt ends the batch: the rest go
        # one by one (lo_convert.py).
        # (LibreOffice's exit code does not always tell.)
        if target == "fodt":
            if lo_convert.missing_fodt(base, outdir, files, env):
                failures.append(f"LibreOffice failed ({target}): {r.stderr.decode(errors='replace')[:300]}")
        elif r.returncode != 0:
            failures.append(f"LibreOffice failed ({target}): {r.stderr.decode(errors='replace')[:300]}")
    tabled = [d for d in docs if d.get("tables_checked")]
    html_files = [d["path"] for d in tabled] + [d["reference_copy"] for d in tabled if d.get("reference_copy")]
    if html_files:
        r = run(base + ["--convert-to", "html", "--outdir", outdir] + html_files, timeout=900, env=env)
        if r.returncode != 0:
            failures.append(f"LibreOffice failed (html): {r.stderr.decode(errors='replace')[:300]}")
    for d in docs:
        name = os.path.basename(d["path"])
        stem = os.path.splitext(name)[0]
        txt = os.path.join(outdir, stem + ".txt")
        if d.get("meta_only") or d.get("marks_only") or d.get("lo_text") is False:
            pass
        elif not os.path.exists(txt):
            fail(name, "LibreOffice made no text (it refused the package)")
        else:
            bom, got = libreoffice_lines(txt)
            if not bom:
                fail(name, "LibreOffice text has no byte-order mark")
            if d.get("reference_copy"):
                ref = os.path.join(outdir, os.path.splitext(os.path.basename(d["reference_copy"]))[0] + ".txt")
                want = libreoffice_lines(ref)[1] if os.path.exists(ref) else None
            else:
                want = [l for lines in expected_lines(d.get("lo_paragraphs") or d["paragraphs"]) for l in lines]
            if d.get("labels"):
                # The label and a space before the paragraph's first line; indentation aside.
                want = []
                for text, label in zip(d.get("lo_paragraphs") or d["paragraphs"], d["labels"]):
                    lines = expected_lines([text])[0]
                    if label:
                        lines[0] = label + " " + lines[0]
                    want += lines
                got = [l.lstrip(" ") for l in got]
            if got != want:
                fail_text(d, f"LibreOffice text differs:\n  want {want[:20]!r}\n  got  {got[:20]!r}")
        if d.get("tables_checked"):
            check_libreoffice_tables(d, outdir)
        fodt = os.path.join(outdir, stem + ".fodt")
        sections = d.get("sections") or []
        if d.get("reference_copy"):
            ref = os.path.join(outdir, os.path.splitext(os.path.basename(d["reference_copy"]))[0] + ".fodt")
            sections = [dict(s, compare=True) if s else {"compare": False} for s in page_layouts(ref)] if os.path.exists(ref) else []
        if not os.path.exists(fodt):
            fail(name, "LibreOffice made no fodt")
            continue
        if d.get("styles"):
            check_fodt_styles(fodt, name, d["styles"])
        if any(k in d for k in ("lo_fieldmarks", "lo_controls", "lo_controls_in_order")):
            check_fodt_controls(fodt, name, d)
        if any(k in d for k in ("meta", "user_defined", "page_colour", "meta_as_reference")):
            reference_fodt = None
            if d.get("reference_copy"):
                reference_fodt = os.path.join(outdir, os.path.splitext(os.path.basename(d["reference_copy"]))[0] + ".fodt")
            check_fodt_meta(fodt, name, d, reference_fodt)
        if any(k in d for k in ("bookmarks", "bookmark_refs", "permissions", "page_fields", "hrefs", "compare_marks")):
            reference_fodt = None
            if d.get("reference_copy"):
                reference_fodt = os.path.join(outdir, os.path.splitext(os.path.basename(d["reference_copy"]))[0] + ".fodt")
            check_fodt_marks(fodt, name, d, reference_fodt)
        if d.get("meta_only") or d.get("tables_only") or d.get("marks_only"):
            continue
        seq = page_layouts(fodt)
        if len(seq) != len(sections):
            fail(name, f"LibreOffice shows {len(seq)} page styles, want {len(sections)} sections")
            continue
        for i, (want, got) in enumerate(zip(sections, seq)):
            if not want.get("compare", True):
                continue
            if got is None:
                fail(name, f"section {i + 1}: no page layout")
                continue
            for key in ("width", "height", "left", "top", "right", "bottom"):
                if got[key] is None or abs(got[key] - want[key]) > TOLERANCE:
                    fail(name, f"section {i + 1}: {key} is {got[key]}, want {want[key]}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("manifest")
    ap.add_argument("--validator", required=True)
    ap.add_argument("--soffice", default="soffice")
    ap.add_argument("--profile", required=True, help="LibreOffice user profile folder (private)")
    args = ap.parse_args()
    manifest = json.load(open(args.manifest, encoding="utf-8"))
    base = os.path.dirname(os.path.abspath(args.manifest))
    docs = manifest["docs"]
    for d in docs:
        d["path"] = os.path.join(base, d["file"])
    for tool in ("xmllint", "pandoc", args.soffice):
        if shutil.which(tool) is None:
            failures.append(f"{tool} is not installed")
    if not os.access(args.validator, os.X_OK):
        failures.append(f"the validator is not installed at {args.validator}")
    if failures:
        print("\n".join(failures))
        return 1
    work = tempfile.mkdtemp(prefix="judge-", dir=base)
    for d in docs:
        if d.get("reference"):
            # A package that must read as another one does (a round trip of a real file).
            d["reference_copy"] = os.path.join(work, os.path.splitext(d["file"])[0] + ".reference.docx")
            shutil.copyfile(d["reference"], d["reference_copy"])
        if d.get("tables_only") and not d.get("text_awaits"):
            d["text_awaits"] = "its tables only: the rest is compared elsewhere"
        d["tables_checked"] = not d.get("meta_only") and (
            "tables" in d or has_tables(d["path"]) or (
                d.get("reference_copy") is not None and has_tables(d["reference_copy"])))
        check_xml(d["path"], work)
        check_validator(d["path"], args.validator)
        if d.get("pandoc_links"):
            check_pandoc_links(d["path"], d)
        if d.get("compare_controls") and d.get("reference_copy"):
            check_package_controls(d)
        if d.get("host_dump"):
            d["host_dump_path"] = os.path.join(base, d["host_dump"])
            check_host_items(d)
        if d.get("meta_only") or d.get("marks_only"):
            continue
        check_pandoc(d, d.get("pandoc_paragraphs") or d.get("paragraphs") or [], d.get("reference_copy"),
                     d.get("labels"))
        if any(k in d for k in ("pandoc_lists", "pandoc_headers", "pandoc_styles")):
            check_pandoc_structure(d["path"], d)
    check_libreoffice(docs, os.path.join(work, "lo"), args.soffice, os.path.abspath(args.profile))
    shutil.rmtree(work, ignore_errors=True)
    for f in failures + notes:
        print(f)
    print(f"judged {len(docs)} packages: {len(failures)} failures, {len(notes)} notes")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
