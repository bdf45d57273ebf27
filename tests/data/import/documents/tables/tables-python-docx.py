# Writes tables-python-docx.docx with python-docx (Debian python3-docx): merged cells both
# ways, a nested table and a table style.
import docx
from docx.shared import Twips

d = docx.Document()
d.add_paragraph("Tables made by python-docx.")
t = d.add_table(rows=3, cols=3)
t.style = "Table Grid"
for r in range(3):
    for c in range(3):
        t.cell(r, c).text = "r%dc%d" % (r, c)
t.cell(0, 0).merge(t.cell(0, 1)).text = "across"
t.cell(1, 2).merge(t.cell(2, 2)).text = "down"
inner = t.cell(2, 0).add_table(rows=1, cols=2)
inner.cell(0, 0).text = "inner 1"
inner.cell(0, 1).text = "inner 2"
d.add_paragraph("The end.")
d.save("tables-python-docx.docx")
