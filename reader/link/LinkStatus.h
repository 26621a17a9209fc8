#pragma once
// Status codes of the audio link's frames, cipher and modems. They are negative and
// kept apart from the reader's own result codes, so a caller can tell a refusal of
// the link from an answer of the reader.

namespace reader {

// A frame, a text or a block of data larger than the buffers of the link that was
// asked to carry it. Nothing is sent and nothing is cut.
inline constexpr int kLinkTooLong = -101;
// Data whose length the operation cannot take (DES blocks must be whole).
inline constexpr int kLinkBadLength = -102;
// The cipher library refused the operation.
inline constexpr int kLinkCipherFailed = -103;

}  // namespace reader
