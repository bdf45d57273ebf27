// The host's field types and the names fields are written with, shared by the import and
// the export: one declarative list of (type, name), a name lookup with ASCII letters
// folded, and which host field kinds carry a field-data record.
#pragma once

#include <cstdint>
#include <string_view>

namespace kw {

// X(enumerator, type number, name). Types 0, 1, 2 and 76 have no name; 1 is what an
// unknown name gives. Ordered by type; the lookup index is sorted separately.
#define KW_FIELD_TYPES(X)                                                                  \
  X(Ref, 3, "REF") X(Xe, 4, "XE") X(FtnRef, 5, "FTNREF") X(Set, 6, "SET") X(If, 7, "IF")   \
  X(Index, 8, "INDEX") X(Tc, 9, "TC") X(StyleRef, 10, "STYLEREF") X(Rd, 11, "RD")           \
  X(Seq, 12, "SEQ") X(Toc, 13, "TOC") X(Info, 14, "INFO") X(Title, 15, "TITLE")             \
  X(Subject, 16, "SUBJECT") X(Author, 17, "AUTHOR") X(Keywords, 18, "KEYWORDS")             \
  X(Comments, 19, "COMMENTS") X(LastSavedBy, 20, "LASTSAVEDBY")                             \
  X(CreateDate, 21, "CREATEDATE") X(SaveDate, 22, "SAVEDATE") X(PrintDate, 23, "PRINTDATE") \
  X(RevNum, 24, "REVNUM") X(EditTime, 25, "EDITTIME") X(NumPages, 26, "NUMPAGES")           \
  X(NumWords, 27, "NUMWORDS") X(NumChars, 28, "NUMCHARS") X(FileName, 29, "FILENAME")       \
  X(Template, 30, "TEMPLATE") X(Date, 31, "DATE") X(Time, 32, "TIME") X(Page, 33, "PAGE")   \
  X(Formula, 34, "=") X(Quote, 35, "QUOTE") X(Include, 36, "INCLUDE")                       \
  X(PageRef, 37, "PAGEREF") X(Ask, 38, "ASK") X(FillIn, 39, "FILLIN") X(Data, 40, "DATA")   \
  X(Next, 41, "NEXT") X(NextIf, 42, "NEXTIF") X(SkipIf, 43, "SKIPIF")                       \
  X(MergeRec, 44, "MERGEREC") X(Dde, 45, "DDE") X(DdeAuto, 46, "DDEAUTO")                   \
  X(Glossary, 47, "GLOSSARY") X(Print, 48, "PRINT") X(Eq, 49, "EQ")                         \
  X(GotoButton, 50, "GOTOBUTTON") X(MacroButton, 51, "MACROBUTTON")                         \
  X(AutoNumOut, 52, "AUTONUMOUT") X(AutoNumLgl, 53, "AUTONUMLGL") X(AutoNum, 54, "AUTONUM") \
  X(Import, 55, "IMPORT") X(Link, 56, "LINK") X(Symbol, 57, "SYMBOL") X(Embed, 58, "EMBED") \
  X(MergeField, 59, "MERGEFIELD") X(UserName, 60, "USERNAME")                               \
  X(UserInitials, 61, "USERINITIALS") X(UserAddress, 62, "USERADDRESS")                     \
  X(Barcode, 63, "BARCODE") X(DocVariable, 64, "DOCVARIABLE") X(Section, 65, "SECTION")     \
  X(SectionPages, 66, "SECTIONPAGES") X(IncludePicture, 67, "INCLUDEPICTURE")               \
  X(IncludeText, 68, "INCLUDETEXT") X(FileSize, 69, "FILESIZE") X(FormText, 70, "FORMTEXT") \
  X(FormCheckBox, 71, "FORMCHECKBOX") X(NoteRef, 72, "NOTEREF") X(Toa, 73, "TOA")           \
  X(Ta, 74, "TA") X(MergeSeq, 75, "MERGESEQ") X(Private, 77, "PRIVATE")                     \
  X(Database, 78, "DATABASE") X(AutoText, 79, "AUTOTEXT") X(Compare, 80, "COMPARE")         \
  X(AddIn, 81, "ADDIN") X(Subscriber, 82, "SUBSCRIBER") X(FormDropDown, 83, "FORMDROPDOWN") \
  X(Advance, 84, "ADVANCE") X(DocProperty, 85, "DOCPROPERTY") X(DisplayNfc, 86, "DISPLAYNFC") \
  X(Control, 87, "CONTROL") X(Hyperlink, 88, "HYPERLINK") X(AutoTextList, 89, "AUTOTEXTLIST") \
  X(ListNum, 90, "LISTNUM") X(HtmlControl, 91, "HTMLCONTROL") X(BidiOutline, 92, "BIDIOUTLINE") \
  X(AddressBlock, 93, "ADDRESSBLOCK") X(GreetingLine, 94, "GREETINGLINE") X(Shape, 95, "SHAPE") \
  X(Citation, 96, "CITATION") X(Bibliography, 97, "BIBLIOGRAPHY") X(SdtCell, 98, "SDTCELL")  \
  X(SdtRun, 99, "SDTRUN") X(SdtBlock, 100, "SDTBLOCK") X(SdtRow, 101, "SDTROW")

enum class FieldType : uint32_t {
  kNone = 0,
  kUnknown = 1,
#define KW_FIELD_TYPE_ENUM(id, number, name) id = number,
  KW_FIELD_TYPES(KW_FIELD_TYPE_ENUM)
#undef KW_FIELD_TYPE_ENUM
};

inline constexpr uint32_t kFieldTypeCount = 102;  // slots 0..101
inline constexpr uint32_t kNamedFieldTypeCount = 98;

constexpr uint32_t Id(FieldType t) noexcept { return static_cast<uint32_t>(t); }

// The name of a type as fields are written ("REF", "=", "HYPERLINK"); empty for a type
// without a name and for numbers beyond the table.
std::u16string_view FieldTypeName(uint32_t type) noexcept;
// The type of a field name, ASCII letters compared without case ("page" is PAGE); 1 when
// the name is unknown.
uint32_t FindFieldType(std::u16string_view name) noexcept;

// Host field kinds (the kind byte of runs and field-data records).
namespace fieldkind {
inline constexpr uint8_t kExternalLink = 1;
inline constexpr uint8_t kBookmarkLink = 2;
inline constexpr uint8_t kPageNumber = 3;
inline constexpr uint8_t kBookmark = 4;
inline constexpr uint8_t kTyped = 7;
inline constexpr uint8_t kInstruction = 8;  // the instruction text as stored
inline constexpr uint8_t kPageCount = 9;
inline constexpr uint8_t kCheckBox = 14;
inline constexpr uint8_t kDropDown = 15;
inline constexpr uint8_t kTextInput = 16;
inline constexpr uint8_t kDate = 17;
}  // namespace fieldkind

// Whether fields of this kind have a record in a block's second field-data table: kinds
// 1 to 9, 14, 15 and 17.
constexpr bool FieldKindHasData(uint32_t kind) noexcept { return kind <= 17 && ((0x2C3FEu >> kind) & 1u) != 0; }

}  // namespace kw
