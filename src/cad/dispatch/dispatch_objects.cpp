/*
 * Wraps the automation objects of a running CAD in the CadApplication, CadDocument, CadEntity and
 * related interfaces. Every wrapper derives from Dispatched, which holds one object and a role
 * name, and sends each property read, method call and property write through one Invoke. Invoke
 * adds "role.member" to any CadError, so a failure deep in a chain such as Application,
 * ActiveDocument, ModelSpace, Item names the step that failed. An object returned by a member is
 * wrapped again through Wrapped with its own role, and the collections share Items for Count, Item
 * and Add. DispatchConnector finds a running application by ProgID and returns it wrapped.
 */
#include "cad/dispatch/dispatch_objects.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "cad/dispatch/dispatch_marshal.h"

namespace vorn::cad::dispatch {
namespace {

// One automation object seen in a role ("Document", "Layers", ...); the role names the object
// in error messages.
class Dispatched {
 public:
  // A null object is refused here, so every wrapper that exists holds a live object and the
  // members below never check for null themselves; the role is kept only for messages.
  Dispatched(DispatchObjectPtr object, std::string role)
      : object_(std::move(object)), role_(std::move(role)) {
    if (!object_) throw CadError(role_ + ": no object");
  }

 protected:
  // Builds the location used in messages, e.g. role "Layers" and member "Count" give
  // "Layers.Count".
  std::string Where(std::string_view member) const { return role_ + "." + std::string(member); }

  // A CadError from the object is thrown again as a new CadError whose text starts with the
  // location, e.g. "Document.SendCommand: " followed by the original text; exceptions of other
  // types pass through untouched.
  DispatchValue Invoke(InvokeKind kind, std::string_view member,
                       std::vector<DispatchArgument>& args) const {
    try {
      return object_->Invoke(kind, member, args);
    } catch (const CadError& failure) {
      throw CadError(Where(member) + ": " + failure.what());
    }
  }

  // Each value becomes an argument with the flag false, meaning it is only read by the member;
  // GetEntity below is the case that sets the flag to true for arguments the CAD writes back.
  static std::vector<DispatchArgument> ByValue(std::initializer_list<DispatchValue> values) {
    std::vector<DispatchArgument> args;
    args.reserve(values.size());
    for (const DispatchValue& value : values) args.push_back({value, false});
    return args;
  }

  // The optional values are for indexed properties such as Coordinate; a plain property is read
  // with no arguments.
  DispatchValue Get(std::string_view member,
                    std::initializer_list<DispatchValue> values = {}) const {
    auto args = ByValue(values);
    return Invoke(InvokeKind::kPropertyGet, member, args);
  }

  DispatchValue Call(std::string_view member,
                     std::initializer_list<DispatchValue> values = {}) const {
    auto args = ByValue(values);
    return Invoke(InvokeKind::kMethod, member, args);
  }

  // Takes the argument vector by reference so that values the CAD writes into out arguments are
  // still in the vector after the call, which GetEntity reads back.
  DispatchValue Call(std::string_view member, std::vector<DispatchArgument>& args) const {
    return Invoke(InvokeKind::kMethod, member, args);
  }

  // A property write carries exactly one value argument.
  void Put(std::string_view member, DispatchValue value) const {
    auto args = ByValue({std::move(value)});
    Invoke(InvokeKind::kPropertyPut, member, args);
  }

  // The object a member returns, in the role of `Wrapper`.
  template <class Wrapper>
  std::shared_ptr<Wrapper> Wrapped(const DispatchValue& value, std::string_view member,
                                   std::string role) const {
    // ToObject turns the returned value into an object and names this member in its error, and the
    // new wrapper's constructor throws if that object is null.
    return std::make_shared<Wrapper>(ToObject(value, Where(member)), std::move(role));
  }

  // These three helpers read a property and convert it, naming the property if the value has the
  // wrong type.
  std::string TextOf(std::string_view member) const { return ToText(Get(member), Where(member)); }
  double NumberOf(std::string_view member) const { return ToDouble(Get(member), Where(member)); }
  TAcadPoint PointOf(std::string_view member) const { return ToPoint(Get(member), Where(member)); }

  const DispatchObjectPtr& object() const { return object_; }

 private:
  DispatchObjectPtr object_;
  std::string role_;
};

// Every accessor asks the CAD again on each call; nothing is cached, so values always reflect the
// drawing at the moment of the call.
class DispatchEntity final : public CadEntity, Dispatched {
 public:
  using Dispatched::Dispatched;

  std::string EntityName() override { return TextOf("EntityName"); }
  int64_t ObjectID() override { return ToInt64(Get("ObjectID"), Where("ObjectID")); }
  std::string Handle() override { return TextOf("Handle"); }
  std::string Layer() override { return TextOf("Layer"); }
  std::string Name() override { return TextOf("Name"); }
  bool Closed() override { return ToBool(Get("Closed"), Where("Closed")); }
  TAcadPoint InsertionPoint() override { return PointOf("InsertionPoint"); }
  TAcadPoint StartPoint() override { return PointOf("StartPoint"); }
  TAcadPoint EndPoint() override { return PointOf("EndPoint"); }
  TAcadPoint center() override { return PointOf("center"); }
  double Radius() override { return NumberOf("Radius"); }
  double StartAngle() override { return NumberOf("StartAngle"); }
  double EndAngle() override { return NumberOf("EndAngle"); }
  double RadiusRatio() override { return NumberOf("RadiusRatio"); }
  TAcadPoint MajorAxis() override { return PointOf("MajorAxis"); }
  double StartParameter() override { return NumberOf("StartParameter"); }
  double EndParameter() override { return NumberOf("EndParameter"); }
  double Thickness() override { return NumberOf("Thickness"); }
  double Elevation() override { return NumberOf("Elevation"); }
  TAcadPoint Normal() override { return PointOf("Normal"); }
  // The vertices come back as one flat list of numbers, not as points.
  std::vector<double> Coordinates() override {
    return ToDoubles(Get("Coordinates"), Where("Coordinates"));
  }
  // An indexed property: the vertex is read with its index as the argument.
  TAcadPoint Coordinate(int index) override {
    // The index goes to the CAD as a 32-bit integer, as in every other indexed member of this
    // file.
    return ToPoint(Get("Coordinate", {int32_t{index}}), Where("Coordinate"));
  }
  double GetBulge(int index) override {
    return ToDouble(Call("GetBulge", {int32_t{index}}), Where("GetBulge"));
  }
  std::string TextString() override { return TextOf("TextString"); }

  int color() override { return ToInt(Get("color"), Where("color")); }
  // The colour is written to the same "color" property that color() reads, as a 32-bit integer.
  void SetColor(int colour) override { Put("color", int32_t{colour}); }
  double ScaleFactor() override { return NumberOf("ScaleFactor"); }
  void SetScaleFactor(double factor) override { Put("ScaleFactor", factor); }
  void Highlight(bool on) override { Call("Highlight", {on}); }
  // Each piece returned by Explode is wrapped as a separate entity with the role "Entity"; a null
  // piece would make the DispatchEntity constructor throw and end the loop.
  std::vector<CadEntityPtr> Explode() override {
    std::vector<CadEntityPtr> parts;
    for (auto& part : ToObjects(Call("Explode"), Where("Explode"))) {
      parts.push_back(std::make_shared<DispatchEntity>(std::move(part), "Entity"));
    }
    return parts;
  }
  void Delete() override { Call("Delete"); }
};

// Count and zero-based Item of a collection whose items take the role `itemRole`.
template <class Item, class Wrapper>
class Items : protected Dispatched {
 public:
  // The collection's own role names the collection in messages, while itemRole is given to each
  // wrapper that Item or Add returns.
  Items(DispatchObjectPtr object, std::string role, std::string itemRole)
      : Dispatched(std::move(object), std::move(role)), itemRole_(std::move(itemRole)) {}

 protected:
  int CountItems() const { return ToInt(Get("Count"), Where("Count")); }
  // The Wrapper made here is returned as a pointer to the interface type Item, so Wrapper must
  // derive from Item.
  std::shared_ptr<Item> ItemAt(int index) const {
    return Wrapped<Wrapper>(Call("Item", {int32_t{index}}), "Item", itemRole_);
  }
  // The arguments go to the CAD's Add unchanged and in the given order; the new item is wrapped in
  // the item role.
  std::shared_ptr<Wrapper> Added(std::initializer_list<DispatchValue> args) const {
    return Wrapped<Wrapper>(Call("Add", args), "Add", itemRole_);
  }

 private:
  std::string itemRole_;
};

// Layers and linetypes are handled by this one wrapper, which offers only Name and Delete.
template <class Interface>
class DispatchNamed final : public Interface, Dispatched {
 public:
  using Dispatched::Dispatched;
  std::string Name() override { return TextOf("Name"); }
  void Delete() override { Call("Delete"); }
};

using DispatchLayer = DispatchNamed<CadLayer>;
using DispatchLinetype = DispatchNamed<CadLinetype>;

// A block is a collection of entities; ModelSpace in DispatchDocument uses this same class under
// the role "ModelSpace".
class DispatchBlock final : public CadBlock, Items<CadEntity, DispatchEntity> {
 public:
  DispatchBlock(DispatchObjectPtr object, std::string role)
      : Items(std::move(object), std::move(role), "Entity") {}
  std::string Name() override { return TextOf("Name"); }
  void Delete() override { Call("Delete"); }
  int Count() override { return CountItems(); }
  CadEntityPtr Item(int index) override { return ItemAt(index); }
  CadEntityPtr AddLine(const TAcadPoint& start, const TAcadPoint& end) override {
    // Points are converted with PointValue before the call, and the new line is wrapped as an
    // entity.
    return Wrapped<DispatchEntity>(Call("AddLine", {PointValue(start), PointValue(end)}), "AddLine",
                                   "Entity");
  }
  CadEntityPtr AddText(const std::string& text, const TAcadPoint& insertion,
                       double height) override {
    // The argument order is text, insertion point, then height.
    return Wrapped<DispatchEntity>(Call("AddText", {text, PointValue(insertion), height}),
                                   "AddText", "Entity");
  }
};

class DispatchLayers final : public CadLayers, Items<CadLayer, DispatchLayer> {
 public:
  explicit DispatchLayers(DispatchObjectPtr object, std::string role)
      : Items(std::move(object), std::move(role), "Layer") {}
  int Count() override { return CountItems(); }
  std::shared_ptr<CadLayer> Item(int index) override { return ItemAt(index); }
  // A new layer is created from its name alone.
  std::shared_ptr<CadLayer> Add(const std::string& name) override { return Added({name}); }
};

class DispatchLinetypes final : public CadLinetypes, Items<CadLinetype, DispatchLinetype> {
 public:
  explicit DispatchLinetypes(DispatchObjectPtr object, std::string role)
      : Items(std::move(object), std::move(role), "Linetype") {}
  int Count() override { return CountItems(); }
  std::shared_ptr<CadLinetype> Item(int index) override { return ItemAt(index); }
  std::shared_ptr<CadLinetype> Add(const std::string& name) override { return Added({name}); }
  // Load passes the linetype name and the file name to the CAD, and its result is ignored.
  void Load(const std::string& name, const std::string& file) override {
    Call("Load", {name, file});
  }
};

class DispatchBlocks final : public CadBlocks, Items<CadBlock, DispatchBlock> {
 public:
  explicit DispatchBlocks(DispatchObjectPtr object, std::string role)
      : Items(std::move(object), std::move(role), "Block") {}
  int Count() override { return CountItems(); }
  std::shared_ptr<CadBlock> Item(int index) override { return ItemAt(index); }
  // The origin goes first and the name second, as the CAD's Add for blocks expects.
  std::shared_ptr<CadBlock> Add(const TAcadPoint& origin, const std::string& name) override {
    return Added({PointValue(origin), name});
  }
};

class DispatchSelectionSet final : public CadSelectionSet, Items<CadEntity, DispatchEntity> {
 public:
  explicit DispatchSelectionSet(DispatchObjectPtr object, std::string role)
      : Items(std::move(object), std::move(role), "Entity") {}
  std::string Name() override { return TextOf("Name"); }
  void Delete() override { Call("Delete"); }
  int Count() override { return CountItems(); }
  CadEntityPtr Item(int index) override { return ItemAt(index); }
  void Clear() override { Call("Clear"); }
  // The filter arguments are optional in the object model; without a filter they are left
  // out rather than passed empty, which not every CAD accepts.
  void Select(int mode, const TAcadPoint& corner1, const TAcadPoint& corner2,
              const SelectionFilter& filter) override {
    // With no filter only three arguments are sent, the mode and the two corners.
    if (filter.empty()) {
      Call("Select", {int32_t{mode}, PointValue(corner1), PointValue(corner2)});
      return;
    }
    // The filter is split into a pair of values, the codes and the matching values, which go last.
    auto [codes, values] = FilterValuesFor("Select", filter);
    Call("Select", {int32_t{mode}, PointValue(corner1), PointValue(corner2), codes, values});
  }
  // The reference documents no error of its own for Esc during SelectOnScreen, so a failure
  // that leaves a set the CAD can still count, and that is empty, is taken as the user's
  // cancel; a CAD that cannot even count the set has failed.
  void SelectOnScreen(const SelectionFilter& filter) override {
    // With no filter the argument list stays empty and SelectOnScreen is called with nothing at
    // all.
    std::vector<DispatchArgument> args;
    if (!filter.empty()) {
      auto [codes, values] = FilterValuesFor("SelectOnScreen", filter);
      args = {{codes, false}, {values, false}};
    }
    try {
      Call("SelectOnScreen", args);
    } catch (const CadCancelled&) {
      throw;
    } catch (const CadError& failure) {
      // Here -1 stands for "the set could not be counted"; only a count of exactly 0 counts as a
      // cancel, so a failure with 3 items already selected, or with a count that failed, throws
      // the original error.
      int count = -1;
      try {
        count = CountItems();
      } catch (const CadError&) {
      }
      if (count == 0) throw CadCancelled(failure.what());
      // This throws again the failure already caught, whose text Invoke has prefixed with its
      // location.
      throw;
    }
  }
  void Highlight(bool on) override { Call("Highlight", {on}); }

 private:
  // Any error from converting the filter is given the member's location, e.g.
  // "SelectionSet.Select: " followed by the reason.
  std::pair<DispatchValue, DispatchValue> FilterValuesFor(std::string_view member,
                                                          const SelectionFilter& filter) const {
    try {
      return FilterValues(filter);
    } catch (const CadError& bad) {
      throw CadError(Where(member) + ": " + bad.what());
    }
  }
};

class DispatchSelectionSets final : public CadSelectionSets,
                                    Items<CadSelectionSet, DispatchSelectionSet> {
 public:
  explicit DispatchSelectionSets(DispatchObjectPtr object, std::string role)
      : Items(std::move(object), std::move(role), "SelectionSet") {}
  int Count() override { return CountItems(); }
  std::shared_ptr<CadSelectionSet> Item(int index) override { return ItemAt(index); }
  // A selection set is created from its name alone.
  std::shared_ptr<CadSelectionSet> Add(const std::string& name) override { return Added({name}); }
};

class DispatchUtility final : public CadUtility, Dispatched {
 public:
  using Dispatched::Dispatched;
  // The text is shown on the command line as given, so any line break must already be in it.
  void Prompt(const std::string& text) override { Call("Prompt", {text}); }
  // OptionalPointValue turns an absent base point into a value the CAD accepts as a missing
  // argument.
  TAcadPoint GetPoint(const std::optional<TAcadPoint>& base, const std::string& prompt) override {
    return ToPoint(Call("GetPoint", {OptionalPointValue(base), prompt}), Where("GetPoint"));
  }
  double GetAngle(const std::optional<TAcadPoint>& base, const std::string& prompt) override {
    return ToDouble(Call("GetAngle", {OptionalPointValue(base), prompt}), Where("GetAngle"));
  }
  double GetOrientation(const std::optional<TAcadPoint>& base, const std::string& prompt) override {
    return ToDouble(Call("GetOrientation", {OptionalPointValue(base), prompt}),
                    Where("GetOrientation"));
  }
  // The entity and the pick point come back through the first two (out) arguments: an object
  // slot and a VARIANT slot, as the member declares them.
  PickedEntity GetEntity(const std::string& prompt) override {
    // The first two slots are set to true so that the CAD fills them in; the prompt, third, is
    // only read.
    std::vector<DispatchArgument> args{
        {DispatchObjectPtr{}, true}, {DispatchValue{}, true}, {prompt, false}};
    Call("GetEntity", args);
    PickedEntity picked;
    // The picked entity is read from the first slot after the call; a null object there makes the
    // wrapper constructor throw.
    picked.entity =
        std::make_shared<DispatchEntity>(ToObject(args[0].value, Where("GetEntity")), "Entity");
    picked.pickPoint = ToPoint(args[1].value, Where("GetEntity"));
    return picked;
  }
};

class DispatchDocument final : public CadDocument, Dispatched {
 public:
  using Dispatched::Dispatched;
  // Model space is a block under the role "ModelSpace", so its Item and AddLine errors read
  // "ModelSpace.Item" and so on.
  std::shared_ptr<CadBlock> ModelSpace() override {
    return Wrapped<DispatchBlock>(Get("ModelSpace"), "ModelSpace", "ModelSpace");
  }
  std::shared_ptr<CadBlocks> Blocks() override {
    return Wrapped<DispatchBlocks>(Get("Blocks"), "Blocks", "Blocks");
  }
  std::shared_ptr<CadLayers> Layers() override {
    return Wrapped<DispatchLayers>(Get("Layers"), "Layers", "Layers");
  }
  std::shared_ptr<CadLinetypes> Linetypes() override {
    return Wrapped<DispatchLinetypes>(Get("Linetypes"), "Linetypes", "Linetypes");
  }
  std::shared_ptr<CadSelectionSets> SelectionSets() override {
    return Wrapped<DispatchSelectionSets>(Get("SelectionSets"), "SelectionSets", "SelectionSets");
  }
  std::shared_ptr<CadUtility> Utility() override {
    return Wrapped<DispatchUtility>(Get("Utility"), "Utility", "Utility");
  }
  void SendCommand(const std::string& text) override { Call("SendCommand", {text}); }
  void SetVariable(const std::string& name, const CadValue& value) override {
    // SystemVariableValue converts the CadValue into a form the CAD takes and names
    // "Document.SetVariable" if it cannot.
    Call("SetVariable", {name, SystemVariableValue(value, Where("SetVariable"))});
  }
  CadValue GetVariable(const std::string& name) override {
    // The returned value is converted back into a CadValue; a value of a type it cannot handle
    // fails with the GetVariable location.
    return ToCadValue(Call("GetVariable", {name}), Where("GetVariable"));
  }
  void StartUndoMark() override { Call("StartUndoMark"); }
  void EndUndoMark() override { Call("EndUndoMark"); }
  void Regen(int which) override { Call("Regen", {int32_t{which}}); }
  // The ID is passed as a 64-bit integer and the result is wrapped as an entity.
  CadEntityPtr ObjectIDToObject(int64_t id) override {
    return Wrapped<DispatchEntity>(Call("ObjectIDToObject", {id}), "ObjectIDToObject", "Entity");
  }
};

class DispatchState final : public CadState, Dispatched {
 public:
  using Dispatched::Dispatched;
  // Reads whether the CAD is idle; the state object comes from one of the three getters in
  // DispatchApplication.
  bool IsQuiescent() override { return ToBool(Get("IsQuiescent"), Where("IsQuiescent")); }
};

class DispatchApplication final : public CadApplication, Dispatched {
 public:
  using Dispatched::Dispatched;
  // The window handle is read as a 64-bit integer so it fits on 64-bit systems.
  int64_t Hwnd() override { return ToInt64(Get("HWND"), Where("HWND")); }
  std::shared_ptr<CadDocument> ActiveDocument() override {
    return Wrapped<DispatchDocument>(Get("ActiveDocument"), "ActiveDocument", "Document");
  }
  // The three getters differ only in the method they call on the application object.
  std::shared_ptr<CadState> GetAcadState() override { return State("GetAcadState"); }
  std::shared_ptr<CadState> GetZcadState() override { return State("GetZcadState"); }
  std::shared_ptr<CadState> GetGcadState() override { return State("GetGcadState"); }

 private:
  // The state is fetched by a method call, not a property read, and wrapped under the role
  // "State".
  std::shared_ptr<CadState> State(std::string_view member) const {
    return Wrapped<DispatchState>(Call(member), member, "State");
  }
};

}  // namespace

// Each of these entry points wraps a raw object under a fixed role name, which then opens every
// error message about that object.
CadApplicationPtr WrapApplication(DispatchObjectPtr object) {
  return std::make_shared<DispatchApplication>(std::move(object), "Application");
}
CadDocumentPtr WrapDocument(DispatchObjectPtr object) {
  return std::make_shared<DispatchDocument>(std::move(object), "Document");
}
CadEntityPtr WrapEntity(DispatchObjectPtr object) {
  return std::make_shared<DispatchEntity>(std::move(object), "Entity");
}
std::shared_ptr<CadBlock> WrapBlock(DispatchObjectPtr object) {
  return std::make_shared<DispatchBlock>(std::move(object), "Block");
}
std::shared_ptr<CadSelectionSet> WrapSelectionSet(DispatchObjectPtr object) {
  return std::make_shared<DispatchSelectionSet>(std::move(object), "SelectionSet");
}
std::shared_ptr<CadUtility> WrapUtility(DispatchObjectPtr object) {
  return std::make_shared<DispatchUtility>(std::move(object), "Utility");
}

// Any CadError during the lookup, as well as a null result, gives false, so this call never throws
// a CadError.
bool DispatchConnector::HasActiveObject(std::string_view progId) {
  try {
    return running_.GetActiveObject(progId) != nullptr;
  } catch (const CadError&) {
    return false;
  }
}

// Both a failed lookup and a null object are reported as CadError with the ProgID in the message,
// so a caller always gets either a live wrapper or an error.
CadApplicationPtr DispatchConnector::GetActiveObject(std::string_view progId) {
  DispatchObjectPtr object;
  try {
    object = running_.GetActiveObject(progId);
  } catch (const CadError& failure) {
    throw CadError("GetActiveObject(" + std::string(progId) + "): " + failure.what());
  }
  if (!object) throw CadError("GetActiveObject(" + std::string(progId) + "): no object");
  return WrapApplication(std::move(object));
}

}  // namespace vorn::cad::dispatch
