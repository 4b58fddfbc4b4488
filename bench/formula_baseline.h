// The formula that formula_bench evaluates, written in plain C++ on doubles.
#pragma once

// SQRT(x^2 + y^2) * 2 + MAX(x, y, 3)
double BaselineFormula(double x, double y);
