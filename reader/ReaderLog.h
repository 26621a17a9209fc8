#pragma once
// Diagnostic lines of the reader stack, written to the process's log only while the
// session's debug switch is on.
//
// Commands and replies carry card numbers, track data, PIN blocks and keys, and the
// diagnostic lines name them field by field. None reaches the log in clear: a field that
// carries any of them shows its length and a '*' per digit (fieldLine), and every line is
// masked again as a whole: in every run of 16 or more hexadecimal characters a frame (a
// run that begins with 4d 'M' or 6d 'm') keeps its first 14 characters (the frame mark,
// its length, the command and the status) and the rest becomes '*'; any other such run is
// masked whole.
#include "reader/ByteCursor.h"

#include <string>
#include <string_view>

namespace reader {

// The line as readerLog writes it.
std::string maskedReaderLine(std::string_view line);
void readerLog(bool on, std::string_view line);

// Whether a field of that name carries a card number, track data, a PIN block or a key
// (the name is the label's first word: "cardPlaintext = " is cardPlaintext).
bool carriesCardSecret(std::string_view label);
// The value as lower-case hexadecimal text, or a '*' per digit for a field of that name
// that carries a card secret.
std::string valueText(std::string_view label, Bytes value);
// "len=<n> <label><value>": the value as lower-case hexadecimal text, or a '*' per digit
// for a field that carries a card secret.
std::string fieldLine(std::string_view label, Bytes value);

}  // namespace reader
