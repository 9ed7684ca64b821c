#pragma once
// How a command is answered: with the state after it, or with what kept the player from
// doing it.
#include <QJsonObject>
#include <optional>

#include "api/Calls.h"
#include "api/PlayerCalls.h"

namespace api {

// The state now, as GET state answers it.
Answer stateNow();
// The state after a command of the original words, or 503 while the player is not
// answering.
Answer stateAfter(player::Reply command);
// The state after a structured word, or what refused it (StructuredAnswers.h).
Answer stateAfterWord(player::Reply word);

// A whole number from min to max, or nothing.
std::optional<int> wholeNumber(const QJsonValue& value, int min, int max);

}  // namespace api
