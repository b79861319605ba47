// Token rules of the scanner: source fragments against token streams, the
// line bookkeeping, look-ahead and the skipping of conditional text.
#include "frontend/Scanner.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "ScanText.h"
#include "frontend/ScannerWords.h"
#include "support/AssertionCapture.h"

namespace {

struct Case {
  const char* source;
  const char* tokens;
};

void ExpectStreams(const Case* cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    EXPECT_EQ(ScanText(cases[i].source), cases[i].tokens) << "source: " << cases[i].source;
  }
}

TEST(Scanner, AssignmentTokenOnlyAfterOneLeadingName) {
  const Case cases[] = {
      {"a = 1", "id:a := int"},
      {"a.b(2).c = 3", "id:a . id:b ( int ) . id:c := int"},
      {"Self.x = 1", "Self . id:x := int"},
      {"Me.x = 1", "Me . id:x := int"},
      {"x(1, 2) = 3", "id:x ( int , int ) := int"},
      {"If c Then a = 1 Else b = 2", "If id:c Then id:a := int Else id:b := int"},
      {"If a = 1 Then b = 2", "If id:a = int Then id:b := int"},
      {"If a = b Then", "If id:a = id:b Then"},
      {"Dim x As Integer = 5", "Dim id:x As id:Integer = int"},
      {"a + b = c", "id:a + id:b = id:c"},
      {"a = b = c", "id:a := id:b = id:c"},
      {"a b = 1", "id:a id:b = int"},
      {"For i = 1 To 3", "For id:i = int To int"},
      {"a(1).b = 2", "id:a ( int ) . id:b := int"},
      {"a = 1\nb = 2", "id:a := int EOL id:b := int"},
      {"x, y = 1", "id:x , id:y = int"},
      {"\"s\" = 1", "str = int"},
      {"#if x = 1", "#if id:x = int"},
      {"(a) = 1", "( id:a ) = int"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Scanner, KeywordsIgnoreCaseAndIdentifiersKeepTheirText) {
  const Case cases[] = {
      {"IF if If", "If If If"},
      {"ifx", "id:ifx"},
      {"xor Xor XOR", "Xor Xor Xor"},
      {"_a a_1 ~t", "id:_a id:a_1 id:~t"},
      {"a~b", "id:a id:~b"},
      {"\xC3\xA9t\xC3\xA9", "id:\xC3\xA9t\xC3\xA9"},
      {"True False", "True False"},
      {"End Sub", "End Sub"},
      // Filed under the hash and length of "If", but another word.
      {"G\x84", "id:G\x84"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Scanner, EveryKeywordOfTheTableHasItsCode) {
#define KEYWORD(code, text, constant)                                \
  if (text[0] != '#' && code != kRemKeyword) {                       \
    StartScanning(text);                                             \
    EXPECT_EQ(NextToken(), code) << text;                            \
  }
#include "frontend/Keywords.def"
  StartScanning("Rem");
  EXPECT_EQ(NextToken(), kEndOfTextToken) << "Rem starts a comment";
}

// The code a word should get: a keyword's, compared letter case aside, or
// the identifier's.
int32_t ExpectedWordCode(const std::string& word) {
  auto same = [&word](const char* text) {
    if (word.size() != std::char_traits<char>::length(text)) return false;
    for (size_t i = 0; i < word.size(); ++i) {
      if (FoldASCIILetter(static_cast<uint8_t>(word[i])) != FoldASCIILetter(static_cast<uint8_t>(text[i]))) return false;
    }
    return true;
  };
#define KEYWORD(code, text, constant) \
  if (text[0] != '#' && same(text)) return code;
#include "frontend/Keywords.def"
  return kIdentifierToken;
}

// A byte that a word holds as it is (no lower-case letter, which the hash
// folds).
bool KeptWordByte(int byte, bool first) {
  return (byte >= 'A' && byte <= 'Z') || byte == '_' || (byte >= 0x80 && byte <= 0xFF) ||
         (!first && byte >= '0' && byte <= '9');
}

// Words near each keyword: every letter case, each byte replaced (by a
// letter, a digit, "_" and a byte from 0x80), one byte cut or added, and
// words with the keyword's hash and length but two bytes changed (one
// lowered by 2, the next raised by 62, as in "G\x84" for "If"). The
// keyword compare reads several bytes at once, so a difference at any
// place must show.
TEST(Scanner, WordsNearKeywordsAreKeywordsOnlyWhenEqual) {
  std::vector<std::string> words;
#define KEYWORD(code, text, constant) \
  if (text[0] != '#') words.push_back(text);
#include "frontend/Keywords.def"
  const char replacements[] = {'q', 'Q', 'z', '0', '9', '_', '\xC1', '\xE1'};
  for (const std::string& keyword : std::vector<std::string>(words)) {
    std::vector<std::string> near;
    std::string lower, upper, alternating;
    for (size_t i = 0; i < keyword.size(); ++i) {
      lower += static_cast<char>(std::tolower(keyword[i]));
      upper += static_cast<char>(std::toupper(keyword[i]));
      alternating += static_cast<char>(i % 2 ? std::tolower(keyword[i]) : std::toupper(keyword[i]));
    }
    near = {lower, upper, alternating, keyword + "x", keyword + "1", keyword.substr(1), keyword.substr(0, keyword.size() - 1)};
    for (size_t i = 0; i < keyword.size(); ++i) {
      for (char replacement : replacements) {
        std::string changed = keyword;
        changed[i] = replacement;
        if (i == 0 && (replacement == '0' || replacement == '9')) continue;  // a number, not a word
        near.push_back(changed);
      }
    }
    for (size_t i = 0; i + 1 < upper.size(); ++i) {
      std::string twin = upper;
      int lowered = static_cast<uint8_t>(twin[i]) - 2;
      int raised = static_cast<uint8_t>(twin[i + 1]) + 62;
      if (!KeptWordByte(lowered, i == 0) || !KeptWordByte(raised, false)) continue;
      twin[i] = static_cast<char>(lowered);
      twin[i + 1] = static_cast<char>(raised);
      near.push_back(twin);
    }
    for (const std::string& word : near) {
      if (word.empty() || word == "_") continue;
      StartScanning(word.c_str());
      int32_t token = NextToken();
      if (ExpectedWordCode(word) == kRemKeyword) {
        EXPECT_EQ(token, kEndOfTextToken) << word;
      } else {
        EXPECT_EQ(token, ExpectedWordCode(word)) << word;
      }
    }
  }
}

TEST(Scanner, OperatorsAndCharacters) {
  const Case cases[] = {
      {">= <= <> > < =", ">= <= <> > < ="},
      {"a>=b", "id:a >= id:b"},
      {"+ - * / \\ ^ : & #", "+ - * / \\ ^ : & #"},
      {"\f", "\f"},
      {"a.b", "id:a . id:b"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Scanner, NumbersAndTheirTokens) {
  const Case cases[] = {
      {"1 2147483647 2147483648", "int int int"},
      {"1. 1e 1e+ 1.5E-3", "real real real real"},
      {".5", "real"},
      {".5e3", "real id:e3"},
      {"1.e5", "real"},
      {"&H10 &o777 &B101 &h", "int int int int"},
      {"&H1G", "int id:G"},
      {"&B102", "int int"},
      {"&c00FF00 &c12345678", "color color int"},
      {"&x", "& id:x"},
      {"1x", "int id:x"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Scanner, StringLiterals) {
  const Case cases[] = {
      {"\"a\"\"b\"", "str"},
      {"\"\"", "str"},
      {"\"abc", "unterm"},
      {"\"abc\ndef", "unterm EOL id:def"},
      {"\"ab\rc\"", "unterm EOL id:c unterm"},
      {"\\\"a\\\"b\"", "str"},
      {"\\\"runs to the end", "str"},
      {"\\x", "\\ id:x"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Scanner, DirectiveWords) {
  const Case cases[] = {
      {"#IF", "#if"},
      {"#ELSEIF #elseif", "#ElseIf #ElseIf"},
      {"#else #endif #pragma", "#else #endif #pragma"},
      {"#Bad #tag # x", "# # # id:x"},
      {"#if1", "#"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Scanner, BlankAndCommentLinesCollapseToOneEndOfLine) {
  const Case cases[] = {
      {"a\n\n\n' note\n// more\nb", "id:a EOL id:b"},
      {"\n\n  \na", "id:a"},
      {"a ' comment\nb", "id:a EOL id:b"},
      {"a Rem comment\nb", "id:a EOL id:b"},
      {"a // c", "id:a"},
      {"a\r\nb\n\rc", "id:a EOL id:b EOL id:c"},
      {"a\n", "id:a EOL"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Scanner, LineContinuation) {
  const Case cases[] = {
      {"x = 1 _\n+ 2", "id:x := int + int"},
      {"x _ y", "id:x _ id:y"},
      {"x = _ ' note\n1", "id:x := int"},
      {"x = 1 _", "id:x := int _"},
      {"_", "_"},
      {"x = _\r\n  y", "id:x := id:y"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

// Every way a comment can start ends at every kind of line end, and at the
// end of the text; nothing inside a comment (quotes, "_", other comment
// marks) reaches past it.
TEST(Scanner, CommentsEndAtTheirLineEnd) {
  const Case cases[] = {
      {"a ' x", "id:a"},
      {"a Rem", "id:a"},
      {"a //", "id:a"},
      {"a '", "id:a"},
      {"' only", ""},
      {"a ' b // c Rem d\nb", "id:a EOL id:b"},
      {"a // ' x\r\nb", "id:a EOL id:b"},
      {"a REM ' x\rb", "id:a EOL id:b"},
      {"a ' \"open\nb", "id:a EOL id:b"},
      {"a ' _\nb", "id:a EOL id:b"},
      {"a ' \\\"x\ny\"\nb", "id:a EOL id:y unterm EOL id:b"},
      {"a /b", "id:a / id:b"},
      {"a Remark", "id:a id:Remark"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

TEST(Scanner, ContinuationBeforeEveryKindOfLineEnd) {
  const Case cases[] = {
      {"x _\r\ny", "id:x id:y"},
      {"x _\ry", "id:x id:y"},
      {"x _\n", "id:x _ EOL"},
      {"x _\r\n", "id:x _ EOL"},
      {"x _\n\n", "id:x EOL"},
      {"x _ ' note", "id:x _"},
      {"x _\n_\ny", "id:x id:y"},
      {"x _ _\ny", "id:x _ id:y"},
      {"x _\n\ny", "id:x EOL id:y"},
      {"x __\ny", "id:x id:__ EOL id:y"},
      {"\n_\n\nx", "id:x"},
      {"a\n  \n_\nb", "id:a EOL id:b"},
      {"a\n_ b", "id:a EOL _ id:b"},
      {"a\n\n_", "id:a EOL _"},
  };
  ExpectStreams(cases, sizeof cases / sizeof cases[0]);
}

// Where each valued token lies, as line:start-end in bytes, across
// comments, mixed line ends and a name in UTF-8.
TEST(Scanner, ValueRangesAfterCommentsAndMixedLineEnds) {
  StartScanning("a ' c\r\n  bb Rem\r  ccc // x\n\r\xC3\xA9t\xC3\xA9 = 12");
  std::string seen;
  for (int32_t token = NextToken(); token != kEndOfTextToken; token = NextToken()) {
    const SourceRange range = CurrentTokenRange();
    if (range.startColumn < 0) continue;
    seen += TokenName(token) + "@" + std::to_string(range.startLine) + ":" + std::to_string(range.startColumn) +
            "-" + std::to_string(range.endColumn) + " ";
  }
  EXPECT_EQ(seen, "id:a@0:0-1 id:bb@1:2-4 id:ccc@2:2-5 id:\xC3\xA9t\xC3\xA9@4:0-5 int@4:8-10 ");
}

TEST(Scanner, ContinuationAdvancesTheCurrentLine) {
  StartScanning("x = 1 _\n+ 2");
  for (int i = 0; i < 3; ++i) NextToken();
  EXPECT_EQ(CurrentLine(), 0);
  EXPECT_EQ(NextToken(), '+');
  EXPECT_EQ(CurrentLine(), 1);
}

TEST(Scanner, LinesAndSourceLineCount) {
  StartScanning("a\r\nb\n\rc\rd\n");
  EXPECT_EQ(SourceLineCount(), 3);  // line feeds only
  int32_t lines[4];
  for (int32_t& line : lines) {
    while (NextToken() == kEndOfLineToken) {
    }
    line = CurrentLine();
  }
  EXPECT_EQ(lines[0], 0);
  EXPECT_EQ(lines[1], 1);
  EXPECT_EQ(lines[2], 3);  // a line feed followed by a carriage return ends two lines
  EXPECT_EQ(lines[3], 4);
}

// The count belongs to the text scanned when it is asked for, however far
// that scan has gone and whatever text was counted before.
TEST(Scanner, SourceLineCountIsTheCurrentTextsAtAnyPoint) {
  StartScanning("a\nb\nc");
  EXPECT_EQ(SourceLineCount(), 2);
  StartScanning("x\ny\n\n");
  NextToken();
  NextToken();
  EXPECT_EQ(SourceLineCount(), 3);
  while (NextToken() != kEndOfTextToken) {
  }
  EXPECT_EQ(SourceLineCount(), 3);
  StartScanning("");
  EXPECT_EQ(SourceLineCount(), 0);
}

// The count runs sixteen bytes at a time with per-byte tallies: texts
// ending on and off a block, line feeds at block edges and runs long
// enough to overflow a byte tally.
TEST(Scanner, SourceLineCountCountsEveryLineFeed) {
  struct Case {
    size_t length;
    size_t lineFeedEvery;  // 1: every byte is a line feed
  } cases[] = {{1, 1}, {15, 1}, {16, 1}, {17, 1}, {31, 16}, {32, 16}, {33, 16},
               {255 * 16, 1}, {256 * 16, 1}, {256 * 16 + 5, 1}, {10000, 1}, {10000, 7}, {10003, 16}};
  for (const Case& c : cases) {
    std::string text(c.length, 'x');
    int32_t expected = 0;
    for (size_t at = c.lineFeedEvery - 1; at < text.size(); at += c.lineFeedEvery, ++expected) text[at] = '\n';
    text.replace(0, 1, "\r");  // a carriage return is no line feed
    if (c.lineFeedEvery == 1) --expected;
    StartScanning(text.c_str());
    EXPECT_EQ(SourceLineCount(), expected) << c.length << " every " << c.lineFeedEvery;
  }
}

TEST(Scanner, EscapedStringSpanningLinesKeepsLaterLineNumbers) {
  StartScanning("s = \\\"one\ntwo\"\nx");
  EXPECT_EQ(NextToken(), kIdentifierToken);
  EXPECT_EQ(NextToken(), kAssignToken);
  EXPECT_EQ(NextToken(), kStringToken);
  EXPECT_EQ(NextToken(), kEndOfLineToken);
  EXPECT_EQ(NextToken(), kIdentifierToken);
  EXPECT_EQ(CurrentLine(), 2);
}

TEST(Scanner, EndOfTextRepeats) {
  StartScanning("a");
  EXPECT_EQ(NextToken(), kIdentifierToken);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(NextToken(), kEndOfTextToken);
}

TEST(Scanner, TokenTextHoldsTheLastWord) {
  StartScanning("Alpha &hFF 1.5 #PRAGMA (");
  NextToken();
  EXPECT_STREQ(CurrentTokenText(), "Alpha");
  NextToken();
  EXPECT_STREQ(CurrentTokenText(), "&HFF");
  NextToken();
  EXPECT_STREQ(CurrentTokenText(), "1.5");
  NextToken();
  EXPECT_STREQ(CurrentTokenText(), "#PRAGMA");
  NextToken();
  EXPECT_STREQ(CurrentTokenText(), "(");
}

// The text is rebuilt from the source: written-out prefixes, tokens that
// leave the previous text standing, and the cut at the buffer's size.
TEST(Scanner, TokenTextOfEachKindOfToken) {
  const struct {
    std::string source;
    int tokens;  // read before the text is taken
    std::string text;
  } cases[] = {
      {".25", 1, "0.25"},
      {"&o17 &b1", 1, "&O17"},
      {"&o17 &b1", 2, "&B1"},
      {"x + \"s\" &c12 *", 5, "x"},
      {"a\r\nb", 2, "\r\n"},
      {"If x Then", 3, "Then"},
      {"#Pragma_2 x", 1, "#Pragma_2"},
      {"a = 1", 2, "="},
      {"f(1, 2)", 4, ","},
      {std::string(kTokenTextSize + 5, 'w'), 1, std::string(kTokenTextSize - 1, 'w')},
      {"." + std::string(kTokenTextSize, '5'), 1, "0." + std::string(kTokenTextSize - 3, '5')},
  };
  for (const auto& c : cases) {
    StartScanning(c.source.c_str());
    for (int i = 0; i < c.tokens; ++i) NextToken();
    EXPECT_EQ(CurrentTokenText(), c.text) << c.source.substr(0, 40);
  }
}

TEST(Scanner, PrefixedWordsAreOverlongByTheirWholeText) {
  std::string hexFits = "&H" + std::string(kTokenTextSize - 3, 'F');
  std::string pointFits = "." + std::string(kTokenTextSize - 3, '5');
  EXPECT_EQ(ScanText(hexFits.c_str()), "int");
  EXPECT_EQ(ScanText((hexFits + "F").c_str()), "overlong");
  EXPECT_EQ(ScanText(pointFits.c_str()), "real");
  EXPECT_EQ(ScanText((pointFits + "5").c_str()), "overlong");
}

TEST(Scanner, OverlongWordsAreOneRejectedTokenAndDoNotDisturbTheRest) {
  std::string longName(3000, 'n');
  std::string longNumber(3000, '7');
  std::string source = "a = " + longName + " + b\n" + longNumber + " x\n#" + longName + " y";
  EXPECT_EQ(ScanText(source.c_str()), "id:a := overlong + id:b EOL overlong id:x EOL # id:y");
  std::string fits(kTokenTextSize - 1, 'm');
  StartScanning(fits.c_str());
  EXPECT_EQ(NextToken(), kIdentifierToken);
  EXPECT_EQ(CurrentTokenValue().Name().Length(), kTokenTextSize - 1);
}

TEST(Scanner, BinaryInputEndsAtItsFirstNulAndNeverFails) {
  const char bytes[] = "\x01\x02\xFF\xFE\x7F\x1B\"\x80\n\x00" "after";
  EXPECT_EQ(ScanText(bytes), "\x01 \x02 id:\xFF\xFE \x7F \x1B unterm EOL");
  StartScanning(nullptr);
  EXPECT_EQ(NextToken(), kEndOfTextToken);
}

TEST(Scanner, PeekEndOfLineLeavesTheNextTokenUnchanged) {
  StartScanning("a\nb");
  EXPECT_EQ(NextToken(), kIdentifierToken);
  EXPECT_TRUE(PeekEndOfLine());
  EXPECT_EQ(NextToken(), kEndOfLineToken);
  EXPECT_FALSE(PeekEndOfLine());
  EXPECT_EQ(NextToken(), kIdentifierToken);
  EXPECT_STREQ(CurrentTokenValue().Name().CString(), "b");
}

TEST(Scanner, SkipRestOfLineStopsBeforeTheEndOfLine) {
  StartScanning("a b c\nd");
  NextToken();
  SkipRestOfLine();
  EXPECT_EQ(NextToken(), kEndOfLineToken);
  EXPECT_EQ(NextToken(), kIdentifierToken);
  StartScanning("a b");
  SkipRestOfLine();
  EXPECT_EQ(NextToken(), kEndOfTextToken);
}

TEST(Scanner, SkipToEndOfLineMovesOverTheLineOnly) {
  StartScanning("Sub F(x)\nb");
  EXPECT_EQ(NextToken(), kSubKeyword);
  SkipToEndOfLine();
  EXPECT_EQ(NextToken(), kEndOfLineToken);
  EXPECT_EQ(NextToken(), kIdentifierToken);
}

std::string AfterSkip(const char* source, int tokensBefore, bool onlyToEndIf) {
  StartScanning(source);
  for (int i = 0; i < tokensBefore; ++i) NextToken();
  SkipConditionalText(onlyToEndIf);
  return RestOfStream();
}

TEST(Scanner, SkipConditionalTextFindsTheBranchEnd) {
  // After "#if c" and its end of line: the nested #if is passed over and the
  // skip stops after the outer "#else" and its end of line.
  EXPECT_EQ(AfterSkip("#if c\ny\n#if d\nq\n#else\nr\n#endif\n#else\nw", 3, false), "id:w");
  EXPECT_EQ(AfterSkip("#if c\ny\n#ElseIf d\nw", 3, false), "#ElseIf id:d EOL id:w");
  EXPECT_EQ(AfterSkip("#if c\ny\n#endif\nw", 3, false), "#endif EOL id:w");
  EXPECT_EQ(AfterSkip("#if c\ny\n#else\nz\n#ElseIf e\nv\n#endif\nw", 3, true), "#endif EOL id:w");
  EXPECT_EQ(AfterSkip("#if c\ny\nEnd Sub\nw", 3, false), "EOL id:w");
  EXPECT_EQ(AfterSkip("#if c\ny", 3, false), "");
}

TEST(Scanner, SkipConditionalTextOverTheLinesOfTheExample) {
  StartScanning("x = 1\n#if c\ny\n#else\nz\n#endif\n#else\nw");
  SkipConditionalText(false);
  EXPECT_EQ(NextToken(), kIdentifierToken);
  EXPECT_STREQ(CurrentTokenValue().Name().CString(), "w");
}

}  // namespace

// A pass that reads codes only must see the same tokens and lines as one
// that reads values, over every literal form and the assignment rule.
TEST(Scanner, CodesOnlyGiveTheSameTokensAndLines) {
  const char* source =
      "x = 1 + 2.5 * .5 + &hFF + &o17 + &b101 + &c00FF00 + 1e3\n"
      "s = \"a\"\"b\" + \\\"esc\\\"\nline\" + \"open\n"
      "If True Or False Then y = x _\n + 1 ' note\n"
      "#if 1\nEnd Sub\n";
  std::vector<std::pair<int32_t, int32_t>> full, codes;
  StartScanning(source);
  for (int32_t t = 0; t != kEndOfTextToken;) full.emplace_back(t = NextToken(), CurrentLine());
  StartScanning(source);
  for (int32_t t = 0; t != kEndOfTextToken;) {
    codes.emplace_back(t = NextTokenCode(), CurrentLine());
    EXPECT_EQ(CurrentTokenValue().operand, nullptr);
    EXPECT_FALSE(CurrentTokenValue().isIdentifier);
  }
  EXPECT_EQ(codes, full);
}

// Each End the codes-only reader finds, with its line and the tokens read
// after it with their values: whole lines passed by the End-seeking reader
// must leave the scanner where reading their tokens leaves it.
std::string EndsAndWhatFollows(const char* source, int32_t (*next)()) {
  std::string seen;
  StartScanning(source);
  for (int32_t token = next(); token != kEndOfTextToken; token = next()) {
    if (token != kEndKeyword) continue;
    seen += "End@" + std::to_string(CurrentLine()) + ":";
    for (int i = 0; i < 3; ++i) {
      token = NextToken();
      seen += " " + TokenName(token) + "@" + std::to_string(CurrentLine()) + "/" +
              std::to_string(CurrentTokenRange().startColumn);
      if (token == kEndOfTextToken) return seen;
    }
    seen += "\n";
  }
  return seen + "EOT@" + std::to_string(CurrentLine());
}

TEST(Scanner, EndSeekingPassesOnlyLinesThatCannotHoldEnd) {
  const char* sources[] = {
      "a = 1\nb = 2\nEnd Sub\nx = 3",
      "a = 1\r\nb\r\rc\n\rEnd Function\r\nx",
      "x = \\\"runs\non\nEnd\" y\nEnd Sub = 1",
      "a = 1 _\n  End\nb = 2 _\nEnd Sub",
      "x(1 _\nEnd) = 3",
      "Append = 2\nIf a Then EnD If\n' End note\nRem End\nb // End\nEND x = 1",
      "s = \"End\" + \"a\"\"b\"\nn = 1eNd\nx(1,\n2) = 3\nEnd Sub",
      "a = b \\ 7\nc = \\\\\"x\nEnd\" \\ 2\nEnd Sub",
      "\n\n   \n\tEnd\n",
      "no end of text",
  };
  for (const char* source : sources) {
    EXPECT_EQ(EndsAndWhatFollows(source, &NextTokenCodeTowardEnd), EndsAndWhatFollows(source, &NextTokenCode))
        << source;
  }
  EXPECT_EQ(EndsAndWhatFollows("a\nb\nEnd Sub\nx = 1\n", &NextTokenCodeTowardEnd),
            "End@2: Sub@2/-1 EOL@2/-1 id:x@3/0\nEOT@4");
}

// Some of the miner's top-level words, and Me, which its own two letters
// hold whole.
constexpr int32_t kLineStartTestWords[] = {kSubKeyword, kDimKeyword, kDeclareKeyword, kSoftKeyword, kMeKeyword};
bool IsLineStartTestWord(int32_t token) {
  for (int32_t word : kLineStartTestWords) {
    if (word == token) return true;
  }
  return false;
}
int32_t NextLineStartTestCode() {
  static constexpr LineStartWords kWords(kLineStartTestWords);
  return NextLineStartCode(kWords);
}

// The first words of lines a top-level pass acts on, with their lines and
// the two tokens after them with their values; every other line is
// dropped. Lines passed whole must leave the scanner where reading their
// first token and dropping the rest leaves it.
std::string WantedFirstWords(const char* source, int32_t (*next)()) {
  std::string seen;
  StartScanning(source);
  for (int32_t token = next(); token != kEndOfTextToken; token = next()) {
    if (token == kEndOfLineToken) continue;
    if (IsLineStartTestWord(token)) {
      seen += TokenName(token) + "@" + std::to_string(CurrentLine()) + ":";
      for (int i = 0; i < 2 && token != kEndOfLineToken && token != kEndOfTextToken; ++i) {
        token = NextToken();
        seen += " " + TokenName(token) + "@" + std::to_string(CurrentLine()) + "/" +
                std::to_string(CurrentTokenRange().startColumn) + "[" + CurrentTokenText() + "]";
      }
      seen += "\n";
      if (token == kEndOfLineToken) continue;
      if (token == kEndOfTextToken) break;
    }
    if (NextLineEndCode() == kEndOfTextToken) break;
  }
  return seen + "EOT@" + std::to_string(CurrentLine());
}

TEST(Scanner, LineStartPassesDropOnlyLinesThatCannotStartAWantedWord) {
  const char* sources[] = {
      "x = 1\nSub F(a)\nEnd Sub\n",
      "Subx = 1\nsu = 2\nDo\nDi\nDimension = 3\n\tsUB G\n  dim q As Integer\n",
      "a = 1 _\nSub H\nb = 2 _\n_\nDim z\n",
      "x = \\\"runs\nSub Inside\" y\nDeclare Sub K Lib \"k\"\n",
      "a\r\nSub A\r\rDim b\n\rSoft Declare Sub S\r\n",
      "' Sub note\nRem Sub\n// Sub\n#if Sub\nMe.x = 1\nmE\nMex = 2\nM\n",
      "\n\n   \n\t\nSub Last",
      "x = \"a\nSub Open\n",
      "(Sub\n.Dim\n1 Sub\n\xc3\xa9 Sub\n~Dim\nSub",
  };
  for (const char* source : sources) {
    EXPECT_EQ(WantedFirstWords(source, &NextLineStartTestCode), WantedFirstWords(source, &NextTokenCode)) << source;
  }
  EXPECT_EQ(WantedFirstWords("x = 1\n  Sub F(a)\n", &NextLineStartTestCode),
            "Sub@1: id:F@1/6[F] (@1/-1[(]\nEOT@2");
}

// How the rest of a line is dropped: token by token, by the line-dropping
// reader, or passed whole when it holds no "," (else token by token).
enum class Drop { kTokens, kWholeLine, kLineWithoutComma };

// The line end the line-dropping reader stops at, and the tokens read after
// it with their lines, columns and texts: a rest of line passed whole must
// leave the scanner where reading its tokens leaves it. A rest of line with
// a "," is never passed as one without.
std::string AfterDroppedLine(const char* source, Drop drop) {
  StartScanning(source);
  NextTokenCode();
  int32_t token;
  bool restHasComma = false;
  for (const char* at = source; *at != 0 && *at != '\n' && *at != '\r'; ++at) restHasComma |= *at == ',';
  if (drop == Drop::kWholeLine) {
    token = NextLineEndCode();
  } else if (drop == Drop::kLineWithoutComma && PassRestOfLineWithoutComma()) {
    EXPECT_FALSE(restHasComma) << source;
    token = kEndOfLineToken;
  } else {
    do {
      token = NextTokenCode();
    } while (token != kEndOfLineToken && token != kEndOfTextToken);
  }
  std::string seen = TokenName(token) + "@" + std::to_string(CurrentLine()) + " [" + CurrentTokenText() + "]";
  for (int i = 0; i < 4 && token != kEndOfTextToken; ++i) {
    token = NextToken();
    seen += " " + (token == kEndOfTextToken ? std::string("EOT") : TokenName(token)) + "@" +
            std::to_string(CurrentLine()) + "/" + std::to_string(CurrentTokenRange().startColumn) + "[" +
            CurrentTokenText() + "]";
  }
  return seen;
}

// The line passes read many bytes at once: wherever on a long line its
// end, a backslash, a "_", a "," or an "end" falls (across the blocks they read,
// and near the end of the text), they agree with reading the tokens.
TEST(Scanner, LinePassesAgreeWithTheTokensWhereverTheStopFalls) {
  const char* const templates[] = {
      "%s eNd x\nEnd Sub\n", "%sEnd\n", "%s_\nEnd Sub", "%s \\\"a\nEnd\"\nEnd Sub",
      "%s\r\nEnd", "%s\rEnd Sub\n", "%swend\nq\nEnd", "%s\n%s\nEnd If\n", "%s", "%s, z\nEnd",
      "a\n%s\nb\n%s\n%s\nEnd Sub\n", "%s\n%s\n\n%s_\nEnd\n", "%s\n%s\r\n%s\nEnd\n", "%s\n%s\n%s eNd\nq\n",
      "%s \\ 7\n%s\\\nEnd Sub\n", "%s\\\\\"a\nEnd\"\nEnd", "%s\\\n\\\"b\nEnd\"\nEnd", "%s \"q\\\" + \\\"r\nEnd\"\nEnd"};
  for (int width = 0; width <= 40; ++width) {
    std::string pad = "x = " + std::string(static_cast<size_t>(width), 'y');
    for (const char* form : templates) {
      std::string source;
      for (const char* at = form; *at != 0; ++at) {
        if (at[0] == '%' && at[1] == 's') {
          source += pad;
          ++at;
        } else {
          source += *at;
        }
      }
      EXPECT_EQ(EndsAndWhatFollows(source.c_str(), &NextTokenCodeTowardEnd),
                EndsAndWhatFollows(source.c_str(), &NextTokenCode))
          << source;
      std::string lineStarts = "Sub\n" + source + "\nDim d\n";
      EXPECT_EQ(WantedFirstWords(lineStarts.c_str(), &NextLineStartTestCode),
                WantedFirstWords(lineStarts.c_str(), &NextTokenCode))
          << lineStarts;
      std::string byTokens = AfterDroppedLine(source.c_str(), Drop::kTokens);
      EXPECT_EQ(AfterDroppedLine(source.c_str(), Drop::kWholeLine), byTokens) << source;
      EXPECT_EQ(AfterDroppedLine(source.c_str(), Drop::kLineWithoutComma), byTokens) << source;
    }
  }
}

TEST(Scanner, DroppingALineLeavesWhatReadingItsTokensLeaves) {
  const char* sources[] = {
      "g = g + 1\nx = 2",
      "Print (a, \"s\" ' note\r\ny = 3",
      "f(1,\r2) = 3",
      "a = 1 _\n  + 2\nb = 3",
      "s = \\\"runs\non\" + t\nc = 4",
      "a ' _ in a comment\nd = 5",
      "x = y Rem\n\n\ne = 6",
      "no end of line",
      "Soft\nz = 7\nw = 8",
      "k\n",
      "t = \"a,b\" + 1\nu",
      "v = w(1) ' a, b\nu",
  };
  for (const char* source : sources) {
    std::string byTokens = AfterDroppedLine(source, Drop::kTokens);
    EXPECT_EQ(AfterDroppedLine(source, Drop::kWholeLine), byTokens) << source;
    EXPECT_EQ(AfterDroppedLine(source, Drop::kLineWithoutComma), byTokens) << source;
  }
  EXPECT_EQ(AfterDroppedLine("g = g + 1\nx = 2", Drop::kWholeLine),
            "EOL@0 [\n] id:x@1/0[x] :=@1/-1[=] int@1/4[2] EOT@1/-1[2]");
}

// The facts kept with a name reach only uses of that very record: once the
// names are forgotten, a slot handed to the next name answers for it alone.
TEST(Scanner, NameFactsBelongToTheirRecordAlone) {
  ForgetNames();
  StartScanning("Integer integer");
  ASSERT_EQ(NextToken(), kIdentifierToken);
  QUORstring first = CurrentTokenValue().Name();
  NameFacts* facts = CurrentTokenValue().nameFacts;
  ASSERT_NE(facts, nullptr);
  EXPECT_EQ(TypeFromName(first, facts).GetMainType(), kSInt32Type);
  ASSERT_EQ(NextToken(), kIdentifierToken);
  EXPECT_NE(CurrentTokenValue().nameFacts, facts) << "another spelling is another record";
  EXPECT_EQ(SharedNameHash(facts, first), CaseBlindHash(first));

  ForgetNames();
  StartScanning("Widget");
  ASSERT_EQ(NextToken(), kIdentifierToken);
  QUORstring next = CurrentTokenValue().Name();
  ASSERT_EQ(CurrentTokenValue().nameFacts, facts) << "the first slot is given to the first name again";
  EXPECT_EQ(FactsOfSharedName(facts, first), nullptr);
  EXPECT_EQ(FactsOfSharedName(facts, next), facts);
  EXPECT_EQ(TypeFromName(next, facts).GetMainType(), kNamedType);
  EXPECT_EQ(TypeFromName(first, facts).GetMainType(), kSInt32Type);
  EXPECT_EQ(SharedNameHash(facts, next), CaseBlindHash(next));
  EXPECT_EQ(TypeFromName(QUORstring("Double"), nullptr).GetMainType(), kReal64Type);
  ForgetNames();
}
