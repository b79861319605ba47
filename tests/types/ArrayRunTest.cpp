// The array compiler's code generated, linked with the run time's array
// entries and run: the slot offsets, argument orders and result kinds that
// the golden tests state are checked against the real tables here.
#include <map>

#include "ArrayFixture.h"
#include "CodeFixture.h"
#include "TestLinker.h"
#include "engine/GeneratedCodeCall.h"
#include "runtime/RuntimeArrays.h"
#include "runtime/RuntimeStrings.h"
#include "runtime/StructureArrays.h"

namespace {

// The host answers this entry; no array here is nil.
extern "C" void NilObjectReached() { ADD_FAILURE() << "RuntimeNilObject called"; }

class ArrayRunTest : public ArrayTest {
 protected:
  ArrayRunTest() { NilChecking(false); }

  // A new one-dimensional array of the element type, as a value for the
  // pieces that follow; its reference is dropped when the routine ends.
  SemRef NewArray(const DataType& element, int32_t upperBound) {
    return Made(CompileArrayAllocation(Int(upperBound), element));
  }
  // An array made by the code of a literal or an allocation.
  SemRef Made(const SemRef& made) {
    mPieces.push_back(made);
    mReleased.push_back(made->GetAddr());
    return NewSemValue(made->GetAddr());
  }
  void Add(const SemRef& piece) { mPieces.push_back(piece); }
  SemRef Method(const SemRef& array, const char* name, SemRef args, uint8_t use = kProhibitFunctionResult) {
    SemRef result;
    CompileArrayMethod(result, array->Clone(), Ident(name), args, use);
    Add(result);
    return NewSemValue(result->GetAddr());
  }
  SemRef Element(const SemRef& array, SemRef index) {
    SemRef load = LoadArrayElement(array->Clone(), index);
    Add(load);
    return NewSemValue(load->GetAddr());
  }
  void Store(const SemRef& array, SemRef index, SemRef value) {
    SemRef code = NewSemCode(DataType(kNoType));
    StoreArrayElement(array->Clone(), index, value, code);
    Add(code);
  }
  TacAddr* CompileArrayUBoundOf(const SemRef& array, int32_t dimension) {
    SemRef bound = CompileArrayUBound(List({array->Clone(), Int(dimension)}));
    Add(bound);
    return bound->GetAddr();
  }
  SemRef UBound(const SemRef& array) {
    SemRef bound = CompileArrayUBound(array->Clone());
    Add(bound);
    return NewSemValue(bound->GetAddr());
  }

  SemRef Scaled(const SemRef& value, int32_t factor) {
    SemRef product;
    ExprBinaryOperator(product, value, kOperatorMultiply, Int(factor));
    Add(product);
    return NewSemValue(product->GetAddr());
  }
  SemRef Sum(std::initializer_list<SemRef> values) {
    SemRef total;
    for (const SemRef& v : values) {
      if (!total) {
        total = v;
        continue;
      }
      SemRef sum;
      ExprBinaryOperator(sum, total, kOperatorAdd, v);
      Add(sum);
      total = NewSemValue(sum->GetAddr());
    }
    return total;
  }

  // Every piece in order as routine F, returning the value's operand; the
  // counted locals start cleared and are released at the end.
  uint32_t Run(const SemRef& value, const std::vector<SemRef>& params = {}, const std::vector<uint32_t>& words = {}) {
    EXPECT_TRUE(Errors().empty());
    CodeFixture f;
    f.Begin("F");
    std::map<TacAddr*, TacAddr*> locals;
    auto local = [&](TacAddr* operand) -> TacAddr* {
      if (operand == nilTacAddr || operand->IsConstant()) return operand;
      TacAddr*& mapped = locals[operand];
      if (mapped == nullptr) {
        mapped = f.Local(operand->mType);
        if (operand->mType.RefCounted()) f.Line(Clear, nullptr, nullptr, mapped);
      }
      return mapped;
    };
    std::vector<TacAddr*> parameters;
    for (const SemRef& param : params) {
      parameters.push_back(locals[param->GetAddr()] = f.Local(param->GetType()));
    }
    f.Params(parameters);
    for (const SemRef& piece : mPieces) {
      for (TacLine* line = piece->Code()->Head(); line != nullptr; line = line->next) {
        f.Line(line->op, local(line->opA), local(line->opB), local(line->result));
      }
    }
    TacAddr* result = local(value->GetAddr());
    for (TacAddr* counted : mReleased) f.Line(Unlock, local(counted));
    f.End(result);
    SmartRef<CompiledUnit> unit = f.Generate(AlignedOptions());
    std::map<std::string, const void*> entries = TestLinker::RuntimeEntries();
#define ENTRY(name) entries[#name] = reinterpret_cast<const void*>(&name)
    ENTRY(CreateArray);
    ENTRY(RuntimeCreateStructureArray);
    ENTRY(RuntimeLockArray);
    ENTRY(RuntimeUnlockArray);
    ENTRY(RuntimeLockString);
    ENTRY(RuntimeUnlockString);
#undef ENTRY
    entries["RuntimeNilObject"] = reinterpret_cast<const void*>(&NilObjectReached);
    TestLinker linker(entries);
    if (!unit || !linker.Link(*unit)) {
      ADD_FAILURE() << "not linked: " << linker.Failure();
      return 0;
    }
    GeneratedCallArguments arguments;
    for (uint32_t word : words) arguments.Word(word);
    return arguments.Call(linker.Entry("F"));
  }

  std::vector<SemRef> mPieces;
  std::vector<TacAddr*> mReleased;
};

TEST_F(ArrayRunTest, AppendInsertSortAndPopOfIntegers) {
  SemRef a = NewArray(DataType(kSInt32Type), -1);
  for (int32_t v : {40, 10, 30}) Method(a, "Append", Int(v));
  Method(a, "Insert", List({Int(1), Int(20)}));
  Method(a, "Sort", SemRef());
  SemRef popped = Method(a, "Pop", SemRef(), kRequireFunctionResult);
  SemRef where = Method(a, "IndexOf", Int(30), kRequireFunctionResult);
  SemRef total = Sum({Scaled(popped, 100), where, UBound(a)});
  // Pop gives 40; 30 is then at index 2 of 10, 20, 30, whose upper bound is 2.
  EXPECT_EQ(Run(total), 4004u);
}

TEST_F(ArrayRunTest, ElementsAreStoredAndReadWithAndWithoutBoundsChecking) {
  SemRef a = NewArray(DataType(kReal64Type), 3);
  Store(a, Int(2), Real(2.5));
  BoundsChecking(false);
  Store(a, Int(3), Int(4));
  SemRef third = Element(a, Int(2));
  BoundsChecking(true);
  SemRef sum = Sum({third, Element(a, Real(3.0))});
  SemRef whole = NewSemCode(DataType(kSInt32Type));
  whole->AddLine(Convert, Scaled(sum, 10)->GetAddr(), nilTacAddr, whole->GetAddr());
  Add(whole);
  EXPECT_EQ(Run(whole), 65u);
}

// Strings: each Get hands a reference to the temporary, Pop's string stays
// valid after Remove; valgrind sees every reference released.
TEST_F(ArrayRunTest, StringElementsKeepTheirCounts) {
  SemRef beta = Var("beta", DataType(kStringType)), alpha = Var("alpha", DataType(kStringType));
  SemRef s = NewArray(DataType(kStringType), -1);
  Method(s, "Append", beta);
  Method(s, "Append", alpha);
  Method(s, "Sort", SemRef());
  SemRef first = Element(s, Int(0));
  mReleased.push_back(first->GetAddr());
  SemRef popped = Method(s, "Pop", SemRef(), kRequireFunctionResult);
  mReleased.push_back(popped->GetAddr());
  // alpha is at 0 of the one element left; beta, popped, is no longer there.
  SemRef where = Method(s, "IndexOf", first, kRequireFunctionResult);
  SemRef miss = Method(s, "IndexOf", popped, kRequireFunctionResult);
  SemRef total = Sum({Int(1000), Scaled(where, 100), Scaled(miss, 10), UBound(s)});
  QUORstring b("beta"), a("alpha");
  EXPECT_EQ(Run(total, {beta, alpha}, {reinterpret_cast<uint32_t>(b.Record()), reinterpret_cast<uint32_t>(a.Record())}),
            990u);
}

// The literal's values land at 0, 1, 2; SortWith carries the companion's
// elements along with the keys: 1, 2, 3 with 10, 20.5, 30.
TEST_F(ArrayRunTest, LiteralsAndSortWith) {
  SemRef keys = Made(CompileArrayLiteral(List({Int(3), Int(1), Int(2)}), DataType(kNoType)));
  SemRef names = Made(CompileArrayLiteral(List({Real(30.0), Real(10.0), Real(20.5)}), DataType(kNoType)));
  Method(keys, "SortWith", names);
  SemRef total = Sum({Scaled(Element(keys, Int(0)), 100), Scaled(Element(keys, Int(2)), 10), UBound(names)});
  SemRef last = NewSemCode(DataType(kSInt32Type));
  last->AddLine(Convert, Element(names, Int(2))->GetAddr(), nilTacAddr, last->GetAddr());
  Add(last);
  EXPECT_EQ(Run(Sum({total, Scaled(NewSemValue(last->GetAddr()), 1000)})), 30000u + 100u + 30u + 2u);
}

// Two dimensions: indexes in source order, Redim to new bounds, UBound of
// each dimension and the number of dimensions for -1.
TEST_F(ArrayRunTest, TwoDimensionsAndRedim) {
  SemRef m = Made(CompileArrayAllocation(List({Int(1), Int(2)}), DataType(kSInt16Type)));
  Store(m, List({Int(1), Int(2)}), Int(7));
  SemRef stored = Element(m, List({Int(1), Int(2)}));
  Add(CompileRedim(m->Clone(), List({Int(3), Int(4)})));
  SemRef bounds = Sum({Scaled(UBound(m), 100), Scaled(NewSemValue(CompileArrayUBoundOf(m, 2)), 10),
                       NewSemValue(CompileArrayUBoundOf(m, -1))});
  EXPECT_EQ(Run(Sum({bounds, Scaled(stored, 1000)})), 7000u + 300u + 40u + 2u);
}

// Pop of a structure array copies the element out before Remove frees its
// place: valgrind sees a read of freed memory otherwise.
TEST_F(ArrayRunTest, PoppedStructureIsACopy) {
  SemRef points = NewArray(PointType(), -1);
  SemRef point = Var("q", PointType());
  SemRef fill = NewSemCode(DataType(kNoType));
  SemRef at = fill->NewTemp(DataType(kPtrType), nullptr);
  fill->AddLine(AddressOf, point->GetAddr(), nilTacAddr, at->GetAddr());
  fill->AddLine(Poke, Int(41)->GetAddr(), Int(8)->GetAddr(), at->GetAddr());
  Add(fill);
  Method(points, "Append", point);
  fill = NewSemCode(DataType(kNoType));
  fill->AddLine(Poke, Int(7)->GetAddr(), Int(8)->GetAddr(), at->GetAddr());
  Add(fill);
  Method(points, "Append", point);
  SemRef popped = Method(points, "Pop", SemRef(), kRequireFunctionResult);
  SemRef read = NewSemCode(DataType(kSInt32Type));
  SemRef from = read->NewTemp(DataType(kPtrType), nullptr);
  read->AddLine(AddressOf, popped->GetAddr(), nilTacAddr, from->GetAddr());
  read->AddLine(Peek, from->GetAddr(), Int(8)->GetAddr(), read->GetAddr());
  Add(read);
  SemRef first = Element(points, Int(0));
  SemRef kept = NewSemCode(DataType(kSInt32Type));
  kept->AddLine(Peek, first->GetAddr(), Int(8)->GetAddr(), kept->GetAddr());
  Add(kept);
  EXPECT_EQ(Run(Sum({Scaled(NewSemValue(read->GetAddr()), 100), NewSemValue(kept->GetAddr()), UBound(points)})), 741u);
}

}  // namespace
