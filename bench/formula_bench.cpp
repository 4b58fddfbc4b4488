// Cost of the formula engine: evaluating the tree of SQRT(x^2 + y^2) * 2 + MAX(x, y, 3)
// bound to its variable list, beside the same expression in plain C++ on doubles (its own
// file, called through a volatile pointer, so the optimiser cannot fold it), and parsing a
// formula of 200 characters. Prints formula_eval_ns, formula_eval_cpp_ns and
// formula_parse_us, then a checksum of all results.
//
// Usage: formula_bench [repetitions]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchClock.h"
#include "FormulaParser.h"
#include "FormulaVariables.h"
#include "formula_baseline.h"

using namespace tolq::fgen2;

namespace {

double (*volatile gBaseline)(double, double) = BaselineFormula;

// A formula of exactly 200 characters: terms over x and y joined by "+".
std::string LongFormula() {
  std::string text = "SQRT(x^2 + y^2) * 2 + MAX(x, y, 3)";
  const std::string term = " + ABS(x - y) * 0.5";
  while (text.size() + term.size() <= 200)
    text += term;
  while (text.size() < 200)
    text += " ";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  double checksum = 0;

  CVarList variables;
  auto tree = ParseFormula("SQRT(x^2 + y^2) * 2 + MAX(x, y, 3)", &variables);
  if (!tree) {
    std::fprintf(stderr, "formula_bench: the formula did not parse\n");
    return 1;
  }
  tree->SetVariables(&variables);
  tree->ResolveType();

  double start = tolq::bench::NowMs();
  for (int i = 0; i < repetitions; ++i) {
    variables.SetValue(1, CValue(static_cast<double>(i & 63)));
    variables.SetValue(2, CValue(4.0));
    checksum += tree->Calculate().AsDouble();
  }
  const double evalMs = tolq::bench::NowMs() - start;

  start = tolq::bench::NowMs();
  for (int i = 0; i < repetitions; ++i)
    checksum += gBaseline(static_cast<double>(i & 63), 4.0);
  const double cppMs = tolq::bench::NowMs() - start;

  const std::string text = LongFormula();
  const int parses = std::max(1, repetitions / 100);
  start = tolq::bench::NowMs();
  for (int i = 0; i < parses; ++i) {
    CVarList list;
    auto parsed = ParseFormula(text.c_str(), &list);
    checksum += parsed ? list.GetCount() : -1;
  }
  const double parseMs = tolq::bench::NowMs() - start;

  std::printf("formula_eval_ns %.1f ns\n", evalMs * 1e6 / repetitions);
  std::printf("formula_eval_cpp_ns %.1f ns\n", cppMs * 1e6 / repetitions);
  std::printf("formula_parse_us %.2f us\n", parseMs * 1e3 / parses);
  std::printf("formula_checksum %.0f 1\n", checksum);
  return 0;
}
