// Class members, lookups along the superclass chain, copying and printing.
#include "declarations/ClassDeclaration.h"

#include "engine/EngineAssert.h"

// Keeps a class's members in locked lists and answers lookups by name. Property, constant and
// method lookups go on into the superclass by recursion, and each level drops the private members
// it is handed; events and event handlers are sought in this class alone. Inherited members are
// therefore found only once SetSuperclass has linked the parent, and a copy starts without that
// link. Copying clones the members and ties the copied handlers to the copied methods, while
// printing writes the class as a source block.
ClassDeclaration::ClassDeclaration()
    : mPropertyCount(0), mVirtualMethodCount(0), mNonVirtualMethodCount(0), mFieldBytes(0),
      mEventSlotCount(0), mNoNew(0), mProperties(16), mEvents(16), mSuperclass(nullptr) {}

ClassDeclaration::~ClassDeclaration() {
    // The locks go in this order while the methods are still held, since the MethodContainer base
    // is destroyed after this body. The superclass gets no Unlock because SetSuperclass takes no
    // lock on it.
    mProperties.ReleaseAll();
    mEvents.ReleaseAll();
    mHandlers.ReleaseAll();
    mConstants.ReleaseAll();
}

DataType ClassDeclaration::GetDataType() const {
    return DataType(kObjectType, const_cast<ClassDeclaration*>(this));
}

void ClassDeclaration::AddProperty(PropertyDeclaration* property) {
    mProperties.Add(property);
}

PropertyDeclaration* ClassDeclaration::FindProperty(const QUORstring& name) const {
    if (PropertyDeclaration* own = mProperties.Find(name)) return own;
    if (!mSuperclass) return nullptr;
    PropertyDeclaration* inherited = mSuperclass->FindProperty(name);
    // The nearest declaration of a name decides, even when it is private. If A has a public Size,
    // B inherits A and declares a private Size, and C inherits B, then C finds nothing: B answers
    // with its own Size, which is dropped here, and A is not asked.
    return inherited && kPrivate != inherited->GetScope() ? inherited : nullptr;
}

void ClassDeclaration::AddEvent(MethodDeclaration* event) {
    mEvents.Add(event);
}

MethodDeclaration* ClassDeclaration::FindEvent(const QUORstring& name) const {
    return mEvents.Find(name);
}

void ClassDeclaration::AddEventHandler(EventHandlerBinding* binding) {
    mHandlers.Add(binding);
}

EventHandlerBinding* ClassDeclaration::FindEventHandler(const QUORstring& eventName) const {
    // With two bindings for one event name, the one added first is returned.
    for (uint32_t i = 0; i < mHandlers.size(); ++i)
        if (0 == mHandlers[i]->GetEventName().Compare(eventName)) return mHandlers[i];
    return nullptr;
}

void ClassDeclaration::AddConstant(ConstantDeclaration* constant) {
    mConstants.Add(constant);
}

ConstantDeclaration* ClassDeclaration::FindConstant(const QUORstring& name) const {
    for (uint32_t i = 0; i < mConstants.size(); ++i)
        if (0 == mConstants[i]->GetName().Compare(name)) return mConstants[i];
    if (!mSuperclass) return nullptr;
    ConstantDeclaration* inherited = mSuperclass->FindConstant(name);
    return inherited && kPrivate != inherited->GetScope() ? inherited : nullptr;
}

bool ClassDeclaration::Implements(const Declaration* declaration) const {
    if (!declaration || !declaration->IsA(kInterface)) return false;
    for (uint32_t i = 0; i < mInterfaces.size(); ++i)
        if (mInterfaces[i].Declaration() == declaration) return true;
    return false;
}

void ClassDeclaration::SetSuperclass(ClassDeclaration* parent) {
    // A parent can be set only while there is none; null is accepted at any time and clears the
    // link, which is the way to change parents.
    if (!ENGINE_ASSERT(not parent or not mSuperclass)) return;
    if (parent && mSuperclassName.Length() &&
        !ENGINE_ASSERT(0 == parent->GetName().Compare(mSuperclassName)))
        return;
    // The lookups recurse until a class has no superclass, so a loop in the chain would never end.
    // The walk starts at parent itself, which also refuses a class as its own superclass.
    for (const ClassDeclaration* cycleSearch = parent; cycleSearch; cycleSearch = cycleSearch->mSuperclass)
        if (!ENGINE_ASSERT(cycleSearch != this)) return;
    mSuperclass = parent;
}

namespace {
// Whether own holds a visible method in the same dispatch slot.
bool Overrides(const MethodList& own, const MethodDeclaration* inherited) {
    for (uint32_t i = 0; i < own.size(); ++i) {
        const MethodDeclaration* method = own[i];
        // A private method here does not displace an inherited one, so both stay in the result.
        // Equal slot numbers count only under the same dispatch method.
        if (Declaration::kPrivate != method->GetScope() &&
            method->GetDispatchMethod() == inherited->GetDispatchMethod() &&
            method->mSlot == inherited->mSlot)
            return true;
    }
    return false;
}

// The methods a subclass inherits from a search result: all but private.
MethodListRef InheritableOnly(const MethodListRef& found) {
    if (!found) return MethodListRef();
    MethodListRef kept(new MethodList);
    for (uint32_t i = 0; i < found->size(); ++i)
        if (Declaration::kPrivate != (*found)[i]->GetScope()) kept->Append((*found)[i]);
    // An empty result becomes null, so the caller has one test for nothing inherited.
    return kept->size() ? kept : MethodListRef();
}
}  // namespace

MethodListRef ClassDeclaration::FindMethods(const QUORstring& name, uint8_t callKind) const {
    // The qualified call searches this class only and builds a new list each time, so the appends
    // below leave the class's own method list unchanged.
    MethodListRef own = MethodContainer::FindMethods(name, callKind);
    if (!mSuperclass) return own;
    MethodListRef inherited = InheritableOnly(mSuperclass->FindMethods(name, callKind));
    if (!own) return inherited;
    // The inherited list was already merged by the superclass's own FindMethods, so one pass
    // covers the whole chain. Because own grows during the loop, a later candidate is also
    // compared with the inherited methods already taken.
    for (uint32_t i = 0; inherited && i < inherited->size(); ++i)
        if (!Overrides(*own, (*inherited)[i])) own->Append((*inherited)[i]);
    return own;
}

ClassDeclaration* ClassDeclaration::Clone() const { return CloneOf(*this); }

namespace {
// Position of a method in a method list, or the list's size when absent.
uint32_t IndexOf(const LockedList<MethodDeclaration>& methods, const MethodDeclaration* method) {
    uint32_t i = 0;
    while (i < methods.size() && methods[i] != method) ++i;
    return i;
}
}  // namespace

void ClassDeclaration::CopyInto(Declaration* target) const {
    TypeDeclaration::CopyInto(target);
    ClassDeclaration* out = static_cast<ClassDeclaration*>(target);
    // Only the superclass's name is copied. The copy's mSuperclass stays null until SetSuperclass
    // is called on it, and until then its lookups see its own members alone.
    out->mSuperclassName = mSuperclassName;
    out->mFieldBytes = mFieldBytes;
    out->mNoNew = mNoNew;
    out->mEventSlotCount = mEventSlotCount;
    out->mVirtualMethodCount = mVirtualMethodCount;
    out->mNonVirtualMethodCount = mNonVirtualMethodCount;
    out->mPropertyCount = mPropertyCount;
    // The methods must be in the copy before the handlers are bound below, because each handler is
    // found there by its position.
    CopyMethodsAndProperties(*this, out);
    for (uint32_t i = 0; i < Events().size(); ++i) out->AddEvent(Events()[i]->Clone());
    for (uint32_t i = 0; i < mHandlers.size(); ++i) {
        // A binding must point at the copy's own method, not the original's. A handler at index 2
        // here becomes the method at index 2 of the copy; one that is not in this class's list
        // gives the list's size, and with no method at that index the binding gets null.
        uint32_t at = IndexOf(Methods(), mHandlers[i]->Handler());
        MethodDeclaration* handler = at < out->Methods().size() ? out->Methods()[at] : nullptr;
        out->AddEventHandler(new EventHandlerBinding(mHandlers[i]->GetEventName(), handler));
    }
    for (uint32_t i = 0; i < mInterfaces.size(); ++i) out->mInterfaces.Append(mInterfaces[i]);
    for (uint32_t i = 0; i < mConstants.size(); ++i) out->AddConstant(mConstants[i]->Clone());
}

QUORstring ClassDeclaration::Print(const Declaration* container) const {
    if (!ENGINE_ASSERT(container)) return QUORstring();
    QUORstring text("Class ");
    text += mDeclarationName;
    text += "\n";
    // This prints from the stored name, so the line appears even when no superclass has been
    // linked.
    if (mSuperclassName.Length()) {
        text += "Inherits ";
        text += mSuperclassName;
        text += "\n";
    }
    for (uint32_t i = 0; i < mInterfaces.size(); ++i) {
        text += "Implements ";
        text += TypeToName(mInterfaces[i]);
        text += "\n";
    }
    text += PrintAll(mConstants, this);
    text += PrintAll(Properties(), this);
    text += PrintAll(Events(), this);
    text += PrintAll(Methods(), this);
    text += "End Class\n";
    return text;
}
