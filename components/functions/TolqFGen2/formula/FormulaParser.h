// The formula parser: text to formula tree, with the variables it uses collected into a list
// and the type of every node and variable inferred on the way.
//
//   ParseFormula("f(x, y) = SQRT(x^2 + y^2)", &list)   tree; list x, y (Float)
//   CheckFormula("1 + * 2", &stop)                      4 (the error mark, at "*")
//
// Keywords and function names are matched before identifiers, case-insensitively; numbers
// have no sign and no exponent; a "$" ends the formula. Parentheses, function calls and NOT
// operands nest at most kMaxNesting levels and no tree grows deeper than kMaxTreeDepth: a
// deeper formula is an error at the token where the limit was reached.
//
// One parse at a time: the parser works on library-wide state (user-interface thread only).
#pragma once
#include <memory>

#include "FormulaTree.h"

namespace tolq::fgen2 {

class CVarList;

inline constexpr int kMaxNesting = 100;

// The root of a new tree, or null when the text is no valid formula. With a list, every
// variable is registered there and typed.
std::unique_ptr<CKnoten> ParseFormula(const char* text, CVarList* variables = nullptr);
// -1 for a valid formula, otherwise the error mark (offset into the text); `stop` receives
// the read position where parsing ended.
int CheckFormula(const char* text, int* stop);
// A head "name(...) =" before the formula: true with the offsets of its ")" and "=", else
// false with both 0.
bool HasFunctionHead(const char* text, int* close, int* equals);

}  // namespace tolq::fgen2
