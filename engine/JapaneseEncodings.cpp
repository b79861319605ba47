// Byte-wise converters between Shift-JIS and EUC-JP or ISO-2022-JP. Each
// builds its result by appending bytes; the character sets are JIS X 0208
// and the half-width katakana of JIS X 0201.
#include "engine/JapaneseEncodings.h"

namespace {

// Each converter walks its input from the start, one character at a time, because the meaning of a
// byte depends on the bytes before it. Double-byte characters pass through their JIS pair, the
// form ISO-2022-JP carries directly and EUC-JP carries with 0x80 added to both bytes. Characters
// recognised as having no counterpart become one question mark, while bytes that fit no pattern
// are copied unchanged. The ISO-2022-JP converters also carry a mode from character to character,
// which escape sequences change.
constexpr char kEscape = 0x1B;
constexpr char kMissing = '?';
constexpr uint8_t kEucHalfWidthPrefix = 0x8E;
constexpr uint8_t kEucSupplementPrefix = 0x8F;  // JIS X 0212, which Shift-JIS lacks

bool InRange(uint8_t byte, uint8_t low, uint8_t high) { return byte >= low && byte <= high; }

bool IsJisByte(uint8_t byte) { return InRange(byte, 0x21, 0x7E); }
bool IsEucByte(uint8_t byte) { return InRange(byte, 0xA1, 0xFE); }
bool IsHalfWidthKatakana(uint8_t byte) { return InRange(byte, 0xA1, 0xDF); }
// Trail bytes overlap ASCII letters, half-width katakana and lead bytes, so a byte can be classed
// as a trail only from the lead before it.
bool IsShiftJisTrail(uint8_t byte) { return InRange(byte, 0x40, 0xFC) && byte != 0x7F; }
// The gap from 0xA0 to 0xDF leaves room for the half-width katakana, so those never read as leads.
bool IsShiftJisJisLead(uint8_t byte) { return InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xEF); }
// Kept apart because these rows have no JIS pair: lead 0xF0 would compute to a first byte of 0x7F
// or more, past the last valid 0x7E.
bool IsShiftJisOtherLead(uint8_t byte) { return InRange(byte, 0xF0, 0xFC); }

uint8_t At(const std::string& text, size_t i) { return static_cast<uint8_t>(text[i]); }

// False past the end of the text, so a character cut off there is never taken as complete.
bool HasByteAt(const std::string& text, size_t i, bool (*test)(uint8_t)) {
  return i < text.size() && test(At(text, i));
}

void Append(std::string& out, BytePair pair) {
  out += static_cast<char>(pair.first);
  out += static_cast<char>(pair.second);
}

// What starts at a position of a Shift-JIS text: a JIS X 0208 pair, a pair
// of the user-defined or vendor rows, a half-width katakana or another byte.
enum class ShiftJisKind { JisPair, OtherPair, HalfWidthKatakana, SingleByte };

struct ShiftJisUnit {
  ShiftJisKind kind;
  size_t length;
};

// Needs i inside the text. A lead without a valid trail counts as a single byte of length 1, so
// the next byte is examined afresh: 0x83 0x41 is one pair, but 0x83 at the end stands alone.
ShiftJisUnit ReadShiftJisUnit(const std::string& text, size_t i) {
  const uint8_t byte = At(text, i);
  const bool pair = HasByteAt(text, i + 1, IsShiftJisTrail);
  if (IsShiftJisJisLead(byte) && pair) return {ShiftJisKind::JisPair, 2};
  if (IsShiftJisOtherLead(byte) && pair) return {ShiftJisKind::OtherPair, 2};
  if (IsHalfWidthKatakana(byte)) return {ShiftJisKind::HalfWidthKatakana, 1};
  return {ShiftJisKind::SingleByte, 1};
}

// Mode of an ISO-2022-JP text, as its escape sequences set it.
enum class IsoMode { SingleByte, DoubleByte, HalfWidthKatakana };

// Reads the escape sequence at text[i] (an ESC); returns its length. ESC K
// and ESC $ x select double bytes, ESC ( I half-width katakana, and every
// other sequence (ESC ( B, H or J among them) single bytes.
size_t ReadEscape(const std::string& text, size_t i, IsoMode& mode) {
  const size_t left = text.size() - i;
  const char kind = left > 1 ? text[i + 1] : '\0';
  // Handles the two-byte forms and sequences cut off by the end of the text. ESC $ with nothing
  // after it selects single bytes and takes 2, and a lone ESC takes 1, so the caller always moves
  // forward.
  if (left < 3 || (kind != '(' && kind != '$')) {
    mode = kind == 'K' ? IsoMode::DoubleByte : IsoMode::SingleByte;
    return left > 1 ? 2 : 1;
  }
  if (kind == '$') {
    mode = IsoMode::DoubleByte;
  } else {
    mode = text[i + 2] == 'I' ? IsoMode::HalfWidthKatakana : IsoMode::SingleByte;
  }
  return 3;
}

// Writes the escape sequence into `mode` unless the text is in it already.
void SwitchMode(std::string& out, IsoMode& current, IsoMode mode) {
  if (current == mode) return;
  // Indexed by IsoMode, so the order must follow its enumerators.
  static const char* const kEscapes[] = {"\x1B(J", "\x1B$B", "\x1B(I"};
  out += kEscapes[static_cast<int>(mode)];
  current = mode;
}

}  // namespace

// Two JIS rows share one lead byte: an odd row takes the lower trails, an even row those from 0x9F
// up. 0x24 0x22 gives 0x12 + 0x70 = 0x82 and 0x22 + 0x7E = 0xA0. Rows from 0x5F on use the larger
// offset, which moves the lead from 0x9F to 0xE0.
BytePair JisToShiftJis(BytePair jis) {
  const uint8_t j1 = jis.first, j2 = jis.second;
  const uint8_t s1 = (j1 + 1) / 2 + (j1 < 0x5F ? 0x70 : 0xB0);
  uint8_t s2;
  if (j1 % 2 == 0) {
    s2 = j2 + 0x7E;
  } else {
    // Steps over 0x7F, which is no trail byte: 0x5F gives 0x7E and 0x60 gives 0x80.
    s2 = j2 < 0x60 ? j2 + 0x1F : j2 + 0x20;
  }
  return {s1, s2};
}

// The exact inverse for valid pairs. A trail below 0x9F means the odd row, hence the 1 taken off:
// 0x83 0x40 gives 0x13 * 2 - 1 = 0x25 and 0x40 - 0x1F = 0x21.
BytePair ShiftJisToJis(BytePair shiftJis) {
  const uint8_t s1 = shiftJis.first, s2 = shiftJis.second;
  const uint8_t j1 = (s1 - (s1 < 0xA0 ? 0x70 : 0xB0)) * 2 - (s2 < 0x9F ? 1 : 0);
  uint8_t j2;
  if (s2 >= 0x9F) {
    j2 = s2 - 0x7E;
  } else {
    j2 = s2 - (s2 >= 0x80 ? 0x20 : 0x1F);
  }
  return {j1, j2};
}

std::string EucJpToShiftJis(const std::string& eucJp) {
  std::string out;
  size_t i = 0;
  while (i < eucJp.size()) {
    const uint8_t byte = At(eucJp, i);
    if (IsEucByte(byte) && i + 1 < eucJp.size()) {
      const uint8_t second = At(eucJp, i + 1);
      if (IsEucByte(second)) {
        Append(out, JisToShiftJis({static_cast<uint8_t>(byte - 0x80), static_cast<uint8_t>(second - 0x80)}));
      } else {
        // Both bytes are kept and consumed together, so the second is not tried as the start of
        // another character.
        Append(out, {byte, second});
      }
      i += 2;
    } else if (byte == kEucHalfWidthPrefix && HasByteAt(eucJp, i + 1, IsHalfWidthKatakana)) {
      // Shift-JIS holds these katakana in one byte, so only the prefix goes: 0x8E 0xB1 becomes
      // 0xB1.
      out += eucJp[i + 1];
      i += 2;
    } else if (byte == kEucSupplementPrefix && HasByteAt(eucJp, i + 1, IsEucByte) &&
               HasByteAt(eucJp, i + 2, IsEucByte)) {
      out += kMissing;
      i += 3;
    } else {
      out += eucJp[i++];
    }
  }
  return out;
}

std::string ShiftJisToEucJp(const std::string& shiftJis) {
  std::string out;
  for (size_t i = 0; i < shiftJis.size();) {
    const ShiftJisUnit unit = ReadShiftJisUnit(shiftJis, i);
    switch (unit.kind) {
      case ShiftJisKind::JisPair: {
        const BytePair jis = ShiftJisToJis({At(shiftJis, i), At(shiftJis, i + 1)});
        // 0x82 0xA0 becomes JIS 0x24 0x22 and is written as 0xA4 0xA2.
        Append(out, {static_cast<uint8_t>(jis.first + 0x80), static_cast<uint8_t>(jis.second + 0x80)});
        break;
      }
      case ShiftJisKind::OtherPair:
        out += kMissing;
        break;
      case ShiftJisKind::HalfWidthKatakana:
        out += static_cast<char>(kEucHalfWidthPrefix);
        out += shiftJis[i];
        break;
      case ShiftJisKind::SingleByte:
        out += shiftJis[i];
        break;
    }
    i += unit.length;
  }
  return out;
}

std::string Iso2022JpToShiftJis(const std::string& iso2022Jp) {
  std::string out;
  IsoMode mode = IsoMode::SingleByte;
  size_t i = 0;
  while (i < iso2022Jp.size()) {
    const uint8_t byte = At(iso2022Jp, i);
    if (byte == kEscape) {
      i += ReadEscape(iso2022Jp, i, mode);
    } else if (byte == '\r' || byte == '\n') {
      // A line end returns to single bytes even without an escape, so an unclosed mode cannot
      // garble the next line.
      mode = IsoMode::SingleByte;
      out += iso2022Jp[i++];
    } else if (mode == IsoMode::DoubleByte && IsJisByte(byte) && HasByteAt(iso2022Jp, i + 1, IsJisByte)) {
      Append(out, JisToShiftJis({byte, At(iso2022Jp, i + 1)}));
      i += 2;
    } else if (mode == IsoMode::HalfWidthKatakana && InRange(byte, 0x21, 0x5F)) {
      // Half-width katakana are stored here with the high bit off: 0x31 becomes 0xB1.
      out += static_cast<char>(byte + 0x80);
      ++i;
    } else {
      out += iso2022Jp[i++];
    }
  }
  return out;
}

std::string ShiftJisToIso2022Jp(const std::string& shiftJis) {
  std::string out;
  IsoMode mode = IsoMode::SingleByte;
  for (size_t i = 0; i < shiftJis.size();) {
    const ShiftJisUnit unit = ReadShiftJisUnit(shiftJis, i);
    switch (unit.kind) {
      case ShiftJisKind::JisPair:
        SwitchMode(out, mode, IsoMode::DoubleByte);
        Append(out, ShiftJisToJis({At(shiftJis, i), At(shiftJis, i + 1)}));
        break;
      case ShiftJisKind::HalfWidthKatakana:
        SwitchMode(out, mode, IsoMode::HalfWidthKatakana);
        out += static_cast<char>(At(shiftJis, i) - 0x80);
        break;
      case ShiftJisKind::OtherPair:
        // In double-byte mode the question mark would be read as half of a pair.
        SwitchMode(out, mode, IsoMode::SingleByte);
        out += kMissing;
        break;
      case ShiftJisKind::SingleByte:
        SwitchMode(out, mode, IsoMode::SingleByte);
        out += shiftJis[i];
        break;
    }
    i += unit.length;
  }
  // Ends the text in single-byte mode, so whatever is appended later reads correctly. Nothing is
  // added if it is already there.
  SwitchMode(out, mode, IsoMode::SingleByte);
  return out;
}
