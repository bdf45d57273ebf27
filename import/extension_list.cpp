// The hook through which DrawingML extension lists reach the host-object markup: an a:ext
// with one of the two host-object identifiers, under the element that may carry it.
#include "import/extension_list.h"

#include <string_view>

#include "drawing/drawing_objects.h"
#include "frame/utf16.h"
#include "import/import.h"

namespace kw {

namespace {

constexpr std::u16string_view kPictureMarkupExtension = u"{85D670A6-A591-439A-A43B-84359350AC5E}";
constexpr std::u16string_view kDrawingMarkupExtension = u"{A2A0BA46-8DB7-4952-BFCE-B747086F0524}";
constexpr uint32_t kDrawingObjectType = 0x8011;

bool IsDrawingMain(int32_t ns) { return ns == Id(Ns::DrawingMain) || ns == Id(Ns::StrictDrawingMain); }

bool IsShapeContainer(int32_t element) {
  return element == Id(El::wgp) || element == Id(El::wpc) || element == Id(El::wsp);
}

}  // namespace

bool IsHostMarkupExtension(int32_t ownerElement, std::u16string_view uri, const CFIShape* drawing) {
  // The owner decides alone for the picture identifier; the drawing identifier also needs a
  // drawing, so a null `drawing` gives false there.
  if (EqualsIgnoreAsciiCase(uri, kPictureMarkupExtension)) return ownerElement == Id(El::cNvPicPr);
  if (EqualsIgnoreAsciiCase(uri, kDrawingMarkupExtension))
    return IsShapeContainer(ownerElement) && drawing && drawing->hostObjectType == kDrawingObjectType;
  return false;
}

// Remembers the owner as an index into the element stack, one below the current depth: at depth 5
// it stores 4. The value 0 stands for no owner.
void CImport::OpenExtensionList() {
  m_extensionListOwner = Depth() > 0 ? Depth() - 1 : 0;
  ++m_extensionListNesting;
  InstallChildHandler(Handler(&CImport::ReadExtensionListChild), Handler(&CImport::EndExtensionList));
}

void CImport::ReadExtensionListChild() {
  const ElementFrame& f = CurrentFrame();
  if (f.elementId != Id(El::ext) || !IsDrawingMain(f.nsId)) return;
  // The index must lie inside the present stack before it is used to read the owner's element id.
  if (m_extensionListOwner == 0 || m_extensionListOwner >= Depth()) return;
  const int32_t owner = m_elementStack[m_extensionListOwner].elementId;
  if (!FindAttribute(At::uri)) return;
  // Any other extension is skipped with its content.
  if (!IsHostMarkupExtension(owner, m_cursor.value, m_currentDrawing.get())) return;
  // Only now are the extension's children read; each return above leaves without installing a
  // handler for them.
  InstallChildHandler(Handler(&CImport::ReadMarkupObject), Handler(&CImport::RestoreParentHandler));
}

void CImport::EndExtensionList() {
  // Lists can nest, so the owner is forgotten only when the last open one ends; the test for above
  // 0 keeps the count from wrapping.
  if (m_extensionListNesting > 0 && --m_extensionListNesting == 0) m_extensionListOwner = 0;
  RestoreParentHandler();
}

}  // namespace kw
