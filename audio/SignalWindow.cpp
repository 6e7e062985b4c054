/*
 * Fills a float array with the points of a chosen window and keeps their sum and energy for
 * callers that normalize. Set skips the work when type and size are unchanged, and Build computes
 * the points one by one through Value. The complement step comes before the sums, so that they
 * describe the final points.
 */
#include "audio/SignalWindow.h"

#include <cmath>

#include "core/YException.h"
#include "dsp/FloatKernels.h"

// term holds (x/2)^j / j!, and its square is the series term. An x of 0 ends after one round with
// 1.
double BesselI0(double x)
{
    const double h = x / 2;
    double term = 1.0;
    double sum = 1.0;
    for (int j = 1; j <= 25; ++j) {
        term = term * h / j;
        const double square = term * term;
        sum += square;
        if (square < 1e-8 * sum)
            break;
    }
    return sum;
}

namespace {

double KaiserBeta(double attenuation)
{
    if (attenuation < 21)
        return 0.0;
    if (attenuation <= 50)
        return 0.5842 * std::pow(attenuation - 21, 0.4) + 0.07886 * (attenuation - 21);
    return 0.1102 * (attenuation - 8.7);
}

double Value(int32_t type, int32_t k, int32_t n, double beta, double i0Beta)
{
    const double m = double(n - 1);
    switch (type) {
    case SignalWindow::Rectangle: return 1.0;
    case SignalWindow::Hamming: return 0.53836 - 0.46164 * std::cos(2 * M_PI * k / m);
    // With n = 2 both points would be 0 and so would the sum; with n = 1, m is 0 and the division
    // fails.
    case SignalWindow::Hann: return n < 3 ? 1.0 : 0.5 - 0.5 * std::cos(2 * M_PI * k / m);
    case SignalWindow::Blackman:
        return n < 3 ? 1.0 : 0.42 - 0.5 * std::cos(2 * M_PI * k / m) + 0.08 * std::cos(4 * M_PI * k / m);
    case SignalWindow::Sine: return std::sin(M_PI * k / m);
    case SignalWindow::Sinc: {
        const double x = 2.0 * k / m - 1;
        return std::fabs(x) < 1e-10 ? 1.0 : std::sin(x) / x;
    }
    case SignalWindow::Bartlett:
        if (n < 3)
            return 1.0;
        return k <= m / 2 ? 2.0 * k / m : 2.0 - 2.0 * k / m;
    case SignalWindow::Gaussian: {
        const double d = (k - m / 2) / (0.4 * m / 2);
        return std::exp(-0.5 * d * d);
    }
    default: {
        // The Kaiser window is centred on n/2, not m/2: for n = 8, k = 0 gives r = 0 and k = 4
        // gives the peak of 1.
        const double c = double(k) - double(n) / 2;
        const double r = 1.0 - 4.0 * c * c / (double(n) * double(n));
        return BesselI0(beta * std::sqrt(std::fmax(0.0, r))) / i0Beta;
    }
    }
}

}  // namespace

void SignalWindow::Set(int32_t n, int32_t windowType, bool complement)
{
    // A changed complement or kaiserAttenuation does not count here; call Build after changing
    // either.
    if (windowType == type && n == size)
        return;
    Build(n, windowType, complement);
}

void SignalWindow::Build(int32_t n, int32_t windowType, bool complement)
{
    sum = 0.0f;
    type = windowType;
    size = n;
    data.SetCount(n);
    if (n < 1)
        return;
    if (windowType < 0 || windowType > 8)
        ThrowException("Unknown signal window type.");
    const double beta = KaiserBeta(kaiserAttenuation);
    const double i0Beta = BesselI0(beta);
    for (int32_t k = 0; k < n; ++k)
        data[k] = float(Value(windowType, k, n, beta, i0Beta));
    if (complement && n > 1)
        for (int32_t k = 0; k < n / 2; ++k)
            data[k] = 1.0f - data[k + n / 2];
    sum = float(SumBuffer(data.data, n));
    energy = float(DotProduct(data.data, data.data, n));
}
