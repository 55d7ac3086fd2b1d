/*
 * Serves the host's CAD object model as late-bound automation objects, each wrapping one host
 * object. A served object upper-cases the member name and lets its Answer map it to a call on the
 * wrapped object. Answer returns object results wrapped as further served objects and converts
 * plain results to dispatch values. Invoke turns a CadError raised while answering into a
 * DISP_E_EXCEPTION failure and an unanswered name into DISP_E_UNKNOWNNAME. HasMember checks names
 * against each class's fixed list. The program's optional save and quit actions are held once by
 * the application and shared with every document it serves.
 */
#include "cad/dispatch/served_objects.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "cad/dispatch/dispatch_marshal.h"
#include "dxf/ascii_case.h"

namespace vorn::cad::dispatch {
namespace {

// The arguments of one call in the member's order, read with the conversions the clients'
// VARIANTs need (an I2 where an I4 is meant, a VARIANT[] of numbers for a point). An argument
// the caller left out reads as missing.
class Arguments {
 public:
  // where_ is the role and the member as the caller spelled it, such as "Entity.Color", and it
  // prefixes every conversion error.
  Arguments(std::span<DispatchArgument> args, std::string where)
      : args_(args), where_(std::move(where)) {}

  const DispatchValue& At(std::size_t i) const {
    // The function-local static lets At return a reference even for an index past the end. A
    // trailing optional argument the caller dropped then reads the same as one passed explicitly
    // as missing.
    static const DispatchValue kMissing{DispatchMissing{}};
    return i < args_.size() ? args_[i].value : kMissing;
  }
  // Empty counts as left out, as Missing does, so an empty VARIANT in an optional point slot gives
  // the default.
  bool Given(std::size_t i) const {
    return i < args_.size() && At(i).Type() != DispatchType::kMissing &&
           At(i).Type() != DispatchType::kEmpty;
  }
  // Each typed reader hands the argument to the marshalling conversions with where_, so a wrong
  // type fails with a CadError that names the call. An I2 passed where an int is read is accepted
  // this way.
  int Int(std::size_t i) const { return ToInt(At(i), where_); }
  int64_t Int64(std::size_t i) const { return ToInt64(At(i), where_); }
  double Number(std::size_t i) const { return ToDouble(At(i), where_); }
  bool Bool(std::size_t i) const { return ToBool(At(i), where_); }
  std::string Text(std::size_t i) const { return ToText(At(i), where_); }
  TAcadPoint Point(std::size_t i) const { return ToPoint(At(i), where_); }
  std::optional<TAcadPoint> OptionalPoint(std::size_t i) const {
    if (!Given(i)) return std::nullopt;
    return Point(i);
  }
  // The two filter arguments from `i` on: group codes and their values; none when left out.
  SelectionFilter Filter(std::size_t i) const {
    SelectionFilter filter;
    if (!Given(i)) return filter;
    if (const auto* shorts = At(i).Get<std::vector<int16_t>>()) {
      filter.codes.assign(shorts->begin(), shorts->end());
    } else {
      for (const double code : ToDoubles(At(i), where_)) {
        filter.codes.push_back(static_cast<int>(code));
      }
    }
    // Once codes are given, the next argument must be a VARIANT[]; leaving it out throws rather
    // than filtering on codes alone. Each of its elements is read as text.
    const auto* values = At(i + 1).Get<std::vector<DispatchValue>>();
    if (values == nullptr) throw CadError(where_ + ": the filter's values are not an array");
    for (const DispatchValue& value : *values) filter.values.push_back(ToText(value, where_));
    return filter;
  }
  // Writes an out argument; the caller must have passed it by reference.
  void Out(std::size_t i, DispatchValue value) {
    // Out refuses an index past the end as well as a by-value slot. The message counts from one,
    // so Out(0, ...) on a by-value first argument names argument 1.
    if (i >= args_.size() || !args_[i].byRef) {
      throw CadError(where_ + ": argument " + std::to_string(i + 1) +
                     " must be passed by reference");
    }
    args_[i].value = std::move(value);
  }

 private:
  std::span<DispatchArgument> args_;
  std::string where_;
};

using Members = std::span<const std::string_view>;

// A served object answers the upper-cased member name; nullopt when it has no such member.
// Its names are listed too: AutoCAD's objects refuse an unknown name already when the client
// asks for its DISPID (GetIDsOfNames answers DISP_E_UNKNOWNNAME), before any call.
class Served : public DispatchObject {
 public:
  // role_ names the object in error texts: it starts the where text of every call's arguments and
  // the unknown-member message.
  explicit Served(std::string role) : role_(std::move(role)) {}

  bool HasMember(std::string_view member) const final {
    // The match ignores case because both sides are upper-case: the caller's name is upper-cased
    // here and every list holds upper-cased names, so "insertionPoint" finds "INSERTIONPOINT".
    const std::string name = UpperAscii(std::string(member));
    const Members members = MemberNames();
    return std::find(members.begin(), members.end(), name) != members.end();
  }

  DispatchValue Invoke(InvokeKind kind, std::string_view member,
                       std::span<DispatchArgument> args) final {
    const std::string name = UpperAscii(std::string(member));
    // The where text keeps the caller's own spelling of the member, while Answer only sees the
    // upper-cased name.
    Arguments arguments(args, role_ + "." + std::string(member));
    std::optional<DispatchValue> answer;
    try {
      answer = Answer(kind, name, arguments);
    } catch (const DispatchFailure&) {
      throw;
    } catch (const CadError& failure) {
      throw DispatchFailure(kDispException, failure.what());
    }
    // Answer returns nullopt both for an unknown name and for a known name under a kind it does
    // not serve, such as a put of a read-only property. Both fail as DISP_E_UNKNOWNNAME.
    if (!answer) {
      throw DispatchFailure(kDispUnknownName, role_ + " has no member " + std::string(member));
    }
    return std::move(*answer);
  }

 protected:
  // Gets the upper-cased name. It may throw CadError for bad arguments or host failures, and
  // Invoke converts these.
  virtual std::optional<DispatchValue> Answer(InvokeKind kind, const std::string& member,
                                              Arguments& args) = 0;
  // Every name Answer knows, upper-cased.
  virtual Members MemberNames() const = 0;

 private:
  std::string role_;
};

using Answered = std::optional<DispatchValue>;

// A method or property that returns nothing answers Empty.
template <class F>
Answered Done(F&& action) {
  // The action runs for its side effect only; if it throws, the exception propagates and no Empty
  // is returned.
  action();
  return DispatchValue{};
}

constexpr std::array<std::string_view, 29> kEntityMembers = {
    "COLOR",        "SCALEFACTOR", "ENTITYNAME",     "OBJECTID",    "HANDLE",      "LAYER",
    "NAME",         "CLOSED",      "INSERTIONPOINT", "STARTPOINT",  "ENDPOINT",    "CENTER",
    "RADIUS",       "STARTANGLE",  "ENDANGLE",       "RADIUSRATIO", "MAJORAXIS",   "STARTPARAMETER",
    "ENDPARAMETER", "THICKNESS",   "ELEVATION",      "NORMAL",      "COORDINATES", "COORDINATE",
    "GETBULGE",     "TEXTSTRING",  "HIGHLIGHT",      "EXPLODE",     "DELETE"};

class ServedEntity final : public Served {
 public:
  // A null entity is refused here, so Answer dereferences e_ without checks. Every entity a member
  // returns, including each part from Explode, passes through this check.
  explicit ServedEntity(CadEntityPtr entity) : Served("Entity"), e_(std::move(entity)) {
    if (!e_) throw CadError("no entity");
  }

 protected:
  Members MemberNames() const override { return kEntityMembers; }
  Answered Answer(InvokeKind kind, const std::string& m, Arguments& a) override {
    // Only COLOR and SCALEFACTOR can be put. A put of any other name returns nullopt, so Invoke
    // calls even a readable property such as LAYER unknown.
    if (kind == InvokeKind::kPropertyPut) {
      if (m == "COLOR") return Done([&] { e_->SetColor(a.Int(0)); });
      if (m == "SCALEFACTOR") return Done([&] { e_->SetScaleFactor(a.Number(0)); });
      return std::nullopt;
    }
    // After the put branch the kind is no longer checked, so a property get and a method call of
    // the same name answer alike.
    if (m == "ENTITYNAME") return e_->EntityName();
    if (m == "OBJECTID") return e_->ObjectID();
    if (m == "HANDLE") return e_->Handle();
    if (m == "LAYER") return e_->Layer();
    if (m == "NAME") return e_->Name();
    if (m == "CLOSED") return e_->Closed();
    if (m == "INSERTIONPOINT") return PointValue(e_->InsertionPoint());
    if (m == "STARTPOINT") return PointValue(e_->StartPoint());
    if (m == "ENDPOINT") return PointValue(e_->EndPoint());
    if (m == "CENTER") return PointValue(e_->center());
    if (m == "RADIUS") return e_->Radius();
    if (m == "STARTANGLE") return e_->StartAngle();
    if (m == "ENDANGLE") return e_->EndAngle();
    if (m == "RADIUSRATIO") return e_->RadiusRatio();
    if (m == "MAJORAXIS") return PointValue(e_->MajorAxis());
    if (m == "STARTPARAMETER") return e_->StartParameter();
    if (m == "ENDPARAMETER") return e_->EndParameter();
    if (m == "THICKNESS") return e_->Thickness();
    if (m == "ELEVATION") return e_->Elevation();
    if (m == "NORMAL") return PointValue(e_->Normal());
    if (m == "COORDINATES") return e_->Coordinates();
    // COORDINATE and GETBULGE take a vertex index as argument 1, read through Int so either an I2
    // or an I4 works.
    if (m == "COORDINATE") return CoordinateValue(a.Int(0));
    if (m == "GETBULGE") return e_->GetBulge(a.Int(0));
    if (m == "TEXTSTRING") return e_->TextString();
    // The colour answers as an I4, whatever integer type color() returns.
    if (m == "COLOR") return int32_t{e_->color()};
    if (m == "SCALEFACTOR") return e_->ScaleFactor();
    if (m == "HIGHLIGHT") return Done([&] { e_->Highlight(a.Bool(0)); });
    // Each exploded part becomes its own served entity in a VARIANT[], in the order Explode
    // returns them; no parts give an empty array.
    if (m == "EXPLODE") {
      std::vector<DispatchValue> parts;
      for (auto& part : e_->Explode()) parts.emplace_back(Serve(std::move(part)));
      return parts;
    }
    if (m == "DELETE") return Done([&] { e_->Delete(); });
    return std::nullopt;
  }

 public:
  // Has the ServeItem shape that CollectionAnswer and ServedTable take, so blocks and selection
  // sets serve their items through it.
  static DispatchObjectPtr Serve(CadEntityPtr entity) {
    return std::make_shared<ServedEntity>(std::move(entity));
  }

 private:
  // "LightweightPolyline object: The variant has two elements" (AutoCAD ActiveX reference,
  // Coordinate); the other polylines answer three.
  DispatchValue CoordinateValue(int index) {
    const TAcadPoint vertex = e_->Coordinate(index);
    // Only an entity whose EntityName is "AcDbPolyline" gets the two-element {x, y} array. Every
    // other entity gets the point array that PointValue builds.
    if (e_->EntityName() == "AcDbPolyline") return std::vector<double>{vertex.x, vertex.y};
    return PointValue(vertex);
  }

  CadEntityPtr e_;
};

// Name and Delete of a table record.
Answered NamedAnswer(CadNamedObject& named, const std::string& m) {
  // Blocks and selection sets try this first, so NAME and DELETE answer the same way there as on
  // layers and line types.
  if (m == "NAME") return named.Name();
  if (m == "DELETE") return Done([&] { named.Delete(); });
  return std::nullopt;
}

constexpr std::array<std::string_view, 2> kNamedMembers = {"NAME", "DELETE"};

template <class T>
class ServedNamed final : public Served {
 public:
  ServedNamed(std::shared_ptr<T> named, std::string role)
      : Served(std::move(role)), named_(std::move(named)) {}

 protected:
  Members MemberNames() const override { return kNamedMembers; }
  // The arguments go unused because neither NAME nor DELETE reads any.
  Answered Answer(InvokeKind kind, const std::string& m, Arguments&) override {
    if (kind == InvokeKind::kPropertyPut) return std::nullopt;
    return NamedAnswer(*named_, m);
  }

 private:
  std::shared_ptr<T> named_;
};

DispatchObjectPtr ServeLayer(std::shared_ptr<CadLayer> layer) {
  return std::make_shared<ServedNamed<CadLayer>>(std::move(layer), "Layer");
}
DispatchObjectPtr ServeLinetype(std::shared_ptr<CadLinetype> linetype) {
  return std::make_shared<ServedNamed<CadLinetype>>(std::move(linetype), "Linetype");
}

// Count and zero-based Item of a collection, its items served by `serve`.
template <class T>
Answered CollectionAnswer(CadCollection<T>& items, const std::string& m, Arguments& a,
                          DispatchObjectPtr (*serve)(std::shared_ptr<T>)) {
  if (m == "COUNT") return int32_t{items.Count()};
  // The index goes unchanged to the host collection's Item, and the record it returns is wrapped
  // by serve.
  if (m == "ITEM") return serve(items.Item(a.Int(0)));
  return std::nullopt;
}

constexpr std::array<std::string_view, 6> kBlockMembers = {"NAME", "DELETE",  "COUNT",
                                                           "ITEM", "ADDLINE", "ADDTEXT"};

class ServedBlock final : public Served {
 public:
  // The role is "Block" for items reached through Serve and "ModelSpace" for the document's model
  // space, so errors say which one failed.
  ServedBlock(std::shared_ptr<CadBlock> block, std::string role)
      : Served(std::move(role)), b_(std::move(block)) {}
  static DispatchObjectPtr Serve(std::shared_ptr<CadBlock> block) {
    return std::make_shared<ServedBlock>(std::move(block), "Block");
  }

 protected:
  Members MemberNames() const override { return kBlockMembers; }
  Answered Answer(InvokeKind kind, const std::string& m, Arguments& a) override {
    if (kind == InvokeKind::kPropertyPut) return std::nullopt;
    // NamedAnswer and CollectionAnswer answer disjoint names, so trying them in turn only decides
    // which helper sees a name first.
    if (auto named = NamedAnswer(*b_, m)) return named;
    if (auto item = CollectionAnswer<CadEntity>(*b_, m, a, ServedEntity::Serve)) return item;
    if (m == "ADDLINE") return ServedEntity::Serve(b_->AddLine(a.Point(0), a.Point(1)));
    if (m == "ADDTEXT") {
      // AddText reads a text as argument 1, a point as argument 2 and a number as argument 3.
      return ServedEntity::Serve(b_->AddText(a.Text(0), a.Point(1), a.Number(2)));
    }
    return std::nullopt;
  }

 private:
  std::shared_ptr<CadBlock> b_;
};

constexpr std::array<std::string_view, 8> kSelectionSetMembers = {
    "NAME", "DELETE", "COUNT", "ITEM", "CLEAR", "SELECT", "SELECTONSCREEN", "HIGHLIGHT"};

class ServedSelectionSet final : public Served {
 public:
  explicit ServedSelectionSet(std::shared_ptr<CadSelectionSet> set)
      : Served("SelectionSet"), s_(std::move(set)) {}
  static DispatchObjectPtr Serve(std::shared_ptr<CadSelectionSet> set) {
    return std::make_shared<ServedSelectionSet>(std::move(set));
  }

 protected:
  Members MemberNames() const override { return kSelectionSetMembers; }
  Answered Answer(InvokeKind kind, const std::string& m, Arguments& a) override {
    if (kind == InvokeKind::kPropertyPut) return std::nullopt;
    if (auto named = NamedAnswer(*s_, m)) return named;
    if (auto item = CollectionAnswer<CadEntity>(*s_, m, a, ServedEntity::Serve)) return item;
    if (m == "CLEAR") return Done([&] { s_->Clear(); });
    if (m == "SELECT") {
      // The corners are optional: AutoCAD's examples leave them out for acSelectionSetAll
      // ("ssetObj.Select mode, , , gpCode, dataValue"), where no corner is used.
      return Done([&] {
        // Argument 1 is the mode. An omitted corner becomes a default TAcadPoint, and arguments 4
        // and 5 are the filter pair, with an empty filter when 4 is left out.
        s_->Select(a.Int(0), a.OptionalPoint(1).value_or(TAcadPoint{}),
                   a.OptionalPoint(2).value_or(TAcadPoint{}), a.Filter(3));
      });
    }
    // SelectOnScreen's filter pair sits at arguments 1 and 2, since it takes no mode or corners.
    if (m == "SELECTONSCREEN") return Done([&] { s_->SelectOnScreen(a.Filter(0)); });
    if (m == "HIGHLIGHT") return Done([&] { s_->Highlight(a.Bool(0)); });
    return std::nullopt;
  }

 private:
  std::shared_ptr<CadSelectionSet> s_;
};

constexpr std::array<std::string_view, 3> kTableMembers = {"COUNT", "ITEM", "ADD"};
constexpr std::array<std::string_view, 4> kLinetypesMembers = {"COUNT", "ITEM", "ADD", "LOAD"};

// A table's record by name, as the collections' Item takes "Integer or String": AutoCAD's
// tables compare names without regard to case.
template <class Item>
std::shared_ptr<Item> ItemNamed(CadCollection<Item>& items, const std::string& name,
                                const std::string& role) {
  // Searches every record from index 0 and ignores case, so "layer1" finds "Layer1". If two names
  // differ only in case, the lower index wins. With no match it throws a CadError, which Invoke
  // reports as DISP_E_EXCEPTION.
  const std::string wanted = UpperAscii(name);
  for (int i = 0; i < items.Count(); ++i) {
    std::shared_ptr<Item> item = items.Item(i);
    if (UpperAscii(item->Name()) == wanted) return item;
  }
  throw CadError(role + ".Item: the key \"" + name + "\" is not found");
}

// A table (layers, line types, blocks, selection sets): Count, Item (by index or by name) and
// Add, with the arguments Add takes in that table.
template <class Table, class Item>
class ServedTable final : public Served {
 public:
  using ServeItem = DispatchObjectPtr (*)(std::shared_ptr<Item>);
  // Base classes are built before members whatever the list order, so Served copies role before
  // tableName_ moves it, and both hold the full name.
  ServedTable(std::shared_ptr<Table> table, std::string role, ServeItem serve)
      : Served(role), t_(std::move(table)), serve_(serve), tableName_(std::move(role)) {}

 protected:
  Members MemberNames() const override {
    // Only the line type table lists LOAD; the others serve just COUNT, ITEM and ADD.
    if constexpr (std::is_same_v<Table, CadLinetypes>) return kLinetypesMembers;
    return kTableMembers;
  }
  Answered Answer(InvokeKind kind, const std::string& m, Arguments& a) override {
    if (kind == InvokeKind::kPropertyPut) return std::nullopt;
    // A text key goes to ItemNamed and anything else falls through to the index path, which reads
    // it with Int. This branch must come first, or Int would be tried on the text.
    if (m == "ITEM" && a.At(0).Type() == DispatchType::kString) {
      return serve_(ItemNamed<Item>(*t_, a.Text(0), tableName_));
    }
    if (auto item = CollectionAnswer<Item>(*t_, m, a, serve_)) return item;
    if (m == "ADD") {
      // Blocks.Add takes an insertion point and then a name; every other table's Add takes only a
      // name.
      if constexpr (std::is_same_v<Table, CadBlocks>)
        return serve_(t_->Add(a.Point(0), a.Text(1)));
      else
        return serve_(t_->Add(a.Text(0)));
    }
    if constexpr (std::is_same_v<Table, CadLinetypes>) {
      if (m == "LOAD") return Done([&] { t_->Load(a.Text(0), a.Text(1)); });
    }
    return std::nullopt;
  }

 private:
  std::shared_ptr<Table> t_;
  ServeItem serve_;
  std::string tableName_;
};

constexpr std::array<std::string_view, 5> kUtilityMembers = {"PROMPT", "GETPOINT", "GETANGLE",
                                                             "GETORIENTATION", "GETENTITY"};

class ServedUtility final : public Served {
 public:
  explicit ServedUtility(std::shared_ptr<CadUtility> utility)
      : Served("Utility"), u_(std::move(utility)) {}

 protected:
  Members MemberNames() const override { return kUtilityMembers; }
  Answered Answer(InvokeKind kind, const std::string& m, Arguments& a) override {
    if (kind == InvokeKind::kPropertyPut) return std::nullopt;
    if (m == "PROMPT") return Done([&] { u_->Prompt(a.Text(0)); });
    // The base point is optional argument 1 and the prompt optional argument 2. GETPOINT answers a
    // point array, while the angle and orientation come back as the host returns them.
    if (m == "GETPOINT") return PointValue(u_->GetPoint(a.OptionalPoint(0), PromptOf(a, 1)));
    if (m == "GETANGLE") return u_->GetAngle(a.OptionalPoint(0), PromptOf(a, 1));
    if (m == "GETORIENTATION") return u_->GetOrientation(a.OptionalPoint(0), PromptOf(a, 1));
    if (m == "GETENTITY") {
      // Arguments 1 and 2 must be by reference: they receive the picked entity, then the pick
      // point, and the call answers Empty. The prompt is argument 3. A null picked entity makes
      // Serve throw "no entity", which Invoke reports as DISP_E_EXCEPTION.
      PickedEntity picked = u_->GetEntity(PromptOf(a, 2));
      a.Out(0, ServedEntity::Serve(std::move(picked.entity)));
      a.Out(1, PointValue(picked.pickPoint));
      return DispatchValue{};
    }
    return std::nullopt;
  }

 private:
  // The prompt is optional in the object model.
  static std::string PromptOf(const Arguments& a, std::size_t i) {
    return a.Given(i) ? a.Text(i) : std::string();
  }

  std::shared_ptr<CadUtility> u_;
};

bool FitsShort(int32_t value) {
  // The range is -32768 through 32767: 32767 fits and 40000 does not.
  return value >= std::numeric_limits<int16_t>::min() &&
         value <= std::numeric_limits<int16_t>::max();
}

// A system variable's value as GetVariable answers it: the variables the host keeps are
// AutoCAD's 16-bit ones (SNAPMODE, ANGDIR, INSUNITS, ...), which it answers as an Integer
// (VT_I2), as its SetVariable example declares them ("Dim intData As Integer").
DispatchValue VariableValue(const CadValue& value) {
  return std::visit(
      [](const auto& v) -> DispatchValue {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return DispatchValue{};
        } else if constexpr (std::is_same_v<T, TAcadPoint>) {
          return PointValue(v);
        } else if constexpr (std::is_same_v<T, int32_t>) {
          // An integer in the I2 range answers as I2 and a larger one stays I4: 1 gives I2 1 and
          // 70000 gives I4 70000. Points become arrays, and other values pass as they are.
          if (FitsShort(v)) return static_cast<int16_t>(v);
          return v;
        } else {
          return v;
        }
      },
      value);
}

// The VARIANT type SetVariable takes for a variable holding `current`; nothing for a variable
// the host does not know yet.
std::optional<DispatchType> VariableType(const CadValue& current) {
  if (std::holds_alternative<int32_t>(current)) {
    // The wanted type is derived from the current value with the same I2/I4 split that
    // VariableValue uses. A variable read back as I2 must therefore be set with I2, and a point
    // must be set with R8[].
    return FitsShort(std::get<int32_t>(current)) ? DispatchType::kShort : DispatchType::kInt;
  }
  if (std::holds_alternative<double>(current)) return DispatchType::kDouble;
  if (std::holds_alternative<std::string>(current)) return DispatchType::kString;
  if (std::holds_alternative<TAcadPoint>(current)) return DispatchType::kDoubleArray;
  return std::nullopt;
}

// "AutoCAD は整数、文字、倍精度浮動小数点の値を要求します。間違ったデータ型を渡すと … エラーが
// 生成されます" (SetVariable, AutoCAD ActiveX reference): nothing is converted, an Integer
// variable refuses a Long or a Double, a real one an Integer, a point anything but an array of
// Doubles.
void CheckVariableType(CadDocument& document, const std::string& name, const DispatchValue& value) {
  CadValue current;
  try {
    // A GetVariable that throws is taken to mean the variable is unknown here, and the check is
    // skipped.
    current = document.GetVariable(name);
  } catch (const CadError&) {
    return;  // unknown to the host: its own SetVariable decides
  }
  const std::optional<DispatchType> wanted = VariableType(current);
  // Only an exact kind passes. A variable now holding 1 wants I2, so an I4 1 throws "takes a value
  // of type I2, not I4".
  if (!wanted || value.Type() == *wanted) return;
  throw CadError("Document.SetVariable: " + UpperAscii(name) + " takes a value of type " +
                 std::string(TypeName(*wanted)) + ", not " + std::string(TypeName(value.Type())));
}

// SAVEAS stays last so that MemberNames can drop it by shortening the list.
constexpr std::array<std::string_view, 14> kDocumentMembers = {
    "MODELSPACE",  "BLOCKS",      "LAYERS",           "LINETYPES",   "SELECTIONSETS",
    "UTILITY",     "SENDCOMMAND", "SETVARIABLE",      "GETVARIABLE", "STARTUNDOMARK",
    "ENDUNDOMARK", "REGEN",       "OBJECTIDTOOBJECT", "SAVEAS"};

class ServedDocument final : public Served {
 public:
  ServedDocument(CadDocumentPtr document, std::shared_ptr<const ServedProgramActions> actions)
      : Served("Document"), d_(std::move(document)), actions_(std::move(actions)) {}

 protected:
  Members MemberNames() const override {
    // Without the program's save action the last name is not served.
    return Members(kDocumentMembers)
        .first(actions_->saveAs ? kDocumentMembers.size() : kDocumentMembers.size() - 1);
  }
  Answered Answer(InvokeKind kind, const std::string& m, Arguments& a) override {
    if (kind == InvokeKind::kPropertyPut) return std::nullopt;
    // Each read builds a new served wrapper around the host object the document returns.
    if (m == "MODELSPACE") return std::make_shared<ServedBlock>(d_->ModelSpace(), "ModelSpace");
    if (m == "BLOCKS") {
      return std::make_shared<ServedTable<CadBlocks, CadBlock>>(d_->Blocks(), "Blocks",
                                                                ServedBlock::Serve);
    }
    if (m == "LAYERS") {
      return std::make_shared<ServedTable<CadLayers, CadLayer>>(d_->Layers(), "Layers", ServeLayer);
    }
    if (m == "LINETYPES") {
      return std::make_shared<ServedTable<CadLinetypes, CadLinetype>>(d_->Linetypes(), "Linetypes",
                                                                      ServeLinetype);
    }
    if (m == "SELECTIONSETS") {
      return std::make_shared<ServedTable<CadSelectionSets, CadSelectionSet>>(
          d_->SelectionSets(), "SelectionSets", ServedSelectionSet::Serve);
    }
    if (m == "UTILITY") return std::make_shared<ServedUtility>(d_->Utility());
    if (m == "SENDCOMMAND") return Done([&] { d_->SendCommand(a.Text(0)); });
    if (m == "SETVARIABLE") {
      return Done([&] {
        // The type check runs before the host's SetVariable, so a mismatched value throws before
        // the host is asked to change anything.
        CheckVariableType(*d_, a.Text(0), a.At(1));
        d_->SetVariable(a.Text(0), ToCadValue(a.At(1), "Document.SetVariable"));
      });
    }
    if (m == "GETVARIABLE") return VariableValue(d_->GetVariable(a.Text(0)));
    if (m == "STARTUNDOMARK") return Done([&] { d_->StartUndoMark(); });
    if (m == "ENDUNDOMARK") return Done([&] { d_->EndUndoMark(); });
    if (m == "REGEN") return Done([&] { d_->Regen(a.Int(0)); });
    if (m == "OBJECTIDTOOBJECT") return ServedEntity::Serve(d_->ObjectIDToObject(a.Int64(0)));
    // Without a save action SAVEAS falls through to nullopt and is reported unknown, in line with
    // MemberNames.
    if (m == "SAVEAS" && actions_->saveAs) return Done([&] { actions_->saveAs(a.Text(0)); });
    return std::nullopt;
  }

 private:
  CadDocumentPtr d_;
  std::shared_ptr<const ServedProgramActions> actions_;
};

constexpr std::array<std::string_view, 1> kStateMembers = {"ISQUIESCENT"};

class ServedState final : public Served {
 public:
  explicit ServedState(std::shared_ptr<CadState> state) : Served("State"), s_(std::move(state)) {}

 protected:
  Members MemberNames() const override { return kStateMembers; }
  Answered Answer(InvokeKind kind, const std::string& m, Arguments&) override {
    // ISQUIESCENT is read-only: a put of it returns nullopt.
    if (kind != InvokeKind::kPropertyPut && m == "ISQUIESCENT") return s_->IsQuiescent();
    return std::nullopt;
  }

 private:
  std::shared_ptr<CadState> s_;
};

constexpr std::array<std::string_view, 6> kApplicationMembers = {
    "HWND", "ACTIVEDOCUMENT", "GETACADSTATE", "GETZCADSTATE", "GETGCADSTATE", "QUIT"};

class ServedApplication final : public Served {
 public:
  // The actions move into one shared const copy, and every document served from ACTIVEDOCUMENT
  // holds that same copy.
  ServedApplication(CadApplicationPtr application, ServedProgramActions actions)
      : Served("Application"),
        app_(std::move(application)),
        actions_(std::make_shared<const ServedProgramActions>(std::move(actions))) {}

 protected:
  Members MemberNames() const override {
    // QUIT is last, so dropping one name hides it when there is no quit action.
    return Members(kApplicationMembers)
        .first(actions_->quit ? kApplicationMembers.size() : kApplicationMembers.size() - 1);
  }
  Answered Answer(InvokeKind kind, const std::string& m, Arguments&) override {
    if (kind == InvokeKind::kPropertyPut) return std::nullopt;
    if (m == "HWND") return app_->Hwnd();
    if (m == "ACTIVEDOCUMENT") {
      return std::make_shared<ServedDocument>(app_->ActiveDocument(), actions_);
    }
    if (m == "GETACADSTATE") return std::make_shared<ServedState>(app_->GetAcadState());
    if (m == "GETZCADSTATE") return std::make_shared<ServedState>(app_->GetZcadState());
    if (m == "GETGCADSTATE") return std::make_shared<ServedState>(app_->GetGcadState());
    // Without a quit action QUIT answers nullopt and is reported unknown, as MemberNames leaves it
    // out.
    if (m == "QUIT" && actions_->quit) return Done([&] { actions_->quit(); });
    return std::nullopt;
  }

 private:
  CadApplicationPtr app_;
  std::shared_ptr<const ServedProgramActions> actions_;
};

}  // namespace

DispatchObjectPtr ServeApplication(CadApplicationPtr application, ServedProgramActions actions) {
  // A null application fails with a plain CadError, not a DispatchFailure. The returned object is
  // the root: every other served object is reached from it through members.
  if (!application) throw CadError("Application: no object");
  return std::make_shared<ServedApplication>(std::move(application), std::move(actions));
}

}  // namespace vorn::cad::dispatch
