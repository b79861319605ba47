// Which Clear lines of temporaries the generator may leave out: routines
// written as intermediate code, each with the one Clear whose verdict is
// checked, and the names that count as temporaries.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CodeFixture.h"
#include "codegen/TemporaryLiveness.h"
#include "frontend/ParseStart.h"

namespace {

// Builds small routines line by line and asks the liveness analysis about one temporary in them. A
// table row's build function appends its lines to a Routine, which owns both the list and the
// operands the lines point to; a query method then runs a new analysis over the finished list and
// questions the first matching line. Build has to come before any question, and after the last
// line is added. Tests that need several answers from one analysis, or one analysis moved between
// routines, hold a TemporaryLiveness themselves.
class Routine {
 public:
  // Line falls back on nilTacAddr, so the shared operands have to exist before the first line is
  // added.
  Routine() { MakeSharedOperands(); }
  TacAddr* Var(const char* name, MainType type = kSInt32Type, uint8_t storage = kStackDataStorage) {
    // Each call makes another operand, even for a name used before. A case that means the same
    // temporary twice has to pass the same pointer, which is why the build functions receive t.
    return Keep(NewVariableOperand(DataType(type), storage, name));
  }
  // Serves for values and for label numbers. A jump and its label get two separate constants, so
  // they can be matched by value but not by address.
  TacAddr* Int(int32_t value) { return Keep(new TacConstant(DataType(kSInt32Type), ConstantValue(value))); }
  void Line(uint8_t op, TacAddr* a = nullptr, TacAddr* b = nullptr, TacAddr* result = nullptr) {
    // A place left out becomes nilTacAddr, so the list holds no null operand from here.
    mCode.AddLine(op, a ? a : nilTacAddr, b ? b : nilTacAddr, result ? result : nilTacAddr, 1);
  }
  // The checked Clear is the first Clear line.
  void Checked(TacAddr* temporary) { Line(Clear, nullptr, nullptr, temporary); }
  // For the first line whose result is t.
  bool OnlyNextLineReadsResultOf(const TacAddr* t, bool asOpB = false) {
    // Built anew for each question, so the answer cannot depend on an earlier one.
    TemporaryLiveness liveness;
    liveness.Build(mCode.Head());
    for (const TacLine* line = mCode.Head(); line != nullptr; line = line->next) {
      if (line->result != t) continue;
      return asOpB ? liveness.OnlyNextLineReadsResultAsOpB(*line) : liveness.OnlyNextLineReadsResult(*line);
    }
    // No line has t as its result. This is the same answer as a negative verdict, so a row
    // expecting true cannot pass by lacking the line.
    return false;
  }
  bool ClearIsDead() {
    TemporaryLiveness liveness;
    liveness.Build(mCode.Head());
    for (const TacLine* line = mCode.Head(); line != nullptr; line = line->next)
      if (line->op == Clear) return liveness.ClearIsDead(*line);
    // A routine without a Clear answers false, which makes a row expecting a dead Clear fail if it
    // forgot to add one.
    return false;
  }
  const TacLine* Head() const { return mCode.Head(); }

  // Takes ownership: the operand is deleted with the Routine, so it must come from new and must be
  // passed just once.
  TacAddr* Keep(TacAddr* operand) {
    mOperands.emplace_back(operand);
    return operand;
  }

 private:
  CodeList mCode;
  // Holds pointers, so the operands stay at their addresses while the vector grows and the lines
  // already added remain valid.
  std::vector<std::unique_ptr<TacAddr>> mOperands;
};

// One routine and the verdict on its first Clear.
struct Case {
  const char* label;
  bool dead;
  // A plain function pointer: the lambdas capture nothing and get all they need through r and t.
  void (*build)(Routine& r, TacAddr* t);
};

// Jump and the If lines carry their target label in the result place, which is therefore no write.
// TryHandler carries there the label that follows the handler's code. FunctionBody ends a routine,
// and its first operand is the returned value.
const Case kCases[] = {
    {"written before read", true,
     [](Routine& r, TacAddr* t) {
       // The Move overwrites t before the Argument reads it, so nothing sees the cleared value.
       r.Checked(t);
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(Argument, t);
       r.Line(FunctionBody);
     }},
    {"read first", false,
     [](Routine& r, TacAddr* t) {
       // The Add names t as operand and as result. The operand is read first, so the write does
       // not help.
       r.Checked(t);
       r.Line(Add, t, r.Int(1), t);
       r.Line(FunctionBody);
     }},
    {"never read", true,
     [](Routine& r, TacAddr* t) {
       r.Checked(t);
       r.Line(FunctionBody);
     }},
    {"returned", false,
     [](Routine& r, TacAddr* t) {
       // The return counts as a read although no other line uses t.
       r.Checked(t);
       r.Line(FunctionBody, t);
     }},
    {"read on the branch that skips the write", false,
     [](Routine& r, TacAddr* t) {
       // When x is 0 the branch goes to label 1 and passes over the Move, so the Argument gets the
       // cleared value. One such way is enough to keep the Clear.
       r.Checked(t);
       r.Line(IfEQI, r.Var("x"), r.Int(0), r.Int(1));
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(Label, r.Int(1));
       r.Line(Argument, t);
       r.Line(FunctionBody);
     }},
    {"written on both branches", true,
     [](Routine& r, TacAddr* t) {
       // The way that falls through writes t with the Move and jumps to label 2; the other reaches
       // label 1 and writes it as the call's result. Both have overwritten t when they meet at
       // label 2.
       r.Checked(t);
       r.Line(IfEQI, r.Var("x"), r.Int(0), r.Int(1));
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(Jump, nullptr, nullptr, r.Int(2));
       r.Line(Label, r.Int(1));
       r.Line(CallByName, r.Var("G"), nullptr, t);
       r.Line(Label, r.Int(2));
       r.Line(Argument, t);
       r.Line(FunctionBody);
     }},
    {"read after a jump back to an earlier label", false,
     [](Routine& r, TacAddr* t) {
       // In list order no read follows the Clear, but the jump leads back to label 1 and from
       // there to the Argument. Looking at later lines alone would give the wrong verdict.
       r.Line(Label, r.Int(1));
       r.Line(Argument, t);
       r.Line(CallByName, r.Var("G"));
       r.Checked(t);
       r.Line(Jump, nullptr, nullptr, r.Int(1));
       r.Line(FunctionBody);
     }},
    {"a handler reads it", false,
     [](Routine& r, TacAddr* t) {
       // The call can raise before the Move has run and so enter the handler with t still cleared,
       // even though the normal way writes it first.
       r.Checked(t);
       r.Line(CallByName, r.Var("G"));
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(TryHandler, r.Var("% handler"), nullptr, r.Int(9));
       r.Line(Argument, t);
       r.Line(Label, r.Int(9));
       r.Line(FunctionBody);
     }},
    {"a handler that does not read it", true,
     [](Routine& r, TacAddr* t) {
       // The same shape as the row before, but the handler reads x, so the way through it does not
       // need t.
       r.Checked(t);
       r.Line(CallByName, r.Var("G"));
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(TryHandler, r.Var("% handler"), nullptr, r.Int(9));
       r.Line(Argument, r.Var("x"));
       r.Line(Label, r.Int(9));
       r.Line(FunctionBody);
     }},
    {"its address is taken", false,
     [](Routine& r, TacAddr* t) {
       // Once its address has been taken, t can be read through the pointer by lines that do not
       // name it, so the write that follows proves nothing.
       r.Line(AddressOf, t, nullptr, r.Var("p", kPtrType));
       r.Checked(t);
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(FunctionBody);
     }},
    {"the pointer of a Poke", false,
     [](Routine& r, TacAddr* t) {
       // The result place of a Poke is the pointer stored through, so it reads t. Taking every
       // result for a write would make this Clear look dead.
       r.Checked(t);
       r.Line(Poke, r.Var("x"), r.Int(0), t);
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(FunctionBody);
     }},
    {"a label no line defines", false,
     [](Routine& r, TacAddr* t) {
       // Where the jump goes is unknown and a line of the routine reads t, so the Clear is kept.
       r.Checked(t);
       r.Line(Jump, nullptr, nullptr, r.Int(7));
       r.Line(Argument, t);
       r.Line(FunctionBody);
     }},
    {"written after a long run of other Clears", true,
     [](Routine& r, TacAddr* t) {
       // The 600 lines between clear operands other than t, so the distance must not change the
       // verdict.
       r.Checked(t);
       for (int i = 0; i < 600; ++i) r.Line(Clear, nullptr, nullptr, r.Var("R.00000100"));
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(Argument, t);
       r.Line(Argument, r.Var("R.00000100"));
       r.Line(FunctionBody);
     }},
    {"read after a long run of other lines", false,
     [](Routine& r, TacAddr* t) {
       // The read lies 600 lines on. A search that gave up on the way would have to answer false
       // as well.
       r.Checked(t);
       for (int i = 0; i < 600; ++i) r.Line(Argument, r.Var("x"));
       r.Line(Argument, t);
       r.Line(FunctionBody);
     }},
    {"read in a loop before the write that follows it", false,
     [](Routine& r, TacAddr* t) {
       // On the first pass with x other than 0, the Argument reads t before the Move has run. The
       // Move protects just the later passes.
       r.Checked(t);
       r.Line(Label, r.Int(1));
       r.Line(IfEQI, r.Var("x"), r.Int(0), r.Int(2));
       r.Line(Argument, t);
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(Jump, nullptr, nullptr, r.Int(1));
       r.Line(Label, r.Int(2));
       r.Line(FunctionBody);
     }},
    {"falls off the known lines", false,
     [](Routine& r, TacAddr* t) {
       // The list ends without a FunctionBody, and t has been read before that point.
       r.Checked(t);
       r.Line(Argument, t);
     }},
    {"read only where no way leads, after a jump", true,
     [](Routine& r, TacAddr* t) {
       // The Argument between the jump and label 2 cannot be reached. From label 2 on, the Move
       // comes before the read, so a scan that ignored the jump would keep this Clear without
       // need.
       r.Checked(t);
       r.Line(Jump, nullptr, nullptr, r.Int(2));
       r.Line(Argument, t);
       r.Line(Label, r.Int(2));
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(Argument, t);
       r.Line(FunctionBody);
     }},
    {"cleared at a loop's end, written first at its head", true,
     [](Routine& r, TacAddr* t) {
       // Going round again leads to the Move at the head before any read, and falling through
       // leads to the end, so neither way needs the cleared value.
       r.Line(Label, r.Int(1));
       r.Line(Move, r.Int(1), nullptr, t);
       r.Line(Argument, t);
       r.Checked(t);
       r.Line(IfEQI, r.Var("x"), r.Int(0), r.Int(1));
       r.Line(FunctionBody);
     }},
    {"read nowhere, whatever the jumps", true,
     [](Routine& r, TacAddr* t) {
       // The jump's target is unknown here too, but no line of the routine reads t, so it does not
       // matter where control goes.
       r.Checked(t);
       r.Line(Jump, nullptr, nullptr, r.Int(7));
       r.Line(FunctionBody);
     }},
};

TEST(TemporaryLiveness, ClearsThatNoPathReads) {
  for (const Case& c : kCases) {
    // A new Routine for each row, so no lines or operands carry over from the row before.
    Routine r;
    c.build(r, r.Var("R.0000002A"));
    EXPECT_EQ(r.ClearIsDead(), c.dead) << c.label;
  }
}

// Two Clears of one temporary, each judged by what follows it.
TEST(TemporaryLiveness, EachClearOfATemporaryByWhatFollowsIt) {
  Routine r;
  TacAddr* t = r.Var("R.00000001");
  // Dead, because the Move overwrites it at once.
  r.Line(Clear, nullptr, nullptr, t);
  r.Line(Move, r.Int(1), nullptr, t);
  r.Line(Argument, t);
  // Live: the next line reads x, but the one after it reads t. The earlier Move must not count for
  // this Clear.
  r.Line(Clear, nullptr, nullptr, t);
  r.Line(Argument, r.Var("x"));
  r.Line(Argument, t);
  r.Line(Label, r.Int(1));
  // Dead, since just the end of the routine follows. The label before it starts a new block, so
  // the verdict has to hold across blocks.
  r.Line(Clear, nullptr, nullptr, t);
  r.Line(FunctionBody);
  std::vector<bool> dead;
  TemporaryLiveness liveness;
  liveness.Build(r.Head());
  for (const TacLine* line = r.Head(); line != nullptr; line = line->next)
    if (line->op == Clear) dead.push_back(liveness.ClearIsDead(*line));
  EXPECT_EQ(dead, (std::vector<bool>{true, false, true}));
}

// The generator asks in line order; questions out of that order get the
// same answers.
TEST(TemporaryLiveness, AnswersInAnyOrder) {
  Routine r;
  TacAddr* dead = r.Var("R.00000001");
  TacAddr* live = r.Var("R.00000002");
  r.Line(Clear, nullptr, nullptr, dead);
  r.Line(Clear, nullptr, nullptr, live);
  r.Line(Move, r.Int(1), nullptr, dead);
  r.Line(Argument, live);
  r.Line(Argument, dead);
  r.Line(FunctionBody);
  // Collected first, so that they can be questioned in another order than that of the list.
  std::vector<const TacLine*> clears;
  for (const TacLine* line = r.Head(); line != nullptr; line = line->next)
    if (line->op == Clear) clears.push_back(line);
  TemporaryLiveness liveness;
  liveness.Build(r.Head());
  // Asks about the second Clear, then goes back to the first, then forward again. State left over
  // from one question would show as a changed answer to the next.
  EXPECT_FALSE(liveness.ClearIsDead(*clears[1]));
  EXPECT_TRUE(liveness.ClearIsDead(*clears[0]));
  EXPECT_FALSE(liveness.ClearIsDead(*clears[1]));
  // This line belongs to no list, so the analysis must report that it knows nothing of it.
  TacLine other{};
  EXPECT_FALSE(liveness.Covers(other));
  EXPECT_TRUE(liveness.Covers(*clears[1]));
}

TEST(TemporaryLiveness, AResultReadByTheNextLineAlone) {
  // Each routine is asked both questions about the line that writes t: whether the next line is
  // its one reader as first operand, and whether it is as second operand.
  struct ReadCase {
    const char* label;
    bool alone;
    bool aloneAsOpB;
    void (*build)(Routine& r, TacAddr* t);
  };
  const ReadCase cases[] = {
      {"read by the next line only", true, false,
       [](Routine& r, TacAddr* t) {
         // The one read of t is the first operand of the Move directly below, so just the first
         // question is answered true.
         r.Line(Add, r.Var("a"), r.Var("b"), t);
         r.Line(Move, t, nullptr, r.Var("x"));
         r.Line(FunctionBody);
       }},
      {"read again later", false, false,
       [](Routine& r, TacAddr* t) {
         r.Line(Add, r.Var("a"), r.Var("b"), t);
         r.Line(Move, t, nullptr, r.Var("x"));
         r.Line(Argument, t);
         r.Line(FunctionBody);
       }},
      {"the next line reads it as opB", false, true,
       [](Routine& r, TacAddr* t) {
         // Here t is the second operand of the next line, which swaps the two answers.
         r.Line(Add, r.Var("a"), r.Var("b"), t);
         r.Line(Add, r.Var("c"), t, r.Var("x"));
         r.Line(FunctionBody);
       }},
      {"the next line reads it in both places", false, false,
       [](Routine& r, TacAddr* t) {
         // With t in both places neither question may be answered true, since each asks for a
         // single read.
         r.Line(Add, r.Var("a"), r.Var("b"), t);
         r.Line(Add, t, t, r.Var("x"));
         r.Line(FunctionBody);
       }},
      {"read as opB and again later", false, false,
       [](Routine& r, TacAddr* t) {
         r.Line(Add, r.Var("a"), r.Var("b"), t);
         r.Line(Sub, r.Var("c"), t, r.Var("x"));
         r.Line(Argument, t);
         r.Line(FunctionBody);
       }},
      {"read by a handler", false, false,
       [](Routine& r, TacAddr* t) {
         // The second read stands in the handler, reached when the call raises after the Add and
         // the Move have run.
         r.Line(Add, r.Var("a"), r.Var("b"), t);
         r.Line(Move, t, nullptr, r.Var("x"));
         r.Line(CallByName, r.Var("G"));
         r.Line(TryHandler, r.Var("% handler"), nullptr, r.Int(9));
         r.Line(Argument, t);
         r.Line(Label, r.Int(9));
         r.Line(FunctionBody);
       }},
      {"read after a jump back", false, false,
       [](Routine& r, TacAddr* t) {
         // The branch on t goes back to label 1, where the Argument reads it a second time. That
         // read stands before the Add in the list but comes after it in execution.
         r.Line(Label, r.Int(1));
         r.Line(Argument, t);
         r.Line(CallByName, r.Var("G"));
         r.Line(Add, r.Var("a"), r.Var("b"), t);
         r.Line(IfNEI, t, r.Int(0), r.Int(1));
         r.Line(FunctionBody);
       }},
  };
  for (const ReadCase& c : cases) {
    Routine r;
    TacAddr* t = r.Var("R.0000002A");
    c.build(r, t);
    // Both questions go to the first line that has t as its result, which in these rows is the
    // Add.
    EXPECT_EQ(r.OnlyNextLineReadsResultOf(t), c.alone) << c.label;
    EXPECT_EQ(r.OnlyNextLineReadsResultOf(t, true), c.aloneAsOpB) << c.label;
  }
}

// The slot temporary of an element access: dead after its call when every
// way on writes it again before reading it.
TEST(TemporaryLiveness, DeadAfterTheLineUntilWrittenAgain) {
  // The question concerns t after the CallIndirectNative line: the call's own read does not count,
  // just what follows it.
  struct DeadCase {
    const char* label;
    bool dead;
    void (*build)(Routine& r, TacAddr* t);
  };
  const DeadCase cases[] = {
      {"the next pass writes it first", true,
       [](Routine& r, TacAddr* t) {
         // Going back to label 1 reaches the Peek, which writes t before the call reads it again;
         // falling through ends the routine.
         r.Line(Label, r.Int(1));
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(CallIndirectNative, t);
         r.Line(IfEQI, r.Var("x"), r.Int(0), r.Int(1));
         r.Line(FunctionBody);
       }},
      {"read again on one way", false,
       [](Routine& r, TacAddr* t) {
         // The branch passes over the Move and arrives at the Argument with the value from the
         // Peek.
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(CallIndirectNative, t);
         r.Line(IfEQI, r.Var("x"), r.Int(0), r.Int(1));
         r.Line(Move, r.Int(1), nullptr, t);
         r.Line(Label, r.Int(1));
         r.Line(Argument, t);
         r.Line(FunctionBody);
       }},
      {"read by the next pass before its write", false,
       [](Routine& r, TacAddr* t) {
         // The jump goes back to the Argument, which stands before the Peek, so the next pass
         // still reads the old value.
         r.Line(Label, r.Int(1));
         r.Line(Argument, t);
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(CallIndirectNative, t);
         r.Line(Jump, nullptr, nullptr, r.Int(1));
         r.Line(FunctionBody);
       }},
      {"a handler reads it", false,
       [](Routine& r, TacAddr* t) {
         // If the call raises, the handler reads t without the Move having run.
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(CallIndirectNative, t);
         r.Line(Move, r.Int(1), nullptr, t);
         r.Line(TryHandler, r.Var("% handler"), nullptr, r.Int(9));
         r.Line(Argument, t);
         r.Line(Label, r.Int(9));
         r.Line(FunctionBody);
       }},
      {"a label no line defines", false,
       [](Routine& r, TacAddr* t) {
         // No line after the call reads t, yet the answer is false, because the jump leads to an
         // unknown place and t is read elsewhere in the routine.
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(CallIndirectNative, t);
         r.Line(Jump, nullptr, nullptr, r.Int(7));
         r.Line(FunctionBody);
       }},
      {"read again in its block", false,
       [](Routine& r, TacAddr* t) {
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(CallIndirectNative, t);
         r.Line(Argument, t);
         r.Line(FunctionBody);
       }},
      {"written again far on", true,
       [](Routine& r, TacAddr* t) {
         // The 200 labels start a new block each, without reading t, and the verdict still has to
         // reach the Move beyond them.
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(CallIndirectNative, t);
         for (int i = 0; i < 200; ++i) r.Line(Label, r.Int(100 + i));
         r.Line(Move, r.Int(1), nullptr, t);
         r.Line(Argument, t);
         r.Line(FunctionBody);
       }},
      {"read across a label, written again soon", true,
       [](Routine& r, TacAddr* t) {
         // The label puts the write and the read of t in different blocks. The Move directly after
         // the call settles the answer within the same block.
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(Label, r.Int(3));
         r.Line(CallIndirectNative, t);
         r.Line(Move, r.Int(1), nullptr, t);
         r.Line(FunctionBody);
       }},
      {"read across a label, written again beyond the lines looked at", false,
       [](Routine& r, TacAddr* t) {
         // As in the row before, but 200 lines separate the call from the Move. The value is in
         // fact not needed; false is the cautious answer, and costs no more than a missed saving.
         r.Line(Peek, r.Var("a", kPtrType), r.Int(4), t);
         r.Line(Label, r.Int(3));
         r.Line(CallIndirectNative, t);
         for (int i = 0; i < 200; ++i) r.Line(Argument, r.Var("x"));
         r.Line(Move, r.Int(1), nullptr, t);
         r.Line(FunctionBody);
       }},
  };
  for (const DeadCase& c : cases) {
    Routine r;
    TacAddr* t = r.Var("R.0000002A", kPtrType);
    c.build(r, t);
    TemporaryLiveness liveness;
    liveness.Build(r.Head());
    // The search has no end test, so each row must contain a CallIndirectNative line.
    const TacLine* call = r.Head();
    while (call->op != CallIndirectNative) call = call->next;
    EXPECT_EQ(liveness.DeadAfter(*call, t), c.dead) << c.label;
  }
}

// The analysis keeps its operand numbers in the operands themselves: each
// routine it moves to numbers them afresh, so an operand two routines share
// never carries the other routine's number (nor its reads).
TEST(TemporaryLiveness, RoutinesThatShareOperands) {
  // Owns t and x, which both routines use, and therefore has to live as long as the last Build.
  Routine once;
  Routine twice;
  TacAddr* t = once.Var("R.0000002A");
  TacAddr* x = once.Var("x");
  // Its own first operand shifts the numbers in the second routine.
  twice.Line(Clear, nullptr, nullptr, twice.Var("R.0000002B"));
  // Both routines get the same Add and Move on the same operands. Just the second also reads t in
  // an Argument, so the right answers for the two Adds differ.
  for (Routine* r : {&once, &twice}) {
    r->Line(Add, x, x, t);
    r->Line(Move, t, nullptr, x);
    if (r == &twice) r->Line(Argument, t);
    r->Line(FunctionBody);
  }
  const TacLine* inOnce = once.Head();
  // Steps over the extra Clear to reach the Add.
  const TacLine* inTwice = twice.Head()->next;
  TemporaryLiveness liveness;
  // The second round returns to a routine that was analysed before the other one. Numbers or reads
  // left from either routine would turn one of the answers round.
  for (int round = 0; round < 2; ++round) {
    liveness.Build(twice.Head());
    EXPECT_FALSE(liveness.OnlyNextLineReadsResult(*inTwice)) << round;
    liveness.Build(once.Head());
    EXPECT_TRUE(liveness.OnlyNextLineReadsResult(*inOnce)) << round;
  }
}

TEST(TemporaryLiveness, OnlyScalarTemporariesAreJudged) {
  // A routine of one Clear and the end reads nothing, so any temporary that is judged is dead;
  // false can only mean that the operand was not judged.
  struct Kind {
    const char* name;
    MainType type;
    uint8_t storage;
    bool judged;
  };
  // The accepted names are eight hex digits, alone or directly after a dot. The rejected rows each
  // break one condition, such as a G among the digits, seven digits instead of eight, an x before
  // them, a string type or object storage.
  for (const Kind& k : {Kind{"0000002A", kSInt32Type, kGlobalDataStorage, true},
                        Kind{"Fib.0000000B", kBooleanType, kStackDataStorage, true},
                        Kind{"Fib.n", kSInt32Type, kStackDataStorage, false},
                        Kind{"Fib.x0000000B", kSInt32Type, kStackDataStorage, false},
                        Kind{"Fib.% handler 00000009", kObjectType, kStackDataStorage, false},
                        Kind{"0000002G", kSInt32Type, kStackDataStorage, false},
                        Kind{"000002A", kSInt32Type, kStackDataStorage, false},
                        Kind{"0000002A", kStringType, kStackDataStorage, false},
                        Kind{"0000002A", kSInt32Type, kObjectDataStorage, false}}) {
    Routine r;
    TacAddr* t = r.Var(k.name, k.type, k.storage);
    r.Checked(t);
    r.Line(FunctionBody);
    EXPECT_EQ(r.ClearIsDead(), k.judged) << k.name;
  }
}

// A script may name its variables as the compiler names temporaries: they
// are never judged, so a store another routine reads is kept.
TEST(TemporaryLiveness, ScriptVariablesNamedLikeTemporariesAreNotJudged) {
  for (uint8_t storage : {kGlobalDataStorage, kStackDataStorage}) {
    Routine r;
    // Made directly as a TacVariable and not through NewVariableOperand as Var does. The name has
    // the form of a temporary, so the way the operand was made has to tell them apart.
    TacAddr* named = r.Keep(new TacVariable(DataType(kSInt32Type), storage, QUORstring("DEADBEEF"), 0));
    r.Checked(named);
    // Written after the Clear and read by the next line alone: for a real temporary both questions
    // below would be answered true.
    r.Line(Add, r.Int(1), r.Int(2), named);
    r.Line(Argument, named);
    r.Line(FunctionBody);
    // The cast prints the storage class as a number; a uint8_t would be printed as a character.
    EXPECT_FALSE(r.ClearIsDead()) << int(storage);
    EXPECT_FALSE(r.OnlyNextLineReadsResultOf(named)) << int(storage);
  }
}

}  // namespace
