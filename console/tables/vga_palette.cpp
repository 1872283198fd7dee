#include "console/tables/vga_palette.h"

#include <cmath>

namespace vora {

namespace {

constexpr double kPi = 3.14159265358979323846;

double Linear(uint8_t v) {
  // The sRGB transfer curve undone.
  const double c = v / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double LabF(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0, kKappa = 24389.0 / 27.0;
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double Degrees(double radians) {
  return radians * 180.0 / kPi;
}
double Radians(double degrees) {
  return degrees * kPi / 180.0;
}

}  // namespace

Lab ToLab(Rgb c) {
  const double r = Linear(c.R), g = Linear(c.G), b = Linear(c.B);
  const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
  const double fx = LabF(x / 0.95047), fy = LabF(y), fz = LabF(z / 1.08883);
  return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

double DeltaE2000(const Lab& x, const Lab& y) {
  // Sharma, Wu and Dalal's statement of the formula, term by term.
  const double c1 = std::hypot(x.A, x.B), c2 = std::hypot(y.A, y.B);
  const double cMean7 = std::pow((c1 + c2) / 2.0, 7.0);
  const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + std::pow(25.0, 7.0))));
  const double a1 = (1.0 + g) * x.A, a2 = (1.0 + g) * y.A;
  const double c1p = std::hypot(a1, x.B), c2p = std::hypot(a2, y.B);
  auto hue = [](double b, double a) {
    if (a == 0.0 && b == 0.0) return 0.0;
    const double h = Degrees(std::atan2(b, a));
    return h < 0.0 ? h + 360.0 : h;
  };
  const double h1 = hue(x.B, a1), h2 = hue(y.B, a2);
  const bool achromatic = c1p * c2p == 0.0;

  const double dL = y.L - x.L;
  const double dC = c2p - c1p;
  double dh = achromatic ? 0.0 : h2 - h1;
  if (dh > 180.0) dh -= 360.0;
  if (dh < -180.0) dh += 360.0;
  const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2.0));

  const double lMean = (x.L + y.L) / 2.0;
  const double cMeanP = (c1p + c2p) / 2.0;
  double hMean = h1 + h2;
  if (!achromatic) {
    hMean = (h1 + h2) / 2.0;
    if (std::fabs(h1 - h2) > 180.0) hMean += h1 + h2 < 360.0 ? 180.0 : -180.0;
  }
  const double t =
      1.0 - 0.17 * std::cos(Radians(hMean - 30.0)) + 0.24 * std::cos(Radians(2.0 * hMean)) +
      0.32 * std::cos(Radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(Radians(4.0 * hMean - 63.0));
  const double dTheta = 30.0 * std::exp(-std::pow((hMean - 275.0) / 25.0, 2.0));
  const double cMeanP7 = std::pow(cMeanP, 7.0);
  const double rC = 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + std::pow(25.0, 7.0)));
  const double l50 = (lMean - 50.0) * (lMean - 50.0);
  const double sL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
  const double sC = 1.0 + 0.045 * cMeanP;
  const double sH = 1.0 + 0.015 * cMeanP * t;
  const double rT = -std::sin(Radians(2.0 * dTheta)) * rC;
  const double l = dL / sL, c = dC / sC, h = dH / sH;
  return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

uint8_t Nearest256(Rgb c) {
  const Lab target = ToLab(c);
  int best = 16;
  double bestDistance = -1.0;
  for (int i = 16; i < 256; ++i) {
    const double d = DeltaE2000(target, ToLab(Xterm256Colour(i)));
    if (bestDistance < 0.0 || d < bestDistance) {
      bestDistance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

const std::array<uint8_t, 16>& PcTo256() {
  static const std::array<uint8_t, 16> table = [] {
    std::array<uint8_t, 16> t{};
    for (int i = 0; i < 16; ++i) t[static_cast<std::size_t>(i)] = Nearest256(kVgaPalette[i]);
    return t;
  }();
  return table;
}

}  // namespace vora
