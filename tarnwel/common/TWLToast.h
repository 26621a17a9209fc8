#pragma once
// The application's toast: the text centred on the key window for three seconds
// unless a screen asks for another duration or position. Every "(null)" in the text
// is removed first (servers send it for missing descriptions); an empty text shows
// nothing.
#include "kit/ui/Toast.h"

#include <memory>
#include <string>

namespace tarnwel {

std::shared_ptr<kit::Toast> showToast(std::string text, double seconds = 3,
                                      kit::Toast::Position position = kit::Toast::Position::Center);
// The same toast within a screen's view: it goes when the screen goes.
std::shared_ptr<kit::Toast> showToast(kit::View& view, std::string text, double seconds = 3,
                                      kit::Toast::Position position = kit::Toast::Position::Center);

}  // namespace tarnwel
