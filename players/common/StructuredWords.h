#pragma once
// The words beyond the scripts' own that answer in records (Records.h): the play queue,
// seeking, a track's picture and the library's changes. Their arguments follow the
// command word directly: "queue 0 50", "queueadd end 101 102", "seek 83.5".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "PlayerBackend.h"

namespace qvplayer {

// Every structured word a player may have, as "capabilities" lists them.
std::vector<std::string> allStructuredWords();

// The most queue entries one call lists.
inline constexpr unsigned kMaxQueuePage = 1000;

// Whether word (lower case) is one of these words.
bool isStructuredWord(std::string_view word);

// The reply to word (lower case) when it is one of these words; nothing otherwise.
// args: the command word and its arguments.
std::optional<std::string> structuredWord(PlayerBackend& player, const std::string& word,
                                          const std::vector<std::string_view>& args);

}  // namespace qvplayer
