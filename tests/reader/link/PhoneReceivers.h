#pragma once
// Drives the phone's receivers as the recorder does: the recording in buffers, each
// handed to the link's receiver, and every result collected.
#include "LinkSignals.h"

#include <span>
#include <vector>

namespace reader::linktest {

enum class Link { Fsk, Square1000, Square4000 };
enum class Split { Whole, Odd };

// Cuts a recording into buffers: each as large as the receiver takes, or a cycle of
// odd sizes (among them the recorder's own 0.2 s and single samples).
std::vector<std::span<const std::int16_t>> buffers(const Samples& signal, Split split, std::size_t largest);

struct Received {
  std::vector<ByteList> frames;  // handed up as sound
  int failures = 0;              // bursts reported as failed
};

// Feeds the recording to a fresh receiver of the link.
Received receive(Link link, const Samples& signal, Split split = Split::Whole);

}  // namespace reader::linktest
