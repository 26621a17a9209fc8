#pragma once
// Diagnostic lines of the Bluetooth reader link, written to the process's log when the
// session's debug switch is on.
//
// The link's lines carry frames as hexadecimal text, and a reader's reply holds the card
// number (as digits or as their character codes), the enciphered tracks and PIN. No such
// line reaches the log whole: in every run of 16 or more hexadecimal characters, a frame
// (a run that begins with 4d 'M' or 6d 'm') keeps its first 14 characters (the frame
// mark, its length, the command and the status) and the rest becomes '*'; any other such
// run is masked whole.
#include <string>
#include <string_view>

namespace reader {

void bleLog(bool on, std::string_view line);

// The line as bleLog writes it.
std::string maskedBleLine(std::string_view line);

}  // namespace reader
