#pragma once
// How lines of text sit in their box: at its left edge, its centre or its right edge.
// Justified text is drawn as left-aligned lines (the kit does not stretch spaces).
namespace kit {

enum class TextAlignment { Left, Center, Right, Justified };

}  // namespace kit
