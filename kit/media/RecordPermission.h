#pragma once
// The user's answer to the application's question whether it may record: asked by the
// audio session and by the microphone-permission stand-in alike.
namespace kit {

enum class RecordPermission { Undetermined, Granted, Denied };

}  // namespace kit
