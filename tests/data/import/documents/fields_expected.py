# What LibreOffice reads of a .docx, from its flat ODF (soffice --headless --convert-to
# fodt): links with their text and target, bookmarks with the text they cover, the page
# fields of footers and headers, and legacy form fields with their states. One line per
# item, tab-separated; the field tests compare the import's host document with it.
import sys
import xml.etree.ElementTree as ET

NS = {
    'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
    'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0',
    'style': 'urn:oasis:names:tc:opendocument:xmlns:style:1.0',
    'xlink': 'http://www.w3.org/1999/xlink',
    'field': 'urn:openoffice:names:experimental:ooo-ms-interop:xmlns:field:1.0',
}
def q(prefix, local): return '{%s}%s' % (NS[prefix], local)

lines = []
open_marks = {}    # bookmark name -> text collected since its start
form_text = None   # [name, text] of an open text form field

def collect(s):
    for name in open_marks: open_marks[name] += s
    if form_text is not None: form_text[1] += s

def text_of(e):
    out = e.text or ''
    for c in e:
        if c.tag == q('text', 's'): out += ' ' * int(c.get(q('text', 'c'), '1'))
        elif c.tag == q('text', 'tab'): out += '\t'
        else: out += text_of(c)
        out += c.tail or ''
    return out

PARAGRAPHS = (q('text', 'p'), q('text', 'h'))

def walk(e, in_toc, in_para=False):
    global form_text
    tag = e.tag
    if tag in PARAGRAPHS: in_para = True
    if tag == q('text', 'table-of-content'): in_toc = True
    if tag == q('text', 'a'):
        lines.append(['href', text_of(e), e.get(q('xlink', 'href'), ''), 'toc' if in_toc else ''])
    elif tag == q('text', 'bookmark-start'):
        open_marks[e.get(q('text', 'name'))] = ''
    elif tag == q('text', 'bookmark-end'):
        name = e.get(q('text', 'name'))
        if name in open_marks: lines.append(['bookmark', name, open_marks.pop(name)])
    elif tag == q('text', 'bookmark'):
        lines.append(['point', e.get(q('text', 'name'))])
    elif tag == q('field', 'fieldmark') or tag == q('field', 'fieldmark-start'):
        kind = e.get(q('field', 'type'), '').rsplit('.', 1)[-1]
        params = [(p.get(q('field', 'name')), p.get(q('field', 'value'))) for p in e.findall('field:param', NS)]
        if kind == 'FORMCHECKBOX':
            checked = any(n == 'Checkbox_Checked' and v == 'true' for n, v in params)
            lines.append(['checkbox', 'checked' if checked else 'unchecked'])
        elif kind == 'FORMDROPDOWN':
            entries = [v for n, v in params if n == 'Dropdown_ListEntry']
            sel = [v for n, v in params if n == 'Dropdown_Selected']
            lines.append(['dropdown', '|'.join(entries), sel[0] if sel else ''])
        elif kind == 'FORMTEXT':
            form_text = [e.get(q('text', 'name')), '']
    elif tag == q('field', 'fieldmark-end'):
        if form_text is not None: lines.append(['textfield', form_text[0], form_text[1]])
        form_text = None
    # Only the text of paragraphs counts, each paragraph ending with a line feed.
    if in_para and e.text and tag != q('field', 'param'): collect(e.text)
    for c in e:
        if c.tag == q('text', 's'): collect(' ' * int(c.get(q('text', 'c'), '1')))
        elif c.tag == q('text', 'tab'): collect('\t')
        else: walk(c, in_toc, in_para)
        if in_para and c.tail: collect(c.tail)
    if tag in PARAGRAPHS: collect('\n')

root = ET.parse(sys.argv[1]).getroot()
for story in ('footer', 'header'):
    for e in root.iter(q('style', story)):
        for f in e.iter():
            if f.tag == q('text', 'page-number'): lines.append([story, 'page-number'])
            elif f.tag == q('text', 'page-count'): lines.append([story, 'page-count'])
walk(root.find('office:body/office:text', NS), False)
# Line feeds inside a value are written as "\n".
for l in lines: print('\t'.join(v.replace('\n', '\\n') for v in l))
