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

bool CubicSpline::RisesClearly(const std::vector<double>& x, const std::vector<double>& y,
                               double from, double to, double step) {
    if (y.size() != x.size()) return false;
    return RisesClearly(x.data(), y.data(), x.size(), from, to, step);
}

bool CubicSpline::RisesClearly(const double* x, const double* y, size_t m, double from, double to,
                               double step) {
    if (m < 3 || !(from <= to) || !(step > 0)) return false;
    double scale = 0;
    for (size_t i = 0; i < m; ++i) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return false;
        if (i > 0 && !(x[i] > x[i - 1])) return false;
        scale = std::max(scale, std::fabs(y[i]));
    }
    // The same spline in exact arithmetic: first derivatives d at the nodes from the tridiagonal
    // system of a cubic spline whose end pieces are parabolas (d0 + d1 = 2 s0 at the left end,
    // likewise at the right), solved by elimination.
    // A curve has a dozen nodes: room for them on the stack, else on the heap.
    constexpr size_t kOnStack = 32;
    double stack[5 * kOnStack];
    std::vector<double> heap(m > kOnStack ? 5 * m : 0);
    double* const h = m > kOnStack ? heap.data() : stack;
    double* const s = h + m;
    double* const c = s + m;
    double* const r = c + m;
    double* const d = r + m;
    for (size_t i = 0; i + 1 < m; ++i) {
        h[i] = x[i + 1] - x[i];
        s[i] = (y[i + 1] - y[i]) / h[i];
    }
    c[0] = 1;
    r[0] = 2 * s[0];
    for (size_t i = 1; i < m; ++i) {
        const bool last = i == m - 1;
        const double below = last ? 1 : h[i];
        const double diagonal = last ? 1 : 2 * (h[i - 1] + h[i]);
        const double above = last ? 0 : h[i - 1];
        const double rhs = last ? 2 * s[i - 1] : 3 * (s[i - 1] * h[i] + s[i] * h[i - 1]);
        const double pivot = diagonal - below * c[i - 1];
        if (!(pivot > 0)) return false;
        c[i] = above / pivot;
        r[i] = (rhs - below * r[i - 1]) / pivot;
    }
    d[m - 1] = r[m - 1];
    for (size_t i = m - 1; i-- > 0;) d[i] = r[i] - c[i] * d[i + 1];

    // The lowest slope of each piece over its part of [from, to]. Two computations of the spline
    // differ by some 1e-13 of the largest node value; a slope that makes every step rise by 1e-7
    // of it leaves a margin of a million.
    const double least = 1e-7 * scale / step;
    for (size_t i = 0; i + 1 < m; ++i) {
        const double ta = std::max(from, x[i]) - x[i];
        const double tb = std::min(to, x[i + 1]) - x[i];
        if (ta > tb) continue;
        const double c1 = d[i];
        const double c2 = (3 * s[i] - 2 * d[i] - d[i + 1]) / h[i];
        const double c3 = (d[i] + d[i + 1] - 2 * s[i]) / (h[i] * h[i]);
        auto slope = [&](double t) { return c1 + t * (2 * c2 + t * 3 * c3); };
        double lowest = std::min(slope(ta), slope(tb));
        if (c3 > 0) {
            const double vertex = -c2 / (3 * c3);
            if (ta < vertex && vertex < tb) lowest = std::min(lowest, slope(vertex));
        }
        if (!(lowest >= least)) return false;
    }
    return true;
}

double CubicSpline::EvaluateSpecial(double x) {
    if (std::isnan(x)) return x;
    throw EInvalidOp("Invalid floating point operation: infinite abscissa");
}

}  // namespace qvr
