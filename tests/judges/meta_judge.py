#!/usr/bin/env python3
"""Judges the document information an import hands back against LibreOffice's reading.

For every package: `docxfilter import --handback` gives what the import hands back to the
host (title, document information, custom properties); LibreOffice converts the same
package to fodt (headless, all packages in one call), and its office:meta must show
  - the same title and subject, the creator as meta:initial-creator;
  - the same keywords (LibreOffice splits them into meta:keyword items at ',', ';' and
    spaces; the host text has a TAB for each ',');
  - the same created (meta:creation-date) and modified (dc:date) dates, to the second;
  - for every custom property handed back, a meta:user-defined of that name and value
    (LibreOffice adds entries of its own, and keeps types the host does not, such as dates;
    it reads no custom properties in the Strict namespace, so those are not compared).

The packages are built here from the committed parts in tests/data/import/document-parts
(small documents around them), plus every .docx of --corpus DIR when given.
Prints one line per failure and exits 1 when any check failed.
"""
import argparse
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

import lo_convert
import xml.etree.ElementTree as ET
import zipfile

OPTIONS = "0x0A000080"  # title, document information, custom properties
failures = []

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "meta": "urn:oasis:names:tc:opendocument:xmlns:meta:1.0",
    "dc": "http://purl.org/dc/elements/1.1/",
}

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
<Override PartName="/docProps/core.xml" ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>
<Override PartName="/docProps/app.xml" ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>
<Override PartName="/docProps/custom.xml" ContentType="application/vnd.openxmlformats-officedocument.custom-properties+xml"/>
</Types>"""

RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/custom-properties" Target="docProps/custom.xml"/>
</Relationships>"""

DOCUMENT = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>
<w:p><w:r><w:t>Document information</w:t></w:r></w:p><w:sectPr/></w:body></w:document>"""

EMPTY_APP = ('<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties"/>')

# Packages made of committed parts: name -> (core, app, custom) fixture files.
FIXTURES = {
    "docxjs-body-parts": ("docxjs-body-core.xml", None, "docxjs-body-custom.xml"),
    "lo-features-parts": ("lo-features-core.xml", "lo-features-app.xml", "lo-features-custom.xml"),
}


def fail(doc, what):
    failures.append(f"{doc}: {what}")


def run(args, timeout=300, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, **kw)


def build_fixtures(data, outdir):
    paths = []
    for name, (core, app, custom) in FIXTURES.items():
        path = os.path.join(outdir, name + ".docx")
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("[Content_Types].xml", CONTENT_TYPES)
            z.writestr("_rels/.rels", RELS)
            z.writestr("word/document.xml", DOCUMENT)
            z.write(os.path.join(data, core), "docProps/core.xml")
            if app:
                z.write(os.path.join(data, app), "docProps/app.xml")
            else:
                z.writestr("docProps/app.xml", EMPTY_APP)
            z.write(os.path.join(data, custom), "docProps/custom.xml")
        paths.append(path)
    return paths


def keywords(text):
    return [k for k in re.split(r"[,;\s]+", text or "") if k]


def second(date):
    return (date or "")[:19]


def meta_of(fodt):
    root = ET.parse(fodt).getroot()
    meta = root.find(f"{{{NS['office']}}}meta")
    if meta is None:
        return None
    text = lambda tag: (meta.findtext(tag, default="", namespaces=NS) or "")
    user = {}
    for u in meta.findall("meta:user-defined", NS):
        user[u.get(f"{{{NS['meta']}}}name")] = (u.get(f"{{{NS['meta']}}}value-type") or "string", u.text or "")
    return {
        "title": text("dc:title"),
        "subject": text("dc:subject"),
        "creator": text("meta:initial-creator"),
        "keywords": [k.text or "" for k in meta.findall("meta:keyword", NS)],
        "created": text("meta:creation-date"),
        "modified": text("dc:date"),
        "user": user,
    }


def same_value(kind, ours, theirs):
    if kind == "Boolean":
        return ours.lower() == theirs.lower()
    if kind in ("Double", "Int32"):
        try:
            return float(ours) == float(theirs)
        except ValueError:
            return False
    return ours == theirs


def strict_custom_properties(path):
    try:
        with zipfile.ZipFile(path) as z:
            for member in z.namelist():
                if member.lower().endswith("docprops/custom.xml"):
                    return b"purl.oclc.org/ooxml/officeDocument/customProperties" in z.read(member)[:2000]
    except zipfile.BadZipFile:
        pass
    return False


def compare(name, handback, lo, custom=True):
    info = handback.get("documentInformation") or {}
    checks = [
        ("title", handback.get("title") or "", lo["title"]),
        ("subject", info.get("subject", ""), lo["subject"]),
        ("initial creator", info.get("creator", ""), lo["creator"]),
        ("created", second(info.get("created")), second(lo["created"])),
        ("modified", second(info.get("modified")), second(lo["modified"])),
    ]
    for what, ours, theirs in checks:
        if ours != theirs:
            fail(name, f"{what}: the import hands back {ours!r}, LibreOffice reads {theirs!r}")
    if keywords(info.get("keywords")) != lo["keywords"]:
        fail(name, f"keywords: the import hands back {info.get('keywords')!r}, LibreOffice reads {lo['keywords']!r}")
    for p in handback.get("customProperties", []) if custom else []:
        entry = lo["user"].get(p["name"])
        if entry is None:
            fail(name, f"custom property {p['name']!r}: LibreOffice shows no meta:user-defined of that name")
        elif not same_value(p["type"], p["value"], entry[1]):
            fail(name, f"custom property {p['name']!r}: {p['type']} {p['value']!r}, LibreOffice reads {entry[1]!r}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--driver", required=True)
    ap.add_argument("--data", required=True, help="tests/data/import/document-parts")
    ap.add_argument("--corpus", default="", help="a folder of .docx packages to judge as well")
    ap.add_argument("--soffice", default="soffice")
    ap.add_argument("--profile", required=True, help="LibreOffice user profile folder (private)")
    ap.add_argument("--work", required=True)
    args = ap.parse_args()
    if shutil.which(args.soffice) is None:
        print(f"{args.soffice} is not installed")
        return 1
    os.makedirs(args.work, exist_ok=True)
    work = tempfile.mkdtemp(prefix="meta-", dir=args.work)
    docs = build_fixtures(args.data, work)
    if args.corpus:
        docs += sorted(glob.glob(os.path.join(args.corpus, "**", "*.docx"), recursive=True))
    # Copies under unique names: LibreOffice names its output after the input's stem.
    inputs = []
    for i, d in enumerate(docs):
        copy = os.path.join(work, f"{i:03d}-{os.path.basename(d)}")
        shutil.copyfile(d, copy)
        inputs.append(copy)
    handbacks = {}
    for path in inputs:
        name = os.path.basename(path)
        out = os.path.splitext(path)[0]
        r = run([args.driver, "import", "--options", OPTIONS, "--handback", out + ".json", path, out + ".host"])
        if r.returncode != 0:
            fail(name, f"import failed: {r.stdout.decode(errors='replace')}{r.stderr.decode(errors='replace')}")
            continue
        with open(out + ".json", encoding="utf-8") as f:
            handbacks[path] = json.load(f)
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    lodir = os.path.join(work, "lo")
    base = [args.soffice, f"-env:UserInstallation=file://{os.path.abspath(args.profile)}", "--headless",
            "--norestore", "--nologo"]
    r = run(base + ["--convert-to", "fodt", "--outdir", lodir] + inputs, timeout=900, env=env)
    # A document LibreOffice cannot store straight to fodt ends the batch (lo_convert.py;
    # its exit code does not always tell).
    if lo_convert.missing_fodt(base, lodir, inputs, env):
        failures.append(f"LibreOffice failed: {r.stderr.decode(errors='replace')[:300]}")
    for path, handback in handbacks.items():
        name = os.path.basename(path)
        fodt = os.path.join(lodir, os.path.splitext(name)[0] + ".fodt")
        if not os.path.exists(fodt):
            fail(name, "LibreOffice made no fodt")
            continue
        lo = meta_of(fodt)
        if lo is None:
            fail(name, "the fodt has no office:meta")
            continue
        compare(name, handback, lo, not strict_custom_properties(path))
    shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    print(f"judged {len(handbacks)} packages: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
