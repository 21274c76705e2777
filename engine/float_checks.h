// Floating-point arithmetic that raises the engine's arithmetic errors instead of producing silent
// infinities or not-a-number values. Used wherever a division or product can go wrong on bad data.
#pragma once

#include <cmath>

#include "engine/errors.h"

namespace qvr {

// a / b with the faults of a checked floating-point unit: x/0 is a division by zero, 0/0 and any
// operation on an infinity that has no value is invalid, a finite quotient too large is overflow.
// A quiet not-a-number operand passes through, as it does on the hardware.
inline double Divide(double a, double b) {
    if (b == 0.0) {
        if (a == 0.0) throw EInvalidOp();
        if (!std::isnan(a)) throw EZeroDivide();
    }
    if (std::isinf(a) && std::isinf(b)) throw EInvalidOp();
    const double q = a / b;
    if (std::isinf(q) && std::isfinite(a) && std::isfinite(b)) throw EOverflow();
    return q;
}

// A result that must be a finite number: an infinity raises overflow, a not-a-number raises an
// invalid operation.
inline double Finite(double value) {
    if (std::isnan(value)) throw EInvalidOp();
    if (std::isinf(value)) throw EOverflow();
    return value;
}

}  // namespace qvr
