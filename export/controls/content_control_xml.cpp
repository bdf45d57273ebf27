/*
 * Turns the stored markup of one content control into the filtered tokens that are later written
 * out. The text is cut down to its markup and loaded, the root is checked, and the two property
 * elements found under it go to the readers that fill the stream. The shorter overload only
 * supplies a document of its own.
 */
#include "export/controls/content_control_xml.h"

#include "export/controls/sdt_properties.h"
#include "export/controls/sdt_tokens.h"
#include "xml/stored_xml.h"
#include "xml/vocabulary.h"

namespace kw {

namespace {

bool IsWordElement(const StoredXmlNode& node, El element) {
  const int32_t ns = node.NamespaceId();
  return node.IsElement() && node.ElementId() == Id(element) &&
         (ns == Id(Ns::WordMain) || ns == Id(Ns::StrictWordMain) || ns == kNoNamespace);
}

}  // namespace

bool ParseContentControlXml(std::u16string_view xml, SdtTokenStream& stream, int32_t& typeElement) {
  StoredXmlDocument document;
  return ParseContentControlXml(xml, stream, typeElement, document);
}

bool ParseContentControlXml(std::u16string_view xml, SdtTokenStream& stream, int32_t& typeElement,
                            StoredXmlDocument& document) {
  // Both outputs are reset before the first check and nothing is pushed until the last one has
  // passed, so each return of false leaves an empty stream and a type of -1.
  stream.Clear();
  typeElement = -1;
  const size_t end = xml.find(u'\0');
  if (end == std::u16string_view::npos || end == 0) return false;
  std::u16string_view text = xml.substr(0, end);
  const size_t open = text.find(u'<');
  if (open == std::u16string_view::npos) return false;
  text.remove_prefix(open);

  if (!document.Load(text, true)) return false;
  const StoredXmlNode* root = document.DocumentElement();
  if (!root || !IsWordElement(*root, El::sdt) || root->ChildCount() == 0) return false;

  const StoredXmlNode* properties = nullptr;
  const StoredXmlNode* endProperties = nullptr;
  // Only direct children of the root count. Both pointers are held until the loop ends, so the
  // order in the markup does not affect the order written.
  for (size_t i = 0; i < root->ChildCount(); ++i) {
    const StoredXmlNode& child = root->Child(i);
    if (!properties && IsWordElement(child, El::sdtPr)) properties = &child;
    else if (!endProperties && IsWordElement(child, El::sdtEndPr)) endProperties = &child;
  }
  if (!properties && !endProperties) return false;

  // The control is written in the namespace of the paragraph around it, whatever the
  // stored markup was in; its properties come first, as the schema orders them.
  stream.PushElementStart(Id(El::sdt), Id(Ns::WordMain));
  if (properties) ReadSdtProperties(*properties, stream, typeElement);
  if (endProperties) ReadSdtEndProperties(*endProperties, stream);
  stream.PushEnd();
  stream.PushEnd();
  stream.SetCursor(0);
  return true;
}

}  // namespace kw
