# Packs the files of a folder into a .docx the way programs built on Python's zipfile do.
#   python3 zipfile_writer.py MODE FOLDER OUT   (OUT "-": standard output)
# MODE: deflated (folders as entries of their own), stored, streamed (to a pipe: the
# sizes and CRC-32 follow each entry's data, flag bit 3) or comment (an archive comment).
import os
import sys
import zipfile

mode, folder, out = sys.argv[1], sys.argv[2], sys.argv[3]
method = zipfile.ZIP_STORED if mode == "stored" else zipfile.ZIP_DEFLATED
target = sys.stdout.buffer if out == "-" else out
with zipfile.ZipFile(target, "w", compression=method) as z:
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        rel = os.path.relpath(root, folder)
        if rel != "." and mode == "deflated":
            z.writestr(zipfile.ZipInfo(rel.replace(os.sep, "/") + "/"), b"")
        for name in sorted(files):
            path = os.path.join(root, name)
            z.write(path, os.path.relpath(path, folder).replace(os.sep, "/"))
    if mode == "comment":
        z.comment = b"Packed by Python's zipfile, with a comment after the end record."
