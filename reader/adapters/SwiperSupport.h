#pragma once
// Conversions the reader adapters share: the order and trace numbers as the readers
// take them, the amount test of a balance enquiry, the chip-card data cut after its
// transaction counter, the issuer's response code, and the transaction data of a chip
// read.
#include "reader/ByteCursor.h"
#include "reader/commands/Transactioninfo.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

// The trace number as the reader receives it: six decimal digits. A longer number
// (the shared counter does not wrap at a million) gives its last six digits, a
// shorter one is padded on the left with 0; characters other than digits are dropped.
std::string readerTraceNumber(std::string_view transLogNo);

// The trace number's bytes: its digits read two at a time as hexadecimal (BCD).
// Empty when the text has an odd length or a character that is not a digit.
std::vector<std::uint8_t> traceNumberBytes(std::string_view trace);

// The order number's bytes: each character c gives the byte whose hexadecimal digits
// are the decimal digits of c - 18 (the digits 0 to 9 give their own character codes);
// a character for which c - 18 is not two decimal digits gives 0. With a size, the
// bytes are cut or padded with zero bytes to it.
std::vector<std::uint8_t> orderNumberBytes(std::string_view orderNo);
std::vector<std::uint8_t> orderNumberBytes(std::string_view orderNo, std::size_t size);

// A balance enquiry: the amount is empty or its value is 0.
bool isZeroAmount(std::string_view cash);

// The chip card's EMV data (lower-case hexadecimal text) cut after its transaction
// counter: the two characters after "9f41", read as a decimal number n, end the text
// 2n + 2 characters after the tag. Data without the tag, or whose length characters
// are not digits, is kept whole; the cut never reaches past the text.
std::string cutAfterTransactionCounter(std::string_view emvData);

// The text padded on the left with '0' to at least `width` characters.
std::string zeroPadded(std::string text, std::size_t width);

// The two response-code bytes the chip card takes from the payment service's reply
// code: its third and fourth characters as they stand (the two characters of the
// authorisation response code; "0000" gives "00"). Missing characters are '0'.
std::array<std::uint8_t, 2> responseCodeBytes(std::string_view replyCode);

// The transaction data of a chip read: today's date (yyyyMMdd) and the time on the
// 12-hour clock (hhmmss, hours 01 to 12, no day-half marker: 13:05:09 is 010509) from
// the kit's clock, the trace number as transaction number,
// type 31 for a balance enquiry and 00 otherwise.
Transactioninfo chipTransactionInfo(const std::string& trace, std::string_view cash);

// Bytes as text, for card numbers and expiry dates handed over as bytes.
std::string textOf(Bytes bytes);
// The text upper-cased (ASCII letters only).
std::string upperCase(std::string text);

}  // namespace reader
