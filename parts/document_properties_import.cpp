/*
 * Parses one document-property part with a SAX reader and stores what it finds through the
 * references in a PropertiesPass. The start handler chosen for the part accepts the root once and
 * installs a child handler; the children collect their text, and an end handler moves it to its
 * place. Dates and custom-property values wait in members of the reader, because they are judged
 * when the enclosing element ends. Every call builds a new reader, so no parsing state passes from
 * one part to the next.
 */
#include "parts/document_properties_import.h"

#include <string>

#include "util/text_helpers.h"
#include "util/value_parsers.h"
#include "xml/sax_engine.h"

namespace kw {

namespace {

constexpr uint32_t kCorePass = 10;
constexpr uint32_t kExtendedPass = 11;
constexpr uint32_t kCustomPass = 12;

constexpr std::u16string_view kPropertySetId = u"{D5CDD505-2E9C-101B-9397-08002B2CF9AE}";

// Strict and transitional packages use different namespaces for the same elements, and either one
// is accepted.
bool IsNs(int32_t ns, Ns transitional, Ns strict) { return ns == Id(transitional) || ns == Id(strict); }

class PropertiesReader : public SaxEngine {
 public:
  explicit PropertiesReader(PropertiesPass& pass) : m_pass(pass) { ProbeMsxmlVersion(); }

  void Read(PropertiesPart part, std::span<const uint8_t> xml) {
    switch (part) {
      case PropertiesPart::kCore:
        m_passCode = kCorePass;
        m_startHandler = Handler(&PropertiesReader::ReadCorePropertiesRoot);
        break;
      case PropertiesPart::kExtended:
        m_passCode = kExtendedPass;
        m_startHandler = Handler(&PropertiesReader::ReadAppPropertiesRoot);
        break;
      case PropertiesPart::kCustom:
        m_passCode = kCustomPass;
        m_startHandler = Handler(&PropertiesReader::ReadCustomPropertiesRoot);
        break;
    }
    // The pass code and the start handler must be in place before this call, since parsing runs
    // the handlers.
    ParseXml(xml);
  }

 private:
  DocumentInfo& Info() { return m_pass.info; }

  // Collects the element's text into `target` (replacing it) and sets its presence bit.
  void CollectTextInto(std::u16string& target, uint32_t bit) {
    // The bit is set at the start tag, before the text arrives, so an empty element counts as
    // present. For the two dates EndCoreProperties takes the bit back when the text does not
    // parse.
    Info().presence |= bit;
    m_target = &target;
    CollectElementText(Handler(&PropertiesReader::EndCollectedText));
  }

  void EndCollectedText() {
    ClearTextHandler();
    // Assignment replaces what was there, so of two title elements the later one wins.
    if (m_target) *m_target = std::move(m_collectedText);
    m_target = nullptr;
  }

  // ---- Core properties ---------------------------------------------------------------

  void ReadCorePropertiesRoot() {
    const ElementFrame& f = CurrentFrame();
    // The flag keeps a second matching element from installing the handlers again.
    if (f.Key() != Key(Ns::CoreProperties, El::coreProperties) || m_rootTaken) return;
    m_rootTaken = true;
    InstallChildHandler(Handler(&PropertiesReader::ReadCoreProperties),
                        Handler(&PropertiesReader::EndCoreProperties));
  }

  void ReadCoreProperties() {
    const ElementFrame& f = CurrentFrame();
    DocumentInfo& info = Info();
    switch (f.Key()) {
      case Key(Ns::DcElements, El::title):
        CollectTextInto(info.title, DocumentInfo::kTitle);
        break;
      case Key(Ns::DcElements, El::creator):
        CollectTextInto(info.creator, DocumentInfo::kCreator);
        break;
      case Key(Ns::DcElements, El::subject):
        CollectTextInto(info.subject, DocumentInfo::kSubject);
        break;
      case Key(Ns::CoreProperties, El::keywords):
        CollectTextInto(info.keywords, DocumentInfo::kKeywords);
        break;
      case Key(Ns::DcTerms, El::created):
        // The text goes to a member first and is parsed in EndCoreProperties. A date without the
        // W3CDTF type is ignored and its presence bit is not set here.
        if (HasW3cdtfType()) CollectTextInto(m_createdText, DocumentInfo::kCreated);
        break;
      case Key(Ns::DcTerms, El::modified):
        if (HasW3cdtfType()) CollectTextInto(m_modifiedText, DocumentInfo::kModified);
        break;
      default:
        break;
    }
  }

  // xsi:type naming the DCMI terms type W3CDTF through a prefix bound to that namespace.
  bool HasW3cdtfType() {
    while (NextAttribute()) {
      if (m_cursor.Key() != Key(Ns::Xsi, At::type)) continue;
      size_t colon = 0;
      if (ResolveQNameValue(colon) != Id(Ns::DcTerms)) return false;
      // In "dcterms:W3CDTF" the colon is at index 7, so the comparison starts at index 8.
      return std::u16string_view(m_cursor.value).substr(colon + 1) == u"W3CDTF";
    }
    return false;
  }

  // Runs when the root ends, once both date texts are complete. A text that does not parse clears
  // its presence bit and resets the date, so a set bit goes with a usable value.
  void EndCoreProperties() {
    DocumentInfo& info = Info();
    const auto date = [&info](std::u16string& text, DateTime& value, uint32_t bit) {
      if (!(info.presence & bit)) return;
      if (!value.ParseW3CDTF(text, 0)) {
        info.presence &= ~bit;
        value = DateTime();
      }
      text.clear();
    };
    date(m_createdText, info.created, DocumentInfo::kCreated);
    date(m_modifiedText, info.modified, DocumentInfo::kModified);
  }

  // ---- Extended properties -----------------------------------------------------------

  void ReadAppPropertiesRoot() {
    const ElementFrame& f = CurrentFrame();
    if (!IsNs(f.nsId, Ns::ExtendedProperties, Ns::StrictExtendedProperties) || f.elementId != Id(El::Properties) ||
        m_rootTaken)
      return;
    m_rootTaken = true;
    InstallChildHandler(Handler(&PropertiesReader::ReadAppProperties),
                        Handler(&PropertiesReader::RestoreParentHandler));
  }

  void ReadAppProperties() {
    const ElementFrame& f = CurrentFrame();
    if (!IsNs(f.nsId, Ns::ExtendedProperties, Ns::StrictExtendedProperties)) return;
    DocumentInfo& info = Info();
    if (f.elementId == Id(El::Application)) {
      info.presence |= DocumentInfo::kApplication;
      // This element has its own end handler because the producer version must be read from the
      // text after it is stored.
      CollectElementText(Handler(&PropertiesReader::EndApplicationText));
    } else if (f.elementId == Id(El::HyperlinkBase)) {
      CollectTextInto(info.hyperlinkBase, DocumentInfo::kHyperlinkBase);
    }
  }

  void EndApplicationText() {
    ClearTextHandler();
    Info().application = std::move(m_collectedText);
    ReadProducerVersion(Info().application, false, m_pass.modeWord, m_pass.settings);
  }

  // ---- Custom properties -------------------------------------------------------------

  enum class Kind { kNone, kBoolean, kDouble, kInt32, kString };

  void ReadCustomPropertiesRoot() {
    const ElementFrame& f = CurrentFrame();
    if (!IsNs(f.nsId, Ns::CustomProperties, Ns::StrictCustomProperties) || f.elementId != Id(El::Properties) ||
        m_rootTaken)
      return;
    m_rootTaken = true;
    InstallChildHandler(Handler(&PropertiesReader::ReadCustomProperty),
                        Handler(&PropertiesReader::RestoreParentHandler));
  }

  void ClearProperty() {
    m_property.ClearStrings();
    m_property.ClearValue();
    m_kind = Kind::kNone;
  }

  void ReadCustomProperty() {
    const ElementFrame& f = CurrentFrame();
    if (!IsNs(f.nsId, Ns::CustomProperties, Ns::StrictCustomProperties) || f.elementId != Id(El::property)) return;
    // A property refused for its name or identifier returns early and leaves its name in
    // m_property; clearing here keeps that from reaching the next one.
    ClearProperty();
    std::u16string fmtid;
    while (NextAttribute()) {
      if (m_cursor.nsId != f.nsId) continue;  // unprefixed attributes carry the element's namespace
      if (m_cursor.id == Id(At::name)) {
        m_property.SetName(m_cursor.value);
      } else if (m_cursor.id == Id(At::fmtid)) {
        fmtid = m_cursor.value;
        TrimSpaces(fmtid);
      }
    }
    // Attributes can come in any order, so the test waits until the loop is done. Upper case lets
    // an identifier written in lower case match.
    MakeUpperAscii(fmtid);
    // Without the handlers below, the value inside this property is not collected and nothing is
    // added to the list.
    if (m_property.name.empty() || fmtid != kPropertySetId) return;
    InstallChildHandler(Handler(&PropertiesReader::ReadCustomPropertyType),
                        Handler(&PropertiesReader::ReadCustomPropertyValue));
  }

  void ReadCustomPropertyType() {
    const ElementFrame& f = CurrentFrame();
    if (!IsNs(f.nsId, Ns::DocPropsVTypes, Ns::StrictDocPropsVTypes)) return;
    const int32_t el = f.elementId;
    Kind kind = Kind::kNone;
    if (el == Id(El::bool_)) kind = Kind::kBoolean;
    else if (el == Id(El::i1) || el == Id(El::i2) || el == Id(El::i4)) kind = Kind::kInt32;
    else if (el == Id(El::lpstr) || el == Id(El::lpwstr)) kind = Kind::kString;
    else if (el == Id(El::r4) || el == Id(El::r8)) kind = Kind::kDouble;
    // An unlisted type, such as filetime, does not set m_kind. If no listed type appears in the
    // property, TakeValue refuses it and the property is dropped.
    if (kind == Kind::kNone) return;
    m_kind = kind;
    CollectElementText(Handler(&PropertiesReader::EndCustomPropertyText));
  }

  void EndCustomPropertyText() {
    ClearTextHandler();
    m_property.valueText = std::move(m_collectedText);
  }

  // Whether the value text fits the kind; the text becomes the host's form of it.
  bool TakeValue() {
    std::u16string& text = m_property.valueText;
    // Strings keep their leading and trailing spaces; the other kinds are trimmed before they are
    // tested.
    if (m_kind == Kind::kString) {
      m_property.SetStringType();
      return true;
    }
    TrimSpaces(text);
    switch (m_kind) {
      case Kind::kBoolean: {
        bool value = false;
        if (!ParseXsdBoolean(text, value)) return false;
        m_property.SetBoolean(value);
        return true;
      }
      case Kind::kDouble:
        if (text.empty()) return false;
        // A decimal comma becomes a point, so "3,5" is stored as "3.5". Beyond the test for empty
        // text the number is not checked here; the export does that when it picks the element.
        ReplaceChar(text, u',', u'.');
        m_property.SetTypeIndex(CustomProperty::kDouble);
        m_property.valueType = CustomProperty::ValueType::kDouble;
        return true;
      case Kind::kInt32: {
        // Takes an optional minus and the digits after it and cuts the rest: "-12.7" becomes
        // "-12". Text with no digit there, such as "+5" or "-", is refused.
        size_t end = text.starts_with(u'-') ? 1 : 0;
        const size_t digits = end;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9') ++end;
        if (end == digits) return false;
        text.resize(end);
        m_property.SetTypeIndex(CustomProperty::kInt32);
        m_property.valueType = CustomProperty::ValueType::kInt32;
        return true;
      }
      default:
        return false;
    }
  }

  void ReadCustomPropertyValue() {
    if (TakeValue()) {
      m_pass.customProperties.push_back(std::move(m_property));
      // Set just when a property was accepted, so a part whose properties are all refused does not
      // announce a list.
      Info().presence |= DocumentInfo::kCustomProperties;
    }
    // The move above leaves m_property in an unspecified state, so it is reset before it is used
    // again.
    ClearProperty();
  }

  PropertiesPass& m_pass;
  bool m_rootTaken = false;
  // Where the text being collected will go: a string of the document information or one of the
  // date members below. It is null between elements.
  std::u16string* m_target = nullptr;
  std::u16string m_createdText;
  std::u16string m_modifiedText;
  CustomProperty m_property;
  Kind m_kind = Kind::kNone;
};

}  // namespace

void ReadPropertiesPart(PropertiesPart part, std::span<const uint8_t> xml, PropertiesPass& pass) {
  PropertiesReader reader(pass);
  reader.Read(part, xml);
}

}  // namespace kw
