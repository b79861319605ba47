// Link-name mangling; the type codes come from TypeCodes.def.
#include "declarations/NameMangler.h"

#include <cstring>

#include "declarations/MethodDeclaration.h"
#include "engine/EngineAssert.h"
#include "engine/TextEncodingUtil.h"
#include "engine/utility.h"

namespace {

// Builds link names as byte text: owner and dot, marker characters, the method's name, then "%",
// the result's type code, "%" and the parameters' codes. Each type code comes from a table, with
// nested codes for references and arrays and the printed name for named types. MangleMethodName
// writes a whole name from a declaration, while the free functions and LinkNameBuilder extend an
// existing name piece by piece. Those pieces find their place by the last dot and the first "%".
enum CodeForm : uint8_t { kCodeFixed, kCodeNamed, kCodeReference, kCodeArray };

struct TypeCode {
    CodeForm form;
    const char* text;
};

// Indexed by main type, so the rows must stand in the order of the MainType values.
const TypeCode kTypeCodes[] = {
#define QUOR_TYPE(code, constant, printed, size, flags, mangleForm, mangleText) {mangleForm, mangleText},
#include "declarations/TypeCodes.def"
};

// Codes outside the table are coded by name, never refused.
TypeCode CodeOf(const DataType& type) {
    if (type.GetMainType() < kQtyMainTypes) return kTypeCodes[type.GetMainType()];
    return TypeCode{kCodeNamed, "?"};
}

void AppendBytes(std::string* buf, const QUORstring& text) {
    buf->append(text.CString(), text.Length());
}

// Link names are byte strings, marked UTF-8.
QUORstring LinkText(const std::string& bytes) {
    QUORstring text;
    text.SetBytes(bytes.data(), bytes.size());
    text.SetEncoding(kEncodingUTF8);
    return text;
}

// The fixed codes, made once and shared.
const QUORstring& FixedCode(MainType mainType) {
    // Each entry is filled at its first use. The main type must lie inside the table; MangleType
    // ensures this, since CodeOf gives types outside it the named form.
    static QUORstring codes[kQtyMainTypes];
    if (!codes[mainType].Length()) codes[mainType] = QUORstring(kTypeCodes[mainType].text);
    return codes[mainType];
}

// Position of the first "%" after the name's first character, or npos.
size_t FirstPercentAfterStart(const QUORstring& name) {
    // The search skips the first character, which may itself be a "%" belonging to the name. The
    // result still counts from the start of the whole name.
    const char* found = name.Length() > 1 ? static_cast<const char*>(
                                                std::memchr(name.CString() + 1, '%', name.Length() - 1))
                                          : nullptr;
    return found ? size_t(found - name.CString()) : std::string::npos;
}

}  // namespace

// Appends to what the buffer holds and returns its total size, not the length of the new code. An
// array of two dimensions gives its own text, then 2, then the element's code; elements nest
// through recursion.
size_t MangleTypeInto(std::string* buf, const DataType& type) {
    if (!ENGINE_ASSERT(buf)) return 0;
    TypeCode code = CodeOf(type);
    buf->append(code.text);
    switch (code.form) {
    case kCodeFixed:
        break;
    case kCodeNamed:
        buf->push_back('<');
        AppendBytes(buf, TypeToName(type));
        buf->push_back('>');
        break;
    case kCodeReference:
        MangleTypeInto(buf, type.GetElementDataType());
        break;
    case kCodeArray:
        buf->append(std::to_string(type.GetDimensions()));
        MangleTypeInto(buf, type.GetElementDataType());
        break;
    }
    return buf->size();
}

QUORstring MangleType(const DataType& type) {
    if (kCodeFixed == CodeOf(type).form) return FixedCode(type.GetMainType());
    std::string code;
    MangleTypeInto(&code, type);
    return LinkText(code);
}

QUORstring MangleMethodName(const MethodDeclaration* method, const QUORstring& owner) {
    if (!ENGINE_ASSERT(method)) return QUORstring();
    // Declare routines and methods with a link text of their own keep it unchanged: no owner,
    // markers or type codes are added.
    if (method->External()) return method->GetLinkID();
    if (method->mOwnLinkText.Length()) return method->mOwnLinkText;

    std::string id;
    if (owner.Length()) {
        AppendBytes(&id, owner);
        id.push_back('.');
    }
    // The markers stand between the dot and the name in this fixed order, so a setter with a
    // parameter array owned by App starts with "App.=*".
    if (method->IsSetter()) id.push_back('=');
    if (method->HasParamArray()) id.push_back('*');
    if (method->IsExtension()) id.push_back('$');
    AppendBytes(&id, method->GetName());
    bool hasResult = kNoType != method->mReturnType.GetMainType();
    // Writing R for the result's code and P for a parameter's, Add becomes "Add%R%PP" with a
    // result and two parameters, and "Add%%P" with one parameter and no result. With neither it
    // stays "Add". An implicit self is coded like other parameters.
    if (method->ParameterCount() || hasResult) {
        id.push_back('%');
        if (hasResult) MangleTypeInto(&id, method->mReturnType);
        id.push_back('%');
        for (uint32_t i = 0; i < method->ParameterCount(); ++i)
            MangleTypeInto(&id, method->GetParameter(i)->GetType());
    }
    return LinkText(id);
}

QUORstring AppendParameterTypeCode(const QUORstring& name, const DataType& type) {
    bool hasCodes = nullptr != std::memchr(name.CString(), '%', name.Length());
    // A name without codes first gets an empty result slot, so "Add" becomes "Add%%" and then
    // "Add%%P"; later calls just append.
    QUORstring result = hasCodes ? name : name + QUORstring("%%");
    return result + MangleType(type);
}

// Use once per name: a second result code would land in front of the first.
QUORstring InsertResultTypeCode(const QUORstring& name, const DataType& type) {
    QUORstring code = kNoType == type.GetMainType() ? QUORstring() : MangleType(type);
    size_t percent = FirstPercentAfterStart(name);
    if (std::string::npos == percent) return name + QUORstring("%") + code + QUORstring("%");
    // In "Add%%P" the first "%" is at 3, so the code goes in at 4 and gives "Add%R%P".
    int32_t after = int32_t(percent + 1);
    return StringHead(name, after) + code + StringTail(name, after);
}

QUORstring InsertAfterLastDot(const QUORstring& name, const QUORstring& text) {
    const char* bytes = name.CString();
    // Stops just behind the last dot: "App.Run" gives 4, so a "#" makes "App.#Run". Without a dot
    // it reaches 0 and the text goes in front.
    int32_t at = int32_t(name.Length());
    while (at > 0 && '.' != bytes[at - 1]) --at;
    return StringHead(name, at) + text + StringTail(name, at);
}

QUORstring InsertHashMarker(const QUORstring& name) { return InsertAfterLastDot(name, QUORstring("#")); }

LinkNameBuilder::LinkNameBuilder(const char* start) : mBytes(start != nullptr ? start : "") {
    size_t percent = mBytes.find('%');
    mHasCodes = percent != std::string::npos;
    // Marks where the name stops and the codes begin, so that InsertMarker doesn't take a dot
    // inside a type's name for the owner's.
    mNameEnd = mHasCodes ? percent : mBytes.size();
}

// Each marker lands directly behind the dot, ahead of earlier ones: to get "=*$" the calls must
// come as "$", "*", "=".
void LinkNameBuilder::InsertMarker(char marker) {
    size_t at = mNameEnd;
    while (at > 0 && '.' != mBytes[at - 1]) --at;
    mBytes.insert(at, 1, marker);
    // The name grew by one character, so its end moves along with it.
    ++mNameEnd;
}

void LinkNameBuilder::AppendParameterCode(const DataType& type) {
    // The empty result slot comes first, which lets InsertResultCode fill it afterwards.
    if (!mHasCodes) mBytes.append("%%");
    mHasCodes = true;
    // References and arrays count too, whatever their element type, because their own form isn't
    // fixed.
    mCodedByName |= kCodeFixed != CodeOf(type).form;
    MangleTypeInto(&mBytes, type);
}

void LinkNameBuilder::InsertResultCode(const DataType& type) {
    std::string code;
    if (kNoType != type.GetMainType()) {
        mCodedByName |= kCodeFixed != CodeOf(type).form;
        MangleTypeInto(&code, type);
    }
    size_t percent = mBytes.size() > 1 ? mBytes.find('%', 1) : std::string::npos;
    if (std::string::npos == percent) {
        mBytes.push_back('%');
        mBytes.append(code);
        mBytes.push_back('%');
        // Both "%" signs are now there, so the next parameter code must not add another pair.
        mHasCodes = true;
    } else {
        mBytes.insert(percent + 1, code);
    }
}

QUORstring LinkNameBuilder::Name() const {
    QUORstring name;
    name.SetBytes(mBytes.data(), mBytes.size());
    // The choice rests on the type codes alone; the encoding of the start text is not looked at.
    name.SetEncoding(mCodedByName ? kEncodingUTF8 : kEncodingASCII);
    return name;
}

QUORstring JoinQualifiedName(const QUORstring& owner, const QUORstring& member) {
    if (!owner.Length()) return member;
    // The dot joins as a character: a string of its own would be ASCII, and
    // joining texts of two encodings converts both.
    return JoinWithSeparator(owner, '.', member);
}

// Written straight into its record: a compile names tens of thousands.
// The encoding is the one joining ASCII digits to the owner settles on.
QUORstring TemporaryLinkName(const QUORstring& owner, uint32_t number) {
    constexpr uint32_t kDigits = 8;
    uint32_t ownerLength = owner.Length();
    uint32_t length = ownerLength == 0 ? kDigits : ownerLength + 1 + kDigits;
    // Keeps the length from wrapping round: it must be tested before the length is used for the
    // record.
    if (ownerLength > UINT32_MAX - 1 - kDigits) return QUORstring();
    QUORstring name = QUORstring::AdoptRecord(NewStringRecord(length));
    // At least eight characters were asked for, so a length of 0 means no record was made, and the
    // empty name is returned.
    if (name.Length() == 0) return name;
    char* text = reinterpret_cast<char*>(RecordText(name.Record()));
    if (ownerLength != 0) {
        std::memcpy(text, owner.CString(), ownerLength);
        text[ownerLength] = '.';
        text += ownerLength + 1;
    }
    // For owner "Main" the length is 4 + 1 + 8 = 13, and the digits start at offset 5, right
    // behind the dot.
    FormatHex8(number, text);
    name.SetEncoding(ownerLength == 0 ? kEncodingASCII : CombineEncodings(owner.Encoding(), kEncodingASCII));
    return name;
}

QUORstring MangleDestructorName(const QUORstring& name) {
    // The sign goes before the whole text, owner included, unlike the markers that follow the last
    // dot.
    return QUORstring("~") + name;
}

QUORstring JoinInterfaceName(const QUORstring& className, const QUORstring& interfaceName) {
    return className + QUORstring(":") + interfaceName;
}
