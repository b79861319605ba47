/* The grammar of the script language with its semantic actions. Actions
   hand their values to the compilers of expressions, statements and types
   and to the parser's own support actions; no tree is kept. Mid-rule
   actions are the empty rules named ...Start, ...Header and ...Variable;
   they read the values before them as $0, $-1, ... The token declarations
   are generated from the scanner's token tables and put in front of this
   file by the build. */

%code requires {
#include <utility>

#include "semantics/SemBase.h"

// Every symbol's value is a semantic value. It is not trivially copyable,
// so the generated parser never relocates its stacks.
#define YYSTYPE SemRef
#define YYSTYPE_IS_DECLARED 1
}

%code {
#include "frontend/GrammarActions.h"

#if YYDEBUG
// The traced build of the grammar counts reductions through its trace.
#include <cstdio>
int ReductionTrace(FILE* stream, const char* format, ...);
#define YYFPRINTF ReductionTrace
#endif

// The stacks hold 400 entries and never grow: a parse that needs more
// reports a stack overflow.
#define YYINITDEPTH 400
#define YYMAXDEPTH 400

#define STOP_CHECK() \
  do {                       \
    if (ParseShouldStop()) YYABORT; \
  } while (0)
}

%expect 0
%define api.token.prefix {TOK_}
/* The lookahead and its value are locals of the parse, not globals: the
   loop reaches them without the global offset table. */
%define api.pure full

%token kUnaryPrecedenceToken 364

/* Lowest first. The prefix "-" and "Not" and the IsA operator never meet
   an operator of their own level on the same side, so only their level
   counts. */
%left "Or" "Xor"
%left "And"
%left '=' '<' '>' kGreaterEqualToken kLessEqualToken kNotEqualToken "Is"
%left '+' '-'
%left '*' '/' '\\' "Mod"
%precedence kUnaryPrecedenceToken
%right '^'
%precedence "IsA"

%start Program

%%

/* Program and methods */

Program
  : %empty                { CompileProgram(SemRef()); $$ = SemRef(); }
  | TopLevelItemList      { CompileProgram($1); }
  ;

TopLevelItem
  : SubDefinition
  | FunctionDefinition
  | ClassDefinition
  | InterfaceDefinition
  | ModuleDefinition
  | Statement
  ;

TopLevelItemList
  : TopLevelItem
  | TopLevelItemList TopLevelItem   { $$ = AppendToList(std::move($1), std::move($2)); }
  ;

SubScopeStart
  : %empty                { $$ = OpenMethodScope($-1, $-3); }
  ;

SubHeader
  : %empty                { CompileMethodHeader($-7, $-6, $-3, SemRef(), $-1, $-9); $$ = SemRef(); }
  ;

SubDefinition
  : SharedModifier "Sub" MethodName AliasClause SubScopeStart '(' ParameterList ')' HandlesEventClause
    kEndOfLineToken SubHeader MethodBody "End" "Sub" kEndOfLineToken
                          { $$ = CompileMethod($3, $5, $7, $9, $12); STOP_CHECK(); }
  ;

FunctionScopeStart
  : %empty                { $$ = OpenMethodScope($-1, $-3); }
  ;

FunctionHeader
  : %empty                { CompileMethodHeader($-9, $-8, $-5, $-2, $-1, $-11); $$ = SemRef(); }
  ;

FunctionDefinition
  : SharedModifier "Function" MethodName AliasClause FunctionScopeStart '(' ParameterList ')' "As" ReturnType
    HandlesEventClause kEndOfLineToken FunctionHeader MethodBody "End" "Function" kEndOfLineToken
                          { $$ = CompileMethod($3, $5, $7, $11, $14); STOP_CHECK(); }
  ;

MethodName
  : kIdentifierToken
  | "Property"            { $$ = NewSemIdentifier(QUORstring("Property")); }
  ;

MethodBody
  : OptionalStatementList CatchClauseList OptionalFinallyClause   { $$ = AppendCode(AppendCode(std::move($1), std::move($2)), std::move($3)); }
  ;

/* Types, parameters, names and constant literals */

ReturnType
  : TypeName
  | TypeName ArraySuffix  { $$ = MakeArrayTypeName($1, $2); }
  ;

ObjectTypeKeyword
  : "Object"              { $$ = BuiltInTypeKeyword(kObjectKeyword); }
  | "Class"               { $$ = BuiltInTypeKeyword(kClassKeyword); }
  ;

TypeName
  : ObjectTypeKeyword
  | kIdentifierToken      { $$ = IdentName($1); }
  ;

ArraySuffix
  : '(' ArraySuffixCommas ')'   { $$ = CountArrayRank($2); }
  ;

ArraySuffixCommas
  : %empty                { $$ = SemRef(); }
  | ArraySuffixCommas ',' { $$ = AppendToList(std::move($1), NewSemValue(gIntOne)); }
  ;

ParameterType
  : "As" TypeName         { $$ = $2; }
  | ArraySuffix "As" TypeName   { $$ = MakeArrayTypeName($3, $1); }
  ;

ParameterModifier
  : "ByVal"               { $$ = NewSemIdentifier(QUORstring("BYVAL")); }
  | "ByRef"               { $$ = NewSemIdentifier(QUORstring("BYREF")); }
  | "Assigns"             { $$ = NewSemIdentifier(QUORstring("ASSIGNS")); }
  | "Extends"             { $$ = NewSemIdentifier(QUORstring("EXTENDS")); }
  | "ParamArray"          { $$ = NewSemIdentifier(QUORstring("PARAMARRAY")); }
  | "Optional"            { $$ = NewSemIdentifier(QUORstring("OPTIONAL")); }
  ;

ParameterModifierList
  : ParameterModifier     { $$ = AppendToList(SemRef(), std::move($1)); }
  | ParameterModifierList ParameterModifier   { $$ = AppendToList(std::move($1), std::move($2)); }
  ;

ParameterDefault
  : %empty                { $$ = SemRef(); }
  | '=' ConstantLiteral   { $$ = $2; }
  ;

/* A plain name without modifiers, the common parameter, takes no empty
   modifier list, no name reduction and, with no default, no empty default. */
ParameterClause
  : kIdentifierToken ParameterType   { $$ = CompileParameter(SemRef(), $1, $2, SemRef()); }
  | kIdentifierToken ParameterType '=' ConstantLiteral   { $$ = CompileParameter(SemRef(), $1, $2, $4); }
  | WordAsName ParameterType ParameterDefault   { $$ = CompileParameter(SemRef(), $1, $2, $3); }
  | ParameterModifierList DeclaredName ParameterType ParameterDefault   { $$ = CompileParameter($1, $2, $3, $4); }
  ;

ParameterList
  : %empty                { $$ = SemRef(); }
  | ParameterClause
  | ParameterList ',' ParameterClause   { $$ = AppendToCodeOrList(std::move($1), std::move($3)); }
  ;

CatchClauseList
  : %empty                { $$ = SemRef(); }
  | CatchClauseList CatchClause   { $$ = AppendCode(std::move($1), std::move($2)); }
  ;

CatchClause
  : CatchKeyword kEndOfLineToken Block   { $$ = CompileCatch($3, SemRef(), SemRef()); }
  | CatchKeyword kIdentifierToken kEndOfLineToken CatchVariableStart Block
                          { $$ = CompileCatch($5, $4, SemRef()); PopScope(); }
  | CatchKeyword kIdentifierToken "As" TypeName kEndOfLineToken TypedCatchVariableStart Block
                          { $$ = CompileCatch($7, $6, $4); PopScope(); }
  ;

CatchVariableStart
  : %empty                { $$ = DeclareCatchVariable($-1, IdentName(NewSemIdentifier(QUORstring("RuntimeException")))); }
  ;

TypedCatchVariableStart
  : %empty                { $$ = DeclareCatchVariable($-3, $-1); }
  ;

CatchKeyword
  : "Exception"
  | "Catch"
  ;

FinallyClause
  : "Finally" kEndOfLineToken Block   { $$ = $3 ? CompileMethodExceptionHandler($3) : $3; }
  ;

OptionalFinallyClause
  : %empty                { $$ = SemRef(); }
  | FinallyClause
  ;

DeclaredName
  : kIdentifierToken
  | WordAsName
  ;

WordAsName
  : "Me"                  { $$ = NewMeIdentifier(); }
  | KeywordAsName         { $$ = KeywordAsIdentifier(); }
  ;

KeywordAsName
  : "Catch" | "Each" | "Finally" | "In" | "Lib" | "Super" | "Try" | "Call" | "Object" | "AddressOf" | "Delegate"
  ;

/* A plain name takes its bounds directly: no name or empty-bounds
   reduction for most declarators. */
Declarator
  : kIdentifierToken      { $$ = AppendToList(std::move($1), SemRef()); }
  | kIdentifierToken '(' ArrayBounds ')'   { $$ = AppendToList(std::move($1), std::move($3)); }
  | WordAsName OptionalArrayBounds   { $$ = AppendToList(std::move($1), std::move($2)); }
  ;

/* The first declarator is the list itself: no unit reduction. */
DeclaratorList
  : kIdentifierToken      { $$ = AppendToList(std::move($1), SemRef()); }
  | kIdentifierToken '(' ArrayBounds ')'   { $$ = AppendToList(std::move($1), std::move($3)); }
  | WordAsName OptionalArrayBounds   { $$ = AppendToList(std::move($1), std::move($2)); }
  | DeclaratorList ',' Declarator   { $$ = AppendToList(std::move($1), std::move($3)); }
  ;

ArrayBounds
  : %empty                { $$ = NewSemValue(gContext->IntegerConstant(~0u, ~0u, kSInt32Type)); }
  | ExpressionList
  ;

OptionalArrayBounds
  : %empty                { $$ = SemRef(); }
  | '(' ArrayBounds ')'   { $$ = $2; }
  ;

ConstantLiteral
  : kIntegerToken
  | kRealToken
  | '-' kIntegerToken     { ExprNegate($$, $2); }
  | '-' kRealToken        { ExprNegate($$, $2); }
  | kColorToken
  | kStringToken
  | "True"
  | "False"
  | kIdentifierToken      { $$ = ResolveIdentifier($1, SemRef(), SemRef(), kRequireFunctionResult, kErrorNotFound, false); STOP_CHECK(); }
  | "Nil"                 { $$ = NilValue(); }
  ;

/* Const, Dim, Static and Declare */

ConstStatement
  : "Const" kIdentifierToken '=' ConstantLiteral kEndOfLineToken   { $$ = CompileLocalConst($2, $4); }
  ;

DimGroup
  : DeclaratorList "As" TypeName   { $$ = DeclareVariableGroup($1, $3, SemRef()); }
  | DeclaratorList "As" "New" TypeName OptionalArguments   { SemRef created; ExprNew(created, $4, $5, true); $$ = DeclareVariableGroup($1, $4, created); }
  | DeclaratorList "As" TypeName '=' Expression   { $$ = DeclareVariableGroup($1, $3, $5); }
  ;

DimGroupList
  : DimGroup
  | DimGroupList ',' DimGroup   { $$ = AppendCode(std::move($1), std::move($3)); }
  ;

DimDeclarations
  : DimGroupList          { $$ = ReleaseTemporaries($1); }
  ;

DimStatement
  : "Dim" DimDeclarations kEndOfLineToken   { $$ = AddDebuggerHook($2); }
  | "Static" StaticStart DimDeclarations kEndOfLineToken   { $$ = ReleaseTemporaries(CompileStaticDeclaration($3)); }
  ;

StaticStart
  : %empty                { gContext->mSymbols->BeginStatics(); $$ = SemRef(); }
  ;

SoftDeclareStart
  : %empty                { gContext->mSymbols->UseExternalLibraryDispatch(); $$ = SemRef(); }
  ;

DeclareStatement
  : "Soft" SoftDeclareStart "Declare" ExternalRoutine kEndOfLineToken   { $$ = $4; }
  | "Declare" ExternalRoutine kEndOfLineToken   { $$ = $2; }
  ;

ExternalSubScopeStart
  : %empty                { PushMethodScope($0); $$ = SemRef(); }
  ;

ExternalRoutine
  : "Sub" kIdentifierToken ExternalSubScopeStart "Lib" LibraryName AliasClause ExternalParameters OptionalInlineClause
                          { PopScope(); $$ = CompileExternalDeclaration($2, $5, $6, $7, SemRef()); }
  | "Function" kIdentifierToken ExternalFunctionScopeStart "Lib" LibraryName AliasClause ExternalParameters
    ExternalReturnType OptionalInlineClause
                          { PopScope(); $$ = CompileExternalDeclaration($2, $5, $6, $7, $8); }
  ;

ExternalFunctionScopeStart
  : %empty                { PushMethodScope($0); $$ = SemRef(); }
  ;

LibraryName
  : kStringToken
  | kIdentifierToken      { $$ = ResolveLibConstant($1); }
  ;

AliasClause
  : %empty                { $$ = SemRef(); }
  | kIdentifierToken kStringToken   { $$ = CompileDeclareAlias($1, $2); }
  ;

ExternalParameters
  : %empty                { $$ = SemRef(); }
  | '(' ParameterList ')' { $$ = $2; }
  ;

ExternalReturnType
  : %empty                { $$ = SemRef(); ReportError(kErrorDeclareReturnTypeMissing); }
  | "As" ReturnType       { $$ = $2; }
  ;

OptionalInlineClause
  : %empty                { $$ = SemRef(); }
  | InlineClause
  ;

InlineClause
  : "Inline68k" '(' kStringToken ')'   { $$ = SemRef(); }
  ;

/* Classes, interfaces, structures, enums and modules */

ClassBodyStart
  : %empty                { $$ = BeginClass($-1); }
  ;

ClassDefinition
  : "Class" kIdentifierToken kEndOfLineToken ClassBodyStart ClassBody "End" "Class" kEndOfLineToken
                          { $$ = EndClass($2, $4, $5); }
  ;

ClassBody
  : %empty                { $$ = SemRef(); }
  | ClassMemberList
  ;

ClassMemberList
  : ClassMember
  | ClassMemberList ClassMember   { $$ = AppendToList(std::move($1), std::move($2)); }
  ;

ClassMember
  : AccessModifier MemberDefinition   { $$ = $2; }
  | InheritsClause
  | ImplementsClause
  | MemberSub
  | MemberFunction
  | EventDeclaration
  | DeclareStatement
  | AccessModifier ConstStatement   { $$ = $2; }
  ;

MemberDefinition
  : MemberVariable
  | PropertyDefinition
  ;

MemberInitialValue
  : %empty                { $$ = SemRef(); }
  | '=' ConstantLiteral   { $$ = $2; }
  ;

MemberVariable
  : SharedModifier OptionalDim DeclaredName OptionalArrayBounds "As" TypeName MemberInitialValue kEndOfLineToken
                          { $$ = ReleaseTemporaries(CompileMemberDim($3, $4, $6, $7, $1)); }
  ;

PropertyBodyStart
  : %empty                { $$ = BeginProperty($-3); }
  ;

PropertyDefinition
  : SharedModifier "Property" kIdentifierToken "As" TypeName kEndOfLineToken PropertyBodyStart
    PropertyAccessorList "End" "Property" kEndOfLineToken
                          { $$ = EndProperty($3, $8); }
  ;

PropertyAccessorList
  : %empty                { $$ = SemRef(); }
  | PropertyAccessorList PropertyAccessor   { $$ = AppendToCodeOrList(std::move($1), std::move($2)); }
  ;

AccessorBodyStart
  : %empty                { $$ = OpenPropertyAccessor($-1, $-3); }
  ;

PropertyAccessor
  : kIdentifierToken kEndOfLineToken AccessorBodyStart MethodBody "End" kIdentifierToken kEndOfLineToken
                          { $$ = EndPropertyAccessor($1, $6, $3, $4); STOP_CHECK(); }
  ;

AccessModifier
  : %empty                { $$ = SemRef(); }
  | "Public"              { $$ = SemRef(); }
  | "Private"             { $$ = SemRef(); }
  | "Protected"           { $$ = SemRef(); }
  ;

SharedModifier
  : %empty                { $$ = SemRef(); }
  | "Shared"              { $$ = NewSemIdentifier(QUORstring("SHARED")); }
  ;

OptionalDim
  : %empty                { $$ = SemRef(); }
  | "Dim"                 { $$ = SemRef(); }
  ;

InheritsClause
  : "Inherits" kIdentifierToken kEndOfLineToken   { $$ = CompileInherits($2, SemRef()); }
  | "Inherits" "Object" kEndOfLineToken   { $$ = SemRef(); }
  ;

ImplementsClause
  : "Implements" kIdentifierToken kEndOfLineToken   { $$ = CompileImplements($2); }
  ;

MemberSub
  : AccessModifier SubDefinition   { $$ = $2; }
  ;

MemberFunction
  : AccessModifier FunctionDefinition   { $$ = $2; }
  ;

HandlesEventClause
  : %empty                { $$ = SemRef(); }
  | "Handles" "Event"     { $$ = NewSemValue(gTrue); }
  ;

InterfaceBodyStart
  : %empty                { PushScope(new ClassScopeTable($-1->toString())); $$ = SemRef(); }
  ;

InterfaceDefinition
  : "Interface" kIdentifierToken kEndOfLineToken InterfaceBodyStart InterfaceBody "End" "Interface" kEndOfLineToken
                          { $$ = EndInterface($2, SemRef()); }
  ;

InterfaceBody
  : %empty                { $$ = SemRef(); }
  | InterfaceMemberList
  ;

InterfaceMemberList
  : InterfaceMember
  | InterfaceMemberList InterfaceMember   { $$ = AppendToList(std::move($1), std::move($2)); }
  ;

InterfaceMember
  : InterfaceSub
  | InterfaceFunction
  ;

InterfaceSubScopeStart
  : %empty                { PushMethodScope($0); $$ = SemRef(); }
  ;

InterfaceSub
  : "Sub" MethodName InterfaceSubScopeStart '(' ParameterList ')' kEndOfLineToken   { $$ = SemRef(); PopScope(); }
  ;

InterfaceFunctionScopeStart
  : %empty                { PushMethodScope($0); $$ = SemRef(); }
  ;

InterfaceFunction
  : "Function" MethodName InterfaceFunctionScopeStart '(' ParameterList ')' "As" ReturnType kEndOfLineToken
                          { $$ = SemRef(); PopScope(); }
  ;

EventScopeStart
  : %empty                { PushMethodScope($0); $$ = SemRef(); }
  ;

EventDeclaration
  : "Event" kIdentifierToken EventScopeStart '(' ParameterList ')' EventReturnType kEndOfLineToken
                          { $$ = CompileEventDeclaration($2, $5, $7, SemRef()); PopScope(); }
  ;

EventReturnType
  : %empty                { $$ = SemRef(); }
  | "As" ReturnType       { $$ = $2; }
  ;

StructureBody
  : %empty                { $$ = SemRef(); }
  | StructureFieldList
  ;

StructureFieldList
  : StructureField
  | StructureFieldList StructureField   { $$ = AppendToList(std::move($1), std::move($2)); }
  ;

StructureField
  : kIdentifierToken OptionalFieldBounds "As" TypeName OptionalStringSize kEndOfLineToken
                          { $$ = CompileStructureField($1, $2, $4, $5); }
  ;

OptionalFieldBounds
  : %empty                { $$ = SemRef(); }
  | FieldBounds
  ;

FieldBounds
  : '(' kIntegerToken ')' { $$ = $2; }
  ;

OptionalStringSize
  : %empty                { $$ = SemRef(); }
  | '*' kIntegerToken     { $$ = $2; }
  ;

StructureBodyStart
  : %empty                { $$ = BeginStructure($-1); }
  ;

StructureDefinition
  : "Structure" kIdentifierToken kEndOfLineToken StructureBodyStart StructureBody "End" "Structure" kEndOfLineToken
                          { $$ = EndStructure($2, $4, $5); }
  ;

EnumBody
  : %empty                { $$ = SemRef(); }
  | EnumMemberList
  ;

EnumMemberList
  : EnumMember
  | EnumMemberList EnumMember   { $$ = AppendToList(std::move($1), std::move($2)); }
  ;

EnumMember
  : kIdentifierToken EnumMemberValue kEndOfLineToken   { $$ = CompileEnumMember($1, $2); }
  ;

EnumMemberValue
  : %empty                { $$ = SemRef(); }
  | '=' ConstantLiteral   { $$ = $2; }
  | kAssignToken ConstantLiteral   { $$ = $2; }
  ;

EnumBaseType
  : %empty                { $$ = SemRef(); }
  | "As" TypeName         { $$ = $2; }
  ;

EnumBodyStart
  : %empty                { $$ = BeginEnum($-2, $-1); }
  ;

EnumDefinition
  : "Enum" kIdentifierToken EnumBaseType kEndOfLineToken EnumBodyStart EnumBody "End" "Enum" kEndOfLineToken
                          { $$ = EndEnum($2); }
  ;

ModuleBodyStart
  : %empty                { $$ = BeginModule($-1); }
  ;

ModuleDefinition
  : "Module" kIdentifierToken kEndOfLineToken ModuleBodyStart ModuleBody "End" "Module" kEndOfLineToken
                          { $$ = EndModule($4, $5); }
  ;

ModuleBody
  : %empty                { $$ = SemRef(); }
  | ModuleMemberList
  ;

ModuleMemberList
  : ModuleMember
  | ModuleMemberList ModuleMember   { $$ = AppendToList(std::move($1), std::move($2)); }
  ;

ModuleMember
  : AccessModifier MemberDefinition   { $$ = $2; }
  | MemberSub
  | MemberFunction
  | AccessModifier ConstStatement   { $$ = $2; }
  | AccessModifier ClassDefinition   { $$ = $2; }
  | AccessModifier StructureDefinition   { $$ = $2; }
  | AccessModifier EnumDefinition   { $$ = $2; }
  ;

/* Expressions, references and assignments */

ClassRecordExpression
  : "Class" kIdentifierToken   { $2 = IdentName($2); $$ = ExprClassRecord($2); }
  | "Class" "Of" Reference     { $$ = ExprObjectClass($3); }
  ;

Expression
  : kIntegerToken         { STOP_CHECK(); }
  | kRealToken            { STOP_CHECK(); }
  | kStringToken          { STOP_CHECK(); }
  | "True"                { STOP_CHECK(); }
  | "False"               { STOP_CHECK(); }
  | kColorToken           { STOP_CHECK(); }
  | "Nil"                 { $$ = NilValue(); }
  | kIdentifierToken      { $$ = NameOperand($1, SemRef()); STOP_CHECK(); }
  | Reference '.' kIdentifierToken   { ResolveMemberCall($$, $1, $3, SemRef(), SemRef(), kRequireFunctionResult); STOP_CHECK(); }
  | CompleteReference     { STOP_CHECK(); }
  | Expression "And" Expression   { ExprAnd($$, std::move($1), std::move($3)); STOP_CHECK(); }
  | Expression "Or" Expression    { ExprOr($$, std::move($1), std::move($3)); STOP_CHECK(); }
  | Expression '>' Expression     { ExprBinaryOperator($$, std::move($1), kOperatorGreater, std::move($3)); STOP_CHECK(); }
  | Expression '<' Expression     { ExprBinaryOperator($$, std::move($1), kOperatorLess, std::move($3)); STOP_CHECK(); }
  | Expression '=' Expression     { ExprBinaryOperator($$, std::move($1), kOperatorEqual, std::move($3)); STOP_CHECK(); }
  | Expression kGreaterEqualToken Expression   { ExprBinaryOperator($$, std::move($1), kOperatorGreaterEqual, std::move($3)); STOP_CHECK(); }
  | Expression kLessEqualToken Expression      { ExprBinaryOperator($$, std::move($1), kOperatorLessEqual, std::move($3)); STOP_CHECK(); }
  | Expression kNotEqualToken Expression       { ExprBinaryOperator($$, std::move($1), kOperatorNotEqual, std::move($3)); STOP_CHECK(); }
  | Expression '+' Expression     { ExprBinaryOperator($$, std::move($1), kOperatorAdd, std::move($3)); STOP_CHECK(); }
  | Expression '-' Expression     { ExprBinaryOperator($$, std::move($1), kOperatorSubtract, std::move($3)); STOP_CHECK(); }
  | Expression '*' Expression     { ExprBinaryOperator($$, std::move($1), kOperatorMultiply, std::move($3)); STOP_CHECK(); }
  | Expression '/' Expression     { ExprBinaryOperator($$, std::move($1), kOperatorDivide, std::move($3)); STOP_CHECK(); }
  | Expression '\\' Expression    { ExprBinaryOperator($$, std::move($1), kOperatorIntegerDivide, std::move($3)); STOP_CHECK(); }
  | Expression "Mod" Expression   { ExprBinaryOperator($$, std::move($1), kOperatorModulo, std::move($3)); STOP_CHECK(); }
  | Expression '^' Expression     { ExprBinaryOperator($$, std::move($1), kOperatorPower, std::move($3)); STOP_CHECK(); }
  | Expression "Xor" Expression   { ExprXor($$, std::move($1), std::move($3)); STOP_CHECK(); }
  | Expression "Is" Expression    { $$ = ExprIs($1, $3); STOP_CHECK(); }
  | '-' Expression %prec kUnaryPrecedenceToken     { ExprNegate($$, $2); STOP_CHECK(); }
  | "Not" Expression %prec kUnaryPrecedenceToken   { ExprNot($$, $2); STOP_CHECK(); }
  | Expression "IsA" kIdentifierToken   { $3 = IdentName($3); $$ = ExprIsA($1, $3); }
  | Expression "IsA" "Object"     { SemRef object; $$ = ExprIsA($1, object); }
  | ClassRecordExpression         { STOP_CHECK(); }
  | ParenthesizedList             { STOP_CHECK(); }
  | AddressOfExpression           { STOP_CHECK(); }
  | RaiseEventExpression          { STOP_CHECK(); }
  | kUnterminatedStringToken      { ReportErrorAt(kErrorUnterminatedString, $1->Range()); STOP_CHECK(); }
  ;

/* A name or a member without arguments is an Expression of its own, not a
   Reference made an Expression: one reduction less for most operands. Names
   and members take their arguments directly, so one without arguments needs
   no empty reduction. */
Reference
  : kIdentifierToken      { $$ = NameOperand($1, SemRef()); }
  | Reference '.' kIdentifierToken   { ResolveMemberCall($$, $1, $3, SemRef(), SemRef(), kRequireFunctionResult); }
  | CompleteReference
  ;

/* A reference that ends in arguments or is an object word: reduced as soon
   as it ends, before the next token is read (the actions take the scanner's
   line). */
CompleteReference
  : kIdentifierToken ParenthesizedList   { $$ = NameOperand($1, $2); }
  | Reference '.' kIdentifierToken ParenthesizedList   { ResolveMemberCall($$, $1, $3, $4, SemRef(), kRequireFunctionResult); }
  | "Self"                { ExprSelf($$); }
  | "Me"                  { ExprMe($$); }
  | "Super"               { ExprSuper($$); }
  | "New" kIdentifierToken OptionalArguments   { ExprNew($$, IdentName($2), $3, true); }
  | "Array" ParenthesizedList   { $$ = CompileArrayLiteral($2, DataType(kNoType)); STOP_CHECK(); }
  ;

ExpressionList
  : Expression
  | ExpressionList ',' Expression   { $$ = AppendToList(std::move($1), std::move($3)); }
  ;

OptionalExpressionList
  : %empty                { $$ = SemRef(); }
  | ExpressionList
  ;

OptionalExpression
  : %empty                { $$ = SemRef(); }
  | Expression
  ;

/* One expression in parentheses is its own value, reached without the
   list's reductions. */
ParenthesizedList
  : '(' ')'               { $$ = SemRef(); }
  | '(' Expression ')'    { $$ = std::move($2); }
  | '(' ArgumentList ')'  { $$ = $2; }
  ;

ArgumentList
  : Expression ',' Expression   { $$ = AppendToList(std::move($1), std::move($3)); }
  | ArgumentList ',' Expression   { $$ = AppendToList(std::move($1), std::move($3)); }
  ;

OptionalArguments
  : %empty                { $$ = SemRef(); }
  | ParenthesizedList
  ;

AddressOfExpression
  : "AddressOf" kIdentifierToken   { $$ = ExprAddressOf($2); }
  | "AddressOf" Reference '.' kIdentifierToken   { $$ = ExprAddressOfMember($2, $4); }
  ;

Assignment
  : kIdentifierToken kAssignToken Expression   { $$ = AssignToName($1, SemRef(), std::move($3)); }
  | kIdentifierToken ParenthesizedList kAssignToken Expression   { $$ = AssignToName($1, $2, std::move($4)); }
  | Reference '.' kIdentifierToken kAssignToken Expression
                          { ResolveMemberCall($$, $1, $3, SemRef(), $5, kProhibitFunctionResult); }
  | Reference '.' kIdentifierToken ParenthesizedList kAssignToken Expression
                          { ResolveMemberCall($$, $1, $3, $4, $6, kProhibitFunctionResult); }
  ;

/* Loops, Exit and Continue */

ForScopeStart
  : %empty                { PushScope(new BlockScopeTable); $$ = SemRef(); }
  ;

ForStatement
  : "For" ForScopeStart ForLoop   { $$ = CompileScopedBlock($3); }
  ;

ForLoop
  : ForToLoop
  | ForDownToLoop
  | ForEachLoop
  ;

ForToStart
  : %empty                { $$ = BeginForLoop($-6, $-4); }
  ;

ForToLoop
  : kIdentifierToken '=' Expression "To" Expression OptionalStep kEndOfLineToken ForToStart Block NextClause
    OptionalLoopVariable kEndOfLineToken
                          { $$ = CompileForNext($1, $8, 0, $5, $6, $9, $11); ReportUnlessClosed($10, kErrorForEndMismatch, $8); }
  | kIdentifierToken "As" TypeName '=' Expression "To" Expression OptionalStep kEndOfLineToken ForToVariable
    TypedForToStart Block NextClause OptionalLoopVariable kEndOfLineToken
                          { $$ = CompileForNext($1, $11, 0, $7, $8, $12, $14); ReportUnlessClosed($13, kErrorForEndMismatch, $11); }
  ;

ForToVariable
  : %empty                { DeclareVariableGroup($-8, $-6, SemRef()); $$ = SemRef(); }
  ;

TypedForToStart
  : %empty                { $$ = BeginForLoop($-9, $-5); }
  ;

ForDownToStart
  : %empty                { $$ = BeginForLoop($-6, $-4); }
  ;

ForDownToLoop
  : kIdentifierToken '=' Expression "DownTo" Expression OptionalStep kEndOfLineToken ForDownToStart Block NextClause
    OptionalLoopVariable kEndOfLineToken
                          { $$ = CompileForNext($1, $8, 1, $5, $6, $9, $11); ReportUnlessClosed($10, kErrorForEndMismatch, $8); }
  | kIdentifierToken "As" TypeName '=' Expression "DownTo" Expression OptionalStep kEndOfLineToken ForDownToVariable
    TypedForDownToStart Block NextClause OptionalLoopVariable kEndOfLineToken
                          { $$ = CompileForNext($1, $11, 1, $7, $8, $12, $14); ReportUnlessClosed($13, kErrorForEndMismatch, $11); }
  ;

ForDownToVariable
  : %empty                { DeclareVariableGroup($-8, $-6, SemRef()); $$ = SemRef(); }
  ;

TypedForDownToStart
  : %empty                { $$ = BeginForLoop($-9, $-5); }
  ;

ForEachStart
  : %empty                { $$ = BeginForEach($-3, $-1); }
  ;

ForEachLoop
  : "Each" kIdentifierToken "In" Expression kEndOfLineToken ForEachStart Block NextClause OptionalLoopVariable
    kEndOfLineToken
                          { $$ = CompileForEach($2, $4, $6, $7, $9); ReportUnlessClosed($8, kErrorForEndMismatch, $6); }
  | "Each" kIdentifierToken "As" TypeName "In" Expression kEndOfLineToken ForEachVariable TypedForEachStart Block
    NextClause OptionalLoopVariable kEndOfLineToken
                          { $$ = CompileForEach($2, $6, $9, $10, $12); ReportUnlessClosed($11, kErrorForEndMismatch, $9); }
  ;

ForEachVariable
  : %empty                { DeclareVariableGroup($-5, $-3, SemRef()); $$ = SemRef(); }
  ;

TypedForEachStart
  : %empty                { $$ = BeginForEach($-6, $-2); }
  ;

NextClause
  : "Next"                { $$ = ClosingWord(); }
  | StrayEnd
  ;

OptionalStep
  : %empty                { $$ = SemRef(); }
  | "Step" Expression     { $$ = $2; }
  ;

OptionalLoopVariable
  : %empty                { $$ = SemRef(); }
  | kIdentifierToken
  ;

WhileBodyStart
  : %empty                { $$ = BeginWhileLoop($-1); }
  ;

WhileStatement
  : "While" Expression kEndOfLineToken WhileBodyStart Block WendClause kEndOfLineToken
                          { $$ = CompileWhileLoop($2, $4, $5); ReportUnlessClosed($6, kErrorWhileEndMismatch, $4); }
  ;

WendClause
  : "Wend"                { $$ = ClosingWord(); }
  | StrayEnd
  ;

DoBodyStart
  : %empty                { $$ = BeginDoLoop($-1); }
  ;

DoStatement
  : "Do" OptionalUntil kEndOfLineToken DoBodyStart Block LoopClause OptionalUntil kEndOfLineToken
                          { $$ = CompileDoLoop($2, $4, $5, $7); ReportUnlessClosed($6, kErrorDoEndMismatch, $4); }
  ;

LoopClause
  : "Loop"                { $$ = ClosingWord(); }
  | StrayEnd
  ;

UntilCondition
  : "Until" Expression    { $$ = $2; }
  ;

OptionalUntil
  : %empty                { $$ = SemRef(); }
  | UntilCondition
  ;

StrayEnd
  : "End"                 { $$ = SemRef(); }
  | "End" "Sub"           { $$ = SemRef(); }
  | "End" "Function"      { $$ = SemRef(); }
  | "End" "If"            { $$ = SemRef(); }
  | "End" "Select"        { $$ = SemRef(); }
  | "End" "Try"           { $$ = SemRef(); }
  ;

ExitStatement
  : "Exit"                { $$ = CompileExit(kNoLoop, SemRef()); }
  | "Exit" "Do"           { $$ = CompileExit(kDoLoop, SemRef()); }
  | "Exit" "While"        { $$ = CompileExit(kWhileLoop, SemRef()); }
  | "Exit" "For" OptionalLoopVariable   { $$ = CompileExit(kForLoop, $3); }
  | "Exit" "Function"     { $$ = CompileExit(kFunctionExit, SemRef()); }
  | "Exit" "Sub"          { $$ = CompileExit(kSubExit, SemRef()); }
  ;

ContinueStatement
  : "Continue"            { $$ = CompileContinue(kNoLoop, SemRef()); }
  | "Continue" "Do"       { $$ = CompileContinue(kDoLoop, SemRef()); }
  | "Continue" "While"    { $$ = CompileContinue(kWhileLoop, SemRef()); }
  | "Continue" "For" OptionalLoopVariable   { $$ = CompileContinue(kForLoop, $3); }
  ;

/* If, Select, Try and simple statements */

IfStatement
  : BlockIf
  | SingleLineIf
  ;

IfBodyStart
  : %empty                { $$ = BeginBlockIf(); }
  ;

BlockIf
  : "If" Expression OptionalThen kEndOfLineToken IfBodyStart Block OptionalElseIfClauses OptionalElseClause
    EndIfClause kEndOfLineToken
                          { $$ = CompileIf($2, $5, $6, $7, $8); ReportUnlessClosed($9, kErrorIfEndMismatch, $5); }
  ;

SingleLineIf
  : "If" Expression OptionalThen SimpleStatement OptionalSingleLineElse kEndOfLineToken
                          { $$ = CompileIf($2, SemRef(), $4, SemRef(), $5); }
  ;

OptionalThen
  : %empty                { $$ = SemRef(); ReportError(kErrorThenMissing); }
  | "Then"
  ;

OptionalSingleLineElse
  : %empty                { $$ = SemRef(); }
  | SingleLineElse
  ;

SingleLineElse
  : "Else" SimpleStatement   { $$ = $2; }
  ;

EndIfClause
  : "End" "If"            { $$ = ClosingWord(); }
  | "End" "Sub"           { $$ = SemRef(); }
  | "End" "Function"      { $$ = SemRef(); }
  | "End" "Select"        { $$ = SemRef(); }
  | "End" "Try"           { $$ = SemRef(); }
  | "End"                 { $$ = ClosingWord(); }
  ;

ElseClause
  : "Else" kEndOfLineToken Block   { $$ = $3; }
  ;

OptionalElseClause
  : %empty                { $$ = SemRef(); }
  | ElseClause
  ;

ElseIfClause
  : "ElseIf" Expression OptionalThen kEndOfLineToken Block   { $$ = CompileElseIfClause($2, $5); }
  ;

OptionalElseIfClauses
  : %empty                { $$ = SemRef(); }
  | ElseIfClauseList
  ;

ElseIfClauseList
  : ElseIfClause
  | ElseIfClauseList ElseIfClause   { $$ = AppendCode(std::move($1), std::move($2)); }
  ;

SelectStatement
  : SelectHead OptionalCaseClauses EndSelectClause kEndOfLineToken
                          { $$ = CompileSelectCase($1, $2); ReportUnlessClosed($3, kErrorSelectEndMismatch, $1); }
  ;

EndSelectClause
  : "End" "Select"        { $$ = ClosingWord(); }
  | "End" "If"            { $$ = SemRef(); }
  | "End" "Sub"           { $$ = SemRef(); }
  | "End" "Function"      { $$ = SemRef(); }
  | "End" "Try"           { $$ = SemRef(); }
  | "End"                 { $$ = ClosingWord(); }
  ;

OptionalCaseClauses
  : %empty                { $$ = SemRef(); }
  | CaseClauseList
  ;

CaseClauseList
  : CaseClause
  | CaseClauseList CaseClause   { $$ = AppendCode(std::move($1), std::move($2)); }
  ;

CaseBodyStart
  : %empty                { $$ = CaseLineHook(); }
  ;

CaseClause
  : "Case" CaseTestList kEndOfLineToken CaseBodyStart Block   { $$ = CompileCaseClause($2, $4, $5); }
  | "Case" "Else" kEndOfLineToken CaseElseBodyStart Block     { $$ = CompileCaseElse($4, $5); }
  | "Else" kEndOfLineToken ElseCaseBodyStart Block            { $$ = CompileCaseElse($3, $4); }
  ;

CaseElseBodyStart
  : %empty                { $$ = CaseLineHook(); }
  ;

ElseCaseBodyStart
  : %empty                { $$ = CaseLineHook(); }
  ;

CaseTestList
  : CaseTest
  | CaseTestList ',' CaseTest   { ExprOr($$, std::move($1), std::move($3)); }
  ;

CaseTest
  : "Is" '>' Expression   { ExprBinaryOperator($$, CurrentSelectCaseTemp(), kOperatorGreater, $3); }
  | "Is" '<' Expression   { ExprBinaryOperator($$, CurrentSelectCaseTemp(), kOperatorLess, $3); }
  | "Is" '=' Expression   { ExprBinaryOperator($$, CurrentSelectCaseTemp(), kOperatorEqual, $3); }
  | "Is" kGreaterEqualToken Expression   { ExprBinaryOperator($$, CurrentSelectCaseTemp(), kOperatorGreaterEqual, $3); }
  | "Is" kLessEqualToken Expression      { ExprBinaryOperator($$, CurrentSelectCaseTemp(), kOperatorLessEqual, $3); }
  | "Is" kNotEqualToken Expression       { ExprBinaryOperator($$, CurrentSelectCaseTemp(), kOperatorNotEqual, $3); }
  | Expression "To" Expression   { $$ = CaseRangeTest($1, $3); }
  | Expression            { ExprBinaryOperator($$, CurrentSelectCaseTemp(), kOperatorEqual, $1); }
  ;

SelectHead
  : "Select" "Case" Expression kEndOfLineToken   { $$ = BeginSelectCase($3); }
  ;

EndTryClause
  : "End" "Try"           { $$ = ClosingWord(); }
  | "End" "Select"        { $$ = SemRef(); }
  | "End" "If"            { $$ = SemRef(); }
  | "End" "Sub"           { $$ = SemRef(); }
  | "End" "Function"      { $$ = SemRef(); }
  | "End"                 { $$ = ClosingWord(); }
  ;

TryBodyStart
  : %empty                { $$ = CompileTryBegin(); }
  ;

TryStatement
  : "Try" kEndOfLineToken TryBodyStart Block CatchClauseList OptionalFinallyClause EndTryClause kEndOfLineToken
                          { $$ = CompileTryEnd($3, AppendCode(std::move($4), AppendCode(std::move($5), std::move($6)))); ReportUnlessClosed($7, kErrorTryEndMismatch, $3); }
  ;

LabelStatement
  : kIdentifierToken ':' kEndOfLineToken   { $$ = CompileLabel($1); }
  ;

GoToStatement
  : "GoTo" kIdentifierToken   { $$ = CompileGoTo($2); }
  ;

ReturnStatement
  : "Return" OptionalExpression   { $$ = CompileReturn($2); }
  ;

RedimStatement
  : "Redim" kIdentifierToken ParenthesizedList
                          { $$ = CompileRedim(ResolveIdentifier($2, SemRef(), SemRef(), kRequireFunctionResult, kErrorNotFound, false), $3); }
  | "Redim" Reference '.' kIdentifierToken ParenthesizedList
                          { SemRef member; ResolveMemberCall(member, $2, $4, SemRef(), SemRef(), kRequireFunctionResult); $$ = CompileRedim(member, $5); }
  ;

CallStatement
  : kIdentifierToken OptionalExpressionList
                          { $$ = ResolveIdentifier($1, $2, SemRef(), kProhibitFunctionResult, kErrorNotFound, false); }
  | Reference '.' kIdentifierToken OptionalExpressionList
                          { ResolveMemberCall($$, $1, $3, $4, SemRef(), kProhibitFunctionResult); }
  ;

RaiseStatement
  : "Raise" Expression    { $$ = CompileRaise($2); }
  ;

ExplicitCallStatement
  : "Call" kIdentifierToken OptionalExpressionList
                          { $$ = CheckCallStatement(ResolveIdentifier($2, $3, SemRef(), kAllowFunctionResult, 0, true)); }
  | "Call" Reference '.' kIdentifierToken OptionalExpressionList
                          { $$ = CheckCallStatement(ResolveMemberCall($$, $2, $4, $5, SemRef(), kAllowFunctionResult)); }
  ;

RaiseEventStatement
  : "RaiseEvent" kIdentifierToken OptionalExpressionList   { $$ = ResolveCall($2, $3, 1); }
  ;

RaiseEventExpression
  : "RaiseEvent" kIdentifierToken OptionalArguments   { $$ = ResolveCall($2, $3, 0); }
  ;

SimpleStatement
  : ExitStatement
  | ContinueStatement
  | GoToStatement
  | CallStatement         { $$ = ReleaseTemporaries($1); }
  | ReturnStatement
  | RedimStatement        { $$ = ReleaseTemporaries($1); }
  | RaiseStatement
  | Assignment            { $$ = ReleaseTemporaries($1); }
  | ExplicitCallStatement { $$ = ReleaseTemporaries($1); }
  | RaiseEventStatement   { $$ = ReleaseTemporaries($1); }
  ;

/* Statements, blocks, pragmas and directives */

Statement
  : SimpleStatement kEndOfLineToken   { $$ = AddDebuggerHook($1); }
  | DimStatement
  | ConstStatement
  | DoStatement
  | ForStatement
  | WhileStatement
  | IfStatement
  | SelectStatement
  | TryStatement
  | LabelStatement        { $$ = AddDebuggerHook($1); }
  | PragmaStatement
  | IfDirective
  | ElseDirective
  | ElseIfDirective
  | EndIfDirective
  | DeclareStatement
  ;

BlockScopeStart
  : %empty                { PushScope(new BlockScopeTable); $$ = SemRef(); }
  ;

Block
  : BlockScopeStart OptionalStatementList   { $$ = CompileScopedBlock($2); }
  ;

OptionalStatementList
  : %empty                { $$ = SemRef(); }
  | StatementList         { STOP_CHECK(); }
  ;

StatementList
  : Statement             { STOP_CHECK(); }
  | StatementList Statement   { $$ = AppendCode(std::move($1), std::move($2)); }
  | StatementList error
  ;

PragmaStatement
  : "#pragma" kIdentifierToken PragmaValue kEndOfLineToken   { $$ = HandlePragma($2, $3); }
  ;

PragmaValue
  : %empty                { $$ = SemRef(); }
  | "True"                { $$ = NewSemValue(gIntOne); }
  | "False"               { $$ = SemRef(); }
  | kIdentifierToken ',' kStringToken ',' kStringToken   { $$ = SemRef(); }
  | kIdentifierToken ',' kIdentifierToken ',' kStringToken   { $$ = SemRef(); }
  | kIdentifierToken
  ;

OptionalDirectiveStatement
  : %empty                { $$ = SemRef(); }
  | SimpleStatement
  ;

DirectiveCondition
  : Expression
  | Expression "Then"     { $$ = CompileIfDirectiveThen($1); }
  ;

IfDirective
  : "#if" DirectiveCondition OptionalDirectiveStatement kEndOfLineToken   { $$ = CompileIfDirective($2, $3); }
  ;

ElseIfDirective
  : "#ElseIf" Expression OptionalDirectiveThen kEndOfLineToken   { $$ = SemRef(); CompileElseIfDirective($2); }
  ;

OptionalDirectiveThen
  : %empty                { $$ = SemRef(); }
  | "Then"
  ;

ElseDirective
  : "#else" kEndOfLineToken   { $$ = SemRef(); CompileElseDirective(); }
  ;

EndIfDirective
  : "#endif" kEndOfLineToken   { $$ = SemRef(); CompileEndIfDirective(); }
  ;

%%

#if YYDEBUG
// The grammar's rules as the trace numbers them, from 1 in the order of
// this file (the generator's own numbers are one higher).
int GrammarRuleCount() { return YYNRULES - 1; }
int GrammarRuleLine(int rule) { return yyrline[rule + 1]; }
const char* GrammarRuleName(int rule) { return yytname[yyr1[rule + 1]]; }
#endif
