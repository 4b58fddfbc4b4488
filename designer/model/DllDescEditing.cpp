// The editing operations of a library description and the change marks they leave.
#include <algorithm>
#include <string>

#include "DllDesc.h"

namespace tolq::designer {
namespace {

// Marks an operation hands to the classes derived from an I/O function's class
// (MarkDerivedClasses): the first two reach every derived class, the last two only those that
// override the function.
constexpr std::uint32_t kDerivedSources = 0x01;
constexpr std::uint32_t kDerivedComponentFile = 0x04;
constexpr std::uint32_t kOverriderSources = 0x02;
constexpr std::uint32_t kOverriderComponentFile = 0x08;

// A reference with any flag set counts as an override. NewClass clears the flags of the references
// it copies, so a new class overrides nothing until SwitchRefFlags turns a bit on. A class without
// a reference to the function does not override it.
bool Overrides(const CElemDesc& cls, const CIODesc& desc) {
  const CFuncRef* ref = cls.FindFuncRef(desc.functionId, desc.classId);
  return ref && ref->flags != 0;
}

}  // namespace

// --- classes ---------------------------------------------------------------------------------

CElemDesc* CDllDesc::NewClass(const CElemDesc* base, std::int32_t id) {
  // Without a base the class gets base id 0, which ends every walk up the bases. The id is used as
  // given, so the caller must pass one that is still free.
  auto* cls = new CElemDesc(base ? base->id : 0, id);
  if (base) {
    // The base's list already holds the references to functions of its own bases, so one pass over
    // it covers the whole chain. Each copy keeps the id of the class that declares the function,
    // not that of the base.
    for (const CFuncRef* baseRef : base->funcRefs.As<CFuncRef>()) {
      CFuncRef* ref = cls->AddFuncRef(baseRef->classId, baseRef->functionId);
      ref->CopyFrom(*baseRef);
      // CopyFrom may bring the base's override flags along; left in place, they would make
      // Overrides report functions the new class has not overridden.
      ref->flags = 0;
    }
    // SetInfoText receives no length, so an empty text is passed as null instead of a pointer with
    // nothing to read behind it.
    cls->SetInfoText(base->infoText.empty() ? nullptr : base->infoText.data());
    cls->SetSymbol(base->symbol.data(), base->symbol.size());
  }
  classes.Append(cls);
  regenFlags |= kRegenLibrary;
  SetChanged();
  return cls;
}

// Copies a class with its whole subtree. Without `newBase` the copy becomes a sibling of the
// original. `map` gains one pair per copied class and is also read here to redirect references, so
// pairs the caller already put in take part too.
bool CDllDesc::CopyClass(ClassIdMap& map, const CElemDesc& original, const CElemDesc* newBase) {
  const CElemDesc* base = newBase ? newBase : FindClass(original.baseId);
  if (!base)
    return false;
  // A copy under the class itself or one of its descendants would be copied again without end.
  if (IsDescendantOf(base->id, original.id))
    return false;

  // The class, then each of its descendants under the copy of its base, depth first in list
  // order; a stack instead of recursion, since the depth is the file's.
  struct Pending {
    const CElemDesc* original;
    const CElemDesc* base;
  };
  // The pending entries hold plain pointers into the class list. They stay usable because the loop
  // only appends classes and deletes none.
  std::vector<Pending> pending{{&original, base}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const CElemDesc& from = *next.original;

    auto* copy = new CElemDesc;
    copy->CopyFrom(from);
    copy->flags |= kClassRegenerate;
    std::string name;
    // The lowest free number is appended to the original's file name: "Motor" becomes "Motor1", or
    // "Motor2" if that is taken, and copying "Motor1" itself starts at "Motor11". Copies made
    // earlier in this run are in the list by then and count as taken.
    for (int n = 1;; ++n) {
      name = from.codeFileName + std::to_string(n);
      bool taken = false;
      for (const CElemDesc* cls : classes.As<CElemDesc>())
        taken = taken || cls->codeFileName == name;
      if (!taken)
        break;
    }
    copy->SetClassName("C" + name);
    copy->SetCodeFileName(name);
    copy->SetComponentFileName(name);
    copy->id = NextClassId();
    // The pair must be recorded before the references below are redirected, because the copy also
    // refers to its own functions.
    map.emplace_back(from.id, copy->id);

    copy->baseId = next.base->id;
    for (CIODesc* desc : copy->ioDescs.As<CIODesc>())
      desc->classId = copy->id;
    // If class 5 was copied to 12 and its child 7 is now copied to 13, the child's references to 5
    // become 12 and those to 7 become 13. A reference to a class that is not in the map, such as a
    // base above the copied subtree, keeps its id.
    for (CFuncRef* ref : copy->funcRefs.As<CFuncRef>()) {
      auto it = std::find_if(map.begin(), map.end(), [&](const auto& pair) { return pair.first == ref->classId; });
      if (it != map.end())
        ref->classId = it->second;
    }

    // Children are found through the original's id, but each is queued with the new copy as its
    // base, so the copied tree takes the shape of the original one.
    std::vector<Pending> children;
    for (const CElemDesc* cls : classes.As<CElemDesc>()) {
      if (cls->baseId == from.id && cls != &from)
        children.push_back({cls, copy});
    }
    classes.Append(copy);
    // The stack hands out its last entry first, so the children go on in reverse. With children A
    // and B, A is popped next and all its descendants are copied before B.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  regenFlags |= kRegenLibrary;
  return true;
}

// The document deletes the class only if its list held it; on false the pointer is left untouched
// and still belongs to the caller.
bool CDllDesc::RemoveClass(CElemDesc* cls) {
  if (!classes.Remove(cls))
    return false;
  regenFlags |= kRegenLibrary;
  delete cls;
  SetChanged();
  return true;
}

// Of `newFlags` only the abstract, one-per-level, one-per-diagram and property-sheet bits are
// taken over; differences in other bits, such as generation marks, are ignored. `className` and
// `componentFileName` are applied only together with a changed `codeFileName`.
int CDllDesc::SetClassProperties(CElemDesc& cls, const std::string& componentName, const std::string& className,
                                 const std::string& codeFileName, const std::string& componentFileName,
                                 std::uint32_t newFlags) {
  if (componentName == cls.componentName && codeFileName == cls.codeFileName && newFlags == cls.flags)
    return 0;
  // The exclusive or leaves exactly the bits that differ, so toggling such a bit in the class
  // gives it the value from `newFlags`.
  const std::uint32_t changed = newFlags ^ cls.flags;
  if (changed & kClassAbstract) {
    cls.flags ^= kClassAbstract;
    cls.flags |= kClassRegenerate;
    regenFlags |= kRegenLibrary;
    // A switch of the abstract flag reaches the sources of every descendant, not only those of the
    // direct children.
    std::vector<CElemDesc*> derived;
    CollectDerivedClasses(cls.id, derived);
    for (CElemDesc* d : derived)
      d->flags |= kClassSources;
    SetChanged();
  }
  for (std::uint32_t bit : {kClassOnePerLevel, kClassOnePerDiagram}) {
    if (changed & bit) {
      cls.flags ^= bit;
      cls.flags |= kClassComponentFile;
      SetChanged();
    }
  }
  if (changed & kClassPropertySheets) {
    cls.flags ^= kClassPropertySheets;
    cls.flags |= kClassSources;
    SetChanged();
  }
  if (componentName != cls.componentName) {
    cls.SetComponentName(componentName);
    SetChanged();
    cls.flags |= kClassComponentFile;
  }
  if (codeFileName == cls.codeFileName)
    return 0;
  cls.SetCodeFileName(codeFileName);
  cls.SetClassName(className);
  cls.SetComponentFileName(componentFileName);
  // Must follow the three setters, since the title hook is handed the component file name stored
  // in the class.
  ClassFileNameChanged(cls);
  SetChanged();
  regenFlags |= kRegenLibrary;
  cls.flags |= kClassRegenerate;
  return 0;
}

// Only classes directly derived from this one get their sources marked; deeper descendants are
// left alone.
void CDllDesc::ClassFileNameChanged(CElemDesc& cls) {
  cls.flags |= kClassRegenerate;
  for (CElemDesc* other : classes.As<CElemDesc>()) {
    if (other->baseId == cls.id && other != &cls)
      other->flags |= kClassSources;
  }
  // Calling an empty std::function throws, so the hook is tested first.
  if (titleHook_)
    titleHook_(cls.componentFileName);
}

BlockChange CDllDesc::SetClassSymbol(CElemDesc& cls, const std::uint8_t* bytes, std::size_t length) {
  const BlockChange result = cls.SetSymbol(bytes, length);
  if (result == BlockChange::kChanged)
    SetChanged();
  return result;
}

BlockChange CDllDesc::SetClassInfoText(CElemDesc& cls, const void* block) {
  const BlockChange result = cls.SetInfoText(block);
  if (result == BlockChange::kChanged)
    SetChanged();
  return result;
}

// --- I/O functions and references ------------------------------------------------------------

CIODesc* CDllDesc::NewIODesc(CElemDesc& cls, std::int32_t functionId) {
  CIODesc* desc = cls.AddIODesc(functionId);
  SetChanged();
  // Every class holds a reference to each function it declares or inherits. The declaring class
  // gets its own here and the existing descendants theirs below; classes derived later receive it
  // through NewClass.
  cls.AddFuncRef(cls.id, functionId);
  std::vector<CElemDesc*> derived;
  CollectDerivedClasses(cls.id, derived);
  for (CElemDesc* d : derived)
    d->AddFuncRef(cls.id, functionId);
  return desc;
}

bool CDllDesc::RemoveIODesc(CElemDesc& cls, std::int32_t functionId) {
  CIODesc* desc = cls.FindIODesc(functionId);
  if (!desc)
    return false;
  // References name a function by class id and function id, so they are taken out of all classes
  // before the function itself goes; otherwise they would point to a function that can no longer
  // be found.
  for (CElemDesc* other : classes.As<CElemDesc>())
    other->RemoveFuncRef(cls.id, functionId);
  cls.RemoveIODesc(desc);
  SetChanged();
  return true;
}

// Takes over names, comment, formats and parameters; the ids and the kind of `desc` stay as they
// are. Each difference adds marks for the declaring class to `own` and for its descendants to
// `derived`, and both are applied once at the end.
int CDllDesc::UpdateIODesc(CIODesc& desc, const CIODesc& edited) {
  std::uint32_t own = 0, derived = 0;
  auto take = [&](std::uint32_t m, std::uint32_t d) {
    own |= m;
    derived |= d;
  };
  if (desc.functionName != edited.functionName) {
    desc.functionName = edited.functionName;
    take(kClassRegenerate, kOverriderSources | kDerivedComponentFile);
  }
  if (desc.comment != edited.comment) {
    desc.comment = edited.comment;
    take(kClassSources, kOverriderSources);
  }
  if (desc.legacyInputName != edited.legacyInputName || desc.legacyOutputName != edited.legacyOutputName) {
    desc.legacyInputName = edited.legacyInputName;
    desc.legacyOutputName = edited.legacyOutputName;
    take(kClassComponentFile, kDerivedComponentFile);
  }
  // A new format brings its own parameter list, so the list is copied without a comparison. If
  // only the parameters differ, the weaker marks of the second branch suffice: sources of the
  // class and of its overriders, and no component files.
  if (desc.inputFormat != edited.inputFormat) {
    desc.inputFormat = edited.inputFormat;
    CopyMemberList(edited.inputParams, desc.inputParams);
    take(kClassRegenerate, kOverriderSources | kDerivedComponentFile);
  } else if (!desc.SameInputParams(edited)) {
    CopyMemberList(edited.inputParams, desc.inputParams);
    take(kClassSources, kOverriderSources);
  }
  if (desc.outputFormat != edited.outputFormat) {
    desc.outputFormat = edited.outputFormat;
    CopyMemberList(edited.outputParams, desc.outputParams);
    take(kClassRegenerate, kOverriderSources | kDerivedComponentFile);
  } else if (!desc.SameOutputParams(edited)) {
    CopyMemberList(edited.outputParams, desc.outputParams);
    take(kClassSources, kOverriderSources);
  }
  // Every difference above adds a mark to `own`, so zero means that nothing was edited and the
  // document stays unchanged.
  if (own == 0)
    return 0;
  SetChanged();
  if (CElemDesc* cls = FindClass(desc.classId))
    cls->flags |= own;
  MarkDerivedClasses(desc, derived);
  return 0;
}

// A renamed function arrives here with 0x02 | 0x04 = 0x06: every descendant gets its component
// file marked, and those that override the function get their sources marked as well.
void CDllDesc::MarkDerivedClasses(const CIODesc& desc, std::uint32_t marks) {
  std::vector<CElemDesc*> derived;
  CollectDerivedClasses(desc.classId, derived);
  for (CElemDesc* cls : derived) {
    if ((marks & (kOverriderSources | kOverriderComponentFile)) && Overrides(*cls, desc)) {
      if (marks & kOverriderSources)
        cls->flags |= kClassSources;
      if (marks & kOverriderComponentFile)
        cls->flags |= kClassComponentFile;
    }
    if (marks & kDerivedSources)
      cls->flags |= kClassSources;
    if (marks & kDerivedComponentFile)
      cls->flags |= kClassComponentFile;
  }
}

void CDllDesc::SetInputPin(CElemDesc& cls, CFuncRef& ref, std::int32_t side, double x, double y) {
  // Each class has its own reference with its own pins and names, so a change here marks this
  // class alone; bases and derived classes keep theirs.
  ref.inputPin = {side, x, y};
  cls.flags |= kClassComponentFile;
  SetChanged();
}

void CDllDesc::SetOutputPin(CElemDesc& cls, CFuncRef& ref, std::int32_t side, double x, double y) {
  ref.outputPin = {side, x, y};
  cls.flags |= kClassComponentFile;
  SetChanged();
}

void CDllDesc::SetInputName(CElemDesc& cls, CFuncRef& ref, const std::string& text) {
  ref.inputName = text;
  cls.flags |= kClassComponentFile;
  SetChanged();
}

void CDllDesc::SetOutputName(CElemDesc& cls, CFuncRef& ref, const std::string& text) {
  ref.outputName = text;
  cls.flags |= kClassComponentFile;
  SetChanged();
}

// If any of the given bits is set, all of them are cleared; otherwise all are set. With bits 3,
// flags 1 become 0 and flags 0 become 3. Once no flag is left, Overrides no longer counts the
// class as overriding the function.
void CDllDesc::SwitchRefFlags(CElemDesc& cls, CFuncRef& ref, std::int32_t bits) {
  if (ref.flags & bits)
    ref.flags &= ~bits;
  else
    ref.flags |= bits;
  cls.flags |= kClassSources;
  SetChanged();
}

// --- data types ------------------------------------------------------------------------------

CTypDesc* CDllDesc::NewType(std::int32_t id) {
  auto* type = new CTypDesc(id);
  types.Append(type);
  SetChanged();
  regenFlags |= kRegenTypes;
  return type;
}

bool CDllDesc::RemoveType(CTypDesc* type) {
  if (!types.Remove(type))
    return false;
  delete type;
  SetChanged();
  regenFlags |= kRegenTypes;
  return true;
}

void CDllDesc::SetTypeNames(CTypDesc& type, const CTypDesc& edited) {
  bool changed = false;
  if (type.typeName != edited.typeName) {
    type.typeName = edited.typeName;
    changed = true;
  }
  if (type.comment != edited.comment) {
    type.comment = edited.comment;
    changed = true;
  }
  if (!changed)
    return;
  regenFlags |= kRegenLibrary | kRegenTypes;
  SetChanged();
  // The users are marked for the new texts, but their parameter lists are not rebuilt.
  MarkTypeUsers(type, kClassRegenerate);
}

void CDllDesc::MarkTypeUsers(const CTypDesc& type, std::uint32_t marks) {
  SetChanged();
  MarkUsersOfFormat(type.id, marks, false);
}

// Every class that declares an I/O function with the format on either side gets the marks, and
// so does every descendant that overrides that function. With `rebuildParams` the parameters
// of those sides are built again from the type.
void CDllDesc::MarkUsersOfFormat(std::int32_t formatId, std::uint32_t marks, bool rebuildParams) {
  // May be null when the id belongs to no type of the document; the users are still marked then,
  // but no parameters are rebuilt.
  const CTypDesc* type = FindType(formatId);
  for (CElemDesc* cls : classes.As<CElemDesc>()) {
    for (CIODesc* desc : cls->ioDescs.As<CIODesc>()) {
      const bool input = desc->inputFormat == formatId;
      const bool output = desc->outputFormat == formatId;
      if (!input && !output)
        continue;
      if (rebuildParams && type) {
        // The side to build depends on the function's kind: a pure input function takes its input
        // parameters in another form than a function that is called with them. The output side
        // below makes the same distinction. A function with the format on both sides has both
        // lists rebuilt.
        if (input)
          type->BuildParamList(desc->kind == kIoInput ? ParamSide::kInputOfInput : ParamSide::kInputOfCall,
                               desc->inputParams);
        if (output)
          type->BuildParamList(desc->kind == kIoOutput ? ParamSide::kOutputOfOutput : ParamSide::kOutputOfCall,
                               desc->outputParams);
      }
      cls->flags |= marks;
      // The descendants are tested for each matching function separately, since a class may
      // override one function of its base and not another.
      std::vector<CElemDesc*> derived;
      CollectDerivedClasses(cls->id, derived);
      for (CElemDesc* d : derived) {
        if (Overrides(*d, *desc))
          d->flags |= marks;
      }
    }
  }
}

// With equal counts the members are compared by position and updated in place; with a different
// count the whole list is replaced and always treated as a changed type.
void CDllDesc::SetTypeMembers(CTypDesc& type, const CPtrList& list) {
  bool structural = false;
  if (list.Count() == type.members.Count()) {
    // The second iterator moves in step with the loop, which is valid only because both lists have
    // the same length.
    auto given = list.As<CTypMemberDesc>().begin();
    for (CTypMemberDesc* member : type.members.As<CTypMemberDesc>()) {
      const CTypMemberDesc& other = **given;
      ++given;
      if (member->typeOrValue != other.typeOrValue) {
        member->typeOrValue = other.typeOrValue;
        SetChanged();
        // In an enumeration this field is a value rather than a type id, so a difference there is
        // not structural. In other types, swapping two members of different types counts, because
        // both positions then differ.
        structural = structural || !type.IsEnum();
      }
      if (member->name != other.name || member->comment != other.comment) {
        member->name = other.name;
        member->comment = other.comment;
        SetChanged();
      }
    }
    if (!structural)
      return;
  } else {
    type.SetMembers(list);
    SetChanged();
  }
  TypeChanged(type);
}

void CDllDesc::TypeChanged(CTypDesc& type) {
  SetChanged();
  regenFlags |= kRegenTypes;
  // For types that are neither enumerations nor arrays, the parameters of their users are rebuilt
  // and those classes fully regenerated. For the other two the parameters stay and only sources
  // are marked.
  const bool rebuild = !type.IsEnum() && !type.IsArray();
  MarkUsersOfFormat(type.id, rebuild ? kClassRegenerate : kClassSources, rebuild);
}

// Goes through the references instead of the declared functions, so a class that merely inherits a
// function with this format is marked too, whether or not it overrides it.
void CDllDesc::MarkClassesUsingType(const CTypDesc& type) {
  SetChanged();
  regenFlags |= kRegenTypes;
  for (CElemDesc* cls : classes.As<CElemDesc>()) {
    // Standard base classes have ids below kFirstUserClassId and are passed over, as are classes
    // already marked, which spares the search through their references.
    if (cls->id <= 0 || (cls->flags & kClassComponentFile))
      continue;
    for (const CFuncRef* ref : cls->funcRefs.As<CFuncRef>()) {
      const CIODesc* desc = FindIODescRecord(ref->classId, ref->functionId);
      if (desc && (desc->inputFormat == type.id || desc->outputFormat == type.id)) {
        cls->flags |= kClassComponentFile;
        break;
      }
    }
  }
}

}  // namespace tolq::designer
