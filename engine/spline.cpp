#include "engine/spline.h"

#include <interpolation.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/errors.h"

namespace qvr {

CubicSpline CubicSpline::Build(std::vector<double> x, std::vector<double> y) {
    const size_t n = x.size();
    for (size_t i = 0; i < n; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            throw EInvalidOp("Invalid floating point operation: spline node " + std::to_string(i) +
                             " is not a finite number");
        }
    }
    // The spline needs strictly increasing abscissae; two equal ones would divide by a zero
    // interval width.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return x[a] < x[b]; });
    for (size_t i = 1; i < n; ++i) {
        if (x[order[i]] == x[order[i - 1]]) throw EZeroDivide();
    }

    CubicSpline s;
    try {
        alglib::real_1d_array ax, ay;
        ax.setcontent(static_cast<alglib::ae_int_t>(n), x.data());
        ay.setcontent(static_cast<alglib::ae_int_t>(n), y.data());
        alglib::spline1dinterpolant interpolant;
        alglib::spline1dbuildcubic(ax, ay, static_cast<alglib::ae_int_t>(n), 0, 0.0, 0, 0.0,
                                   interpolant);
        alglib::ae_int_t count = 0;
        alglib::real_2d_array table;
        alglib::spline1dunpack(interpolant, count, table);
        s.x_.reserve(static_cast<size_t>(count));
        s.c_.reserve(4 * static_cast<size_t>(count - 1));
        for (alglib::ae_int_t i = 0; i + 1 < count; ++i) {
            s.x_.push_back(table(i, 0));
            for (int j = 2; j < 6; ++j) s.c_.push_back(table(i, j));
        }
        s.x_.push_back(table(count - 2, 1));
    } catch (const alglib::ap_error& e) {
        throw EInvalidOp("Invalid floating point operation: " + e.msg);
    }
    return s;
}

double CubicSpline::EvaluateSpecial(double x) {
    if (std::isnan(x)) return x;
    throw EInvalidOp("Invalid floating point operation: infinite abscissa");
}

}  // namespace qvr
