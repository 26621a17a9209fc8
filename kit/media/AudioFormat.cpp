/*
 * Gives each audio status code a short fixed text held in static storage, so the caller never
 * frees it; a value outside the enumeration falls through to "unknown".
 */
#include "kit/media/AudioFormat.h"

namespace kit {

const char* toText(AudioStatus status) {
  switch (status) {
    case AudioStatus::Ok: return "ok";
    case AudioStatus::NoSession: return "no audio session";
    case AudioStatus::UnsupportedFormat: return "unsupported format";
    case AudioStatus::BadBuffer: return "bad buffer";
    case AudioStatus::BufferBusy: return "buffer already queued";
    case AudioStatus::Disposed: return "queue disposed";
    case AudioStatus::CategoryForbids: return "not allowed by the session category";
  }
  return "unknown";
}

}  // namespace kit
