# Independent reading of the main story's text of a simple .docx (paragraphs, runs, breaks).
import sys, zipfile, re
import xml.etree.ElementTree as ET
W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
def text_of(path):
    root = ET.fromstring(zipfile.ZipFile(path).read('word/document.xml'))
    body = root.find(W + 'body')
    out = []
    paras = [p for p in body if p.tag == W + 'p']
    for p in paras:
        s = ''
        for r in p:
            if r.tag != W + 'r': continue
            rpr = r.find(W + 'rPr')
            if rpr is not None and rpr.find(W + 'vanish') is not None: continue
            for c in r:
                t = c.tag[len(W):]
                if t == 't': s += c.text or ''
                elif t == 'tab': s += '\t'
                elif t == 'cr': s += '\v'
                elif t == 'br':
                    ty = c.get(W + 'type')
                    s += {'page': '\f', 'column': '\x0e'}.get(ty, '\v' if ty in (None, 'textWrapping') else '')
                elif t == 'softHyphen': s += '\x1f'
                elif t == 'noBreakHyphen': s += '-'
        out.append(s + '\n')
    return ''.join(out) + '\0'
sys.stdout.write(text_of(sys.argv[1]))
