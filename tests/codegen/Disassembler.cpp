// Runs objdump on a temporary file and parses its listing: one line per
// instruction ("  offset:<TAB>bytes<TAB>text"), with long byte runs
// continued on lines that carry no text.
#include "codegen/Disassembler.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {

// mkstemp creates the file and fills in the X's, so the name is unique. The descriptor is closed
// at once because WriteAll reopens the file by name. An empty path means creation failed, and then
// there is nothing to unlink.
class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/ia32codeXXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) {
      close(fd);
      path_ = name;
    }
  }
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

bool WriteAll(const std::string& path, const std::vector<uint8_t>& code) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool written = std::fwrite(code.data(), 1, code.size(), file) == code.size();
  // fclose comes first in the condition so that the file is closed even after a short write; it
  // also reports errors that show up only when the buffer is flushed.
  return std::fclose(file) == 0 && written;
}

std::string RunObjdump(const std::string& path) {
  // -z: decode runs of zero bytes instead of eliding them.
  std::string command = "objdump -D -z -b binary -m i386 -M intel " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return "";
  std::string listing;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) listing.append(buffer, got);
  pclose(pipe);
  return listing;
}

// Counts blank-separated groups, so the padding after the bytes does not matter: "f2 0f 10 45 f8
// " gives 5.
uint32_t CountHexBytes(const std::string& bytes) {
  std::istringstream in(bytes);
  std::string pair;
  uint32_t count = 0;
  while (in >> pair) ++count;
  return count;
}

struct ListingLine {
  uint32_t offset;
  uint32_t byteCount;
  bool hasText;
  std::string text;
};

// "   1c:\tf2 0f 10 45 f8       \tmovsd  xmm0,..." or a continuation line
// without the text field; headers and blank lines are not listing lines.
bool ParseListingLine(const std::string& line, ListingLine& parsed) {
  size_t colon = line.find(":\t");
  if (colon == std::string::npos) return false;
  char* end = nullptr;
  parsed.offset = static_cast<uint32_t>(std::strtoul(line.c_str(), &end, 16));
  // The hex number must end exactly at the colon, which rejects headers and messages that happen
  // to contain a colon and a tab.
  if (end != line.c_str() + colon) return false;
  size_t bytesStart = colon + 2;
  size_t textTab = line.find('\t', bytesStart);
  // Without a second tab the length wraps to a huge value, which substr cuts to the end of the
  // line.
  parsed.byteCount = CountHexBytes(line.substr(bytesStart, textTab - bytesStart));
  parsed.hasText = textTab != std::string::npos;
  parsed.text = parsed.hasText ? line.substr(textTab + 1) : std::string();
  return true;
}

}  // namespace

std::string NormaliseSpaces(const std::string& text) {
  std::string out;
  bool pendingSpace = false;
  for (char c : text) {
    if (c == ' ' || c == '\t') {
      // A blank is only noted here and written before the next visible character, so leading and
      // trailing blanks never reach the output.
      pendingSpace = !out.empty();
      continue;
    }
    if (pendingSpace) out += ' ';
    pendingSpace = false;
    out += c;
  }
  return out;
}

std::vector<DecodedInstruction> DisassembleIA32(const std::vector<uint8_t>& code) {
  std::vector<DecodedInstruction> decoded;
  TempFile file;
  if (file.path().empty() || !WriteAll(file.path(), code)) return decoded;

  std::istringstream listing(RunObjdump(file.path()));
  std::string line;
  while (std::getline(listing, line)) {
    ListingLine parsed;
    if (!ParseListingLine(line, parsed)) continue;
    if (parsed.hasText) {
      decoded.push_back({parsed.offset, parsed.byteCount, NormaliseSpaces(parsed.text)});
    } else if (!decoded.empty()) {
      // Continuation bytes belong to the instruction before them: a line of 7 bytes followed by
      // one of 3 gives length 10.
      decoded.back().length += parsed.byteCount;
    }
  }
  return decoded;
}
