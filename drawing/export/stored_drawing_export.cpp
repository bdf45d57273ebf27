// The stored drawing's read-back and its whitelist conversion into Transitional DrawingML.
#include "drawing/export/stored_drawing_export.h"

#include <array>
#include <initializer_list>
#include <string_view>

#include "frame/error.h"
#include "util/formatters.h"
#include "util/measures.h"
#include "util/name_decoration.h"
#include "util/unique_string_table.h"
#include "xml/dom_attributes.h"
#include "xml/wml_dom_node.h"

namespace kw {

namespace {

constexpr uint8_t kBom[] = {0xEF, 0xBB, 0xBF};

// Compares the namespace and not the prefix, so a stored document may bind its own prefixes. Nodes
// that are not elements are turned away first.
bool IsIn(const StoredXmlNode& node, Ns ns) { return node.IsElement() && node.NamespaceId() == Id(ns); }

// The stored form keeps shapes, groups and canvases in one Strict namespace, while the converter
// writes them in three separate Word 2010 namespaces.
bool IsWp(const StoredXmlNode& node, std::u16string_view name) {
  return IsIn(node, Ns::StrictWordprocessingDrawing) && node.LocalName() == name;
}

// ---- The converter's rules ------------------------------------------------------------
enum class AttrMode : uint8_t {
  kCopy,          // copied when not empty (an empty value counts as absent)
  kValueOrEmpty,  // copied, an empty value as an empty attribute
  kAsStored,      // copied as stored, also when empty
  kRotation,      // an empty value becomes "0"
};
// The mode only decides what happens to an empty value; a value that is not empty is copied in
// each mode.
struct AttrRule {
  std::u16string_view name;
  AttrMode mode = AttrMode::kCopy;
};

// Each value selects a row of kRules, and RuleOf throws for one without a row, so a new value
// needs a new row. kConnection, kOff and kPrstDash also have their own branches in
// Converter::Element.
enum class Rule : uint8_t {
  kBg, kWhole, kCNvSpPr, kCNvCnPr, kCNvGrpSpPr, kSpLocks, kCxnSpLocks, kGrpSpLocks, kConnection, kSpPr, kGrpSpPr,
  kXfrmShape, kXfrmGroup, kOff, kChOff, kExt, kPrstGeom, kCustGeom, kGuideList, kGuide, kAhLst, kAhPolar, kAhXY,
  kCxnLst, kCxn, kRect, kPathLst, kPath, kOnePoint, kTwoPoints, kThreePoints, kArcTo, kPoint, kLn, kPrstDash,
  kCustDash, kDs, kMiter, kLineEnd, kSolidFill, kSrgb, kHsl, kScrgb, kAlpha, kBodyPr, kEmpty,
};

// The same name can lead to different rules under different parents: xfrm is kXfrmShape inside
// spPr but kXfrmGroup inside grpSpPr, where chOff and chExt pass as well.
struct ChildRule {
  std::u16string_view name;  // in the Strict DrawingML namespace
  Rule rule;
};

// One row of the whitelist. An attribute or child that the row does not name is dropped and the
// conversion goes on, while a missing required attribute or a wrong child count fails the whole
// drawing. Adding a name to the first two lists therefore lets more through, but adding a required
// name sends more drawings back to their picture.
struct ElementRule {
  Rule rule;
  std::initializer_list<AttrRule> attributes;
  std::initializer_list<ChildRule> children;
  // Converter::Attributes keeps flags for eight names at most; the longest list in the table has
  // four.
  std::initializer_list<std::u16string_view> required;  // attributes that must be met
  std::u16string_view countedChild;  // a child that must appear exactly `count` times
  // 0 turns the count check off, which is what a row gets when it ends before countedChild.
  uint8_t count = 0;
};

// Marks switches such as flipH and noMove, whose empty value is passed on as an empty attribute
// and not dropped.
constexpr AttrMode E = AttrMode::kValueOrEmpty;

// Rows name what they have; the counted child is only given where it matters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
const ElementRule kRules[] = {
    {Rule::kBg, {}, {{u"noFill", Rule::kEmpty}, {u"solidFill", Rule::kSolidFill}}, {}},
    {Rule::kWhole, {}, {{u"ln", Rule::kLn}}, {}},
    {Rule::kCNvSpPr, {}, {{u"spLocks", Rule::kSpLocks}}, {}},
    {Rule::kCNvCnPr, {}, {{u"cxnSpLocks", Rule::kCxnSpLocks}, {u"stCxn", Rule::kConnection}, {u"endCxn", Rule::kConnection}}, {}},
    {Rule::kCNvGrpSpPr, {}, {{u"grpSpLocks", Rule::kGrpSpLocks}}, {}},
    {Rule::kSpLocks,
     {{u"noAdjustHandles", E}, {u"noChangeArrowheads", E}, {u"noChangeAspect", E}, {u"noChangeShapeType", E},
      {u"noCrop", E}, {u"noDrilldown", E}, {u"noEditPoints", E}, {u"noGrp", E}, {u"noHBand", E}, {u"noMove", E},
      {u"noResize", E}, {u"noRot", E}, {u"noSelect", E}, {u"noTextEdit", E}},
     {}, {}},
    {Rule::kCxnSpLocks,
     {{u"noAdjustHandles", E}, {u"noChangeArrowheads", E}, {u"noChangeAspect", E}, {u"noChangeShapeType", E},
      {u"noCrop", E}, {u"noDrilldown", E}, {u"noEditPoints", E}, {u"noGrp", E}, {u"noHBand", E}, {u"noMove", E},
      {u"noResize", E}, {u"noRot", E}, {u"noSelect", E}},
     {}, {}},
    {Rule::kGrpSpLocks,
     {{u"noChangeAspect", E}, {u"noGrp", E}, {u"noMove", E}, {u"noResize", E}, {u"noRot", E}, {u"noSelect", E},
      {u"noUngrp", E}},
     {}, {}},
    {Rule::kConnection, {}, {}, {u"id", u"idx"}},  // attributes written by the connection code
    {Rule::kSpPr, {{u"bwMode"}},
     {{u"xfrm", Rule::kXfrmShape}, {u"custGeom", Rule::kCustGeom}, {u"prstGeom", Rule::kPrstGeom},
      {u"noFill", Rule::kEmpty}, {u"solidFill", Rule::kSolidFill}, {u"ln", Rule::kLn}},
     {}},
    {Rule::kGrpSpPr, {{u"bwMode"}},
     {{u"xfrm", Rule::kXfrmGroup}, {u"noFill", Rule::kEmpty}, {u"solidFill", Rule::kSolidFill}}, {}},
    {Rule::kXfrmShape, {{u"flipH", E}, {u"flipV", E}, {u"rot", AttrMode::kRotation}},
     {{u"off", Rule::kOff}, {u"ext", Rule::kExt}}, {}},
    {Rule::kXfrmGroup, {{u"flipH", E}, {u"flipV", E}, {u"rot", AttrMode::kRotation}},
     {{u"off", Rule::kOff}, {u"ext", Rule::kExt}, {u"chOff", Rule::kChOff}, {u"chExt", Rule::kExt}}, {}},
    {Rule::kOff, {{u"x"}, {u"y"}}, {}, {u"x", u"y"}},
    {Rule::kChOff, {{u"x"}, {u"y"}}, {}, {u"x", u"y"}},
    {Rule::kExt, {{u"cx"}, {u"cy"}}, {}, {u"cx", u"cy"}},
    {Rule::kPrstGeom, {{u"prst"}}, {{u"avLst", Rule::kGuideList}}, {u"prst"}},
    {Rule::kCustGeom, {},
     {{u"avLst", Rule::kGuideList}, {u"gdLst", Rule::kGuideList}, {u"ahLst", Rule::kAhLst}, {u"cxnLst", Rule::kCxnLst},
      {u"rect", Rule::kRect}, {u"pathLst", Rule::kPathLst}},
     {}},
    {Rule::kGuideList, {}, {{u"gd", Rule::kGuide}}, {}},
    {Rule::kGuide, {{u"name"}, {u"fmla"}}, {}, {u"fmla", u"name"}},
    {Rule::kAhLst, {}, {{u"ahPolar", Rule::kAhPolar}, {u"ahXY", Rule::kAhXY}}, {}},
    {Rule::kAhPolar, {{u"gdRefR"}, {u"gdRefAng"}, {u"maxR"}, {u"maxAng"}, {u"minR"}, {u"minAng"}},
     {{u"pos", Rule::kPoint}}, {}, u"pos", 1},
    {Rule::kAhXY, {{u"gdRefX"}, {u"gdRefY"}, {u"maxX"}, {u"maxY"}, {u"minX"}, {u"minY"}}, {{u"pos", Rule::kPoint}},
     {}, u"pos", 1},
    {Rule::kCxnLst, {}, {{u"cxn", Rule::kCxn}}, {}},
    {Rule::kCxn, {{u"ang"}}, {{u"pos", Rule::kPoint}}, {u"ang"}},
    {Rule::kRect, {{u"l"}, {u"t"}, {u"r"}, {u"b"}}, {}, {u"l", u"t", u"r", u"b"}},
    {Rule::kPathLst, {}, {{u"path", Rule::kPath}}, {}},
    {Rule::kPath, {{u"extrusionOk"}, {u"fill"}, {u"h"}, {u"w"}, {u"stroke", E}},
     {{u"moveTo", Rule::kOnePoint}, {u"lnTo", Rule::kOnePoint}, {u"arcTo", Rule::kArcTo},
      {u"quadBezTo", Rule::kTwoPoints}, {u"cubicBezTo", Rule::kThreePoints}, {u"close", Rule::kEmpty}},
     {}},
    {Rule::kOnePoint, {}, {{u"pt", Rule::kPoint}}, {}, u"pt", 1},
    {Rule::kTwoPoints, {}, {{u"pt", Rule::kPoint}}, {}, u"pt", 2},
    {Rule::kThreePoints, {}, {{u"pt", Rule::kPoint}}, {}, u"pt", 3},
    {Rule::kArcTo, {{u"wR"}, {u"hR"}, {u"stAng"}, {u"swAng"}}, {}, {u"wR", u"hR", u"stAng", u"swAng"}},
    {Rule::kPoint, {{u"x"}, {u"y"}}, {}, {u"x", u"y"}},
    {Rule::kLn, {{u"algn"}, {u"cap"}, {u"cmpd"}, {u"w"}},
     {{u"noFill", Rule::kEmpty}, {u"solidFill", Rule::kSolidFill}, {u"prstDash", Rule::kPrstDash},
      {u"custDash", Rule::kCustDash}, {u"round", Rule::kEmpty}, {u"bevel", Rule::kEmpty}, {u"miter", Rule::kMiter},
      {u"headEnd", Rule::kLineEnd}, {u"tailEnd", Rule::kLineEnd}},
     {}},
    {Rule::kPrstDash, {}, {}, {}},  // "val" by the dash table
    {Rule::kCustDash, {}, {{u"ds", Rule::kDs}}, {}},
    {Rule::kDs, {{u"d"}, {u"sp"}}, {}, {u"d", u"sp"}},
    {Rule::kMiter, {{u"lim"}}, {}, {}},
    {Rule::kLineEnd, {{u"len"}, {u"type"}, {u"w"}}, {}, {}},
    {Rule::kSolidFill, {}, {{u"hslClr", Rule::kHsl}, {u"scrgbClr", Rule::kScrgb}, {u"srgbClr", Rule::kSrgb}}, {}},
    {Rule::kSrgb, {{u"val"}}, {{u"alpha", Rule::kAlpha}}, {u"val"}},
    {Rule::kHsl, {{u"hue"}, {u"lum"}, {u"sat"}}, {{u"alpha", Rule::kAlpha}}, {u"hue", u"lum", u"sat"}},
    {Rule::kScrgb, {{u"r"}, {u"g"}, {u"b"}}, {{u"alpha", Rule::kAlpha}}, {u"r", u"g", u"b"}},
    {Rule::kAlpha, {{u"val"}}, {}, {u"val"}},
    {Rule::kBodyPr,
     {{u"anchorCtr", E}, {u"compatLnSpc", E}, {u"forceAA", E}, {u"fromWordArt", E}, {u"rtlCol", E},
      {u"spcFirstLastPara", E}, {u"upright", E}, {u"anchor"}, {u"bIns"}, {u"horzOverflow"}, {u"lIns"}, {u"numCol"},
      {u"rIns"}, {u"rot"}, {u"spcCol"}, {u"tIns"}, {u"vert"}, {u"vertOverflow"}, {u"wrap"}},
     {{u"noAutofit", Rule::kEmpty}, {u"normAutofit", Rule::kEmpty}, {u"spAutoFit", Rule::kEmpty}},
     {}},
    {Rule::kEmpty, {}, {}, {}},
};
#pragma GCC diagnostic pop

// A plain search, so the order of the rows is free. A rule without a row is an error in the table
// and throws.
const ElementRule& RuleOf(Rule r) {
  for (const ElementRule& e : kRules)
    if (e.rule == r) return e;
  ThrowError(err::kInternal);
}

constexpr std::u16string_view kPresetDashes[] = {u"dash",     u"dashDot",       u"dot",        u"lgDash",
                                                 u"lgDashDot", u"lgDashDotDot",  u"solid",      u"sysDash",
                                                 u"sysDashDot", u"sysDashDotDot", u"sysDot"};

// ---- The conversion ---------------------------------------------------------------------
class Converter {
 public:
  // The converter runs with or without output. Below a null node Append and Set do nothing, but
  // the tests for required attributes and child counts still run, so the checking pass and the
  // writing pass follow the same rules.
  explicit Converter(StoredDrawingNames& names) : m_names(names) {}

  bool Shape(const StoredXmlNode& in, CWmlDomNode* out, bool root, CWmlDomNode** extensionList);
  bool Group(const StoredXmlNode& in, CWmlDomNode* out, bool root, int depth, CWmlDomNode** extensionList);
  bool Canvas(const StoredXmlNode& in, CWmlDomNode* out, CWmlDomNode** extensionList);

 private:
  // A null parent gives a null child, which carries the checking mode down through the recursion.
  CWmlDomNode* Append(CWmlDomNode* parent, std::u16string_view name, Ns ns) {
    if (!parent) return nullptr;
    const int32_t id = LookupElement(name);
    // The names come from the rules and from literals in this class, or have been compared with
    // such literals, so an unknown one is a programming error and not bad input.
    if (id < 0) ThrowError(err::kInternal);
    return AppendElement(parent, id, NamespacePrefix(ns), NamespaceUri(ns));
  }
  static void Set(CWmlDomNode* out, std::u16string_view name, std::u16string_view value) {
    if (out) SetAttributeString(out, AttrName(name), value);
  }
  bool Element(const StoredXmlNode& in, CWmlDomNode* out, Rule rule, bool root);
  bool Attributes(const StoredXmlNode& in, CWmlDomNode* out, const ElementRule& rule);
  bool NonVisual(const StoredXmlNode& in, CWmlDomNode* out, bool root);
  bool Connection(const StoredXmlNode& in, CWmlDomNode* out);
  // The first child of a Strict wp name, or null.
  static const StoredXmlNode* FirstWp(const StoredXmlNode& in, std::u16string_view name) {
    for (size_t i = 0; i < in.ChildCount(); ++i)
      if (IsWp(in.Child(i), name)) return &in.Child(i);
    return nullptr;
  }

  // Held by reference, so the caller's object must outlive the converter. NonVisual fills its
  // connection map and Connection reads it.
  StoredDrawingNames& m_names;
};

// Copies the attributes the rule names, in their stored order, and reports whether the required
// ones were met. Attributes are matched by local name alone, without their namespace.
bool Converter::Attributes(const StoredXmlNode& in, CWmlDomNode* out, const ElementRule& rule) {
  // One flag for each required name, in the order of the rule's list.
  std::array<bool, 8> met{};
  for (const StoredXmlAttribute& a : in.Attributes()) {
    for (const AttrRule& r : rule.attributes) {
      if (a.localName != r.name) continue;
      if (a.value.empty() && r.mode == AttrMode::kCopy) break;
      // An empty rot becomes 0, while an empty flipH stays empty.
      Set(out, r.name, a.value.empty() && r.mode == AttrMode::kRotation ? std::u16string_view(u"0")
                                                                         : std::u16string_view(a.value));
      break;
    }
    // This test is separate from the copying and asks for a value whatever the mode: an ext with
    // an empty cx fails just like one without cx.
    size_t k = 0;
    for (std::u16string_view name : rule.required) {
      if (k < met.size() && a.localName == name && !a.value.empty()) met[k] = true;
      ++k;
    }
  }
  for (size_t k = 0; k < rule.required.size() && k < met.size(); ++k)
    if (!met[k]) return false;
  return true;
}

// Writes the attributes of one element and then descends into the children its rule names, in
// their stored order. A child from another namespace or without an entry is skipped with its whole
// subtree. A false result travels up through the recursion and fails the drawing.
bool Converter::Element(const StoredXmlNode& in, CWmlDomNode* out, Rule ruleId, bool root) {
  const ElementRule& rule = RuleOf(ruleId);
  // A connection cannot be copied by the table, because the id of the shape it refers to may have
  // changed.
  if (ruleId == Rule::kConnection) return Connection(in, out);
  // The stored x and y of the root are not looked at in this branch, so a root offset that lacks
  // them does not fail the drawing.
  if ((ruleId == Rule::kOff) && root) {
    // The drawing root's offset is the frame's position: written 0, 0.
    Set(out, u"x", u"0");
    Set(out, u"y", u"0");
  } else if (ruleId == Rule::kPrstDash) {
    // Only a value from the list of preset dashes is written. With another value the element
    // stands without val, and the conversion goes on.
    if (const StoredXmlAttribute* val = in.FindAttribute(u"val"))
      for (std::u16string_view dash : kPresetDashes)
        if (val->value == dash) Set(out, u"val", dash);
  } else if (!Attributes(in, out, rule)) {
    return false;
  }
  // Counts the children the rule wants in a fixed number. quadBezTo needs two pt elements, so one
  // or three make the final test fail.
  size_t counted = 0;
  for (size_t i = 0; i < in.ChildCount(); ++i) {
    const StoredXmlNode& child = in.Child(i);
    if (!IsIn(child, Ns::StrictDrawingMain)) continue;
    for (const ChildRule& c : rule.children) {
      if (child.LocalName() != c.name) continue;
      if (c.name == rule.countedChild) ++counted;
      // The root mark passes from the properties to xfrm and from there to off, and no further.
      // The chOff of a root group is left out on purpose of the rule: it sets the origin of the
      // members' coordinates, so zeroing it would shift them against the group.
      const bool childRoot = root && (c.rule == Rule::kXfrmShape || c.rule == Rule::kXfrmGroup || c.rule == Rule::kOff);
      if (!Element(child, Append(out, c.name, Ns::DrawingMain), c.rule, childRoot)) return false;
      break;
    }
  }
  return rule.count == 0 || counted == rule.count;
}

// Both attributes must be present and not empty. If the shape stored with id 4 was written with id
// 12, a connector that refers to 4 is written with 12. An id without a record is copied as stored.
bool Converter::Connection(const StoredXmlNode& in, CWmlDomNode* out) {
  const StoredXmlAttribute* id = in.FindAttribute(u"id");
  const StoredXmlAttribute* idx = in.FindAttribute(u"idx");
  if (!id || id->value.empty() || !idx || idx->value.empty()) return false;
  const auto it = m_names.connections.find(id->value);
  Set(out, u"id", it != m_names.connections.end() ? std::u16string_view(FormatUnsigned(it->second)) : id->value);
  Set(out, u"idx", idx->value);
  return true;
}

// Gives a shape or group its id and name. The stored id must not be empty, while the name only has
// to be present and may be empty.
bool Converter::NonVisual(const StoredXmlNode& in, CWmlDomNode* out, bool root) {
  const StoredXmlAttribute* id = nullptr;
  const StoredXmlAttribute* name = nullptr;
  for (const StoredXmlAttribute& a : in.Attributes()) {
    if (a.localName == u"hidden") Set(out, u"hidden", a.value);
    else if (a.localName == u"descr" || a.localName == u"title") Set(out, a.localName, a.value);
    else if (a.localName == u"id" && !a.value.empty()) id = &a;
    else if (a.localName == u"name") name = &a;
  }
  if (!id || !name) return false;
  // The steps after this line change the name table, the counter and the connection map, so the
  // checking pass has to leave here; otherwise one drawing would take its ids twice.
  if (!out || !m_names.names) return true;  // a check only
  UniqueStringTable& table = *m_names.names;
  uint32_t written = 0;
  std::u16string writtenName;
  // If the given id lies outside the table, the root is treated like a nested shape and gets a new
  // id.
  if (root && m_names.objectId != 0 && m_names.objectId <= table.Count()) {
    // The root repeats the frame's wp:docPr: the drawing object's own id and name.
    written = m_names.objectId;
    writtenName = table.At(written);
  } else {
    // The name is read back from the table under the new id, so the id and name that are written
    // belong together. An id of 0 or beyond the table leaves the name empty.
    written = MakeUniqueObjectId(name->value, table, *m_names.counter);
    if (written != 0 && written <= table.Count()) writtenName = table.At(written);
  }
  // The key is the stored id, by which connectors refer to the shape. If a stored id occurs twice,
  // the later shape replaces the earlier one.
  m_names.connections[std::u16string(id->value)] = written;
  Set(out, u"id", FormatUnsigned(written));
  Set(out, u"name", writtenName);
  return true;
}

// The parts are looked up first and written afterwards, so their stored order does not matter. A
// missing part is no failure, but a part that breaks its rule is. Children of other names are not
// looked for and do not reach the output.
bool Converter::Shape(const StoredXmlNode& in, CWmlDomNode* out, bool root, CWmlDomNode** extensionList) {
  // This one is copied outside the rules, also when its value is empty.
  if (const StoredXmlAttribute* a = in.FindAttribute(u"normalEastAsianFlow")) Set(out, a->localName, a->value);
  // The schema's order, each part once: cNvPr, cNvSpPr or cNvCnPr (the first met), spPr,
  // the root's extension list, bodyPr; a missing one is written empty.
  const StoredXmlNode* nonVisual = FirstWp(in, u"cNvPr");
  const StoredXmlNode* locks = nullptr;
  for (size_t i = 0; i < in.ChildCount() && !locks; ++i)
    if (IsWp(in.Child(i), u"cNvSpPr") || IsWp(in.Child(i), u"cNvCnPr")) locks = &in.Child(i);
  const StoredXmlNode* properties = FirstWp(in, u"spPr");
  const StoredXmlNode* body = FirstWp(in, u"bodyPr");
  if (nonVisual && !NonVisual(*nonVisual, Append(out, u"cNvPr", Ns::WordShape2010), root)) return false;
  if (locks) {
    // The choice of rule matters because only the connector's row lets stCxn and endCxn through.
    const bool connector = locks->LocalName() == u"cNvCnPr";
    if (!Element(*locks, Append(out, locks->LocalName(), Ns::WordShape2010),
                 connector ? Rule::kCNvCnPr : Rule::kCNvSpPr, false))
      return false;
  } else {
    Append(out, u"cNvSpPr", Ns::WordShape2010);
  }
  CWmlDomNode* spPr = Append(out, u"spPr", Ns::WordShape2010);
  if (properties && !Element(*properties, spPr, Rule::kSpPr, root)) return false;
  // The list is created here, at its place before bodyPr, and left empty; the caller fills it
  // through the pointer after the conversion. Nested shapes get none.
  if (root && out && extensionList) *extensionList = Append(out, u"extLst", Ns::WordShape2010);
  CWmlDomNode* bodyPr = Append(out, u"bodyPr", Ns::WordShape2010);
  if (body && !Element(*body, bodyPr, Rule::kBodyPr, false)) return false;
  return true;
}

// The depth is 1 for a root group and for a group directly on a canvas, and grows by one with each
// nested group, so the limit bounds the recursion on stored data. A group that is too deep or has
// no children fails the whole drawing, which is then shown by its picture.
bool Converter::Group(const StoredXmlNode& in, CWmlDomNode* out, bool root, int depth, CWmlDomNode** extensionList) {
  if (depth > kMaxStoredGroupDepth || in.ChildCount() == 0) return false;
  const StoredXmlNode* nonVisual = FirstWp(in, u"cNvPr");
  const StoredXmlNode* locks = FirstWp(in, u"cNvGrpSpPr");
  const StoredXmlNode* properties = FirstWp(in, u"grpSpPr");
  if (nonVisual && !NonVisual(*nonVisual, Append(out, u"cNvPr", Ns::WordGroup2010), root)) return false;
  // This element and grpSpPr are written even when nothing is stored for them, while cNvPr appears
  // only if it was stored.
  CWmlDomNode* cNvGrpSpPr = Append(out, u"cNvGrpSpPr", Ns::WordGroup2010);
  if (locks && !Element(*locks, cNvGrpSpPr, Rule::kCNvGrpSpPr, false)) return false;
  CWmlDomNode* grpSpPr = Append(out, u"grpSpPr", Ns::WordGroup2010);
  if (properties && !Element(*properties, grpSpPr, Rule::kGrpSpPr, root)) return false;
  // The members come after the group's own properties and keep their stored order, which in
  // DrawingML is also their stacking order. Members other than shapes and groups are left out
  // without a failure.
  for (size_t i = 0; i < in.ChildCount(); ++i) {
    const StoredXmlNode& child = in.Child(i);
    if (IsWp(child, u"wsp")) {
      if (!Shape(child, Append(out, u"wsp", Ns::WordShape2010), false, nullptr)) return false;
    } else if (IsWp(child, u"grpSp")) {
      // A group inside a group is written as grpSp; the same stored element directly on a canvas
      // becomes wgp.
      if (!Group(child, Append(out, u"grpSp", Ns::WordGroup2010), false, depth + 1, nullptr)) return false;
    }
  }
  if (root && out && extensionList) *extensionList = Append(out, u"extLst", Ns::WordGroup2010);
  return true;
}

// A canvas gets no id or name of its own here, and its background and outline are written only if
// they are stored. Its members go through the same Shape and Group code as those of a group, with
// the root mark off, so they take new ids and keep their offsets.
bool Converter::Canvas(const StoredXmlNode& in, CWmlDomNode* out, CWmlDomNode** extensionList) {
  if (const StoredXmlNode* bg = FirstWp(in, u"bg"); bg && !Element(*bg, Append(out, u"bg", Ns::WordCanvas2010), Rule::kBg, false))
    return false;
  if (const StoredXmlNode* whole = FirstWp(in, u"whole");
      whole && !Element(*whole, Append(out, u"whole", Ns::WordCanvas2010), Rule::kWhole, false))
    return false;
  for (size_t i = 0; i < in.ChildCount(); ++i) {
    const StoredXmlNode& child = in.Child(i);
    if (IsWp(child, u"wsp")) {
      if (!Shape(child, Append(out, u"wsp", Ns::WordShape2010), false, nullptr)) return false;
    } else if (IsWp(child, u"grpSp")) {
      if (!Group(child, Append(out, u"wgp", Ns::WordGroup2010), false, 1, nullptr)) return false;
    }
  }
  // The list comes last, after the members.
  if (out && extensionList) *extensionList = Append(out, u"extLst", Ns::WordCanvas2010);
  return true;
}

}  // namespace

// Finds the markup inside the record, loads it and classifies its root. After a failure root is
// null and kind is kNone. After success root points into out.document, so the loaded drawing must
// stay alive and unchanged while root is in use.
bool LoadStoredDrawing(std::span<const uint8_t> body, LoadedStoredDrawing& out) {
  out.root = nullptr;
  out.kind = StoredDrawingRoot::kNone;
  // Twelve bytes cover the two little-endian fields read next, the offset at byte 4 and the length
  // at byte 8.
  if (body.size() < 12) return false;
  // The bytes 10 01 00 00 read as 0x110, or 272. The top byte is made unsigned before the shift,
  // because as an int its high bit would land in the sign.
  const uint32_t offset = static_cast<uint32_t>(body[4] | body[5] << 8 | body[6] << 16 | uint32_t{body[7]} << 24);
  const uint32_t length = static_cast<uint32_t>(body[8] | body[9] << 8 | body[10] << 16 | uint32_t{body[11]} << 24);
  // The offset is tested first so that the subtraction cannot wrap, and the sum of the two fields,
  // which could wrap, is not formed. In a body of 100 bytes an offset of 40 allows a length of up
  // to 60.
  if (length == 0 || offset > body.size() || length > body.size() - offset) return false;
  std::span<const uint8_t> text = body.subspan(offset, length);
  // The byte order mark is not part of the markup, so the parser gets the text behind it. A text
  // of only these three bytes goes on as an empty span.
  if (text.size() >= 3 && std::equal(std::begin(kBom), std::end(kBom), text.begin())) text = text.subspan(3);
  if (!out.document.Load(text, false)) return false;
  const StoredXmlNode* element = out.document.DocumentElement();
  if (!element || element->LocalName() != u"document" || element->ChildCount() == 0) return false;
  // Only the first child of the document decides. If it is not a shape, group or canvas, the
  // drawing is rejected and later siblings are not tried.
  const StoredXmlNode& first = element->Child(0);
  if (IsWp(first, u"wsp")) {
    out.kind = StoredDrawingRoot::kShape;
    // The prefix ends up in the Requires attribute around the drawing, so in each branch it must
    // belong to the namespace that ConvertStoredDrawing uses for that kind.
    out.prefix = u"wps";
  } else if (IsWp(first, u"wgp")) {
    out.kind = StoredDrawingRoot::kGroup;
    out.prefix = u"wpg";
  } else if (IsWp(first, u"wpc")) {
    out.kind = StoredDrawingRoot::kCanvas;
    out.prefix = u"wpc";
  } else {
    return false;
  }
  out.root = &first;
  return true;
}

// Changes only the values it can read. The caller passes in the described size and zero offsets,
// and these remain where an attribute is missing or cannot be parsed. Elements are matched by
// local name, without their namespace.
void ReadStoredShapeTransform(const StoredXmlNode& root, int64_t& cx, int64_t& cy, int64_t& x, int64_t& y) {
  bool off = false, ext = false;
  // Depth 0: spPr; 1: xfrm; 2: off and ext.
  for (size_t i = 0; i < root.ChildCount(); ++i) {
    const StoredXmlNode& spPr = root.Child(i);
    if (!spPr.IsElement() || spPr.LocalName() != u"spPr") continue;
    for (size_t j = 0; j < spPr.ChildCount(); ++j) {
      const StoredXmlNode& xfrm = spPr.Child(j);
      if (!xfrm.IsElement() || xfrm.LocalName() != u"xfrm") continue;
      for (size_t k = 0; k < xfrm.ChildCount(); ++k) {
        const StoredXmlNode& n = xfrm.Child(k);
        if (!n.IsElement()) continue;
        if (n.LocalName() == u"ext" && !ext) {
          // The flag is set before the values are parsed, so the first ext counts even if it is
          // unreadable and a second one cannot replace it. The same holds for off.
          ext = true;
          int64_t v = 0;
          if (const auto* a = n.FindAttribute(u"cx"); a && ParseUInt64Bounded(a->value, v)) cx = v;
          if (const auto* a = n.FindAttribute(u"cy"); a && ParseUInt64Bounded(a->value, v)) cy = v;
        } else if (n.LocalName() == u"off" && !off) {
          off = true;
          int64_t v = 0;
          if (const auto* a = n.FindAttribute(u"x"); a && ParseInt64OrMeasure(a->value, v)) x = v;
          if (const auto* a = n.FindAttribute(u"y"); a && ParseInt64OrMeasure(a->value, v)) y = v;
        }
        // Leaves the three loops at once when both elements have been seen.
        if (off && ext) return;
      }
    }
  }
}

// The search ends at the first ln inside a whole element, whether or not its width can be read.
// Otherwise the width stays as the caller set it; WriteDrawingObject passes 0, which means no
// correction.
void ReadStoredCanvasOutline(const StoredXmlNode& root, int32_t& width) {
  for (size_t i = 0; i < root.ChildCount(); ++i) {
    const StoredXmlNode& whole = root.Child(i);
    if (!whole.IsElement() || whole.LocalName() != u"whole") continue;
    for (size_t j = 0; j < whole.ChildCount(); ++j) {
      const StoredXmlNode& ln = whole.Child(j);
      if (!ln.IsElement() || ln.LocalName() != u"ln") continue;
      int32_t w = 0;
      if (const auto* a = ln.FindAttribute(u"w"); a && ParseCoordinateMeasure(a->value, w)) width = w;
      return;
    }
  }
}

// Serves as check and as writer: with a null graphicData it only reports whether the drawing
// follows the rules. A caller that wants no partial output runs the check first, since the writing
// pass adds nodes before it can meet a failure.
bool ConvertStoredDrawing(const LoadedStoredDrawing& drawing, CWmlDomNode* graphicData, StoredDrawingNames& names,
                          CWmlDomNode** extensionList) {
  if (!drawing.root) return false;
  // Ids recorded for an earlier drawing must not redirect the connectors of this one.
  names.connections.clear();
  Converter converter(names);
  // The uri of graphicData has to name the namespace of the element inside it, so both are set
  // from the same value.
  auto append = [&](El element, Ns ns) -> CWmlDomNode* {
    if (!graphicData) return nullptr;
    SetAttributeString(graphicData, At::uri, NamespaceUri(ns));
    return AppendElement(graphicData, element, NamespacePrefix(ns), NamespaceUri(ns));
  };
  switch (drawing.kind) {
    case StoredDrawingRoot::kShape:
      // The root mark makes a shape or group repeat the frame's id and name and lose its own
      // offset.
      return converter.Shape(*drawing.root, append(El::wsp, Ns::WordShape2010), true, extensionList);
    case StoredDrawingRoot::kGroup:
      return converter.Group(*drawing.root, append(El::wgp, Ns::WordGroup2010), true, 1, extensionList);
    case StoredDrawingRoot::kCanvas:
      return converter.Canvas(*drawing.root, append(El::wpc, Ns::WordCanvas2010), extensionList);
    default:
      return false;
  }
}

}  // namespace kw
