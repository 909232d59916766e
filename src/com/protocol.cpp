/*
 * Frames one command byte for com_write: 0xBB leaves as 5A BB 35.
 */
#include "com/protocol.h"
#include "com/com.h"

void com_write_cmd(std::uint8_t cmd)
{
    com_write(std::string{char(FRAME_HEAD), char(cmd), char(FRAME_TAIL)});
}
