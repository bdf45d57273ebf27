// The list number of a paragraph or a paragraph style: its kind, value, level, the
// characters and strings around it and the run format of the number, computed from the
// numbering part's records with their per-level counters, restarts and overrides, and
// handed to the paragraph's list-number part through the list-number runs of the import.
#pragma once

namespace kw {

class CImport;

// Numbers the current paragraph (or, in style mode, the style being turned into a host
// style) from the list and level of the current paragraph format.
void EmitListNumber(CImport& import);
// Makes the number a bullet: the character `c` in the current run font, or the Symbol
// font's bullet when the run has no face or no usable character.
void SetupBullet(CImport& import, char16_t c);

}  // namespace kw
