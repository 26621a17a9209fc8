#pragma once
// The words a person reads on a window, as the screen dump's words list prints them: the
// labels' and text views' texts and the words the pictures carry, one entry a view, in
// drawing order, each on one line.
#include <string>
#include <string_view>
#include <vector>

namespace kit {

class Window;

std::vector<std::string> windowWords(const Window& window);

// A text as the console prints it, on one line: each line break ("\r\n", "\r" or "\n")
// becomes a single space, the console's one separator, so a text that breaks its line
// with a carriage return never overwrites what the terminal printed before it.
std::string oneLine(std::string_view text);

}  // namespace kit
