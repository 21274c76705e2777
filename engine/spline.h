// A cubic spline through (x, y) nodes with parabolically terminated ends (the first and the last
// interval are parabolas), built by ALGLIB and evaluated from its unpacked coefficient table.
// Evaluation reproduces ALGLIB's own: the interval is found by bisection over the node abscissae
// and outside the node range the first or last piece is continued.
#pragma once

#include <cmath>
#include <limits>
#include <vector>

namespace qvr {

class CubicSpline {
public:
    // Nodes in any order (they are sorted by x). Raises EInvalidOp for a node that is not a finite
    // number and EZeroDivide for two nodes with equal x.
    static CubicSpline Build(std::vector<double> x, std::vector<double> y);

    bool Empty() const { return x_.empty(); }
    void Clear() {
        x_.clear();
        c_.clear();
    }

    // Not-a-number in gives not-a-number out; an infinite x raises EInvalidOp. Inline: race
    // scoring and the curve check evaluate splines thousands of times per boat.
    double Evaluate(double x) const {
        if (!(std::fabs(x) <= std::numeric_limits<double>::max())) return EvaluateSpecial(x);
        // ALGLIB's interval search: the last node strictly left of x, clamped to the first and
        // the last interval.
        const double* xs = x_.data();
        size_t l = 0;
        size_t r = x_.size() - 1;
        while (l != r - 1) {
            const size_t m = (l + r) / 2;
            if (xs[m] >= x) {
                r = m;
            } else {
                l = m;
            }
        }
        const double t = x - xs[l];
        const double* c = c_.data() + 4 * l;
        return c[0] + t * (c[1] + t * (c[2] + t * c[3]));
    }

    // Evaluate for a run of finite, non-decreasing abscissae: `interval` (start it at 0) follows
    // the run instead of being searched for at every point; the values are exactly Evaluate's.
    double EvaluateFrom(size_t& interval, double x) const {
        const size_t last = x_.size() - 2;
        while (interval < last && x_[interval + 1] < x) ++interval;
        const double t = x - x_[interval];
        const double* c = c_.data() + 4 * interval;
        return c[0] + t * (c[1] + t * (c[2] + t * c[3]));
    }

    // Whether the spline Build makes through these nodes (x strictly increasing, every node
    // finite) rises between `from` and `to` with a slope far above anything rounding could undo:
    // then any run of its values there at points `step` or more apart rises too, however they are
    // computed. Worked out from the nodes alone, without building the spline; false says nothing.
    static bool RisesClearly(const std::vector<double>& x, const std::vector<double>& y,
                             double from, double to, double step);
    static bool RisesClearly(const double* x, const double* y, size_t count, double from, double to,
                             double step);

    // The sorted node abscissae and, per interval, the coefficients c0..c3 of
    // c0 + c1·t + c2·t² + c3·t³ with t = x − x[interval].
    const std::vector<double>& Nodes() const { return x_; }
    const std::vector<double>& Coefficients() const { return c_; }

private:
    static double EvaluateSpecial(double x);

    std::vector<double> x_;
    std::vector<double> c_;
};

}  // namespace qvr
