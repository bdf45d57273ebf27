#include "parts/settings_import.h"

#include "util/value_parsers.h"
#include "xml/sax_engine.h"

namespace kw {

namespace {

bool IsWord(int32_t ns) { return ns == Id(Ns::WordMain) || ns == Id(Ns::StrictWordMain); }

class SettingsReader : public SaxEngine {
 public:
  explicit SettingsReader(ImportedSettings& out) : m_out(out) { ProbeMsxmlVersion(); }

  void Read(std::span<const uint8_t> xml) {
    m_passCode = 8;
    m_startHandler = Handler(&SettingsReader::ReadRoot);
    ParseXml(xml);
  }

 private:
  void ReadRoot() {
    const ElementFrame& f = CurrentFrame();
    if (!IsWord(f.nsId) || f.elementId != Id(El::settings) || m_rootTaken) return;
    m_rootTaken = true;
    InstallChildHandler(Handler(&SettingsReader::ReadSetting), Handler(&SettingsReader::RestoreParentHandler));
  }

  void ReadSetting() {
    const ElementFrame& f = CurrentFrame();
    if (!IsWord(f.nsId)) return;
    const int32_t el = f.elementId;
    if (el == Id(El::evenAndOddHeaders)) {
      m_out.evenAndOddHeaders = ReadValOnOff();
    } else if (el == Id(El::bordersDoNotSurroundHeader)) {
      m_out.bordersDoNotSurroundHeader = ReadValOnOff();
    } else if (el == Id(El::bordersDoNotSurroundFooter)) {
      m_out.bordersDoNotSurroundFooter = ReadValOnOff();
    } else if (el == Id(El::noTabHangInd)) {
      m_out.noTabHangInd = ReadValOnOff();
    } else if (el == Id(El::doNotUseHTMLParagraphAutoSpacing)) {
      m_out.doNotUseHtmlParagraphAutoSpacing = ReadValOnOff();
    } else if (el == Id(El::defaultTabStop)) {
      uint32_t twips = 0;
      if (FindAttribute(At::val) && ParseUnsignedDecimal(Cursor().value, twips))
        m_out.defaultTabStop = twips;
    }
  }

  ImportedSettings& m_out;
  bool m_rootTaken = false;
};

}  // namespace

ImportedSettings ReadSettingsPart(std::span<const uint8_t> xml) {
  ImportedSettings out;
  SettingsReader reader(out);
  reader.Read(xml);
  return out;
}

}  // namespace kw
