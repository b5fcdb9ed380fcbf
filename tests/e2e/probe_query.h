// What the probes' hooks share inside the tool: picking their own query out
// of the messages the tool's thread takes from its queue.
#pragma once

#include <windows.h>

// The message a WH_GETMESSAGE hook was called with (code, removed, param)
// when it is query, just taken from the queue; null for anything else.
inline MSG* ProbeQuery(UINT query, int code, WPARAM removed, LPARAM param) {
  if (code != HC_ACTION || removed != PM_REMOVE || query == 0) return nullptr;
  MSG* msg = reinterpret_cast<MSG*>(param);
  return msg->message == query ? msg : nullptr;
}
