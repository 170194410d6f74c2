// Not a header of its own: BinLevels.cpp includes it once for each register width, inside a
// namespace that names the register's operations V and in a region built for its instruction
// set, so that every step here is built for that set (also where nothing is inlined).

// 2|X|/g of re/im[0 .. V::W-1] into out.
inline void magnitudeBlock(const float* re, const float* im, const MagnitudeScale& k, double g, float* out) {
    using F = V::F;
    const F r = V::load(re), i = V::load(im);
    const F root = V::sqrt(V::fma(r, r, V::mul(i, i)));
    const F m = V::fma(root, V::set(k.hi), V::mul(root, V::set(k.lo)));
    V::store(out, m);
    // The bins whose value is settled: the result is no NaN, the larger part is 0 or in range.
    const F big = V::max(V::abs(r), V::abs(i));
    const V::M low = V::either(V::ge(big, V::set(0x1p-50f)), V::eq(big, V::set(0.0f)));
    const V::M settled = V::both(V::eq(m, m), V::both(low, V::le(big, V::set(0x1p62f))));
    const unsigned odd = ~V::lanes(settled) & ((1u << V::W) - 1);
    if (odd)
        for (int j = 0; j < V::W; ++j)
            if (odd >> j & 1) out[j] = magnitudeDouble(re[j], im[j], g);
}

void magnitudes(const float* re, const float* im, int32_t bins, double g, float* out) {
    const MagnitudeScale k(g);
    int32_t b = 0;
    for (; b + V::W <= bins; b += V::W) magnitudeBlock(re + b, im + b, k, g, out + b);
    if (b < bins) {
        // The last bins in a register of their own, so that they take the same steps.
        float r[V::W] = {}, i[V::W] = {}, m[V::W];
        const size_t rest = size_t(bins - b);
        std::memcpy(r, re + b, rest * sizeof(float));
        std::memcpy(i, im + b, rest * sizeof(float));
        magnitudeBlock(r, i, k, g, m);
        std::memcpy(out + b, m, rest * sizeof(float));
    }
}

// The levels of m[0 .. V::W-1] into out.
inline void levelBlock(const float* m, const LevelConstants& k, float* out) {
    using F = V::F;
    using I = V::I;
    const F q = V::div(V::load(m), V::set(k.fs));
    // q = 2^e * (1 + f), 1 + f in [s, 2s), s the single next below sqrt(1/2).
    const I s = V::seti(0x3f3504f3);
    const I t = V::subi(V::bits(q), s);
    const F e = V::toFloat(V::shiftRight23(t));
    const F f = V::sub(V::fromBits(V::addi(V::andi(t, V::seti(0x007fffff)), s)), V::set(1.0f));
    F p = V::set(kLnPoly[0]);
    for (int j = 1; j < 9; ++j) p = V::fma(p, f, V::set(kLnPoly[j]));
    const F ln = V::fma(V::mul(f, f), p, f);
    const F small = V::fma(e, V::set(k.log2Lo), V::mul(ln, V::set(k.lnLo)));
    F level = V::fma(e, V::set(k.log2Hi), V::fma(ln, V::set(k.lnHi), small));
    const V::M zero = V::eq(q, V::set(0.0f));
    level = V::pick(zero, V::set(k.zero), level);
    V::store(out, level);
    const V::M normal = V::both(V::ge(q, V::set(FLT_MIN)), V::le(q, V::set(FLT_MAX)));
    const unsigned odd = ~V::lanes(V::either(normal, zero)) & ((1u << V::W) - 1);
    if (odd)
        for (int j = 0; j < V::W; ++j)
            if (odd >> j & 1) out[j] = levelDouble(m[j], k);
}

void levels(const float* m, float* out, int32_t n) {
    const LevelConstants k;
    int32_t b = 0;
    for (; b + V::W <= n; b += V::W) levelBlock(m + b, k, out + b);
    if (b < n) {
        float x[V::W] = {}, y[V::W];
        const size_t rest = size_t(n - b);
        std::memcpy(x, m + b, rest * sizeof(float));
        levelBlock(x, k, y);
        std::memcpy(out + b, y, rest * sizeof(float));
    }
}
