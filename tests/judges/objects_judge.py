#!/usr/bin/env python3
"""Judges the objects of exported .docx packages with real readers.

Reads a manifest (JSON):
  {"docs": [{"file": "a.docx",
             # what LibreOffice's fodt must show: its objects outside the text, each
             #   {"kind": "picture" | "ole" | "shape" | "line" | "group" | "textbox",
             #    "anchor": "as-char" | "char" | "paragraph" | "page",
             #    "width": twips, "height": twips, "x": twips, "y": twips,   (optional)
             #    "geometry": "ellipse" (shapes: the preset, LibreOffice's "ooxml-" aside),
             #    "background": true (behind the text), "members": n (groups),
             #    "z": rank (the objects with a rank are stacked in this order)}
             "objects": [...],
             "texts": ["..."],              # text inside the objects (text boxes, frames)
             "pandoc_images": [[width, height], ...],   # twips, in document order
             "reference": "/path/original.docx",  # instead: LibreOffice and pandoc find
             "compare": ["picture", "shape"],      #   these kinds as in the original
             "pandoc_compare": true,                #   and pandoc the same images
             "skip_text_shapes": true,              #   (shapes with text aside)
             "dumps": ["a.json", "a-back.json"],    # host dumps: exported from, imported back
             "dump_skip_types": ["ole"], "dump_skip_names": ["Group"],
             "dump_back_records": [{"name": "Rectangle 3", "x": 2000, ...}],  # made anew
             "dump_back_skip_names": ["Canvas"],
             "dissolve_groups": [0]}]}             # with "reference": groups given back as
                                                     #   their members (index in order)
and checks, for every package:
  - every XML part is well-formed (xmllint --noout --nonet);
  - the Open XML SDK validator reports no error;
  - LibreOffice (headless, private profile, all packages and references in one call to
    fodt) finds the objects as given: sizes and positions within 2 twips, anchors as
    given; against a reference the kinds named in "compare" with their anchors, sizes
    and shape geometries, in any order (an OLE object may come back as its picture, and
    one that comes back as neither, such as a chart LibreOffice shows as an object, is
    not carried);
  - pandoc (-t json --extract-media) gives one Image per entry of "pandoc_images" with
    that size (null: pandoc gives none, as for VML objects), or the Images of the
    reference (one without a size stands for any), and has extracted each image's media
    part with the package's bytes;
  - with "dumps": the host document imported back from the package holds the object
    records of the one it was exported from (type, size and position within 1 twip, wrap,
    name, behind the text, stored drawing's root, the order of the z-order words), but
    the types and names the import does not read back yet, and the records it makes anew
    (a group's members) as given.
Prints one line per failure and exits 1 when any check failed.
"""
import argparse
import concurrent.futures
import json
import os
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

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "draw": "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
}


def q(prefix, local):
    return "{%s}%s" % (NS[prefix], local)


def fail(doc, what):
    failures.append(f"{doc}: {what}")


def run(args, timeout=300, **kw):
    return subprocess.run(args, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, **kw)


def check_xml(path, workdir):
    name = os.path.basename(path)
    outdir = tempfile.mkdtemp(dir=workdir)
    with zipfile.ZipFile(path) as z:
        for i, m in enumerate(z.namelist()):
            if not (m.endswith(".xml") or m.endswith(".rels")):
                continue
            target = os.path.join(outdir, f"{i}.xml")
            with open(target, "wb") as f:
                f.write(z.read(m))
            r = run(["xmllint", "--noout", "--nonet", target])
            if r.returncode != 0:
                fail(name, f"xmllint refuses {m}: {r.stderr.decode(errors='replace').strip()[:300]}")


def check_validator(path, validator):
    name = os.path.basename(path)
    r = run([validator, path, "--officeVersion", "Microsoft365"])
    try:
        report = json.loads(r.stdout.decode())
    except ValueError:
        fail(name, f"validator gave no report (exit {r.returncode}): {r.stderr.decode(errors='replace')[:300]}")
        return
    if not report.get("ok") or report.get("errors"):
        for e in (report.get("errors") or [])[:10]:
            fail(name, "validator: " + json.dumps(e)[:400])
        if not report.get("errors"):
            fail(name, f"validator not ok (exit {r.returncode})")


UNITS = {"in": 1440.0, "cm": 1440.0 / 2.54, "mm": 144.0 / 2.54, "pt": 20.0, "pc": 240.0}


def twips(value):
    if value is None:
        return None
    m = re.fullmatch(r"(-?[0-9.]+)(in|cm|mm|pt|pc)", value)
    return round(float(m.group(1)) * UNITS[m.group(2)]) if m else None


def background_styles(root):
    """The graphic styles whose frames run behind the text."""
    out = set()
    for st in root.iter(q("style", "style")):
        props = st.find(q("style", "graphic-properties"))
        if props is not None and props.get(q("style", "run-through")) == "background":
            out.add(st.get(q("style", "name")))
    return out


def element_text(e):
    """The text of an element, without the pictures' binary data."""
    parts = []

    def walk(x):
        if x.tag == q("office", "binary-data"):
            return
        parts.append(x.text or "")
        for c in x:
            walk(c)
            parts.append(c.tail or "")

    walk(e)
    return re.sub(r"\s+", " ", "".join(parts)).strip()


def describe(e, behind):
    """One object of the fodt, or None for an element that is none."""
    tag = e.tag
    o = {"anchor": e.get(q("text", "anchor-type")), "width": twips(e.get(q("svg", "width"))),
         "height": twips(e.get(q("svg", "height"))), "x": twips(e.get(q("svg", "x"))),
         "y": twips(e.get(q("svg", "y"))), "z": e.get(q("draw", "z-index")),
         "background": e.get(q("draw", "style-name")) in behind, "text": element_text(e)}
    if tag == q("draw", "frame"):
        if e.find(q("draw", "object")) is not None or e.find(q("draw", "object-ole")) is not None:
            o["kind"] = "ole"
        elif e.find(q("draw", "text-box")) is not None:
            o["kind"] = "textbox"
            o["members"] = len(inner_objects(e, behind))
        elif e.find(q("draw", "image")) is not None:
            o["kind"] = "picture"
        else:
            return None
    elif tag == q("draw", "custom-shape"):
        o["kind"] = "shape"
        g = e.find(q("draw", "enhanced-geometry"))
        o["geometry"] = re.sub("^ooxml-", "", g.get(q("draw", "type"), "")) if g is not None else ""
    elif tag in (q("draw", "line"), q("draw", "connector")):
        o["kind"] = "line"
        x1, x2 = twips(e.get(q("svg", "x1"))) or 0, twips(e.get(q("svg", "x2"))) or 0
        y1, y2 = twips(e.get(q("svg", "y1"))) or 0, twips(e.get(q("svg", "y2"))) or 0
        o["width"], o["height"] = abs(x2 - x1), abs(y2 - y1)
    elif tag in (q("draw", "polygon"), q("draw", "rect"), q("draw", "path")):
        # LibreOffice reads a VML text box as a polygon (or a rectangle) holding the text.
        o["kind"] = "textbox" if e.find(q("text", "p")) is not None else "rect"
        o["members"] = len(inner_objects(e, behind))
    elif tag == q("draw", "g"):
        o["kind"] = "group"
        o["parts"] = [m for m in (describe(c, behind) for c in e) if m is not None]
        o["members"] = len(o["parts"])
    else:
        return None
    return o


def inner_objects(e, behind):
    """The objects inside an object's text (a text box's pictures)."""
    found = []
    for p in e.iter(q("text", "p")):
        for c in p.iter():
            if c is not p and c.tag in (q("draw", "frame"), q("draw", "custom-shape")) and describe(c, behind):
                found.append(c)
    return found


def fodt_objects(path):
    """The objects of a fodt's text, outermost only, in document order."""
    root = ET.parse(path).getroot()
    behind = background_styles(root)
    text = root.find(q("office", "body")).find(q("office", "text"))
    found = []

    def walk(e):
        for c in e:
            o = describe(c, behind)
            if o is not None:
                found.append(o)
            else:
                walk(c)

    walk(text)
    return found


def near(a, b):
    return a is not None and b is not None and abs(a - b) <= TOLERANCE


def same_size(a, b):
    """Sizes of pandoc's images; None where it gives none (VML objects)."""
    return all((x is None and y is None) or near(x, y) for x, y in zip(a, b))


def matches(want, got):
    if want["kind"] != got["kind"]:
        return False
    if "anchor" in want and want["anchor"] != got["anchor"]:
        return False
    for k in ("width", "height", "x", "y"):
        if k in want and not near(want[k], got[k]):
            return False
    if "geometry" in want and want["geometry"] != got.get("geometry"):
        return False
    if "members" in want and want["members"] != got.get("members"):
        return False
    if want.get("background", False) != got["background"]:
        return False
    return True


def show(o):
    keys = ("kind", "anchor", "width", "height", "x", "y", "geometry", "members", "background", "z")
    return json.dumps({k: o[k] for k in keys if k in o and o[k] not in (None, False)})


def pair_up(name, wants, gots, what):
    """Each wanted object to one found object; the others are failures."""
    left = list(gots)
    taken = []
    for w in wants:
        for i, g in enumerate(left):
            if matches(w, g):
                taken.append((w, g))
                del left[i]
                break
        else:
            fail(name, f"{what}: no object {show(w)}; found {[show(g) for g in left]}")
    for g in left:
        fail(name, f"{what}: an object not asked for: {show(g)}")
    return taken


def check_objects(d, objects):
    name = d["file"]
    taken = pair_up(name, d.get("objects", []), objects, "LibreOffice")
    ranked = sorted((w["z"], int(g["z"] or 0)) for w, g in taken if "z" in w)
    zs = [z for _, z in ranked]
    if zs != sorted(zs) or len(set(zs)) != len(zs):
        fail(name, f"LibreOffice stacks the ranked objects as {ranked}")
    inside = " | ".join(o["text"] for o in objects)
    for t in d.get("texts", []):
        if t not in inside:
            fail(name, f"LibreOffice shows no object text {t!r}; it has {inside!r}")


def comparable(o):
    keep = {k: o[k] for k in ("kind", "anchor", "width", "height", "geometry", "members") if k in o}
    return keep


def dissolved(objects, groups):
    """The objects with the groups of these indexes (in document order) replaced by their
    members, which stand where the group stands, as the import gives them back."""
    out, index = [], 0
    for o in objects:
        if o["kind"] != "group":
            out.append(o)
            continue
        if index in groups:
            out.extend(dict(m, anchor=o["anchor"], background=o["background"]) for m in o["parts"])
        else:
            out.append(o)
        index += 1
    return out


def check_against_reference(d, objects, reference):
    name = d["file"]
    reference = dissolved(reference, set(d.get("dissolve_groups", [])))
    kinds = set(d.get("compare", []))
    # Shapes with text wait for the import of text boxes: neither side's are compared.
    textless = d.get("skip_text_shapes", False)
    skipped = [comparable(o) for o in reference if textless and o["kind"] == "shape" and o["text"]]
    wants = []
    for o in reference:
        if o["kind"] in kinds and comparable(o) not in skipped:
            wants.append(comparable(o))
            wants[-1]["background"] = o["background"]
    # The round trip's shapes of those (their text lost) are left out too.
    gots = [o for o in objects if o["kind"] in kinds]
    # An OLE object comes back as one, or as its picture when the import cannot keep its
    # embedding; one that comes back as neither (a chart LibreOffice shows as an object)
    # is not carried.
    for w in [w for w in wants if w["kind"] == "ole"]:
        wants.remove(w)
        for kind in ("ole", "picture"):
            if any(matches(dict(w, kind=kind), g) for g in gots):
                wants.append(dict(w, kind=kind))
                break
    for w in skipped:
        for i, g in enumerate(gots):
            if matches(dict(w, background=g["background"]), g):
                del gots[i]
                break
    pair_up(name, wants, gots, "LibreOffice against the original")


def pandoc_images(path, media_dir):
    """pandoc's Images: (width, height in twips or None, target)."""
    r = run(["pandoc", "-f", "docx", "-t", "json", "--extract-media=" + media_dir, path])
    if r.returncode != 0:
        return None, r.stderr.decode(errors="replace").strip()[:300]
    images = []

    def walk(node):
        if isinstance(node, dict):
            if node.get("t") == "Image":
                attr, _, target = node["c"]
                kv = dict(attr[2])
                images.append((twips(kv.get("width")), twips(kv.get("height")), target[0]))
            for v in node.values():
                walk(v)
        elif isinstance(node, list):
            for v in node:
                walk(v)

    walk(json.loads(r.stdout.decode("utf-8")))
    return images, ""


def check_pandoc(d, workdir):
    name = d["file"]
    media = tempfile.mkdtemp(dir=workdir)
    got, error = pandoc_images(d["path"], media)
    if got is None:
        fail(name, f"pandoc refuses it: {error}")
        return
    if d.get("pandoc_compare"):
        want, error = pandoc_images(d["reference_copy"], tempfile.mkdtemp(dir=workdir))
        if want is None:
            fail(name, f"pandoc refuses the original: {error}")
            return
        # An Image of the original without a size (a VML object's picture) stands for any:
        # the import may give its object back as a picture of its own.
        want = [[w, h] for w, h, _ in want]
        for i, g in enumerate(got[:len(want)]):
            if want[i] == [None, None]:
                want[i] = [g[0], g[1]]
    else:
        want = d.get("pandoc_images", [])
    sizes = [[w, h] for w, h, _ in got]
    if len(sizes) != len(want) or not all(same_size(a, b) for a, b in zip(sizes, want)):
        fail(name, f"pandoc's images {sizes}, wanted {want}")
    with zipfile.ZipFile(d["path"]) as z:
        for _, _, target in got:
            part = os.path.relpath(target, media)
            if not os.path.isfile(target):
                fail(name, f"pandoc extracted no {part}")
            elif part.replace(os.sep, "/") in z.namelist():
                with open(target, "rb") as f:
                    if f.read() != z.read(part.replace(os.sep, "/")):
                        fail(name, f"pandoc's {part} is not the package's part")


def dump_objects(path):
    """The object records of a host dump (`docxfilter dump`), inline then positioned per block."""
    out = []

    def walk(o):
        if isinstance(o, dict):
            for key, v in o.items():
                if key in ("inlineObjects", "positionedObjects"):
                    out.extend(v or [])  # a record's own content (a frame's objects) not walked
                else:
                    walk(v)
        elif isinstance(o, list):
            for v in o:
                walk(v)

    walk(json.load(open(path, encoding="utf-8")))
    return out


def record_view(x):
    """What a round trip keeps of an object record: type, size, position, wrap, name, the
    behind flag (or a negative rank) and the stored drawing's root."""
    p = x.get("position") or {}
    size = x.get("naturalSize") or [p.get("width"), p.get("height")]
    # Where the frame stands: the record's position plus its wrap distances.
    dist = (x.get("wrap") or {}).get("distances") or [0, 0, 0, 0]
    at = lambda k, i: None if p.get(k) is None else p[k] + dist[i]
    return {"type": x.get("type"), "size": size, "x": at("x", 0), "y": at("y", 1),
            "wrap": (x.get("wrap") or {}).get("code"), "name": x.get("name"),
            # Only a positioned object can stand behind the text.
            "behind": bool(p) and ("behindText" in (x.get("flags") or []) or (x.get("zOrder") or 0) < 0),
            "root": (x.get("markup") or {}).get("root"), "z": x.get("zOrder")}


def check_dumps(d, base):
    """The host document imported back from the package holds every object record of the
    one it was exported from, but those the import does not read back yet."""
    name = d["file"]
    first, back = (dump_objects(os.path.join(base, f)) for f in d["dumps"])
    skip_types, skip_names = set(d.get("dump_skip_types", [])), set(d.get("dump_skip_names", []))
    want = [record_view(x) for x in first if x.get("type") not in skip_types and x.get("name") not in skip_names]
    # The types not read back yet are left out on both sides, should they come back.
    got = [record_view(x) for x in back if x.get("type") not in skip_types]
    # Records the import makes anew (a group's members): each as given, then left out.
    for extra in d.get("dump_back_records", []):
        found = [g for g in got if g["name"] == extra["name"]]
        if len(found) != 1 or any(found[0][k] != v for k, v in extra.items() if k not in ("x", "y")) or \
                not all(abs(found[0][k] - extra[k]) <= 1 for k in ("x", "y") if k in extra):
            fail(name, f"the import gives back {found} for {extra}")
        got = [g for g in got if g["name"] != extra["name"]]
    got = [g for g in got if g["name"] not in set(d.get("dump_back_skip_names", []))]
    if len(want) != len(got):
        fail(name, f"the import gives back {len(got)} object records for {len(want)}: {got}")
        return
    for w, g in zip(want, got):
        same = all(w[k] == g[k] for k in ("type", "wrap", "name", "behind", "root"))
        same = same and all(a is None and b is None or a is not None and b is not None and abs(a - b) <= 1
                            for a, b in zip(w["size"] + [w["x"], w["y"]], g["size"] + [g["x"], g["y"]]))
        if not same:
            fail(name, f"object record {w} comes back as {g}")
    ranks = lambda records: [i for i, _ in sorted(enumerate(r["z"] for r in records if r["z"] is not None),
                                                   key=lambda e: (e[1], e[0]))]
    if ranks(want) != ranks(got):
        fail(name, f"the z-order of {[w['z'] for w in want]} comes back as {[g['z'] for g in got]}")


def convert_all(paths, outdir, soffice, profile):
    os.makedirs(outdir, exist_ok=True)
    base = [soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore"]
    r = run(base + ["--convert-to", "fodt", "--outdir", outdir] + paths, timeout=600)
    # A document LibreOffice cannot store straight to fodt ends the batch (lo_convert.py;
    # its exit code does not always tell).
    if lo_convert.missing_fodt(base, outdir, paths):
        failures.append(f"LibreOffice failed (exit {r.returncode}): {r.stderr.decode(errors='replace')[:300]}")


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
    for tool in ("xmllint", "pandoc", args.soffice):
        if shutil.which(tool) is None:
            failures.append(f"{tool} is not installed")
    if not os.access(args.validator, os.X_OK):
        failures.append(f"the validator is not installed at {args.validator}")
    if failures:
        print("\n".join(failures))
        return 1
    work = tempfile.mkdtemp(prefix="objects-judge-", dir=base)
    inputs = []
    for i, d in enumerate(docs):
        d["path"] = os.path.join(base, d["file"])
        inputs.append(d["path"])
        if d.get("reference"):
            # Under a name of its own, since LibreOffice names its output by the input's stem.
            d["reference_copy"] = os.path.join(work, f"reference-{i}.docx")
            shutil.copyfile(d["reference"], d["reference_copy"])
            inputs.append(d["reference_copy"])
    lo = os.path.join(work, "lo")
    # LibreOffice reads everything in one call while the other readers take each package,
    # a few at a time.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        conversion = pool.submit(convert_all, inputs, lo, args.soffice, os.path.abspath(args.profile))

        def others(d):
            check_xml(d["path"], work)
            check_validator(d["path"], args.validator)
            check_pandoc(d, work)
            if d.get("dumps"):
                check_dumps(d, base)

        for job in [pool.submit(others, d) for d in docs] + [conversion]:
            job.result()
    for d in docs:
        fodt = os.path.join(lo, os.path.splitext(os.path.basename(d["path"]))[0] + ".fodt")
        if not os.path.isfile(fodt):
            fail(d["file"], "LibreOffice wrote no fodt")
            continue
        objects = fodt_objects(fodt)
        if d.get("reference"):
            ref = os.path.join(lo, os.path.splitext(os.path.basename(d["reference_copy"]))[0] + ".fodt")
            if not os.path.isfile(ref):
                fail(d["file"], "LibreOffice wrote no fodt of the original")
                continue
            check_against_reference(d, objects, fodt_objects(ref))
        else:
            check_objects(d, objects)
    shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print(f)
    print(f"judged {len(docs)} packages: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
