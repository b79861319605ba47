// The golden dump of a declaration table.
#include "DeclarationDump.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "declarations/ClassDeclaration.h"
#include "declarations/EnumDeclaration.h"
#include "declarations/InterfaceDeclaration.h"
#include "declarations/ModuleDeclaration.h"
#include "declarations/NameMangler.h"
#include "declarations/StructureDeclaration.h"

namespace {

// Indexed by the scope number: 0 is public, 1 protected, 2 private. Scope() checks against the
// length 3, so the table and that bound must change together.
const char* const kScopes[] = {"public", "protected", "private"};
// Indexed by the dispatch number, 0 to 5. Method() holds the matching bound of 6.
const char* const kDispatch[] = {"normal", "virtual", "event", "pointer", "library", "message"};

// A null text becomes an empty one, because building a std::string from a null pointer is
// undefined.
std::string Text(const QUORstring& text) { return text.CString() != nullptr ? text.CString() : ""; }

// The link-name code of the type; an enum's type also names its enum.
std::string Type(const DataType& type) {
  std::string code = Text(MangleType(type));
  if (type.Declaration() != nullptr && type.Declaration()->IsA(Declaration::kEnum)) {
    code += "@" + Text(type.Declaration()->GetName());
  }
  // A type without a code prints as "-", so its place in the line is never blank.
  return code.empty() ? "-" : code;
}

// Prints both words in hex whatever the type, the high word first: a low word of -1 under a zero
// high word gives 00000000:FFFFFFFF. That takes 17 characters and the terminator, well inside the
// buffer.
std::string Value(const ConstantValue& value) {
  char words[32];
  std::snprintf(words, sizeof words, "%08X:%08X", value.uHighWord, static_cast<uint32_t>(value.uSInt32));
  std::string text = words;
  // The text follows only when it has a length, so an empty string constant shows its two words
  // alone.
  if (value.uString.Length() != 0) text += " \"" + Text(value.uString) + "\"";
  return text;
}

// A number outside the table prints a marker instead of reading past the end, so a bad scope shows
// up in the golden text.
std::string Scope(uint8_t scope) { return scope < 3 ? kScopes[scope] : "scope?"; }

// Gathers the whole dump in one stream. Each method writes the line of its declaration and then
// has the children written one level deeper, so the order of the calls is the order of the text.
class Dumper {
 public:
  std::string Result() const { return mOut.str(); }

  // Members come out grouped by kind and not in source order: properties, constants, methods,
  // types, then nested modules through recursion. Changing the order of these loops changes every
  // golden text that holds more than one group.
  void Module(const ModuleDeclaration& module, int depth) {
    Line(depth) << "module '" << Text(module.GetName()) << "' q=" << Text(module.mQualifiedName) << "\n";
    for (uint32_t i = 0; i < module.Properties().size(); ++i) Property(*module.Properties()[i], depth + 1);
    for (uint32_t i = 0; i < module.Constants().size(); ++i) Constant(*module.Constants()[i], depth + 1);
    for (uint32_t i = 0; i < module.Methods().size(); ++i) Method(*module.Methods()[i], depth + 1);
    for (uint32_t i = 0; i < module.Types().size(); ++i) TypeDecl(*module.Types()[i], depth + 1);
    for (uint32_t i = 0; i < module.Modules().size(); ++i) Module(*module.Modules()[i], depth + 1);
  }

 private:
  // Indents by two spaces a level, so depth 2 gives four, and returns mOut itself. Callers may
  // therefore start a line here and carry on with mOut.
  std::ostream& Line(int depth) {
    for (int i = 0; i < depth; ++i) mOut << "  ";
    return mOut;
  }

  void Property(const PropertyDeclaration& property, int depth) {
    Line(depth) << "property " << Text(property.GetName()) << " " << Type(property.mType) << " "
                << Scope(property.mScope) << (property.mShared ? " shared" : "")
                << (property.mCustomAccessors ? " computed" : "");
    // The parts from here on appear only when they are set, so a missing word in the dump means an
    // absent accessor or an empty link name.
    if (property.Getter()) mOut << " get=" << Text(property.Getter()->GetName());
    if (property.Setter()) mOut << " set=" << Text(property.Setter()->GetName());
    if (property.mLinkName.Length()) mOut << " q=" << Text(property.mLinkName);
    // Index 0 is a real index and is printed; a negative one leaves out both the offset and the
    // index.
    if (property.mPropertyIndex >= 0) {
      mOut << " offset=" << property.mFieldOffset << " index=" << property.mPropertyIndex;
    }
    mOut << "\n";
  }

  void Constant(const ConstantDeclaration& constant, int depth) {
    Line(depth) << "const " << Text(constant.GetName()) << " " << Type(constant.mType) << " "
                << Value(constant.GetValue()) << " " << Scope(constant.mScope) << "\n";
  }

  void Method(const MethodDeclaration& method, int depth) {
    Line(depth) << "method '" << Text(method.GetName()) << "' " << Scope(method.mScope) << " "
                << (method.mDispatch < 6 ? kDispatch[method.mDispatch] : "dispatch?") << " -> "
                << Type(method.mReturnType);
    if (method.External()) mOut << " external lib=\"" << Text(method.GetLibrary()) << "\"";
    if (method.mOwnLinkText.Length()) mOut << " text=" << Text(method.mOwnLinkText);
    if (method.GetLinkID().Length()) mOut << " id=" << Text(method.GetLinkID());
    // Slot 0 prints nothing, so a line without "slot=" stands for zero.
    if (method.mSlot) mOut << " slot=" << method.mSlot;
    mOut << "\n";
    for (uint32_t i = 0; i < method.ParameterCount(); ++i) Parameter(*method.GetParameter(i), depth + 1);
  }

  void Parameter(const ParameterDeclaration& parameter, int depth) {
    // The casts to int here and below make these values print as numbers; a one-byte integer sent
    // to a stream directly would come out as a character.
    Line(depth) << "param " << Text(parameter.GetName()) << " " << Type(parameter.mType) << " role="
                << int(parameter.mRole);
    if (parameter.mDefaultState) {
      // The default has a type of its own, printed beside the parameter's, so a difference between
      // the two can be seen.
      mOut << " default=" << int(parameter.mDefaultState) << " " << Type(parameter.mDefaultValue.type) << " "
           << Value(parameter.mDefaultValue.value);
    }
    mOut << "\n";
  }

  void TypeDecl(const TypeDeclaration& type, int depth) {
    // line and mOut are the same stream. The indentation is written here once, before the kind is
    // known, and the branches below only continue the line.
    std::ostream& line = Line(depth);
    // The IsA answer is what makes the static_cast in each branch valid, so a new kind needs its
    // own test before its cast.
    if (type.IsA(Declaration::kClass)) {
      const ClassDeclaration& c = static_cast<const ClassDeclaration&>(type);
      line << "class " << Text(c.GetName()) << " " << Scope(c.mScope) << " q=" << Text(c.mQualifiedName)
           << " inherits='" << Text(c.GetSuperclassName()) << "'";
      // The superclass name above is always printed, but this part needs a superclass declaration
      // to be attached. A line with a name in "inherits" and no "super=" has none.
      if (c.GetSuperclass()) mOut << " super=" << Text(c.GetSuperclass()->GetName());
      for (uint32_t i = 0; i < c.mInterfaces.size(); ++i) mOut << " implements=" << Type(c.mInterfaces[i]);
      // The four counts are virtual methods, other methods, event slots and properties, in that
      // order: 2/3/1/4 means two virtual methods and four properties.
      mOut << " counts=" << c.mVirtualMethodCount << "/" << c.mNonVirtualMethodCount << "/" << c.mEventSlotCount
           << "/" << c.mPropertyCount << " fields=" << c.mFieldBytes << "\n";
      for (uint32_t i = 0; i < c.Properties().size(); ++i) Property(*c.Properties()[i], depth + 1);
      for (uint32_t i = 0; i < c.Constants().size(); ++i) Constant(*c.Constants()[i], depth + 1);
      for (uint32_t i = 0; i < c.Methods().size(); ++i) Method(*c.Methods()[i], depth + 1);
      // Events are method declarations too and share the format of methods; they follow the
      // methods as a group of their own.
      for (uint32_t i = 0; i < c.Events().size(); ++i) Method(*c.Events()[i], depth + 1);
      for (uint32_t i = 0; i < c.EventHandlers().size(); ++i) {
        Line(depth + 1) << "handles " << Text(c.EventHandlers()[i]->GetEventName()) << " by "
                        << Text(c.EventHandlers()[i]->Handler()->GetName()) << "\n";
      }
    } else if (type.IsA(Declaration::kInterface)) {
      const InterfaceDeclaration& face = static_cast<const InterfaceDeclaration&>(type);
      line << "interface " << Text(face.GetName()) << " " << Scope(face.mScope) << " q="
           << Text(face.mQualifiedName) << " virtuals=" << face.mVirtualMethodCount << "\n";
      for (uint32_t i = 0; i < face.Methods().size(); ++i) Method(*face.Methods()[i], depth + 1);
    } else if (type.IsA(Declaration::kStructure)) {
      const StructureDeclaration& s = static_cast<const StructureDeclaration&>(type);
      line << "structure " << Text(s.GetName()) << " " << Scope(s.mScope) << " q=" << Text(s.mQualifiedName)
           << " size=" << s.GetSize() << "\n";
      for (uint32_t i = 0; i < s.Fields().size(); ++i) {
        const StructureFieldDeclaration& f = *s.Fields()[i];
        Line(depth + 1) << "field " << Text(f.GetName()) << " " << Type(f.mType) << " bound=" << f.mUpperBound
                        << " size=" << f.mStringSize << " offset=" << f.mOffset << " q="
                        << Text(f.mQualifiedName) << "\n";
      }
    } else if (type.IsA(Declaration::kEnum)) {
      const EnumDeclaration& e = static_cast<const EnumDeclaration&>(type);
      // The enum's integer type is wrapped in a DataType so that it prints with the same codes as
      // every other type.
      line << "enum " << Text(e.GetName()) << " " << Scope(e.mScope) << " " << Type(DataType(e.GetIntegerType()))
           << " q=" << Text(e.mQualifiedName) << "\n";
      for (uint32_t i = 0; i < e.Members().size(); ++i) Constant(*e.Members()[i], depth + 1);
    }
  }

  std::ostringstream mOut;
};

}  // namespace

// Each call has its own Dumper, so no text carries over from one dump to the next.
std::string DumpDeclarations(const ModuleDeclaration& module) {
  Dumper dumper;
  dumper.Module(module, 0);
  return dumper.Result();
}

std::string ReadTestFile(const std::string& path) {
  // Binary mode keeps line ends as they are on every platform, which a byte-for-byte comparison
  // with a golden text needs.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
