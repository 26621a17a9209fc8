#pragma once
// Reading the text of a page by its address: the help pages a screen shows as HTML of
// its own (they are the payment service's, read under its certificate). The reads
// belong to the service context that exists while they are made and go with it.
#include <functional>
#include <optional>
#include <string>

namespace tarnwel {

// The text when the read answered 2xx, nothing when it failed; on the main thread, later,
// never inside the call that started the read.
using TWLPageText = std::function<void(std::optional<std::string> text)>;

void twlReadPage(const std::string& address, TWLPageText done);
// Page reads not yet answered: a run waits for them as for replies.
int twlPageReadsPending();
// Where set, page reads go here instead (a test answers them); an empty one restores the
// network. Lasts as long as the current service context.
void twlSetPageReader(std::function<void(const std::string& address, TWLPageText done)> reader);
// The service context is going: its reads and their client go with it.
void twlForgetPageReads();

}  // namespace tarnwel
