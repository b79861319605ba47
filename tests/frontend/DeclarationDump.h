// A full dump of a declaration table for golden texts: every field that the
// miner and the resolution step set, one line per declaration, nested by
// indentation. The table's own printed form leaves private members, kinds,
// slots and offsets out; this shows them.
#pragma once

#include <string>

class ModuleDeclaration;

std::string DumpDeclarations(const ModuleDeclaration& module);

// The text of a file beside the tests; empty when it cannot be read.
std::string ReadTestFile(const std::string& path);
