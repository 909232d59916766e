#pragma once
// Inside reception: how the receive loop and the keeper tell the GUI thread.
#include "reception/reception.h"

#include <cstdint>

// Receive thread: queues `event` when it is of the followed connection.
void reception_tell(std::uint64_t connection, ReceptionEvent event);

// Any thread: the connection a Read follows now.
std::uint64_t reception_followed();
