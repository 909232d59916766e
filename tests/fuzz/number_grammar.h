#pragma once
// The forms a record field may take, written down as regular expressions to
// check the program's hand-written readers against:
//   record number  [+-]?D+
//   height, distance  [+-]?(D+\.?D*|\.D+)([eE][+-]?D+)?
// D is a decimal digit of any script; white space (Unicode White_Space) may
// stand at both ends. The value is the nearest double, as strtod gives it.
#include <QString>

#include <optional>

std::optional<double> reference_whole_number(const QString &field);
std::optional<double> reference_decimal(const QString &field);
