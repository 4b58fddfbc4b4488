/*
 * Evaluates the formula directly: x = 3, y = 4 gives 14.
 */
#include "formula_baseline.h"

#include <algorithm>
#include <cmath>

double BaselineFormula(double x, double y) {
  return std::sqrt(std::pow(x, 2) + std::pow(y, 2)) * 2 + std::max({x, y, 3.0});
}
