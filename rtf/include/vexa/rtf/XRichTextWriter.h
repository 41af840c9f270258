// Writing the rich-text document model back as rich text of the rich-edit control (RTF): what the note and
// journal editors save. ReadRichText reads it back to the same document; the rich-edit control and common
// word processors read it too.
#pragma once

#include <string>

#include "vexa/rtf/XRichText.h"

namespace vx {

// The document as RTF: a font table of the runs' fonts with their character sets, a colour table of their
// colours; each run in a group of its own with its font, size, styles and colours; characters outside
// ASCII as \'hh in the code page of the run's character set where it has them, else as \uN with a "?"
// fallback; paragraphs with their alignment, indents, spacing and bullets (the rich-edit control's \pn
// form); pictures as \pngblip or \jpegblip (any other picture is converted to PNG, one that does not decode
// is left out) with their pixel and shown sizes; links as HYPERLINK fields around their runs. Every
// paragraph ends with \par.
std::string WriteRichText(const TXRichDocument& document);

// Two texts of one note kept together (rich text or plain text each): First, then an empty paragraph, Line
// in italics, and Second; written as RTF.
std::string JoinRichTexts(std::string_view first, const std::string& line, std::string_view second);

}  // namespace vx
