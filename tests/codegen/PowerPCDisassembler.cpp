// Runs llvm-mc --disassemble on the words written as hex bytes and keeps
// its instruction lines (the ones after the ".text" header).
#include "codegen/PowerPCDisassembler.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "codegen/Disassembler.h"

namespace {

// Turns code bytes into hex text, passes that to the decoding tool through a temporary file, and
// returns the tool's lines cleaned of blanks and the header. A failure to create or write the
// file, or to start the pipe, gives an empty listing and so an empty result.
std::string HexBytes(const std::vector<uint8_t>& code) {
  std::string text;
  char byte[8];
  for (uint8_t b : code) {
    std::snprintf(byte, sizeof byte, "0x%02x ", b);
    text += byte;
  }
  return text + "\n";
}

std::string RunTool(const std::string& input) {
  // A writable array, because mkstemp replaces the six X characters in place with the name it
  // chose.
  char name[] = "/tmp/ppcwordsXXXXXX";
  int fd = mkstemp(name);
  if (fd < 0) return "";
  bool written = write(fd, input.data(), input.size()) == static_cast<ssize_t>(input.size());
  close(fd);
  std::string listing;
  if (written) {
    // Error output is merged into the listing, so a complaint appears among the decoded lines.
    std::string command = std::string(LLVM_MC_PROGRAM) + " --disassemble -triple=powerpc < " + name + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t got;
      while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) listing.append(buffer, got);
      pclose(pipe);
    }
  }
  unlink(name);
  return listing;
}

}  // namespace

std::vector<std::string> DisassemblePowerPC(const std::vector<uint8_t>& code) {
  std::vector<std::string> decoded;
  std::istringstream listing(RunTool(HexBytes(code)));
  std::string line;
  while (std::getline(listing, line)) {
    std::string text = NormaliseSpaces(line);
    if (text.empty() || text == ".text") continue;
    decoded.push_back(text);
  }
  return decoded;
}
