#!/usr/bin/env python3
"""Judges imported host documents against real readers of the same .docx packages.

  import_judge.py --driver build/bin/docxfilter --corpus DIR --work DIR [--profile DIR] SAMPLE...

SAMPLE is a package path relative to the corpus, optionally followed by "=" and the list
labels the host must show, comma separated (bullets as "*"), e.g.
  docxjs/docxjs-body.docx=1.,1.a),*
Each package is imported with the driver and dumped as JSON. Then:
  - LibreOffice (headless, one call for all packages) converts the package to text; every
    numbered paragraph of the host (a list part of a kind other than "none") is found there
    by its text, and the label in front of it must be the label the host list part gives,
    level by level: a number whose list part says the text includes the higher levels is
    preceded by the numbers last given at each higher level, each followed by "."; kinds
    the host lacks are compared by value (CJK numerals read as numbers); bullets by
    presence only. A host paragraph without a number must have no label in front.
  - pandoc (-f docx+styles -t json) names the style of every paragraph it keeps with a
    custom-style: the host paragraph of the same text must have a host style of that
    name, and a Header n must have the host style with built-in index n (Heading n).
Prints one line per failure and exits 1 when any check failed, 77 when the corpus is absent.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

failures = []


def fail(doc, what):
    failures.append(f"{doc}: {what}")


def run(args, timeout=600, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, **kw)


def key(text):
    return "".join(c.lower() for c in text if c.isalnum())


# ---- Host side -------------------------------------------------------------------------

def to_letters(n, upper):
    s = ""
    while n > 0:
        n -= 1
        s = chr(ord("A" if upper else "a") + n % 26) + s
        n //= 26
    return s


def to_roman(n, upper):
    out = ""
    for value, digits in ((1000, "M"), (900, "CM"), (500, "D"), (400, "CD"), (100, "C"), (90, "XC"),
                          (50, "L"), (40, "XL"), (10, "X"), (9, "IX"), (5, "V"), (4, "IV"), (1, "I")):
        while n >= value:
            out += digits
            n -= value
    return out if upper else out.lower()


def number_text(kind, value):
    if kind == "lowerLetter":
        return to_letters(value, False)
    if kind == "upperLetter":
        return to_letters(value, True)
    if kind == "upperRoman":
        return to_roman(value, True)
    if kind == "lowerRoman":
        return to_roman(value, False)
    return str(value)


def host_paragraphs(dump):
    """(text, list part or None, style index) of every main-story paragraph, in order."""
    out = []
    for block in dump.get("blocks", []):
        # Positions count UTF-16 units from 1.
        units = block["text"].encode("utf-16-le", "surrogatepass")
        formats = block["paragraphFormats"]
        for p in block["paragraphs"]:
            part = formats[p["format"] - 1].get("list")
            body = units[2 * (p["first"] - 1):2 * p["last"]].decode("utf-16-le", "replace").rstrip("\n\x00")
            out.append((body, part if part and part["kind"] != "none" else None, p.get("style", 0)))
    return out


def host_labels(paragraphs):
    """The label the host shows for each numbered paragraph ("*" for a bullet)."""
    last = {}
    labels = []
    for _, part, _ in paragraphs:
        if not part:
            labels.append(None)
            continue
        if part["kind"] == "bullet":
            labels.append("*")
            continue
        level = max(part["level"], 1)
        number = number_text(part["kind"], part["startValue"])
        own = part.get("before", "") + part.get("prefix", "") + number + (part.get("suffix") or part.get("after", ""))
        higher = ""
        if "withHigherLevels" in part["listFlags"]:
            higher = "".join(last[k] + "." for k in range(1, level) if k in last)
        labels.append(higher + own)
        last[level] = number
        for deeper in [k for k in last if k > level]:
            del last[deeper]
    return labels


# ---- LibreOffice -------------------------------------------------------------------------

CJK_DIGITS = {"〇": 0, "一": 1, "二": 2, "三": 3, "四": 4, "五": 5, "六": 6, "七": 7, "八": 8, "九": 9}


def cjk_to_number(label):
    out, i = "", 0
    while i < len(label):
        c = label[i]
        if c in CJK_DIGITS or c == "十":
            value, digit = 0, 0
            while i < len(label) and (label[i] in CJK_DIGITS or label[i] == "十"):
                if label[i] == "十":
                    value += (digit or 1) * 10
                    digit = 0
                else:
                    digit = CJK_DIGITS[label[i]]
                i += 1
            out += str(value + digit)
        else:
            out += c
            i += 1
    return out


def lo_label(line, text):
    """The label in front of `text` on `line`, or None when the line does not end with it."""
    k = key(text)
    if not k or not key(line).endswith(k):
        return None
    # line[start:] is the shortest tail holding all of the text's letters and digits; the
    # text's own leading punctuation is taken off the label.
    start, seen = len(line), 0
    while start > 0 and seen < len(k):
        start -= 1
        seen += len(key(line[start]))
    label = line[:start].rstrip()
    lead = ""
    for c in text:
        if c.isalnum():
            break
        lead += c
    lead = lead.strip()
    if lead and label.endswith(lead):
        label = label[: -len(lead)]
    return label.strip()


def is_bullet(label):
    return bool(label) and not any(c.isalnum() for c in label)


def judge_lists(name, paragraphs, lo_lines, expected):
    labels = host_labels(paragraphs)
    shown = [l for l in labels if l is not None]
    if expected is not None and shown != expected:
        fail(name, f"host list labels {shown}, expected {expected}")
    at = 0
    for (text, part, _), label in zip(paragraphs, labels):
        first = text.split("\x0b")[0]
        if len(key(first)) < 3:
            if part:
                fail(name, f"numbered paragraph {text!r} has too little text to be found")
            continue
        found = None
        for j in range(at, len(lo_lines)):
            l = lo_label(lo_lines[j], first)
            if l is not None:
                found, at = l, j + 1
                break
        if found is None:
            if part:
                fail(name, f"LibreOffice has no line for the numbered paragraph {first!r}")
            continue
        if label is None:
            if found and any(c.isalnum() for c in found) or is_bullet(found):
                fail(name, f"{first!r}: LibreOffice shows {found!r}, the host no number")
        elif label == "*":
            if not is_bullet(found):
                fail(name, f"{first!r}: the host shows a bullet, LibreOffice {found!r}")
        elif cjk_to_number(found) != label:
            fail(name, f"{first!r}: the host shows {label!r}, LibreOffice {found!r}")


def libreoffice_text(packages, work, profile):
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        return None
    outdir = tempfile.mkdtemp(dir=work)
    r = run([soffice, f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
             "txt:Text (encoded):UTF8", "--outdir", outdir] + packages)
    texts = {}
    for p in packages:
        path = os.path.join(outdir, os.path.splitext(os.path.basename(p))[0] + ".txt")
        if os.path.exists(path):
            with open(path, encoding="utf-8-sig") as f:
                texts[p] = f.read().split("\n")
        else:
            fail(os.path.basename(p), f"LibreOffice wrote no text (exit {r.returncode})")
    return texts


# ---- pandoc ------------------------------------------------------------------------------

def inline_text(inlines):
    out = ""
    for x in inlines:
        t = x["t"]
        if t == "Str":
            out += x["c"]
        elif t in ("Space", "SoftBreak", "LineBreak"):
            out += " "
        elif t in ("Emph", "Strong", "Strikeout", "Superscript", "Subscript", "SmallCaps", "Underline"):
            out += inline_text(x["c"])
        elif t in ("Span", "Link", "Quoted"):
            out += inline_text(x["c"][1])
        elif t == "Code":
            out += x["c"][1]
    return out


def pandoc_expectations(blocks, style=None, out=None):
    """(text, custom-style name or None, header level or None) of the paragraphs pandoc keeps."""
    if out is None:
        out = []
    for b in blocks:
        t = b["t"]
        if t == "Div":
            attrs = dict(b["c"][0][2])
            pandoc_expectations(b["c"][1], attrs.get("custom-style", style), out)
        elif t == "Header":
            out.append((inline_text(b["c"][2]), None, b["c"][0]))
        elif t in ("Para", "Plain"):
            out.append((inline_text(b["c"]), style, None))
        elif t == "BlockQuote":
            pandoc_expectations(b["c"], style, out)
        elif t == "BulletList":
            for item in b["c"]:
                pandoc_expectations(item, style, out)
        elif t == "OrderedList":
            for item in b["c"][1]:
                pandoc_expectations(item, style, out)
    return out


def judge_styles(name, package, paragraphs, styles):
    r = run(["pandoc", "-f", "docx+styles", "-t", "json", package])
    if r.returncode != 0:
        fail(name, f"pandoc failed: {r.stderr.decode(errors='replace')[:200]}")
        return 0
    doc = json.loads(r.stdout.decode())
    at = 0
    checked = 0
    for text, style, header in pandoc_expectations(doc["blocks"]):
        if style is None and header is None:
            continue
        k = key(text)
        if len(k) < 3:
            continue
        match = None
        for j in range(at, len(paragraphs)):
            if key(paragraphs[j][0]).startswith(k[:40]):
                match, at = paragraphs[j], j + 1
                break
        if match is None:
            continue  # inside a table or a construct the host does not keep yet
        host = styles[match[2] - 1] if 0 < match[2] <= len(styles) else None
        checked += 1
        if header is not None:
            if not host or host.get("builtinIndex") != header:
                fail(name, f"{text[:40]!r} is a level-{header} heading, host style {host and host.get('name')!r}")
        elif not host or host.get("name") != style:
            fail(name, f"{text[:40]!r} has style {style!r}, host style {host and host.get('name')!r}")
    return checked


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--corpus", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--profile")
    ap.add_argument("samples", nargs="+")
    a = ap.parse_args()
    if not os.path.isdir(a.corpus):
        print(f"no corpus at {a.corpus}")
        return 77
    os.makedirs(a.work, exist_ok=True)
    profile = a.profile or os.path.join(a.work, "lo-profile")
    docs = []
    for s in a.samples:
        rel, _, labels = s.partition("=")
        package = os.path.join(a.corpus, rel)
        name = os.path.basename(rel)
        host = os.path.join(a.work, name + ".host")
        r = run([a.driver, "import", package, host])
        if r.returncode != 0:
            fail(name, f"import failed: {r.stderr.decode(errors='replace').strip()}")
            continue
        r = run([a.driver, "dump", host])
        if r.returncode != 0:
            fail(name, "dump failed")
            continue
        dump = json.loads(r.stdout.decode())
        expected = [l for l in labels.split(",")] if labels else None
        docs.append((name, package, dump, expected))
    texts = libreoffice_text([d[1] for d in docs], a.work, profile) or {}
    for name, package, dump, expected in docs:
        paragraphs = host_paragraphs(dump)
        if package in texts:
            judge_lists(name, paragraphs, texts[package], expected)
        judge_styles(name, package, paragraphs, dump["documentRecord"].get("styles", []))
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
