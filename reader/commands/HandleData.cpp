/*
 * Lays out reader commands as hexadecimal text for a caller to send; nothing is sent from here.
 * Each builder passes its arguments to a layout function, and the shared text helper turns the
 * record into text. The MAC builders also replace the expected MAC, the only state kept between
 * calls, so it belongs to the MAC command built last, whether or not that was sent.
 */
#include "reader/commands/HandleData.h"

#include "reader/replies/ReplyHelpers.h"

#include <algorithm>

namespace reader {

namespace {

// A record that could not be laid out becomes the empty text, so callers test for that before
// sending.
std::string text(const layout::Record& record) { return record ? record->hexText() : std::string(); }

}  // namespace

std::string HandleData::Request_ReNewKey(int mode, Bytes pinKey, Bytes macKey, Bytes desKey) {
  return text(layout::reNewKey(mode, pinKey, macKey, desKey));
}

std::string HandleData::Request_ReNewVT(Bytes vendor, Bytes terid) { return text(layout::reNewVT(vendor, terid)); }

std::string HandleData::Request_GetDes(int mode, int keyIndex, Bytes random, int time) {
  return text(layout::getDes(mode, keyIndex, random, time));
}

std::string HandleData::Request_GetPin(int mode, int keyIndex, Bytes cash, Bytes random, Bytes panData, int time) {
  return text(layout::getPin(mode, keyIndex, cash, random, panData, time));
}

std::string HandleData::Request_GetMac(int mode, int keyIndex, Bytes random, Bytes data) {
  // Cleared before the layout runs, so a refused command also leaves no MAC expected from an
  // earlier check.
  expectedMac_ = {};
  return text(layout::getMac(mode, keyIndex, random, data));
}

std::string HandleData::Request_GetMac1(int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data) {
  expectedMac_ = {};
  return text(layout::getMac1(mode, keyIndex, random, otherData, data, 4));
}

std::string HandleData::Request_CheckMac(int mode, int keyIndex, Bytes random, Bytes data) {
  layout::ExpectedMac expected;
  auto record = layout::checkMac(mode, keyIndex, random, data, expected);
  // The answer is checked against this command's MAC, or against none when its data
  // carries none: never against an earlier command's.
  expectedMac_ = {};
  // The array was just zeroed, so the bytes the copy does not reach stay zero.
  if (expected) std::copy(expected->begin(), expected->end(), expectedMac_.begin());
  return text(record);
}

std::string HandleData::Request_CheckMac2(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac) {
  // The caller's MAC goes into the layout only; none is kept here to compare with the answer.
  expectedMac_ = {};
  return text(layout::checkMac2(mode, keyIndex, random, data, mac));
}

std::string HandleData::Request_CheckMacEx(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac) {
  expectedMac_ = {};
  return text(layout::checkMacEx(mode, keyIndex, random, data, mac));
}

std::string HandleData::get_Userinput(int mode, int timeout, int min, int max, int keyindex, Bytes random,
                                      Bytes title) {
  return text(layout::userInput(mode, timeout, min, max, keyindex, random, title));
}

std::string HandleData::Request_ExtCtrlConOper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex,
                                               int ctrlMode, Bytes random, Bytes cash, Bytes appendData, int time) {
  return text(layout::extCtrlConOper(mode, pinKeyIndex, desKeyIndex, macKeyIndex, ctrlMode, random, cash,
                                     appendData, time));
}

std::string HandleData::Request_ConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time) {
  // Shares its layout with Request_ExtConOper; only the first argument differs, 0x08 here and 0x88
  // there.
  return text(layout::conOper(0x08, mode, random, cash, appendData, time));
}

std::string HandleData::Request_ExtConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time) {
  return text(layout::conOper(0x88, mode, random, cash, appendData, time));
}

std::string HandleData::Request_DataEnc(int keyIndex, int timeout, int mode, Bytes random, Bytes data) {
  return text(layout::dataEnc(keyIndex, timeout, mode, random, data));
}

std::string HandleData::Request_PrtData(int packet, int totalPackage, int count, Bytes block) {
  return text(layout::prtData(packet, totalPackage, count, block));
}

// The parameter is not called text, since that name would hide the helper used in the body.
std::string HandleData::display(std::string_view textToShow, int seconds) {
  return text(layout::display(textToShow, seconds));
}

int HandleData::getEnPinData(Bytes reply, std::vector<std::uint8_t>& pin) const {
  // The qualifier is needed: a bare getEnPinData would find this member and call itself without
  // end.
  return reader::getEnPinData(reply, pin);
}

}  // namespace reader
