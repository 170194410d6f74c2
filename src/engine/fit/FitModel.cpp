// The model of a record's tones and its columns.
#include "engine/fit/FitModel.h"

namespace tq::fit {

namespace {
// The columns' form changes only this far (cycles per sample) from a quarter: the coefficients
// found belong to the form they were fitted in.
constexpr double kFormBand = 0.01;
} // namespace

Fold fold(double v) {
    const double f = v - std::floor(v);
    if (f > 0.5) return {1.0 - f, -1.0};
    return {f, 1.0};
}

void Model::tune(double nu, int32_t R) {
    for (Slot& s : slots) {
        if (s.m > 0) {
            const Fold f = fold(double(s.m) * nu);
            s.x = f.x;
            s.dx = double(s.m) * f.sign;
        }
        if ((0.5 - s.x) * R < (s.m == 0 ? kAtNyquist : kHarmonicAtNyquist)) s.x = 0.5;
        if (s.m > 1 && s.x * R < kAtDc) s.x = 0.0; // on DC: DC's own column holds it
        if (s.x > 0.25 + kFormBand) s.alt = true;
        else if (s.x < 0.25 - kFormBand) s.alt = false;
    }
}

std::vector<int> Model::own() const {
    std::vector<int> out;
    for (size_t s = 0; s < slots.size(); ++s)
        if (slots[s].m == 0 && slots[s].free && slots[s].size() > 0.0) out.push_back(int(s));
    return out;
}

std::vector<Sinusoid> sinusoidsOf(const Model& m, const Data& d) {
    std::vector<Sinusoid> out{{0.0, 0.0}};
    for (const Slot& s : m.slots) out.push_back({kTwoPi * s.x, s.alt ? M_PI * d.c : 0.0});
    return out;
}

// A frequency's column is the derivative of the model by it: for a slot of coefficients a, b,
// d/dx of a cos(2 pi x t) + b sin(2 pi x t) is 2 pi t (b cos - a sin).
void columnsOf(const Model& m, bool deriv, const std::vector<int>& own, std::vector<SinusoidColumn>& cols) {
    size_t count = 0;
    // The next column, emptied (its buffer kept).
    auto next = [&]() -> SinusoidColumn& {
        if (count == cols.size()) cols.emplace_back();
        SinusoidColumn& c = cols[count++];
        c.clear();
        return c;
    };
    if (m.dc) next().push_back(SinusoidTerm{1.0, 0, false, 0});
    for (int s = 0; s < int(m.slots.size()); ++s) {
        next().push_back(SinusoidTerm{1.0, 0, false, s + 1});
        next().push_back(SinusoidTerm{1.0, 0, true, s + 1});
    }
    if (deriv) {
        SinusoidColumn& f = next();
        for (int s = 0; s < int(m.slots.size()); ++s) {
            const Slot& o = m.slots[size_t(s)];
            if (o.dx == 0.0) continue;
            f.push_back({kTwoPi * o.dx * o.b, 1, false, s + 1});
            f.push_back({-kTwoPi * o.dx * o.a, 1, true, s + 1});
        }
        for (int k : own) {
            const Slot& o = m.slots[size_t(k)];
            SinusoidColumn& c = next();
            c.push_back(SinusoidTerm{kTwoPi * o.b, 1, false, k + 1});
            c.push_back(SinusoidTerm{-kTwoPi * o.a, 1, true, k + 1});
        }
    }
    cols.resize(count);
}

} // namespace tq::fit
