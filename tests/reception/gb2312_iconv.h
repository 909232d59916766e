#pragma once
// The reference the decoder's table was made from: glibc's iconv, one
// U+FFFD for each byte that starts no GB2312 character.
#include <QString>
#include <string_view>

QString gb2312_decode_by_iconv(std::string_view bytes);
