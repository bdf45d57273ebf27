// The whitelist between stored content-control markup and the written document: which
// children of w:sdtPr, w:sdtEndPr and w:rPr are kept, with which attributes and checks,
// in which order, pushed into the control's token stream. Everything the table does not
// name is dropped by one rule.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kw {

class SdtTokenStream;
class StoredXmlNode;

// Reads a stored w:sdtPr into the stream (its element record included). `typeElement` is
// -1 until the first element that states the control's type is kept, then that element's
// id; later type elements are dropped. True: reading a loaded tree cannot fail.
bool ReadSdtProperties(const StoredXmlNode& sdtPr, SdtTokenStream& stream, int32_t& typeElement);
// Reads a stored w:sdtEndPr: its w:rPr, nothing else.
bool ReadSdtEndProperties(const StoredXmlNode& sdtEndPr, SdtTokenStream& stream);

// The value checks, for the tests: the text written for a stored value, or false when the
// value does not pass. Each names the simple type it stands for.
namespace sdtcheck {
bool OnOff(std::u16string_view in, std::u16string& out);             // ST_OnOff, "on"/"off" normalised
bool Int32(std::u16string_view in, std::u16string& out);             // ST_DecimalNumber in 32 bits
bool UInt32(std::u16string_view in, std::u16string& out);            // ST_UnsignedDecimalNumber
bool HalfPoints(std::u16string_view in, std::u16string& out);        // ST_HpsMeasure
bool SignedHalfPoints(std::u16string_view in, std::u16string& out);  // ST_SignedHpsMeasure
bool Twips(std::u16string_view in, std::u16string& out);             // ST_TwipsMeasure
bool SignedTwips(std::u16string_view in, std::u16string& out);       // ST_SignedTwipsMeasure
bool EighthPoints(std::u16string_view in, std::u16string& out);      // ST_EighthPointMeasure
bool Points(std::u16string_view in, std::u16string& out);            // ST_PointMeasure
bool TextScale(std::u16string_view in, std::u16string& out);         // ST_TextScale, 0..600
bool Color(std::u16string_view in, std::u16string& out);             // ST_HexColor
bool Hex2(std::u16string_view in, std::u16string& out);              // ST_UcharHexNumber
bool Hex4(std::u16string_view in, std::u16string& out);              // ST_ShortHexNumber
bool DateTime(std::u16string_view in, std::u16string& out);          // xsd:dateTime
}  // namespace sdtcheck

}  // namespace kw
