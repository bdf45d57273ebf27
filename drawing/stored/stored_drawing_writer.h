// The stored drawing: a DrawingML shape, group or canvas that the host cannot hold as its
// own objects, kept as one XML document in the host object of type drawing. The document
// is Strict DrawingML under a "w:document" root (UTF-8, the declaration first, no
// whitespace between elements):
//
//   <w:document xmlns:w="...strict wordprocessingml" xmlns:a="...strict drawingml"
//               xmlns:wp="...strict wordprocessingDrawing">
//     <wp:wsp> | <wp:wgp> | <wp:wpc>   the drawing root, members as wp:wsp and wp:grpSp
//
// Only resolved values are stored: colours as RGB with an optional alpha, no style
// references, no picture fills, no text-box text, no connection targets, no auto-fit.
// Element and attribute order are fixed: the export reads this form back, and documents
// the host saved earlier carry it.
#pragma once

namespace kw {

class CFIShape;
class CFObj;
class DomDocument;
class DomNode;

// Writes the object's model (shape, group or canvas) as a stored drawing into the host
// description's XML document and sets the header's length. False, with the document empty
// and the header reset (version 100, offset 16, length 0), for any other model kind, a
// missing model, or an empty serialisation. The offset of the root's own transform is set
// to 0, 0 in the model first: the host object carries the position.
bool WriteStrictDrawing(CFIShape& object, CFObj& host);

// The members of a group or canvas under `parent`: a shape member as "wp:wsp", a group
// member as "wp:grpSp" followed by its own members; members of other kinds are skipped.
void WriteStrictGroup(const CFIShape& container, DomDocument& document, DomNode& parent);

}  // namespace kw
