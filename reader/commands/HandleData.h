#pragma once
// The Bluetooth LE session's command builder: the keyed and transaction commands laid
// out as the audio command set lays them out, returned as lower-case hexadecimal text
// for the session to send. It keeps its own expected MAC for the session's parser.
// A builder returns the empty text when its arguments cannot make a valid record.
#include "reader/commands/CommandLayouts.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace reader {

class HandleData final {
public:
  std::string Request_ReNewKey(int mode, Bytes pinKey, Bytes macKey, Bytes desKey);
  std::string Request_ReNewVT(Bytes vendor, Bytes terid);
  std::string Request_GetDes(int mode, int keyIndex, Bytes random, int time);
  std::string Request_GetPin(int mode, int keyIndex, Bytes cash, Bytes random, Bytes panData, int time);
  std::string Request_GetMac(int mode, int keyIndex, Bytes random, Bytes data);
  std::string Request_GetMac1(int mode, int keyIndex, Bytes random, Bytes otherData, Bytes data);
  std::string Request_CheckMac(int mode, int keyIndex, Bytes random, Bytes data);
  std::string Request_CheckMac2(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac);
  std::string Request_CheckMacEx(int mode, int keyIndex, Bytes random, Bytes data, Bytes mac);
  std::string get_Userinput(int mode, int timeout, int min, int max, int keyindex, Bytes random, Bytes title);
  std::string Request_ExtCtrlConOper(int mode, int pinKeyIndex, int desKeyIndex, int macKeyIndex, int ctrlMode,
                                     Bytes random, Bytes cash, Bytes appendData, int time);
  std::string Request_ConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time);
  std::string Request_ExtConOper(int mode, Bytes random, Bytes cash, Bytes appendData, int time);
  std::string Request_DataEnc(int keyIndex, int timeout, int mode, Bytes random, Bytes data);
  std::string Request_PrtData(int packet, int totalPackage, int count, Bytes block);
  std::string display(std::string_view text, int seconds);

  // The reply's data into pin; see reader/replies/ReplyHelpers.h.
  int getEnPinData(Bytes reply, std::vector<std::uint8_t>& pin) const;
  // Parses nothing and answers 0: the session's reply parser reads the replies.
  int ParseResult(Bytes /*reply*/) const { return 0; }

  // The last MAC command's expectation: 4 MAC bytes and 4 zero bytes; all zero when no
  // MAC is expected.
  const std::array<std::uint8_t, 8>& expectedMac() const { return expectedMac_; }
  // A reader is being identified: no MAC of an earlier reader's command is expected.
  void startOver() { expectedMac_ = {}; }

private:
  std::array<std::uint8_t, 8> expectedMac_{};
};

}  // namespace reader
