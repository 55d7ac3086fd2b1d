/*
 * Turns dispatch values, call kinds and HRESULTs into the texts that messages and call logs show,
 * and builds the exception a failed call throws. Describe gets the type name from TypeName and
 * then formats the alternative the value holds. It recurses into VARIANT arrays and formats number
 * arrays through JoinNumbers.
 */
#include "cad/dispatch/dispatch_value.h"

#include <cstdio>

#include "base/number_format.h"

namespace vorn::cad::dispatch {
namespace {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// Formats a number array as a braced, comma-separated list. Floating-point items go through
// FormatGeneral and integers through std::to_string, so an I2[] holding 3 and -1 becomes "{3, -1}"
// and an empty array becomes "{}".
template <class T>
std::string JoinNumbers(const std::vector<T>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    if constexpr (std::is_floating_point_v<T>) {
      out += FormatGeneral(items[i]);
    } else {
      out += std::to_string(items[i]);
    }
  }
  return out + "}";
}

}  // namespace

std::string_view TypeName(DispatchType type) {
  switch (type) {
    case DispatchType::kEmpty:
      return "Empty";
    case DispatchType::kMissing:
      return "Missing";
    case DispatchType::kBool:
      return "Bool";
    case DispatchType::kShort:
      return "I2";
    case DispatchType::kInt:
      return "I4";
    case DispatchType::kInt64:
      return "I8";
    case DispatchType::kDouble:
      return "R8";
    case DispatchType::kString:
      return "BSTR";
    case DispatchType::kDoubleArray:
      return "R8[]";
    case DispatchType::kShortArray:
      return "I2[]";
    case DispatchType::kVariantArray:
      return "VARIANT[]";
    case DispatchType::kObject:
      return "Object";
  }
  // Reached only when the enum holds a value outside its enumerators, such as an integer cast to
  // DispatchType.
  return "?";
}

std::string Describe(const DispatchValue& value) {
  const std::string type(TypeName(value.Type()));
  // The branch order matters. bool is integral too, so its test must come before the integer one,
  // or true would print as 1. The last branch only sees the two numeric vectors, which JoinNumbers
  // accepts.
  return std::visit(
      [&type](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, DispatchMissing>) {
          return type;
        } else if constexpr (std::is_same_v<T, bool>) {
          return type + (v ? " true" : " false");
        } else if constexpr (std::is_same_v<T, double>) {
          return type + " " + FormatGeneral(v);
        } else if constexpr (std::is_integral_v<T>) {
          return type + " " + std::to_string(v);
        } else if constexpr (std::is_same_v<T, std::string>) {
          return type + " " + Quoted(v);
        } else if constexpr (std::is_same_v<T, std::vector<DispatchValue>>) {
          std::string out = type + " {";
          for (std::size_t i = 0; i < v.size(); ++i) out += (i > 0 ? ", " : "") + Describe(v[i]);
          return out + "}";
        } else if constexpr (std::is_same_v<T, DispatchObjectPtr>) {
          // A null object reference shows as "Object null" and a set one only as "Object", because
          // its contents cannot be listed.
          return v ? type : type + " null";
        } else {
          return type + " " + JoinNumbers(v);
        }
      },
      value.value);
}

std::string_view KindName(InvokeKind kind) {
  switch (kind) {
    case InvokeKind::kMethod:
      return "method";
    case InvokeKind::kPropertyGet:
      return "get";
    case InvokeKind::kPropertyPut:
      return "put";
  }
  return "?";
}

std::string HresultText(int32_t hresult) {
  char text[16];
  // The cast through uint32_t keeps a negative code from sign-extending: -2147352570 prints as
  // 0x80020006. Sixteen bytes hold "0x", eight digits and the terminator.
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(static_cast<uint32_t>(hresult)));
  return text;
}

// The message carries both the explanation and the code, as in "... (HRESULT 0x80020006)", while
// text() keeps the bare explanation.
DispatchFailure::DispatchFailure(int32_t hresult, const std::string& text)
    : CadError(text + " (HRESULT " + HresultText(hresult) + ")"), hresult_(hresult), text_(text) {}

}  // namespace vorn::cad::dispatch
