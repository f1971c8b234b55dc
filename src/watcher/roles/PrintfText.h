#pragma once

#include <QString>

// printf-style formatting into a QString, with the C library's rounding (ties
// to even, like every other printf) and the compiler checking the arguments.
// Short texts are built on the stack; only the QString itself is allocated.
QString printfText(const char* format, ...) __attribute__((format(printf, 1, 2)));
