// Settings records as a host passes them with an export, from a line-based text form, for
// `docxfilter export --settings FILE` and for tests. One directive per line; '#' starts a
// comment line; TEXT runs to the end of the line, with the escapes "\n", "\t", "\\" and
// "\uXXXX".
//
//   options WORD                  option bits added to those the lines below set (hex with 0x)
//   pagecolour auto|RRGGBB        the page colour (default automatic)
//   folder TEXT                   the document's folder (the base of relative links)
//   title TEXT                    the title block (option 0x80)
//   creator|subject|keywords|application TEXT
//   created|modified DATE         YYYY-MM-DDThh:mm:ss[Z] (the information block: 0x02000000)
//   property TYPE NAME = VALUE    a custom property (0x08000000); TYPE as the host names it:
//                                 Boolean, Double, Int32, String
//   protectionflags WORD          the host's protection flags (hex with 0x)
//   protection FILE               a protection text from FILE (relative to the settings
//                                 file's folder); sets flag 0x400
//   password                      a plain password, which the caller supplies (standard
//                                 input for the driver)
//
// Page size and margins stay the document's (0 and -1 in the record).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "docxfilter.h"
#include "frame/wipe.h"
#include "host/host_settings.h"

namespace kw {

struct HostSettingsDescription {
  uint32_t optionWord = 0;  // the bits of the `options` lines only
  uint32_t pageColour = 0x80000000;
  std::u16string folder;
  bool hasTitle = false;
  DocumentInfo info;  // title and the information block's items, with their presence bits
  std::vector<CustomProperty> properties;  // name, type name and value text as written
  uint32_t protectionFlags = 0;
  std::string protectionFile;    // as written in the line (empty: none)
  bool passwordFromInput = false;
  // What the caller read for `protection` and `password`.
  SecretU16String protectionText;
  SecretU16String password;
};

// Code 1 for a line that cannot be read; `errorLine` (when given) receives its number.
HostSettingsDescription ParseHostSettingsDescription(std::string_view text, size_t* errorLine = nullptr);

// The record of a description with the blocks it names, as a host hands them over: the
// record's texts point into this object, and the blocks are freed with it.
class HostSettingsRecord {
 public:
  explicit HostSettingsRecord(const HostSettingsDescription& description);
  ~HostSettingsRecord();
  HostSettingsRecord(const HostSettingsRecord&) = delete;
  HostSettingsRecord& operator=(const HostSettingsRecord&) = delete;

  uint8_t* Data() noexcept { return m_record.data(); }
  uint32_t OptionWord() const;
  uint32_t ProtectionFlags() const;

 private:
  std::vector<uint8_t> m_record;
  std::u16string m_folder;
  SecretU16String m_protection;  // the text or the password the record points to
  std::vector<QxHandle> m_blocks;
};

}  // namespace kw
