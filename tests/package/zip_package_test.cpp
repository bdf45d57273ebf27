// Reading crafted archives: what opens, what is refused, and what extraction reports.
#include "package/zip_package.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>

#include "frame/byte_cursor.h"
#include "package/zip_builder.h"

namespace {

using ziptest::Archive;
using ziptest::Bytes;
using ziptest::Entry;
using ziptest::MakeEntry;

// A name that is not found reports kNoCentralHeader, so status is set on both paths and a caller
// may pass it uninitialised.
std::vector<uint8_t> Extract(const ZipPackage& zip, std::string_view name, ZipStatus& status) {
  Part part;
  std::vector<uint8_t> out;
  if (!zip.FindPart(name, part)) {
    status = ZipStatus::kNoCentralHeader;
    return out;
  }
  status = part.GetData(out);
  return out;
}

// The first entry is deflated and the second stored, so both readable methods are covered. Several
// cases below compute offsets from this layout: two local records, two central headers, then a
// 22-byte end record without a comment.
Archive TwoEntries() {
  Archive a;
  a.entries.push_back(MakeEntry("word/document.xml", Bytes("<w:document/>")));
  a.entries.push_back(MakeEntry("[Content_Types].xml", Bytes("<Types/>"), 0));
  return a;
}

// The archive is built when the case runs, not when the table is set up. The entries value is
// compared only if opens is true, so refused cases carry 0 there.
struct OpenCase {
  const char* what;
  std::function<std::vector<uint8_t>()> make;
  bool opens;
  size_t entries;
};

TEST(ZipPackageOpen, AcceptsAndRefusesArchivesByTheirEndRecordAndDirectory) {
  const OpenCase cases[] = {
      {"plain archive", [] { return TwoEntries().Build(); }, true, 2},
      {"22 bytes: an end record alone", [] { return Archive{}.Build(); }, false, 0},
      {"end record announcing no entries after some bytes",
       [] {
         // The one-byte comment makes the archive 23 bytes long, so it must be refused for having
         // no entries and not merely for its length.
         Archive a;
         a.comment = Bytes("x");
         return a.Build();
       },
       false, 0},
      {"archive comment",
       [] {
         Archive a = TwoEntries();
         a.comment = Bytes("a comment at the end");
         return a.Build();
       },
       true, 2},
      {"trailing bytes not covered by the comment length",
       [] {
         // The end record declares a comment length of 0, so these 100 bytes belong to nothing.
         // The end record must still be found although it does not finish at the end of the
         // buffer.
         auto b = TwoEntries().Build();
         b.insert(b.end(), 100, 0xAB);
         return b;
       },
       true, 2},
      {"false end signature inside the comment",
       [] {
         // The comment is 30 bytes long, so a whole 22-byte record could be read at the false
         // signature. Its disk number would come from the characters " b", giving 0x6220. The
         // search has to reject that candidate and carry on to the real record in front of it.
         Archive a = TwoEntries();
         a.comment = Bytes("PK\x05\x06 but nothing valid follows");
         return a.Build();
       },
       true, 2},
      {"multi-disk archive",
       [] {
         // This changes the number of the current disk; the disk holding the directory is still
         // written as 0.
         Archive a = TwoEntries();
         a.disk = 1;
         return a.Build();
       },
       false, 0},
      {"fewer headers than announced, then a digital-signature record",
       [] {
         // The six bytes are the digital-signature signature followed by a zero length. They may
         // end the directory early, and the entry count is then the two headers found, not the
         // three announced.
         Archive a = TwoEntries();
         a.totalEntries = 3;
         a.afterDirectory = {0x50, 0x4B, 0x05, 0x05, 0, 0};
         return a.Build();
       },
       true, 2},
      {"fewer headers than announced, then anything else",
       [] {
         // Same length and same announced count as the case before, but these bytes start with the
         // data descriptor signature, which does not excuse the missing third header.
         Archive a = TwoEntries();
         a.totalEntries = 3;
         a.afterDirectory = {0x50, 0x4B, 0x07, 0x08, 0, 0};
         return a.Build();
       },
       false, 0},
      {"local offset pointing into the directory",
       [] {
         Archive a = TwoEntries();
         auto plain = a.Build();
         // The directory offset is at byte 16 of the 22-byte end record, hence 6 bytes before the
         // end of an archive without a comment. Overriding localOffset changes a value but no
         // length, so the offset taken from the first build still points at the directory in the
         // second.
         a.entries[1].localOffset = kw::LoadLE32(plain.data() + plain.size() - 6);
         return a.Build();
       },
       false, 0},
      {"local offset at bytes without a local signature",
       [] {
         Archive a = TwoEntries();
         // Offset 4 lies inside the first local header, just after its signature, so the position
         // is within the file but no signature starts there. One such entry makes the whole
         // archive unopenable.
         a.entries[1].localOffset = 4;
         return a.Build();
       },
       false, 0},
      {"local offset beyond the end record",
       [] {
         Archive a = TwoEntries();
         a.entries[1].localOffset = 0x7FFFFFF0;
         return a.Build();
       },
       false, 0},
      {"directory offset + size wrapping past 32 bits",
       [] {
         Archive a = TwoEntries();
         // 0xFFFFFFF0 + 0x20 is 0x100000010, which 32-bit arithmetic would cut to 0x10. That small
         // sum would pass a bounds check, so the case calls for a check that cannot wrap.
         a.directoryOffset = 0xFFFFFFF0;
         a.directorySize = 0x20;
         return a.Build();
       },
       false, 0},
      {"directory size larger than the bytes before the end record",
       [] {
         Archive a = TwoEntries();
         // 0x10000 is 65536 bytes, while this archive has only a few hundred.
         a.directorySize = 0x10000;
         return a.Build();
       },
       false, 0},
      {"truncated in the middle of the directory",
       [] {
         auto b = TwoEntries().Build();
         // Cutting 40 bytes removes the 22-byte end record and the last 18 bytes of the directory.
         b.resize(b.size() - 40);
         return b;
       },
       false, 0},
      {"truncated to its first 100 bytes",
       [] {
         auto b = TwoEntries().Build();
         // The two local headers, their names and the 8 stored bytes already take 30 + 17 + 30 +
         // 19 + 8 = 104 bytes, so a 100-byte prefix stops before the directory begins.
         b.resize(100);
         return b;
       },
       false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Declared before zip, so the buffer outlives the package that was opened on it.
    auto bytes = c.make();
    ZipPackage zip;
    EXPECT_EQ(zip.OpenFromMemory(bytes.data(), bytes.size()), c.opens);
    if (c.opens) {
      EXPECT_EQ(zip.EntryCount(), c.entries);
    }
  }
}

TEST(ZipPackageOpen, NullOrShortBuffersDoNotOpen) {
  ZipPackage zip;
  // The claimed length of 100 would be long enough for an end record, so the null pointer alone
  // has to cause the refusal.
  EXPECT_FALSE(zip.OpenFromMemory(nullptr, 100));
  // The remaining 18 bytes are zero, which makes this a complete end record announcing no entries.
  uint8_t small[22] = {0x50, 0x4B, 0x05, 0x06};
  EXPECT_FALSE(zip.OpenFromMemory(small, sizeof small));
}

TEST(ZipPackageOpen, OfTwoValidEndRecordsTheOneNearerTheEndWins) {
  Archive a = TwoEntries();
  auto first = a.Build();
  // A second, valid end record announcing only the first entry, placed in the comment.
  std::vector<uint8_t> second(first.end() - 22, first.end());
  // Bytes 8 and 10 hold the entry count for this disk and the total count; both must agree on 1.
  // The copied directory offset stays right because the comment is appended behind everything it
  // refers to.
  kw::StoreLE16(second.data() + 8, 1);
  kw::StoreLE16(second.data() + 10, 1);
  a.comment = second;
  auto bytes = a.Build();
  ZipPackage zip;
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(zip.EntryCount(), 1u);
  EXPECT_EQ(kw::LoadLE16(zip.EndRecord().data() + 10), 1);
}

TEST(ZipPackageOpen, EntriesWhoseHeadersDoNotFitAreSkipped) {
  Archive a = TwoEntries();
  a.entries.push_back(MakeEntry("word/styles.xml", Bytes("<w:styles/>")));
  auto bytes = a.Build();
  // The local name length of the last entry now reaches past the end of the buffer.
  const uint32_t lastLocal = kw::LoadLE32(bytes.data() + bytes.size() - 22 - (46 + 15) + 42);
  // The name length sits at byte 26 of a local header. The header was located through the last
  // central header, which is 46 bytes plus the 15-byte name and keeps the local offset at byte 42.
  // A length of 65535 cannot fit in this small buffer.
  kw::StoreLE16(bytes.data() + lastLocal + 26, 0xFFFF);
  ZipPackage zip;
  // A local header that runs out of the buffer costs just its own entry, unlike a local offset
  // without a signature, which refuses the archive.
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(zip.EntryCount(), 2u);
  Part part;
  EXPECT_FALSE(zip.FindPart(std::string_view("word/styles.xml"), part));
}

TEST(ZipPackageOpen, TheNameComesFromTheLocalHeaderAndTheFirstOfANameIsKept) {
  Archive a;
  a.entries.push_back(MakeEntry("a.xml", Bytes("first")));
  // Applied through back(), so it has to come before the second push_back. The first entry now has
  // "a.xml" in its local header and "central.xml" in the directory.
  a.entries.back().centralName = "central.xml";
  a.entries.push_back(MakeEntry("a.xml", Bytes("second")));
  auto bytes = a.Build();
  ZipPackage zip;
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  ZipStatus status;
  // Both local headers say "a.xml"; getting "first" shows that the later duplicate does not
  // replace the earlier entry.
  EXPECT_EQ(Extract(zip, "a.xml", status), Bytes("first"));
  EXPECT_EQ(status, ZipStatus::kOk);
  Part part;
  EXPECT_FALSE(zip.FindPart(std::string_view("central.xml"), part));
}

TEST(ZipPackageFind, DropsOneLeadingSlashAndIsCaseSensitive) {
  auto bytes = TwoEntries().Build();
  ZipPackage zip;
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  Part part;
  EXPECT_TRUE(zip.FindPart(std::string_view("/word/document.xml"), part));
  EXPECT_EQ(part.GetName(), "word/document.xml");
  EXPECT_TRUE(zip.FindPart(std::string_view("word/document.xml"), part));
  // After one slash is dropped, "/word/document.xml" remains, and no entry is stored under that
  // name.
  EXPECT_FALSE(zip.FindPart(std::string_view("//word/document.xml"), part));
  EXPECT_FALSE(zip.FindPart(std::string_view("/word/Document.xml"), part));
  EXPECT_TRUE(zip.FindPart(u"/[Content_Types].xml", part));
  EXPECT_EQ(part.GetName(), "[Content_Types].xml");
}

TEST(ZipPackageFind, NamesAreUtf8OnBothSides) {
  Part entry;
  ASSERT_TRUE(entry.SetName(u"word/na\u00EFve \u6587.xml"));
  // U+00EF becomes the two bytes C3 AF and U+6587 the three bytes E6 96 87, so the UTF-16 name is
  // converted, not narrowed.
  EXPECT_EQ(entry.GetName(), "word/na\xC3\xAFve \xE6\x96\x87.xml");
  // Both refused calls must leave the earlier name in place, because the part is added below
  // without being named again and then looked up under that first name.
  EXPECT_FALSE(entry.SetName(u""));
  EXPECT_FALSE(entry.SetName(u"..\\evil.xml"));
  const uint8_t byte = 'x';
  ASSERT_EQ(entry.SetData(&byte, 1), ZipStatus::kOk);
  ZipPackage zip;
  ASSERT_TRUE(zip.AddPart(entry));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(zip.WriteArchive(bytes));
  ZipPackage back;
  ASSERT_TRUE(back.OpenFromMemory(bytes.data(), bytes.size()));
  Part found;
  EXPECT_TRUE(back.FindPart(u"/word/na\u00EFve \u6587.xml", found));
  // A plain "i" does not match U+00EF: lookup does no accent folding.
  EXPECT_FALSE(back.FindPart(u"/word/naive \u6587.xml", found));
}

TEST(ZipPackageOpen, HostileNamesAreOnlyKeysAndAreNeverWrittenAgain) {
  Archive a;
  // The four names cover a parent step, the same with backslashes, a leading slash and a drive
  // letter. Reading keeps them unchanged as keys, so the archive opens with four entries.
  for (const char* name : {"../evil.xml", "word\\..\\evil.xml", "/abs.xml", "C:/x.xml"}) {
    a.entries.push_back(MakeEntry(name, Bytes("x")));
  }
  auto bytes = a.Build();
  ZipPackage zip;
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  EXPECT_EQ(zip.EntryCount(), 4u);
  Part part;
  EXPECT_TRUE(zip.FindPart(std::string_view("../evil.xml"), part));
  EXPECT_FALSE(zip.FindPart(std::string_view("/abs.xml"), part));  // one leading "/" is dropped
  // The stored key is "/abs.xml", slash included. Lookup strips one slash, so the caller has to
  // supply two to reach it.
  EXPECT_TRUE(zip.FindPart(std::string_view("//abs.xml"), part));
  for (const auto& [name, entry] : zip.Entries()) {
    SCOPED_TRACE(name);
    Part copy;
    // A name read from an archive has to pass SetNameUtf8 before it can name a new part, and this
    // is where these are refused.
    EXPECT_FALSE(copy.SetNameUtf8(name));
  }
}

TEST(ZipPackageWrite, EntriesReadFromAnArchiveAreWrittenWithoutExtrasOrDescriptors) {
  Archive a;
  a.entries.push_back(MakeEntry("word/document.xml", Bytes(std::string(3000, 'd'))));
  // With localFlags unset, the flag goes into both headers. The local CRC and sizes are then zero,
  // so the reader must take them from the directory or descriptor.
  a.entries.back().flags = 8;
  a.entries.back().extra = {0x55, 0x54, 0x01, 0x00, 0x07};
  auto bytes = a.Build();
  ZipPackage zip;
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  Part part;
  ASSERT_TRUE(zip.FindPart(std::string_view("word/document.xml"), part));
  ZipPackage copy;
  ASSERT_TRUE(copy.AddPart(part));
  std::vector<uint8_t> written;
  ASSERT_TRUE(copy.WriteArchive(written));
  // The written archive begins with a local header, so bytes 6 and 28 from the start are its flags
  // and its extra field length.
  EXPECT_EQ(kw::LoadLE16(written.data() + 6), 0);   // no descriptor flag
  EXPECT_EQ(kw::LoadLE16(written.data() + 28), 0);  // no extra field
  ZipPackage back;
  ASSERT_TRUE(back.OpenFromMemory(written.data(), written.size()));
  ZipStatus status;
  EXPECT_EQ(Extract(back, "word/document.xml", status), Bytes(std::string(3000, 'd')));
  EXPECT_EQ(status, ZipStatus::kOk);
}

TEST(ZipPackageOpen, ManyCraftedEndRecordsCostBoundedWork) {
  // A long directory whose last header is broken, and thousands of end records that each
  // would walk all of it: the search gives up instead of walking it thousands of times.
  Archive a;
  for (int i = 0; i < 20000; ++i) a.entries.push_back(MakeEntry("n", {}, 0));
  // One more than the headers present, so a walk passes 20000 good headers before it meets an end
  // record where the last should be. Repeated for 5000 end records, that would be 100 million
  // header reads.
  a.totalEntries = 20001;
  auto base = a.Build();
  std::vector<uint8_t> endRecord(base.end() - 22, base.end());
  // The original end record is cut off and its copies are appended in its place. The directory
  // stays where it was, so the offset and size in every copy still describe it.
  std::vector<uint8_t> bytes(base.begin(), base.end() - 22);
  for (int i = 0; i < 5000; ++i) bytes.insert(bytes.end(), endRecord.begin(), endRecord.end());
  auto start = std::chrono::steady_clock::now();
  ZipPackage zip;
  EXPECT_FALSE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  // The limit is deliberately loose: it separates bounded from repeated walks without depending on
  // the speed of the machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// tamper receives an otherwise valid deflated entry and changes just what its case is about;
// status is what extraction must report afterwards.
struct ExtractCase {
  const char* what;
  std::function<void(Entry&)> tamper;
  ZipStatus status;
};

TEST(ZipPartGetData, ReportsEachKindOfBrokenEntry) {
  // The content is 5034 bytes long, which places the declared sizes of 6000 and 100 below on
  // either side of it.
  const auto content = Bytes(std::string(5000, 'x') + "some text that is not all the same");
  const ExtractCase cases[] = {
      {"deflated entry", [](Entry&) {}, ZipStatus::kOk},
      {"stored entry, version 10", [](Entry& e) { e.method = 0, e.versionNeeded = 10; }, ZipStatus::kOk},
      {"stored entry, version 20", [](Entry& e) { e.method = 0; }, ZipStatus::kOk},
      {"data descriptor: values only in the central header", [](Entry& e) { e.flags = 8; }, ZipStatus::kOk},
      {"deflated entry needing version 45 (ZIP64)", [](Entry& e) { e.versionNeeded = 45; },
       ZipStatus::kUnsupported},
      {"deflated entry marked version 10, as JSZip writes it", [](Entry& e) { e.versionNeeded = 10; },
       ZipStatus::kOk},
      {"stored entry needing version 45", [](Entry& e) { e.method = 0, e.versionNeeded = 45; },
       ZipStatus::kUnsupported},
      {"bzip2", [](Entry& e) { e.method = 12; }, ZipStatus::kUnsupported},
      {"AES", [](Entry& e) { e.method = 99; }, ZipStatus::kUnsupported},
      {"encrypted", [](Entry& e) { e.flags = 1; }, ZipStatus::kUnsupported},
      {"deflated with compressed size 0", [](Entry& e) { e.compressedSize = 0, e.localCompressedSize = 0; },
       ZipStatus::kStreamFailed},
      {"bad CRC in both headers", [](Entry& e) { e.crc = 0x12345678; }, ZipStatus::kCrcMismatch},
      {"local CRC differs from the central one", [](Entry& e) { e.localCrc = 1; }, ZipStatus::kCrcMismatch},
      {"local size differs from the central one", [](Entry& e) { e.localUncompressedSize = 10; },
       ZipStatus::kCrcMismatch},
      {"declared size larger than the stream gives",
       [](Entry& e) { e.uncompressedSize = 6000, e.localUncompressedSize = 6000; }, ZipStatus::kStreamFailed},
      {"declared size smaller than the stream gives",
       [](Entry& e) { e.uncompressedSize = 100, e.localUncompressedSize = 100; }, ZipStatus::kStreamFailed},
      {"declared size of 4 GiB over a small stream",
       [](Entry& e) { e.uncompressedSize = 0xFFFFFFFF, e.localUncompressedSize = 0xFFFFFFFF; },
       ZipStatus::kStreamFailed},
      {"compressed size reaching past the archive",
       [](Entry& e) { e.compressedSize = 0x7FFFFFF0, e.localCompressedSize = 0x7FFFFFF0; },
       ZipStatus::kStreamFailed},
      {"stored size reaching past the archive",
       [](Entry& e) {
         e.method = 0;
         // All four sizes are equal, so neither a difference between the headers nor one between
         // stored and original size can explain the failure; what remains is that the data would
         // run past the archive.
         e.uncompressedSize = e.compressedSize = e.localUncompressedSize = e.localCompressedSize = 0x7FFFFFF0;
       },
       ZipStatus::kStreamFailed},
      {"damaged deflate data",
       [](Entry& e) {
         auto d = e.Data();
         // The CRC is still computed from content, not from these bytes. If the damaged stream
         // happens to inflate to the declared size, the checksum is left to expose it.
         d[d.size() / 2] ^= 0xFF;
         d[1] ^= 0x55;
         e.stored = d;
       },
       ZipStatus::kStreamFailed},
      {"stream cut short",
       [](Entry& e) {
         auto d = e.Data();
         // The compressed size follows the shortened data, so the headers are consistent and the
         // fault shows only when the stream ends too early.
         d.resize(d.size() / 2);
         e.stored = d;
       },
       ZipStatus::kStreamFailed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Archive a;
    Entry e = MakeEntry("word/document.xml", content);
    c.tamper(e);
    a.entries.push_back(e);
    // Puts more bytes behind the first entry, so that reading beyond its data would land in
    // another record and not at the end of the buffer.
    a.entries.push_back(MakeEntry("after.xml", Bytes("padding after the first entry")));
    auto bytes = a.Build();
    ZipPackage zip;
    // Opening has to succeed in every case, even with sizes far beyond the archive: these faults
    // are reported by extraction.
    ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
    ZipStatus status;
    auto out = Extract(zip, "word/document.xml", status);
    if (std::string_view(c.what) == "damaged deflate data" && status == ZipStatus::kCrcMismatch) {
      status = ZipStatus::kStreamFailed;  // either is a correct report of damaged data
    }
    EXPECT_EQ(status, c.status);
    if (c.status == ZipStatus::kOk) {
      EXPECT_EQ(out, content);
    } else {
      // A failure must not hand over partial output, even if much of the stream had already been
      // inflated.
      EXPECT_TRUE(out.empty());
    }
    // Into page-backed bytes (a large part's buffer): the same report and the same bytes.
    Part part;
    ASSERT_TRUE(zip.FindPart("word/document.xml", part));
    // The three starting bytes show that GetData replaces what the buffer held: they must be gone
    // after success and after failure alike.
    PageBytes pages{1, 2, 3};
    ZipStatus pageStatus = part.GetData(pages);
    // status has already been normalised above, so a CRC report for the damaged stream is accepted
    // here in the same way.
    if (pageStatus == ZipStatus::kCrcMismatch && status == ZipStatus::kStreamFailed) pageStatus = status;
    EXPECT_EQ(pageStatus, c.status);
    EXPECT_EQ(std::vector<uint8_t>(pages.begin(), pages.end()), out);
  }
}

// The header fields that ZIP writers fill in their own ways: "version needed" with the
// writing system in its high byte (3 = Unix), "version made by", flag bits that do not
// change how the data is read, and what each method and flag combination gives.
struct HeaderVariant {
  const char* writer;
  uint16_t method;
  // The low byte of a version is ten times the version number and the high byte the system: 0x0314
  // is system 3 with 0x14 = 20, or version 2.0.
  uint16_t centralVersion, localVersion, madeBy;
  uint16_t centralFlags, localFlags;
  ZipStatus status;
};

TEST(ZipPartGetData, HeaderVariantsOfCommonWriters) {
  const auto content = Bytes("<w:document>" + std::string(3000, 'v') + " and some other text</w:document>");
  constexpr auto kOk = ZipStatus::kOk;
  constexpr auto kNo = ZipStatus::kUnsupported;
  // Only the low version byte may decide: 0x1314 is read like 0x0014, while 0x1400 has a low byte
  // of 0 and is refused. Flag bits 1, 2, 3 and 11 are harmless, whereas bit 0 in either header
  // refuses the entry. In the 4.5 row with differing headers, the central version alone is too
  // high, so that one must be checked.
  const HeaderVariant cases[] = {
      // writer                                  method central local made-by cflags lflags
      {"our own writer", 8, 0x0014, 0x0014, 0x0014, 0, 0, kOk},
      {"Unix in the high byte of both headers", 8, 0x0314, 0x0314, 0x0314, 0, 0, kOk},
      {"Unix in the central header only", 8, 0x0314, 0x0014, 0x0314, 0, 0, kOk},
      {"Unix in the local header only", 8, 0x0014, 0x0314, 0x0014, 0, 0, kOk},
      {"another system byte (19, OS X)", 8, 0x1314, 0x1314, 0x131E, 0, 0, kOk},
      {"Info-ZIP on Unix, deflated", 8, 0x0014, 0x0014, 0x031E, 0, 0, kOk},
      {"Info-ZIP on Unix, stored", 0, 0x000A, 0x000A, 0x031E, 0, 0, kOk},
      {"Info-ZIP -9: deflate option bits 1 and 2", 8, 0x0014, 0x0014, 0x031E, 6, 6, kOk},
      {"stored, Unix byte, version 1.0", 0, 0x030A, 0x030A, 0x0314, 0, 0, kOk},
      {"JSZip: deflated marked 1.0", 8, 0x000A, 0x000A, 0x0014, 0, 0, kOk},
      {"JSZip on Unix: deflated marked 1.0", 8, 0x030A, 0x030A, 0x031E, 0, 0, kOk},
      {"Python, streamed: descriptor, deflated", 8, 0x0014, 0x0014, 0x0314, 8, 8, kOk},
      {"Python, streamed: descriptor, stored", 0, 0x0014, 0x0014, 0x0314, 8, 8, kOk},
      {"descriptor flag in the local header only", 8, 0x0314, 0x0314, 0x0314, 0, 8, kOk},
      {"UTF-8 name flag (bit 11)", 8, 0x0314, 0x0314, 0x0314, 0x800, 0x800, kOk},
      {"ZIP64 version 4.5", 8, 0x002D, 0x002D, 0x032D, 0, 0, kNo},
      {"ZIP64 version 4.5 behind the Unix byte", 8, 0x032D, 0x0314, 0x032D, 0, 0, kNo},
      {"stored entry needing 4.5", 0, 0x032D, 0x032D, 0x032D, 0, 0, kNo},
      {"deflate64's version 2.1", 8, 0x0015, 0x0015, 0x0015, 0, 0, kNo},
      {"bytes swapped: version 0, system 20", 8, 0x1400, 0x1400, 0x1400, 0, 0, kNo},
      {"method 9 (deflate64)", 9, 0x0315, 0x0315, 0x0315, 0, 0, kNo},
      {"method 12 (bzip2)", 12, 0x032E, 0x032E, 0x033F, 0, 0, kNo},
      {"method 12 marked 2.0", 12, 0x0314, 0x0314, 0x0314, 0, 0, kNo},
      {"method 14 (LZMA)", 14, 0x003F, 0x003F, 0x003F, 0, 0, kNo},
      {"method 99 (AES), Unix byte", 99, 0x0333, 0x0333, 0x0333, 1, 1, kNo},
      {"encrypted, Unix byte", 8, 0x0314, 0x0314, 0x0314, 1, 1, kNo},
      {"encrypted in the local header only", 8, 0x0314, 0x0314, 0x0314, 0, 1, kNo},
      {"strong encryption (bit 6)", 8, 0x0333, 0x0333, 0x0333, 0x41, 0x41, kNo},
      {"stored and encrypted", 0, 0x030A, 0x030A, 0x031E, 1, 1, kNo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.writer);
    Entry e = MakeEntry("word/document.xml", content, c.method);
    if (c.method != 0 && c.method != 8) e.stored = content;  // data no method of ours reads
    e.versionNeeded = c.centralVersion;
    e.localVersionNeeded = c.localVersion;
    e.versionMadeBy = c.madeBy;
    e.flags = c.centralFlags;
    // Set even when it equals the central value, so the builder takes the descriptor decision from
    // this column. With central 0 and local 8, a descriptor is written although the directory does
    // not mention it.
    e.localFlags = c.localFlags;
    Archive a;
    a.entries.push_back(e);
    a.entries.push_back(MakeEntry("word/", {}, 0));  // a directory entry, as zip -r writes it
    auto bytes = a.Build();
    ZipPackage zip;
    ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
    ZipStatus status;
    const auto out = Extract(zip, "word/document.xml", status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out, c.status == kOk ? content : std::vector<uint8_t>{});
    // Extracted after the main entry, so it also shows that a refused entry does not affect its
    // neighbours.
    EXPECT_EQ(Extract(zip, "word/", status), std::vector<uint8_t>{});
    EXPECT_EQ(status, kOk) << "the directory entry extracts as empty";
  }
}

TEST(ZipPartGetData, AnEmptyDeflatedEntryExtracts) {
  Archive a;
  // Method 8 turns empty content into a two-byte stream, so the compressed size is 2 and the
  // original size 0. This is valid, unlike a deflated entry whose compressed size is 0.
  a.entries.push_back(MakeEntry("empty.xml", {}));
  auto bytes = a.Build();
  ZipPackage zip;
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  ZipStatus status;
  EXPECT_TRUE(Extract(zip, "empty.xml", status).empty());
  EXPECT_EQ(status, ZipStatus::kOk);
}

TEST(ZipPartGetData, AZipBombStopsAtThePartCapOnBytesActuallyInflated) {
  const std::vector<uint8_t> zeros(3 << 20, 0);
  Archive a;
  a.entries.push_back(MakeEntry("bomb.xml", zeros));
  auto bytes = a.Build();
  ASSERT_LT(bytes.size(), 20000u);
  // The content inflates to 3 MiB against a part cap of 1 MiB. The package budget of 1 GiB is far
  // from reached, so the part cap must be what stops it.
  ZipPackage zip(ZipLimits{.maxPartBytes = 1 << 20, .maxPackageBytes = 1 << 30});
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  ZipStatus status;
  EXPECT_TRUE(Extract(zip, "bomb.xml", status).empty());
  EXPECT_EQ(status, ZipStatus::kOutOfMemory);
}

TEST(ZipPartGetData, ThePackageBudgetCountsEveryExtraction) {
  const std::vector<uint8_t> block(600 << 10, 'a');
  Archive a;
  a.entries.push_back(MakeEntry("a.xml", block));
  a.entries.push_back(MakeEntry("b.xml", block));
  auto bytes = a.Build();
  // One block is 614400 bytes and fits under both caps of 1048576. Two blocks need 1228800, so the
  // second extraction exceeds the package budget although each part is within its own cap.
  ZipPackage zip(ZipLimits{.maxPartBytes = 1 << 20, .maxPackageBytes = 1 << 20});
  ASSERT_TRUE(zip.OpenFromMemory(bytes.data(), bytes.size()));
  ZipStatus status;
  EXPECT_EQ(Extract(zip, "a.xml", status).size(), block.size());
  EXPECT_EQ(status, ZipStatus::kOk);
  EXPECT_TRUE(Extract(zip, "b.xml", status).empty());
  EXPECT_EQ(status, ZipStatus::kOutOfMemory);
  // The same entry again is charged again: repeated extraction cannot get around the cap.
  EXPECT_TRUE(Extract(zip, "a.xml", status).empty());
  EXPECT_EQ(status, ZipStatus::kOutOfMemory);
}

}  // namespace
