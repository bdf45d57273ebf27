"""What LibreOffice reads of a document's tables, from its flat ODF: one line per table
(in document order: "T <parent table or -1> <row in parent> <cell in parent>"), per row
("R"), per cell ("C <columns spanned> <rows spanned> <text>", the text of all paragraphs
in the cell, nested tables included, each ended by "/") and per covered cell ("X")."""
import sys
import xml.etree.ElementTree as ET

NS = {"table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
      "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
      "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0"}
T = "{%s}" % NS["table"]
X = "{%s}" % NS["text"]


def paragraph_text(p):
    out = []
    def walk(e):
        if e.tag in (X + "s",):
            out.append(" " * int(e.get(X + "c", "1")))
        elif e.tag == X + "tab":
            out.append("\t")
        elif e.tag == X + "line-break":
            out.append("\v")
        else:
            if e.text:
                out.append(e.text)
            for c in e:
                walk(c)
                if c.tail:
                    out.append(c.tail)
            return
        if e.tail is not None and False:
            pass
    walk(p)
    return "".join(out)


def cell_text(cell):
    parts = []
    for e in cell.iter():
        if e.tag in (X + "p", X + "h"):
            parts.append(paragraph_text(e) + "/")
    return "".join(parts)


def rows_of(table):
    for e in table:
        if e.tag == T + "table-row":
            yield e
        elif e.tag in (T + "table-header-rows", T + "table-rows", T + "table-row-group"):
            yield from rows_of(e)


lines = []
def emit(table, parent, prow, pcell):
    index = len([l for l in lines if l.startswith("T ")])
    lines.append("T %d %d %d" % (parent, prow, pcell))
    nested = []
    for r, row in enumerate(rows_of(table)):
        lines.append("R")
        c = 0
        for cell in row:
            if cell.tag == T + "covered-table-cell":
                lines.append("X")
            elif cell.tag == T + "table-cell":
                lines.append("C %s %s %s" % (cell.get(T + "number-columns-spanned", "1"),
                                             cell.get(T + "number-rows-spanned", "1"), cell_text(cell)))
                for sub in cell.iter(T + "table"):
                    if sub is not cell:
                        nested.append((sub, r, c))
                        break
            c += 1
    for sub, r, c in nested:
        emit(sub, index, r, c)


root = ET.parse(sys.argv[1]).getroot()
body = root.find("office:body/office:text", NS)
def top_tables(e):
    for c in e:
        if c.tag == T + "table":
            yield c
        elif c.tag != T + "table":
            yield from top_tables(c)
for t in top_tables(body):
    emit(t, -1, -1, -1)
print("\n".join(lines))
