#pragma once
// Inside reception: how the receive loop and the keeper tell the GUI thread.
#include "reception/reception.h"
#include "com/clock.h"

#include <cstdint>

// Receive thread: queues `event` when it is of the followed connection.
void reception_tell(std::uint64_t connection, ReceptionEvent event);

// Any thread: events wait to be taken (tests wait for the GUI thread with it).
bool reception_waiting();

// Any thread: the connection a Read follows now, and since when by the clock.
struct Followed {
    std::uint64_t connection;
    Clock::time_point since;
};
Followed reception_followed();

// Any thread: the receive loop looks at the port now rather than after its
// pause (receive_loop.cpp).
void receive_loop_wake();
