#pragma once
// How Save shows a list of texts on standard output: ['a', 'b'].
#include <QStringView>

#include <span>
#include <string>

// UTF-8. Inside the quotes a carriage return is written \r, a tab \t, a
// backslash \\ and a quote \'; other control characters as \xNN.
std::string echo_list(std::span<const QStringView> items);
