/* A host program as a vendor builds it against the installed library: it includes
 * <docxfilter.h>, links the library (pkg-config's flags, or CMake's docxfilter::docxfilter)
 * and calls the exports directly: the capability record, one import, one export.
 *   linked_host IN.docx IN.host        exit status 0 when all three work */
#include <docxfilter.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

static void Expect(int ok, const char* what) {
  if (!ok) {
    fprintf(stderr, "linked_host: %s\n", what);
    ++failures;
  }
}

static uint32_t U32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

/* A host memory block holding the whole file, or 0. */
static QxHandle FileBlock(const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return 0;
  QxHandle block = 0;
  if (fseek(f, 0, SEEK_END) == 0) {
    const long size = ftell(f);
    rewind(f);
    if (size > 0 && (block = HostGlobalAlloc(QX_GHND, (uint64_t)size)) != 0) {
      void* bytes = HostGlobalLock(block);
      const size_t got = bytes ? fread(bytes, 1, (size_t)size, f) : 0;
      HostGlobalUnlock(block);
      if (got != (size_t)size) {
        HostGlobalFree(block);
        block = 0;
      }
    }
  }
  fclose(f);
  return block;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: linked_host IN.docx IN.host\n");
    return 64;
  }

  uint8_t record[QX_FILTER_INFO_SIZE + 8];
  memset(record, 0, sizeof record);
  record[0] = sizeof record;
  GetFilterInfo(record);
  Expect(U32(record) == QX_FILTER_INFO_SIZE, "GetFilterInfo: record size");
  Expect(U32(record + 4) == 1800, "GetFilterInfo: host format version");
  printf("GetFilterInfo: %u bytes, host format version %u\n", (unsigned)U32(record), (unsigned)U32(record + 4));

  const QxHandle package = FileBlock(argv[1]);
  Expect(package != 0, "cannot read the .docx");
  uint64_t slot = 1800; /* no settings record: the requested version travels in the slot */
  const uint16_t imported = QX_Import(package, QX_INVALID_FILE, NULL, &slot, NULL, 0);
  Expect(imported == 0 && slot != 0, "QX_Import failed");
  if (imported == 0 && slot != 0) {
    const uint8_t* doc = (const uint8_t*)HostGlobalLock(slot);
    Expect(doc && HostGlobalSize(slot) > 2 && (doc[0] | doc[1] << 8) == 1800, "import: not a version 1800 document");
    HostGlobalUnlock(slot);
    printf("QX_Import: %s -> %llu bytes of host document\n", argv[1], (unsigned long long)HostGlobalSize(slot));
    HostGlobalFree(slot);
  }
  if (package) HostGlobalFree(package);

  const QxHandle document = FileBlock(argv[2]);
  Expect(document != 0, "cannot read the host document");
  QxHandle out = 0;
  uint32_t size = 0;
  const uint16_t exported = QX_Export(document, QX_INVALID_FILE, &out, NULL, &size);
  Expect(exported == 0 && out != 0, "QX_Export failed");
  if (exported == 0 && out != 0) {
    const uint8_t* zip = (const uint8_t*)HostGlobalLock(out);
    Expect(zip && size == HostGlobalSize(out) && size > 4 && memcmp(zip, "PK\x03\x04", 4) == 0,
           "export: not a ZIP package of the size reported");
    HostGlobalUnlock(out);
    printf("QX_Export: %s -> %u bytes of .docx\n", argv[2], (unsigned)size);
    HostGlobalFree(out);
  }
  if (document) HostGlobalFree(document);

  Expect(HostGlobalCount() == 0, "blocks left behind");
  return failures == 0 ? 0 : 1;
}
