// A whole source parsed as the compile driver parses it, with the class
// compiler's routines picked out of the program's code by link name and
// printed one line per intermediate-code line.
#pragma once

#include <regex>
#include <string>

#include "codegen/TacPrinter.h"
#include "frontend/ParseFixture.h"

// The lines of the routine that begins with FunctionEntry of that link
// name, up to its FunctionBody line; temporaries become t1, t2, ... in order
// of appearance and the scope number "#".
inline std::string RoutineText(ParsedSource& parsed, const std::string& linkName) {
  std::string text = PrintCodeList(*parsed.Context().mProgramCode->Code());
  std::string entry = "FunctionEntry str \"" + linkName + "\", i32 ";
  size_t start = text.find(entry);
  if (start == std::string::npos) return "<no routine " + linkName + ">";
  size_t end = text.find("FunctionBody", start);
  end = text.find('\n', end);
  std::string routine = text.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
  routine = std::regex_replace(routine, std::regex("(FunctionEntry str \"[^\"]*\"), i32 [0-9]+"), "$1, #");
  std::string out;
  // Temporaries print as t:NUMBER, or once placed in a frame under their
  // scope's name.
  std::regex temp("t:[0-9A-F]{8}|s:[^,\n]*\\.[0-9A-F]{8}\\b");
  std::vector<std::string> seen;
  auto begin = std::sregex_iterator(routine.begin(), routine.end(), temp);
  size_t last = 0;
  for (auto it = begin; it != std::sregex_iterator(); ++it) {
    size_t index = 0;
    while (index < seen.size() && seen[index] != it->str()) ++index;
    if (index == seen.size()) seen.push_back(it->str());
    out += routine.substr(last, it->position() - last) + "t" + std::to_string(index + 1);
    last = it->position() + it->length();
  }
  return out + routine.substr(last);
}

inline bool HasRoutine(ParsedSource& parsed, const std::string& linkName) {
  return RoutineText(parsed, linkName).rfind("<no routine", 0) != 0;
}
