#pragma once
// The words a person reads on a window, as the screen dump's words list prints them: the
// labels' and text views' texts and the words the pictures carry, one entry a view, in
// drawing order, each on one line.
#include <string>
#include <vector>

namespace kit {

class Window;

std::vector<std::string> windowWords(const Window& window);

}  // namespace kit
