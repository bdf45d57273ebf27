// The host's two texts of document-level settings, from arbitrary bytes (one unit per
// byte, so that seeds read as text):
// - as a protection text: what parses is written, parsed and written again, and then once
//   more; the last two texts are equal (the first parse may complete the record: a class
//   or type name it did not know comes back as "hash" and "typeAny", a legacy flag 0
//   without a hash text comes back 1), and every text written parses;
// - as a custom-property host text: what is read has a name and a known type and no
//   separator in its texts, and its host text reads back to the same properties (a String
//   value escaped once more).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "docxfilter.h"
#include "frame/byte_cursor.h"
#include "frame/error.h"
#include "host/host_settings.h"
#include "parts/doc_protection.h"
#include "util/xml_char_escapes.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

std::u16string Written(const kw::DocProtection& p) {
  kw::SecretU16String text;
  Require(kw::WriteProtectionText(p, text) == kw::hr::kOk);
  return std::u16string(text.View());
}

void ProtectionText(const std::u16string& input) {
  kw::DocProtection p;
  if (kw::ParseProtectionText(p, input) != kw::hr::kOk) return;
  const std::u16string first = Written(p);
  Require(kw::ParseProtectionText(p, first) == kw::hr::kOk);
  const std::u16string second = Written(p);
  Require(kw::ParseProtectionText(p, second) == kw::hr::kOk);
  Require(Written(p) == second);
}

QxHandle Block(const std::u16string& units) {
  const QxHandle h = HostGlobalAlloc(QX_GHND, units.size() * 2);
  auto* p = static_cast<uint8_t*>(HostGlobalLock(h));
  for (size_t i = 0; p && i < units.size(); ++i) kw::StoreLE16(p + 2 * i, units[i]);
  HostGlobalUnlock(h);
  return h;
}

bool Clean(const std::u16string& s) { return s.find_first_of(std::u16string(u"\x0000\x0001", 2)) == std::u16string::npos; }

void CustomProperties(const std::u16string& input) {
  std::vector<kw::CustomProperty> read;
  const QxHandle h = Block(input);
  kw::ReadCustomPropertiesFromHost(read, h);
  HostGlobalFree(h);
  std::u16string text;
  for (const kw::CustomProperty& p : read) {
    Require(!p.name.empty() && p.typeIndex >= 0 && p.typeIndex <= 3);
    Require(Clean(p.name) && Clean(p.typeName) && Clean(p.valueText));
    std::vector<uint8_t> bytes(p.HostTextUnits() * 2);
    kw::ByteWriter w(bytes.data(), bytes.size());
    p.WriteHostText(w);
    for (size_t i = 0; i < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(kw::LoadLE16(&bytes[i])));
  }
  if (read.empty()) return;
  text.push_back(u'\0');
  std::vector<kw::CustomProperty> again;
  const QxHandle h2 = Block(text);
  kw::ReadCustomPropertiesFromHost(again, h2);
  HostGlobalFree(h2);
  Require(again.size() == read.size());
  for (size_t i = 0; i < read.size(); ++i) {
    std::u16string expected = read[i].valueText;
    if (read[i].typeIndex == kw::CustomProperty::kString) kw::EncodeXmlCharEscapes(expected, false);
    Require(again[i].name == read[i].name && again[i].typeIndex == read[i].typeIndex && again[i].valueText == expected);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  std::u16string units(data, data + size);
  try {
    ProtectionText(units);
    CustomProperties(units);
  } catch (const std::bad_alloc&) {
  } catch (const kw::exception&) {
  }
  return 0;
}
