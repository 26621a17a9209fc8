#pragma once
// One line of console input split into its words: words are separated by spaces or tabs;
// "..." (or “...”) keeps spaces, with \" and \\ standing for " and \ inside straight
// quotes. The terminal's scripts are read through it line by line.
#include <string>
#include <string_view>
#include <vector>

namespace kit {

struct ConsoleWord {
  std::string text;
  bool quoted = false;
};

struct ConsoleLine {
  std::vector<ConsoleWord> words;  // none for a blank line or a comment ('#' first)
  std::string error;               // why the line cannot be read; empty when it can
  bool ok() const { return error.empty(); }
};

// The line without its leading and trailing blanks (spaces, tabs, line ends).
std::string trimConsoleLine(std::string_view line);

ConsoleLine splitConsoleLine(std::string_view line);

}  // namespace kit
