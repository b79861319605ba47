// Writes intermediate code as text, one line per code line, in the fixed
// golden form "Op opA, opB -> result" that tests compare against.
#pragma once

#include <string>

class CodeList;
class TacAddr;
struct TacLine;

std::string PrintOperand(const TacAddr* operand);
std::string PrintTacLine(const TacLine& line);
// Every line of the list, each ended by a line feed.
std::string PrintCodeList(const CodeList& code);
