#pragma once
// Waiting in tests for work that finishes later: the event loop runs until the task has
// finished, and its result comes back.
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/Async.h"
#include "player/PlayerChannel.h"
#include "support/TestSupport.h"

namespace qvtest {

// The task's result once it has finished; a task that does not finish within timeoutMs
// fails the test.
template <typename T>
T settle(const async::Task<T>& task, int timeoutMs = 30000) {
  if (!waitUntil([&] { return task.done(); }, timeoutMs)) {
    ADD_FAILURE() << "a task did not finish within " << timeoutMs << " ms";
    throw std::runtime_error("unfinished task");
  }
  if constexpr (std::is_void_v<T>)
    task.result();
  else
    return T(task.result());
}

// The text of a player's reply, once it has come.
inline QString said(const async::Task<PlayerReply>& reply, int timeoutMs = 30000) {
  return settle(reply, timeoutMs).text;
}

// The texts of several replies.
inline QStringList said(const async::Task<QList<PlayerReply>>& replies, int timeoutMs = 30000) {
  QStringList texts;
  for (const PlayerReply& reply : settle(replies, timeoutMs)) texts << reply.text;
  return texts;
}

}  // namespace qvtest
