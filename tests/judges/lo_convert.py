"""LibreOffice's conversion to fodt for the judges, with the way around its failures.

LibreOffice 7.4 cannot store some documents straight to fodt ("SfxBaseModel::impl_store
... failed"), for instance a VML text box stacked below DrawingML shapes that it re-stacks
on the way; the batch call then ends, leaving the files after it unconverted. The same
document goes through odt and then to fodt. `missing_fodt` converts each file of the
batch that has no fodt alone, and through odt when that fails too; it returns the files
still without one.
"""
import os
import shutil
import subprocess
import tempfile


def _convert(base, target, outdir, path, env):
    subprocess.run(base + ["--convert-to", target, "--outdir", outdir, path], stdout=subprocess.PIPE,
                   stderr=subprocess.PIPE, timeout=600, env=env)


def missing_fodt(base, outdir, paths, env=None):
    left = []
    for path in paths:
        stem = os.path.splitext(os.path.basename(path))[0]
        fodt = os.path.join(outdir, stem + ".fodt")
        if os.path.exists(fodt):
            continue
        _convert(base, "fodt", outdir, path, env)
        if not os.path.exists(fodt):
            work = tempfile.mkdtemp(dir=outdir)
            _convert(base, "odt", work, path, env)
            odt = os.path.join(work, stem + ".odt")
            if os.path.exists(odt):
                _convert(base, "fodt", outdir, odt, env)
            shutil.rmtree(work, ignore_errors=True)
        if not os.path.exists(fodt):
            left.append(path)
    return left
